// The map window without a browser engine: GPS strip texts, following
// frames, layout, the interlock with the main and sensor windows, the saved
// rectangle, when the view is made, the route kept until then and the notice
// of a map that cannot be shown; the start of the engine; and the outside map
// link.
#include "player/control/map/DlgInfo.h"
#include "player/control/map/HXHtmlView.h"
#include "player/control/map/MappleLink.h"
#include "player/control/map/WebEngineStart.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/UserMessage.h"
#include "tests/player/control/map/FakeBrowser.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>

namespace tl {
namespace {

using test::FakeBrowser;

FrameIndexRecord gpsRecord(int status, double lat, double lng)
{
    FrameIndexRecord r{};
    r.info.gpsStatus = std::int8_t(status);
    r.info.latitude = lat;
    r.info.longitude = lng;
    r.info.gpsSpeed = 100;
    r.info.altitude = 100;
    r.info.heading = 90;
    r.info.time = 1797494703;  // 2026-12-17 08:05:03
    r.info.milliseconds = 456;
    return r;
}

std::vector<std::string> texts(const FrameIndexRecord& r, bool useMile)
{
    std::vector<std::string> out;
    for (const MapInfoText& t : MapInfoTexts(r, useMile, 0, 0))
        out.push_back(t.text.toStdString());
    return out;
}

TEST(MapInfoStrip, TextsForValidAndMissingPositions)
{
    const std::string date = MapInfoTexts(gpsRecord(1, 1, 1), false, 0, 0)[5].text.toStdString();
    EXPECT_EQ(date, "2026.12.17 08:05:03.45");

    struct Case {
        int status;
        double lat, lng;
        bool useMile;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {1, 3724.7394, 12708.0, false,
         {"GPS", "100", "KMPH", "90˚COURSE_E", "100 m", date, "37˚24′44.36″ N", "127˚08′00.00″ E"}},
        {1, -3724.7394, -12708.0, true,
         {"GPS", "62.14", "MPH", "90˚COURSE_E", "109.36 yard", date, "37˚24′44.36″ S", "127˚08′00.00″ W"}},
        // A valid status with a zero coordinate still shows its values.
        {1, 0.0, 12708.0, false,
         {"GPS", "100", "KMPH", "90˚COURSE_E", "100 m", date, "0˚00′00.00″ N", "127˚08′00.00″ E"}},
        {0, 3724.7394, 12708.0, false,
         {"GPS Off", "---", "KMPH", "--˚COURSE_E", "--- m", date, "-˚--′--.--″ ", "-˚--′--.--″ "}},
        {2, 3724.7394, 12708.0, true,
         {"No GPS", "---", "MPH", "--˚COURSE_E", "--- yard", date, "-˚--′--.--″ ", "-˚--′--.--″ "}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(gpsRecord(c.status, c.lat, c.lng), c.useMile), c.expected) << c.status << " " << c.lat;

    // Before the first frame (or once cleared) the strip holds the empty
    // record: it tells nothing rather than "GPS Off" at 01.01.1970.
    EXPECT_TRUE(MapInfoTexts(FrameIndexRecord{}, false, 0, 0).empty());

    // Positions and alignment of the columns.
    std::vector<std::pair<int, bool>> columns;
    for (const MapInfoText& t : MapInfoTexts(gpsRecord(1, 1, 1), false, 0, 0))
        columns.emplace_back(t.x, t.rightAligned);
    EXPECT_EQ(columns, (std::vector<std::pair<int, bool>>{
                           {5, false}, {80, true}, {83, false}, {160, true}, {230, true}, {250, false}, {400, false},
                           {480, false}}));
}

class FakeFrame : public MapWindowFrame {
public:
    bool IsMainWindowNormal() const override { return normal; }
    void MoveMainWindow(const ProfileRect& r) override { mainMoves.push_back(r); }
    std::optional<ProfileRect> SensorWindowRect() const override { return sensor; }
    void MoveSensorWindow(const ProfileRect& r) override { sensorMoves.push_back(r); }
    ProfileRect WorkArea() const override { return {0, 0, 1600, 1000}; }

    bool normal = true;
    std::optional<ProfileRect> sensor;
    std::vector<ProfileRect> mainMoves;
    std::vector<ProfileRect> sensorMoves;
};

TEST(MapInterlock, MainWindowAboveAndSensorWindowLeftOfTheMap)
{
    const ProfileRect work{0, 0, 1600, 1000};
    const ProfileRect map{1000, 600, 1600, 1000};

    // The main window ends where the map begins.
    MapInterlockMoves m = ComputeMapInterlock({0, 0, 1600, 900}, map, std::nullopt, work);
    EXPECT_EQ(m.mainRect, (ProfileRect{0, 0, 1600, 600}));
    EXPECT_FALSE(m.sensorRect);
    // A map at or above the main window's top sends the top to the work area's.
    m = ComputeMapInterlock({0, 700, 1600, 900}, map, std::nullopt, work);
    EXPECT_EQ(m.mainRect, (ProfileRect{0, 0, 1600, 600}));
    // Already in place: not moved.
    m = ComputeMapInterlock({0, 0, 1600, 600}, map, std::nullopt, work);
    EXPECT_FALSE(m.mainRect);

    struct Case {
        ProfileRect sensor;
        std::optional<ProfileRect> expected;
    };
    const Case cases[] = {
        // Already left of the map with its top and bottom: stays.
        {{400, 600, 1000, 1000}, std::nullopt},
        // Its left edge on the map's right edge (the edges the old test
        // compared): it does not touch the map and is moved (from the work
        // area's left, as the map lies left of it).
        {{1600, 600, 1900, 1000}, ProfileRect{0, 600, 1000, 1000}},
        // Touching but with another bottom: moved to the map's height.
        {{400, 600, 1000, 900}, ProfileRect{400, 600, 1000, 1000}},
        // Further left than the map's left: keeps its left edge.
        {{200, 100, 500, 400}, ProfileRect{200, 600, 1000, 1000}},
        // The map lies left of the sensor window: from the work area's left.
        {{1200, 100, 1500, 400}, ProfileRect{0, 600, 1000, 1000}},
    };
    for (const Case& c : cases) {
        m = ComputeMapInterlock({0, 0, 1600, 600}, map, c.sensor, work);
        EXPECT_EQ(m.sensorRect, c.expected) << c.sensor.left << "," << c.sensor.top;
    }
}

class MapWindowTest : public ::testing::Test {
protected:
    CViewerSettings settings;
    FakeFrame frame;
    // No browser: the window works with its strip alone.
    CDlgInfo window{settings, &frame, [](QWidget*) { return std::unique_ptr<CHXHtmlView>(); }};
};

TEST_F(MapWindowTest, HiddenWindowIgnoresFrames)
{
    EXPECT_FALSE(window.viewCreated());
    window.OnFrameChanged(gpsRecord(1, 3724.7394, 12708.0));
    EXPECT_EQ(window.strip()->record().info.gpsStatus, 0);
    EXPECT_DOUBLE_EQ(window.centreLatitude(), 37.41232);

    window.show();
    window.OnFrameChanged(gpsRecord(1, 3724.7394, 12708.0));
    EXPECT_EQ(double(window.strip()->record().info.latitude), 3724.7394);
    EXPECT_NEAR(window.centreLatitude(), 37.41232333, 1e-8);
    EXPECT_NEAR(window.centreLongitude(), 127.13333333, 1e-8);

    // A position with a zero coordinate leaves the centre but shows the record.
    window.OnFrameChanged(gpsRecord(1, 0.0, 12800.0));
    EXPECT_EQ(double(window.strip()->record().info.longitude), 12800.0);
    EXPECT_NEAR(window.centreLongitude(), 127.13333333, 1e-8);

    // The navigator's message carries the record.
    PostUserMessageData(&window, msg::WM_USER_FRAME_CHANGED, gpsRecord(2, 3800.0, 12900.0));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.strip()->record().info.gpsStatus, 2);
    EXPECT_NEAR(window.centreLongitude(), 127.13333333, 1e-8);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(MapWindowTest, StripRepaintsOnlyWhenItsTextsChange)
{
    window.show();
    window.resize(600, 300);
    PaintCounter counter;
    window.strip()->installEventFilter(&counter);
    const auto deliver = [this](const FrameIndexRecord& r) {
        PostUserMessageData(&window, msg::WM_USER_FRAME_CHANGED, r);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    FrameIndexRecord r = gpsRecord(1, 3724.7394, 12708.0);
    deliver(r);
    const int first = counter.paints;
    EXPECT_GE(first, 1);

    // Frames that say the same (the hundredths shown are the same) draw nothing.
    r.info.milliseconds = 459;
    deliver(r);
    deliver(r);
    EXPECT_EQ(counter.paints, first);

    r.info.milliseconds = 470;  // the time shown moves on
    deliver(r);
    EXPECT_EQ(counter.paints, first + 1);
    EXPECT_EQ(int{window.strip()->record().info.milliseconds}, 470);
}

TEST_F(MapWindowTest, StripTakesTheBottomTwentyPixels)
{
    window.show();
    window.resize(400, 300);
    EXPECT_EQ(window.strip()->geometry(), QRect(0, 280, 400, 20));
    window.resize(100, 100);
    EXPECT_EQ(window.size(), QSize(260, 260));  // the smallest it gets
}

TEST_F(MapWindowTest, InterlockMovesTheMainWindowOnlyWhenSwitchedOn)
{
    window.show();
    window.resize(500, 400);
    EXPECT_TRUE(frame.mainMoves.empty());
    settings.layoutInterlock = 1;
    settings.appRect = {0, 0, 1600, 900};
    frame.sensor = ProfileRect{0, 0, 10, 10};
    window.resize(520, 400);
    ASSERT_FALSE(frame.mainMoves.empty());
    const QRect g = window.frameGeometry();
    EXPECT_EQ(frame.mainMoves.back().bottom, g.top());
    EXPECT_EQ(settings.appRect, frame.mainMoves.back());
    ASSERT_FALSE(frame.sensorMoves.empty());
    EXPECT_EQ(frame.sensorMoves.back().right, g.left());
}

TEST_F(MapWindowTest, ClosingStoresTheRectangleOnlyForANormalMainWindow)
{
    window.show();
    window.OnFrameChanged(gpsRecord(1, 3724.7394, 12708.0));
    frame.normal = false;  // maximised
    window.close();
    EXPECT_EQ(window.strip()->record().info.gpsStatus, 0);  // cleared
    const ProfileRect shown = settings.mapRect;
    EXPECT_NE(shown, ProfileRect{});
    CViewerSettings reread;
    reread.Load();
    EXPECT_EQ(reread.mapRect, ProfileRect{});  // the file keeps the old one

    frame.normal = true;
    window.show();
    window.close();
    reread.Load();
    EXPECT_EQ(reread.mapRect, settings.mapRect);
}

// The map window with a view whose browser is a FakeBrowser (or none).
class MapViewMakingTest : public ::testing::Test {
protected:
    CViewerSettings settings;
    FakeFrame frame;
    int viewsMade = 0;
    bool browserMissing = false;
    FakeBrowser* browser = nullptr;
    CDlgInfo window{settings, &frame, [this](QWidget* parent) {
                        ++viewsMade;
                        return std::make_unique<CHXHtmlView>(
                            PlayerMapPageSetup(QStringLiteral("/opt/tracklens"), QString()), parent,
                            [this](QWidget* p, const QUrl&, const QString&, MapBrowser::Callbacks cb) {
                                std::unique_ptr<MapBrowser> made;
                                if (!browserMissing) {
                                    auto fake = std::make_unique<FakeBrowser>(p, std::move(cb));
                                    browser = fake.get();
                                    made = std::move(fake);
                                }
                                return made;
                            });
                    }};
};

TEST_F(MapViewMakingTest, TheViewIsMadeWhenTheWindowIsFirstShownNotWhileHeld)
{
    QCoreApplication::processEvents();
    EXPECT_EQ(viewsMade, 0);
    window.HoldView(true);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(viewsMade, 0);
    EXPECT_EQ(window.view(), nullptr);

    window.HoldView(false);
    EXPECT_EQ(viewsMade, 0);  // from the event loop, once the window is up
    QCoreApplication::processEvents();
    ASSERT_EQ(viewsMade, 1);
    ASSERT_TRUE(window.viewCreated());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->loads.size(), 1u);  // the page is on its way
    EXPECT_EQ(window.view()->geometry(), QRect(0, 0, window.width(), window.height() - CWndMapInfo::kHeight));

    window.hide();
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(viewsMade, 1);
    EXPECT_TRUE(window.notice().isEmpty());
}

TEST_F(MapViewMakingTest, ARouteGivenBeforeTheViewReachesItsPageAndOnlyTheNewestRoute)
{
    // Two loads before the map is shown: the first route must not reach the page.
    RouteSink& route = window.Route();
    ASSERT_TRUE(route.Ready());
    route.AddPathPoint({}, 10.0, 20.0);
    route.AddPathPoint({}, 11.0, 21.0);
    route.DrawRoute();
    ASSERT_TRUE(route.Ready());
    route.ClearRoute();
    route.AddPathPoint({}, 37.5, 127.1);
    route.AddPathPoint({}, 37.6, 127.2);
    route.DrawRoute();

    window.show();
    QCoreApplication::processEvents();  // the view is made
    QCoreApplication::processEvents();  // the draw it was handed arrives
    ASSERT_NE(browser, nullptr);
    CHXHtmlView* view = window.view();
    ASSERT_EQ(view->queue().size(), 2u);
    EXPECT_DOUBLE_EQ(view->queue()[0].latitude, 37.5);
    EXPECT_TRUE(view->replayPending());  // drawn once the page is ready
    EXPECT_FALSE(route.Ready());

    browser->callbacks.loadFinished(true, view->address());
    browser->callbacks.hostCall(QStringLiteral("Initialized"));
    EXPECT_EQ(browser->calls,
              QStringList({"initialize", "addSingleRoute", "addSingleRoute", "doMoveCenter"}));

    // From now on the page itself is cleared.
    ASSERT_TRUE(route.Ready());
    route.ClearRoute();
    EXPECT_EQ(browser->calls.back(), "clearRoute");
}

// Frames come faster than the position changes: the page is moved once for
// each new position, and not again while the position stays.
TEST_F(MapViewMakingTest, TheMapMovesOnlyWhenThePositionChanges)
{
    window.show();
    QCoreApplication::processEvents();
    ASSERT_NE(browser, nullptr);
    browser->callbacks.loadFinished(true, window.view()->address());
    browser->callbacks.hostCall(QStringLiteral("Initialized"));
    FrameIndexRecord record{};
    record.info.gpsStatus = 1;
    record.info.latitude = 3724.7394;
    record.info.longitude = 12708.0279;
    auto moves = [&] { return browser->calls.count(QStringLiteral("doMoveCenter")); };
    for (int k = 0; k < 3; ++k)
        window.OnFrameChanged(record);
    EXPECT_EQ(moves(), 1);
    record.info.latitude = 3724.7400;
    window.OnFrameChanged(record);
    window.OnFrameChanged(record);
    EXPECT_EQ(moves(), 2);
    EXPECT_DOUBLE_EQ(window.centreLatitude(), 37.0 + 24.74 / 60.0);
}

TEST_F(MapViewMakingTest, ANoticeTakesTheViewsPlaceWhenTheMapCannotBeShown)
{
    // In the language of the program (English), the language file's text.
    struct Language {
        Language() { LoadLanguageFile(0, LangProgram::Player, QStringLiteral(TL_BIN_DIR)); }
        ~Language() { LoadLanguageFile(0, LangProgram::Player, none.path()); }
        test::TempDir none;
    } english;
    window.OnLanguageChanged();
    const QString text = QStringLiteral("The map cannot be shown: its web engine did not start. "
                                        "Everything else works as usual.");

    window.show();
    QCoreApplication::processEvents();
    ASSERT_NE(browser, nullptr);
    CHXHtmlView* view = window.view();

    // A renderer that ends is replaced, twice; the third end gives up.
    browser->callbacks.rendererEnded(2, 139);
    EXPECT_TRUE(window.notice().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->loads.size() == 2; }, 3000));
    browser->callbacks.rendererEnded(2, 139);
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->loads.size() == 3; }, 3000));
    browser->callbacks.rendererEnded(2, 139);
    EXPECT_EQ(window.notice(), text);
    EXPECT_FALSE(view->isVisibleTo(&window));
    QTest::qWait(1300);
    EXPECT_EQ(browser->loads.size(), 3u);

    // The page loads after all: the map comes back.
    browser->callbacks.loadFinished(true, view->address());
    EXPECT_TRUE(window.notice().isEmpty());
    EXPECT_TRUE(view->isVisibleTo(&window));

    // A load that fails while no page is shown.
    browser->callbacks.rendererEnded(1, 1);
    browser->callbacks.loadFinished(false, QUrl(QStringLiteral("about:blank")));
    EXPECT_EQ(window.notice(), text);
}

TEST_F(MapViewMakingTest, WithoutABrowserTheWindowSaysSoAndTheStripWorks)
{
    browserMissing = true;
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(viewsMade, 1);
    EXPECT_EQ(window.view(), nullptr);
    EXPECT_FALSE(window.viewCreated());
    EXPECT_EQ(window.notice(), "MAPENGINEFAILED");  // no language file loaded: the key
    window.resize(400, 300);
    EXPECT_EQ(window.strip()->geometry(), QRect(0, 280, 400, 20));

    window.OnFrameChanged(gpsRecord(1, 3724.7394, 12708.0));
    EXPECT_EQ(double(window.strip()->record().info.latitude), 3724.7394);
    window.Route().ClearRoute();
    window.Route().AddPathPoint({}, 37.5, 127.1);
    window.Route().DrawRoute();
    QCoreApplication::processEvents();
}

TEST(WebEngineStart, TheSandboxGoesOnlyForRootAndOnlyWhenNothingTurnedItOffYet)
{
    struct Case {
        bool root;
        const char* variable;
        const char* flags;
        bool expected;
    };
    const Case cases[] = {
        {true, "", "", true},
        {true, "", "--disable-gpu --no-proxy-server", true},
        {true, "1", "", false},
        {true, "", "--disable-gpu  --no-sandbox", false},
        {true, "", "--no-sandboxes", true},
        {false, "", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebEngineNeedsNoSandbox(c.root, c.variable, c.flags), c.expected)
            << c.root << " '" << c.variable << "' '" << c.flags << "'";
}

TEST(WebEngineStart, WithoutTheSandboxPagesStartWithoutTheZygote)
{
    struct Case {
        bool sandboxOff;
        const char* flags;
        const char* expected;
    };
    const Case cases[] = {
        {true, "", "--no-zygote"},
        {true, "--disable-gpu", "--disable-gpu --no-zygote"},
        {true, "--no-sandbox --no-zygote", "--no-sandbox --no-zygote"},
        {true, "--no-zygotes", "--no-zygotes --no-zygote"},
        {false, "--disable-gpu", "--disable-gpu"},  // the sandbox needs the zygote
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebEngineChromiumFlags(c.sandboxOff, c.flags), QByteArray(c.expected)) << c.flags;
}

TEST(WebEngineStart, TheHelperProgramIsLookedForWhereTheEngineLooks)
{
    const QByteArray kept = qgetenv("QTWEBENGINEPROCESS_PATH");
    test::TempDir dir;
    const QString helper = dir.write("helper", "");
    qputenv("QTWEBENGINEPROCESS_PATH", QFile::encodeName(helper));
    EXPECT_EQ(WebEngineHelperPath(), helper);
    // Set, the variable is the only place the engine looks.
    qputenv("QTWEBENGINEPROCESS_PATH", QFile::encodeName(dir.file("missing")));
    EXPECT_EQ(WebEngineHelperPath(), QString());
    qunsetenv("QTWEBENGINEPROCESS_PATH");
    EXPECT_TRUE(WebEngineHelperPath().endsWith("/QtWebEngineProcess"));  // installed with the engine
    if (!kept.isEmpty())
        qputenv("QTWEBENGINEPROCESS_PATH", kept);
}

TEST(MapRightButton, NeverReachesThePage)
{
    RightButtonGate gate;
    struct Step {
        QEvent::Type type;
        Qt::MouseButton button;
        bool swallowed;
    };
    const Step steps[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, false},
        {QEvent::MouseMove, Qt::NoButton, false},
        {QEvent::MouseButtonRelease, Qt::LeftButton, false},
        {QEvent::MouseButtonDblClick, Qt::RightButton, true},
        {QEvent::MouseButtonPress, Qt::RightButton, true},  // held from here
        {QEvent::MouseMove, Qt::NoButton, true},
        {QEvent::MouseButtonPress, Qt::LeftButton, true},
        {QEvent::Wheel, Qt::NoButton, true},
        {QEvent::Paint, Qt::NoButton, false},  // drawing goes on
        {QEvent::MouseButtonRelease, Qt::RightButton, true},
        {QEvent::MouseMove, Qt::NoButton, false},
        {QEvent::ContextMenu, Qt::NoButton, true},
    };
    for (const Step& s : steps)
        EXPECT_EQ(gate.Swallow(s.type, s.button), s.swallowed) << int(s.type) << " " << int(s.button);
}

TEST(MappleLink, PositionRulesAndNoApplication)
{
    EXPECT_EQ(NmeaToArcMs(3724.5), 134670000);
    EXPECT_EQ(NmeaToArcMs(12708.25), (127 * 60 + 8) * 60000 + 15000);
    EXPECT_EQ(NmeaToArcMs(std::nan("")), 0);

    struct Case {
        double lat, lng;
        bool in;
    };
    const Case cases[] = {{2400.0, 12700.0, true},  {4600.0, 15000.0, true},  {2399.99, 13000.0, false},
                          {4600.01, 13000.0, false}, {3000.0, 12699.99, false}, {3000.0, 15000.01, false},
                          {0.0, 13000.0, false},     {3000.0, 0.0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(InMappleArea(c.lat, c.lng), c.in) << c.lat << " " << c.lng;

    MessageRecorder boxes;
    CMappleLink link;
    EXPECT_FALSE(link.Connect());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "NOTINSTALLEDMAPPLE");
    EXPECT_FALSE(link.IsConnected());
    ProfileRect r{1, 2, 3, 4};
    link.GetWindowRect(r);
    EXPECT_EQ(r, (ProfileRect{1, 2, 3, 4}));
    EXPECT_EQ(link.IsVisible(), 0);
    link.SetPosition(3724.5, 12708.25);
    EXPECT_EQ(link.pendingLatitude(), 3724.5);
    EXPECT_EQ(link.pendingLongitude(), 12708.25);
}

}  // namespace
}  // namespace tl
