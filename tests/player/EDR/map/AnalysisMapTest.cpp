// The analysis map with its real page in the browser, offscreen and without
// network: one window and one page load for all of these tests. Routes come
// from the generator's day of driving logs, analysed on a thread of its own
// as the loader analyses them.
#include "player/EDR/gui/DlgMapInfo.h"

#include "common/MessageBox.h"
#include "player/EDR/EDADatabase.h"
#include "player/EDR/EDARules.h"
#include "player/control/map/HXHtmlView.h"
#include "player/control/map/MapPageSetup.h"
#include "player/core/ViewerSettings.h"
#include "tests/player/EDR/DrivingFixture.h"

#include <QElapsedTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace tl {
namespace {

// Nothing listens there: every tile fails at once.
const char kDeadTileServer[] = "http://127.0.0.1:9/{z}/{x}/{y}.png";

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

const samplecard::DrivingDayResult& Day()
{
    return test::GeneratedDay();
}

class AnalysisMapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        settings = new ViewerSettingsValues();
        db = new CEDADatabase();
        db->SetSettings(settings);
        window = new CDlgMapInfo(settings, [](QWidget* parent) {
            MapPageSetup setup =
                AnalysisMapPageSetup(QStringLiteral(TL_BIN_DIR), QString::fromLatin1(kDeadTileServer));
            return std::make_unique<CHXHtmlView>(setup, parent);
        });
        db->SetRouteSink(&window->Route());
        // The first route arrives while the window is still hidden: it waits
        // for the view, and the view for its page.
        firstRoute = AnalyseOnLoaderThread({12, 13});
        QCoreApplication::processEvents();
        EXPECT_EQ(window->view(), nullptr);
        window->resize(700, 500);
        window->ShowMap();
        waitFor([] { return window->view() && window->view()->IsReady(); });
    }
    static void TearDownTestSuite()
    {
        delete window;
        window = nullptr;
        delete db;
        db = nullptr;
        delete settings;
        settings = nullptr;
    }

    // Loads and analyses the hours on a thread of its own; the route it
    // sends the map. Returns the number of route points.
    static int AnalyseOnLoaderThread(std::initializer_list<int> hours)
    {
        EXPECT_TRUE(Day().ok);
        std::vector<int> list(hours);
        std::thread loader([list] {
            db->Reset();
            db->currentSlot = 0;
            for (int h : list)
                db->LoadDrvFile(Day().files[h]);
            db->DeriveAccel();
            db->Analyze();
        });
        loader.join();
        return int(EDAThinRoute(std::span<const DB_DRV_FrameInfo>(db->records.data(), db->records.size())).size());
    }

    static CHXHtmlView* view() { return window->view(); }

    static QVariant eval(const QString& script)
    {
        QVariant value;
        bool done = false;
        view()->browser()->RunScript(script, [&](const QVariant& v) {
            value = v;
            done = true;
        });
        waitFor([&] { return done; }, 10000);
        return value;
    }
    static int Vertices() { return eval(QStringLiteral("nodePath ? nodePath.getLatLngs().length : -1")).toInt(); }

    static inline ViewerSettingsValues* settings = nullptr;
    static inline CEDADatabase* db = nullptr;
    static inline CDlgMapInfo* window = nullptr;
    static inline int firstRoute = 0;
};

TEST_F(AnalysisMapTest, RouteGivenBeforeThePageWasReadyIsDrawnAsALineWithItsMarkers)
{
    ASSERT_TRUE(window->mapCreated());
    ASSERT_TRUE(view() && view()->IsReady()) << "the page never called back";
    EXPECT_TRUE(view()->address().toLocalFile().endsWith(QStringLiteral("/map/analysis.html")));
    EXPECT_EQ(view()->geometry(), QRect(0, 0, 700, 480));
    EXPECT_EQ(window->Strip()->geometry(), QRect(0, 480, 700, 20));
    EXPECT_EQ(window->minimumSize(), QSize(260, 220));

    ASSERT_GT(firstRoute, 90);
    ASSERT_TRUE(waitFor([] { return Vertices() == firstRoute; }, 15000)) << Vertices();
    EXPECT_EQ(eval(QStringLiteral("nodeMarkerArray.length")).toInt(), firstRoute);
    EXPECT_EQ(eval(QStringLiteral("nodePath.options.color")).toString(), "#ff0000");
    EXPECT_DOUBLE_EQ(eval(QStringLiteral("nodePath.options.opacity")).toDouble(), 0.5);
    EXPECT_EQ(eval(QStringLiteral("nodePath.options.weight")).toInt(), 4);
    // Centred on the route's first point, which ends the loading message.
    const std::vector<EDARoutePoint> route = EDAThinRoute(db->records);
    EXPECT_NEAR(eval(QStringLiteral("arrowMarker.getLatLng().lat")).toDouble(), route.front().latitude, 1e-6);
    EXPECT_NEAR(eval(QStringLiteral("arrowMarker.getLatLng().lng")).toDouble(), route.front().longitude, 1e-6);
    EXPECT_EQ(eval(QStringLiteral("loading")).toBool(), false);
    EXPECT_EQ(eval(QStringLiteral("FilePath")).toString(), QStringLiteral("file://" TL_BIN_DIR));
}

TEST_F(AnalysisMapTest, EachAnalysisReplacesTheRoute)
{
    MessageRecorder boxes;
    ASSERT_TRUE(waitFor([] { return Vertices() == firstRoute; }, 15000));
    const int second = AnalyseOnLoaderThread({13});
    ASSERT_TRUE(waitFor([second] { return Vertices() == second; }, 15000)) << Vertices();
    EXPECT_EQ(eval(QStringLiteral("nodeMarkerArray.length")).toInt(), second);
    EXPECT_EQ(eval(QStringLiteral("cnt")).toInt(), second);
    // A route without a position takes the old one off the map.
    std::thread empty([] {
        window->Route().ClearRoute();
        window->Route().DrawRoute();
    });
    empty.join();
    ASSERT_TRUE(waitFor([] { return Vertices() == -1; }, 15000));
    EXPECT_EQ(eval(QStringLiteral("nodeMarkerArray.length + ' ' + loading")).toString(), "0 false");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(AnalysisMapTest, StripCentresTheMapOnItsRecord)
{
    const int points = AnalyseOnLoaderThread({13});
    ASSERT_TRUE(waitFor([points] { return Vertices() == points; }, 15000));
    DB_DRV_FrameInfo r = db->records[100];
    r.setLatitude(-3530.5);
    r.setLongitude(12707.25);
    window->Strip()->SetRecord(&r);
    ASSERT_TRUE(waitFor([] {
        return std::abs(eval(QStringLiteral("arrowMarker ? arrowMarker.getLatLng().lat : 0")).toDouble() + 35.508333) <
               1e-5;
    }, 5000));
    EXPECT_NEAR(eval(QStringLiteral("arrowMarker.getLatLng().lng")).toDouble(), 127.120833, 1e-5);
    EXPECT_EQ(window->Strip()->Texts()[4].text, QStringLiteral("35\u02DA30\u203230.00\u2033 S"));
    // Without a record the strip loses the fix but centres on the last position again.
    window->Strip()->SetRecord(nullptr);
    EXPECT_EQ(window->Strip()->Texts()[0].text, "GPS Off");
    EXPECT_EQ(window->Strip()->record().latitude(), -3530.5);
}

}  // namespace
}  // namespace tl
