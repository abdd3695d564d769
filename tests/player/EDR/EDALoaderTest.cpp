// The driving-log loader: which logs it loads, what progress it reports and
// when, on the user-interface thread's side as posted messages, and the
// hand-over of its database; on the generator's day of logs.
#include "player/EDR/EDALoader.h"

#include "DrivingFixture.h"

#include "common/UserMessage.h"
#include "player/core/FeedInfoViews.h"

#include <QCoreApplication>

namespace tl {
namespace {

// Loads logs of the generated day through RunEDALoad, on the calling thread and through
// CEDALoaderThread, and compares the outcome with a database that Reference fills step by step.
// The tests share the day's result by const reference, and each builds its own databases. The
// threaded path has a fixed order of Start, Join and processEvents, because the loader's database
// is read after the worker has ended and the posted messages arrive when events are processed. The
// last test hands a finished database to an owner with TakeLoad.
const samplecard::DrivingDayResult& Day()
{
    return test::GeneratedDay();
}

// Twelve rows of the day's hours 0-11, rows 1, 7 and 11 checked.
std::vector<EDALoadRow> TwelveRowsThreeChecked()
{
    std::vector<EDALoadRow> rows;
    for (int h = 0; h < 12; ++h)
        rows.push_back({h == 1 || h == 7 || h == 11, Day().files[h]});
    return rows;
}

// The same three logs loaded straight into a database.
CEDADatabase Reference(std::initializer_list<int> hours)
{
    CEDADatabase db;
    db.Reset();
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a database cannot do. A log that fails is reported and the next one is still tried.
    for (int h : hours)
        EXPECT_TRUE(db.LoadDrvFile(Day().files[h]));
    // One derivation and one analysis follow the last log, so the results cover the hours
    // together.
    db.DeriveAccel();
    db.Analyze();
    return db;
}

TEST(EDALoader, LoadsTheCheckedRowsAndReportsEveryFifthRow)
{
    ASSERT_TRUE(Day().ok) << qPrintable(Day().error);
    CEDADatabase db;
    std::vector<int> progress;
    RunEDALoad(db, TwelveRowsThreeChecked(), [&](int i) { progress.push_back(i); });
    // Rows 0, 5 and 10 are unchecked here and still reported, so progress counts rows, not loaded
    // logs. The closing 12 is the row count.
    EXPECT_EQ(progress, (std::vector<int>{0, 5, 10, 12}));
    const CEDADatabase expected = Reference({1, 7, 11});
    EXPECT_EQ(db.records.size(), 3u * 3600u);
    EXPECT_EQ(db.analyzed, 1);
    EXPECT_EQ(db.result.recordCount, expected.result.recordCount);
    EXPECT_EQ(db.result.distance, expected.result.distance);
    EXPECT_EQ(db.result.suddenBrakeCount, expected.result.suddenBrakeCount);
}

TEST(EDALoader, NothingCheckedOrNothingReadableLeavesAnEmptyAnalysis)
{
    ASSERT_TRUE(Day().ok);
    test::TempDir dir;
    const QString broken = dir.write(QStringLiteral("0000000001_20240315_000000.drv"), QByteArray(10, '\x55'));
    struct Case {
        const char* name;
        std::vector<EDALoadRow> rows;
    };
    const Case cases[] = {
        {"all unchecked", {{false, Day().files[0]}, {false, Day().files[1]}}},
        {"unreadable and missing", {{true, broken}, {true, dir.file(QStringLiteral("gone.drv"))}}},
        {"no rows", {}},
    };
    for (const Case& c : cases) {
        CEDADatabase db;
        std::vector<int> progress;
        RunEDALoad(db, c.rows, [&](int i) { progress.push_back(i); });
        EXPECT_TRUE(db.records.empty()) << c.name;
        EXPECT_EQ(db.analyzed, 0) << c.name;
        // The closing report comes even with no rows, where it is 0; back() needs at least one
        // report.
        EXPECT_EQ(progress.back(), int(c.rows.size())) << c.name;
    }
    // A bad log among good ones is passed over; the others load.
    CEDADatabase db;
    RunEDALoad(db, {{true, broken}, {true, Day().files[3]}}, {});
    EXPECT_EQ(db.records.size(), 3600u);
}

TEST(EDALoader, ThreadedLoaderPostsProgressThenDoneAndLeavesItsDatabaseToTheOwner)
{
    ASSERT_TRUE(Day().ok);
    UserMessageRecorder dialog;
    ViewerSettingsValues settings;
    CEDALoaderThread loader;
    ASSERT_TRUE(loader.Start(TwelveRowsThreeChecked(), settings, &dialog));
    // Join has not run yet, so this Start must be refused even if the worker has already finished.
    EXPECT_FALSE(loader.Start({}, settings, &dialog));  // one load at a time
    loader.Join();
    EXPECT_TRUE(loader.Started());
    // Posted messages wait in the queue until events are processed; without this call the recorder
    // could still be empty.
    QCoreApplication::processEvents();
    std::vector<std::pair<unsigned, std::uintptr_t>> got;
    for (const UserMessageRecord& r : dialog.received)
        got.emplace_back(r.message, r.wParam);
    const std::vector<std::pair<unsigned, std::uintptr_t>> expected = {
        {msg::WM_USER_EDA_LOAD_PROGRESS, 0}, {msg::WM_USER_EDA_LOAD_PROGRESS, 5},
        {msg::WM_USER_EDA_LOAD_PROGRESS, 10}, {msg::WM_USER_EDA_LOAD_PROGRESS, 12},
        {msg::WM_USER_EDA_LOAD_DONE, 0},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(loader.Database().analyzed, 1);
    EXPECT_EQ(loader.Database().records.size(), 3u * 3600u);
}

class RouteCount : public RouteSink {
public:
    bool Ready() const override { return true; }
    void ClearRoute() override { ++clears; }
    void AddPathPoint(SYSTEMTIME, double, double) override { ++points; }
    void DrawRoute() override { ++draws; }
    int clears = 0, points = 0, draws = 0;
};

TEST(EDALoader, TakeLoadKeepsTheOwnersLinksAndSendsTheRoute)
{
    ASSERT_TRUE(Day().ok);
    ViewerSettingsValues settings;
    RouteCount route;
    CEDADatabase owner;
    owner.SetSettings(&settings);
    owner.SetRouteSink(&route);
    CEDADatabase loaded = Reference({2});
    // Read before the move, which may empty the source.
    const int distance = loaded.result.distance;
    owner.TakeLoad(std::move(loaded));
    EXPECT_EQ(owner.records.size(), 3600u);
    EXPECT_EQ(owner.result.distance, distance);
    EXPECT_EQ(owner.analyzed, 1);
    EXPECT_EQ(route.draws, 1);
    // How many points arrive depends on the thinning and on the fixes in the log, so the test asks
    // for more than none.
    EXPECT_GT(route.points, 0);
    // An empty load sends no route.
    CEDADatabase empty;
    owner.TakeLoad(std::move(empty));
    EXPECT_EQ(route.draws, 1);
}

}  // namespace
}  // namespace tl
