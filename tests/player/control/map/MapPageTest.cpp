// The real map page in the browser, offscreen and without network: one map
// window with one page load for all of these tests.
#include "player/control/map/DlgInfo.h"
#include "player/control/map/HXHtmlView.h"

#include "common/MessageBox.h"
#include "player/core/FrameRecordStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tl {
namespace {

// Nothing listens there: every tile fails at once.
const char kDeadTileServer[] = "http://127.0.0.1:9/{z}/{x}/{y}.png";

// Polls every 20 ms; qWait keeps the event loop running, so page callbacks can arrive between
// checks. A condition that already holds returns at once. The limit is looked at only between
// checks, so a condition that itself calls eval can overrun it.
bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The window and its page are static and outlive each test, so routes, markers and the map
// position carry over from one test to the next. A test that needs a clean page has to clear it
// first.
class MapPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        settings = new CViewerSettings();
        // The window calls this factory from the event loop after it is shown, not in its
        // constructor.
        window = new CDlgInfo(*settings, nullptr, [](QWidget* parent) {
            MapPageSetup setup = PlayerMapPageSetup(QStringLiteral(TL_BIN_DIR), QString::fromLatin1(kDeadTileServer));
            // The page puts this text into its tileNotice element, where the first test reads it
            // back.
            setup.init.tileNotice = QStringLiteral("Tiles could not be loaded.");
            return std::make_unique<CHXHtmlView>(setup, parent);
        });
        window->resize(640, 480);
        window->show();
        // The view is null until the factory has run, hence the check before IsReady. A timeout is
        // not reported here; the first test asserts readiness.
        waitFor([] { return window->view() && window->view()->IsReady(); });
    }
    static void TearDownTestSuite()
    {
        // The window keeps working on the settings object it was given, so it goes first.
        delete window;
        window = nullptr;
        delete settings;
        settings = nullptr;
    }

    static CHXHtmlView* view() { return window->view(); }

    // Runs a script in the page and waits for its value.
    static QVariant eval(const QString& script)
    {
        // RunScript answers through a callback, so the value is collected here while waitFor runs
        // the event loop. If no answer comes within 10 seconds the result is an invalid QVariant,
        // which reads as 0, false or an empty string.
        QVariant value;
        bool done = false;
        view()->browser()->RunScript(script, [&](const QVariant& v) {
            value = v;
            done = true;
        });
        waitFor([&] { return done; }, 10000);
        return value;
    }

    static inline CViewerSettings* settings = nullptr;
    static inline CDlgInfo* window = nullptr;
};

TEST_F(MapPageTest, WindowOpensAndPageBecomesReadyWithoutNetwork)
{
    ASSERT_TRUE(window->viewCreated());
    ASSERT_TRUE(view()->IsReady()) << "the page never called back";
    // The strip takes the bottom 20 of the 480 pixels, which leaves 460 for the view.
    EXPECT_EQ(view()->geometry(), QRect(0, 0, 640, 460));
    EXPECT_EQ(window->strip()->geometry(), QRect(0, 460, 640, 20));
    EXPECT_EQ(eval(QStringLiteral("typeof L")).toString(), "object");
    EXPECT_EQ(eval(QStringLiteral("FilePath")).toString(), QStringLiteral("file://" TL_BIN_DIR));

    // Said once that tiles could not load, however many failed.
    ASSERT_TRUE(waitFor([] { return eval(QStringLiteral("tileNoticeCount")).toInt() == 1; }, 15000));
    EXPECT_EQ(eval(QStringLiteral("document.getElementById('tileNotice').textContent")).toString(),
              "Tiles could not be loaded.");
    // Another zoom level and a shifted view ask for more tiles, which fail too; the count must
    // still be 1.
    eval(QStringLiteral("map.setZoom(12); map.panBy([300, 300]);"));
    QTest::qWait(300);
    EXPECT_EQ(eval(QStringLiteral("tileNoticeCount")).toInt(), 1);
}

TEST_F(MapPageTest, ReplayDrawsOneMarkerPerPointAndCentresOnTheFirst)
{
    MessageRecorder boxes;
    ASSERT_TRUE(view()->IsReady());
    view()->OnClearRoute();
    // The third point has latitude 0.0, which counts as no position: six points go in and five
    // markers come out.
    const double points[][2] = {{37.41232, 127.133799}, {37.4130, 127.1345}, {0.0, 127.1350},
                                {37.4141, 127.1356},    {37.4150, 127.1362}, {37.4162, 127.1371}};
    for (const auto& p : points)
        view()->AddPathPoint({}, p[0], p[1]);
    EXPECT_EQ(view()->OnDrawRoute(), 1);
    ASSERT_TRUE(waitFor([] { return eval(QStringLiteral("nodeMarkerArray.length")).toInt() == 5; }, 10000));
    EXPECT_EQ(eval(QStringLiteral("cnt")).toInt(), 5);
    EXPECT_EQ(eval(QStringLiteral("nodePath === null")).toBool(), true);  // the player's map draws no line
    EXPECT_NEAR(eval(QStringLiteral("arrowMarker.getLatLng().lat")).toDouble(), 37.41232, 1e-9);
    EXPECT_NEAR(eval(QStringLiteral("arrowMarker.getLatLng().lng")).toDouble(), 127.133799, 1e-9);
    EXPECT_EQ(eval(QStringLiteral("loading")).toBool(), false);

    // The line through the same points has one vertex per point.
    EXPECT_TRUE(view()->CallScript0(QStringLiteral("drawRoute")));
    // CallScript0 returns before the page has run the function, so the line is polled for.
    ASSERT_TRUE(waitFor([] { return eval(QStringLiteral("nodePath !== null")).toBool(); }, 5000));
    EXPECT_EQ(eval(QStringLiteral("nodePath.getLatLngs().length")).toInt(), 5);
    EXPECT_EQ(eval(QStringLiteral("nodePath.options.color")).toString(), "#ff0000");

    // A clear removes them all and shows the loading message.
    view()->OnClearRoute();
    ASSERT_TRUE(waitFor([] { return eval(QStringLiteral("nodeMarkerArray.length")).toInt() == 0; }, 5000));
    EXPECT_EQ(eval(QStringLiteral("nodePath === null && cnt === 0 && loading")).toBool(), true);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MapPageTest, VisibleWindowCentresTheMapOnTheFrame)
{
    FrameIndexRecord rec{};
    // Degrees and minutes run together: 3724.7394 is 37 degrees 24.7394 minutes, or 37.412323
    // degrees, and 12708.0 is 127 degrees 8 minutes, or 127.133333.
    rec.info.gpsStatus = 1;
    rec.info.latitude = 3724.7394;
    rec.info.longitude = 12708.0;
    window->OnFrameChanged(rec);
    // The window's own centre changes within the call; the page follows later and is polled below.
    EXPECT_NEAR(window->centreLatitude(), 37.0 + 24.7394 / 60.0, 1e-9);
    ASSERT_TRUE(waitFor([] {
        // Without an arrow the script gives 0, which keeps the wait going. An arrow left at the
        // replay's first point, 127.133799, is about 0.0005 away and does not pass either.
        return std::abs(eval(QStringLiteral("arrowMarker ? arrowMarker.getLatLng().lng : 0")).toDouble() -
                        127.133333) < 1e-5;
    }, 5000));
    EXPECT_NEAR(eval(QStringLiteral("gLatVal")).toDouble(), 37.412323, 1e-6);
}

TEST_F(MapPageTest, ChannelOffersOnlyTheOneCall)
{
    // The four names filtered out are helpers that the web channel's client script puts on its
    // objects, not methods of the host.
    QStringList methods =
        eval(QStringLiteral("Object.keys(hostObject).filter(function(k){return typeof hostObject[k]==='function'"
                            " && ['unwrapQObject','unwrapProperties','propertyUpdate','signalEmitted'].indexOf(k)<0;})"))
            .toStringList();
    methods.sort();
    // Every object offers deleteLater; the channel refuses it for the objects
    // registered with it.
    EXPECT_EQ(methods, (QStringList{QStringLiteral("CallHostFunc"), QStringLiteral("CallHostFunc(QString)"),
                                    QStringLiteral("deleteLater"), QStringLiteral("deleteLater()")}));
    // The bridge lives in the browser module: found by its class name.
    QPointer<QObject> bridge;
    // The QPointer turns null if the bridge is destroyed, which is how the last check notices a
    // deletion.
    for (QObject* o : view()->findChildren<QObject*>()) {
        if (QLatin1String(o->metaObject()->className()) == QLatin1String("tl::MapHostBridge"))
            bridge = o;
    }
    ASSERT_TRUE(bridge);
    eval(QStringLiteral("hostObject.deleteLater();"));
    QTest::qWait(200);
    // deleteLater only posts an event. Delivering such events now ensures that a scheduled
    // deletion cannot go unnoticed because it is still pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bridge);
}

TEST_F(MapPageTest, FailedCallIsReportedAndThePageCannotNavigateAway)
{
    MessageRecorder boxes;
    // True means only that the call was handed to the page; the unknown name comes back later as a
    // message box.
    EXPECT_TRUE(view()->CallScript0(QStringLiteral("noSuchFunction")));
    ASSERT_TRUE(waitFor([&] { return !boxes.shown.empty(); }, 5000));
    EXPECT_EQ(boxes.shown[0].text, "Unknown name: noSuchFunction");

    eval(QStringLiteral("location.href = 'https://example.com/';"));
    QTest::qWait(300);
    EXPECT_TRUE(eval(QStringLiteral("location.href")).toString().endsWith(QStringLiteral("/map/map.html")));
    // The page's functions must still be there as well, not just its address.
    EXPECT_EQ(eval(QStringLiteral("typeof doMoveCenter")).toString(), "function");
}

}  // namespace
}  // namespace tl
