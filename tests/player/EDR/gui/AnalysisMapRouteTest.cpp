// The analysis map's route crossing from the loader thread: each analysis's
// route is gathered on the loader thread and handed over whole, so that a
// page that is not ready yet draws only the newest route, once. The browser
// is a fake one (no engine).
#include "player/EDR/gui/DlgMapInfo.h"

#include "player/EDR/EDADatabase.h"
#include "player/EDR/EDARules.h"
#include "player/control/map/HXHtmlView.h"
#include "player/control/map/MapPageSetup.h"
#include "player/core/ViewerSettings.h"
#include "tests/player/EDR/DrivingFixture.h"
#include "tests/player/control/map/FakeBrowser.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tl {
namespace {

class AnalysisMapRoute : public ::testing::Test {
protected:
    // Loads and analyses the hours on a loader thread while this thread
    // goes on handling its events; the route points of the analysis.
    int Analyse(std::vector<int> hours)
    {
        std::atomic<bool> done{false};
        std::thread loader([&] {
            db.Reset();
            db.currentSlot = 0;
            for (int h : hours)
                db.LoadDrvFile(test::GeneratedDay().files[h]);
            db.DeriveAccel();
            db.Analyze();
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents();
        loader.join();
        QCoreApplication::processEvents();
        return int(EDAThinRoute(db.records).size());
    }
    int Count(const QString& function) const { return int(browser->calls.count(function)); }

    ViewerSettingsValues settings;
    CEDADatabase db;
    test::FakeBrowser* browser = nullptr;
    CDlgMapInfo window{&settings, [this](QWidget* parent) {
                           return std::make_unique<CHXHtmlView>(
                               AnalysisMapPageSetup(QStringLiteral("/opt/tracklens"), QString()), parent,
                               [this](QWidget* p, const QUrl&, const QString&, MapBrowser::Callbacks cb) {
                                   auto fake = std::make_unique<test::FakeBrowser>(p, std::move(cb));
                                   browser = fake.get();
                                   return std::unique_ptr<MapBrowser>(std::move(fake));
                               });
                       }};
};

TEST_F(AnalysisMapRoute, EachAnalysisHandsItsRouteOverWholeThreaded)
{
    ASSERT_TRUE(test::GeneratedDay().ok);
    db.SetSettings(&settings);
    db.SetRouteSink(&window.Route());
    // Two analyses before the map is first shown: only the second waits.
    Analyse({12, 13});
    const int second = Analyse({13});
    window.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.mapCreated());
    CHXHtmlView* view = window.view();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(int(view->queue().size()), second);
    EXPECT_TRUE(view->replayPending());
    EXPECT_EQ(view->geometry(), QRect(0, 0, window.width(), window.height() - CWndEDRMapInfo::kHeight));

    // A third analysis while the page still loads replaces it again.
    const int third = Analyse({12});
    EXPECT_EQ(int(view->queue().size()), third);
    EXPECT_TRUE(browser->calls.isEmpty());

    // The page is ready: the waiting route is drawn once, as a line.
    browser->callbacks.loadFinished(true, view->address());
    browser->callbacks.hostCall(QStringLiteral("Initialized"));
    EXPECT_EQ(Count(QStringLiteral("addSingleRoute")), third);
    EXPECT_EQ(Count(QStringLiteral("drawRoute")), 1);
    EXPECT_EQ(Count(QStringLiteral("doMoveCenter")), 1);
    EXPECT_TRUE(view->queue().empty());

    // From now on each analysis clears the page's route before its own.
    browser->calls.clear();
    const int fourth = Analyse({12, 13});
    EXPECT_EQ(browser->calls.first(), "clearRoute");
    EXPECT_EQ(Count(QStringLiteral("addSingleRoute")), fourth);
    EXPECT_EQ(Count(QStringLiteral("drawRoute")), 1);
}

}  // namespace
}  // namespace tl
