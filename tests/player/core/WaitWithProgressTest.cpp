// Long work off the interface thread: RunWhileWaiting itself, the navigator's
// index load reading its records on a worker while the interface thread
// keeps running its events, and the navigator refusing to move meanwhile.
#include "player/core/WaitWithProgress.h"

#include "tests/player/core/NavigatorFixture.h"

#include "player/core/TimeHelpers.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <thread>

namespace tl {
namespace {

using test::AddVideo;
using test::FixtureRecording;
using test::kT0;

// Blocks until released: the work that holds its worker until the caller
// has shown its window, so that the long path is taken on every run.
class Gate {
public:
    void Open() { m_open = true; }
    void Wait() const
    {
        while (!m_open)
            std::this_thread::yield();
    }

private:
    std::atomic<bool> m_open{false};
};

TEST(RunWhileWaiting, ShortAndLongWorkThreaded)
{
    const std::thread::id caller = std::this_thread::get_id();

    // Work that ends within the quiet time shows nothing and runs no event.
    {
        std::thread::id ranOn;
        bool timerRan = false;
        QTimer::singleShot(0, [&] { timerRan = true; });
        int shows = 0;
        WaitFeedback quiet;
        quiet.quiet = std::chrono::hours(1);
        quiet.show = [&] { ++shows; };
        quiet.hide = [&] { ++shows; };
        RunWhileWaiting([&](const ProgressReport& report) { ranOn = std::this_thread::get_id(), report(50); }, quiet);
        EXPECT_NE(ranOn, caller);
        EXPECT_EQ(shows, 0);
        EXPECT_FALSE(timerRan);
        QCoreApplication::processEvents();
        EXPECT_TRUE(timerRan);
    }

    // Longer work: shown once, its reports reach the caller's thread in
    // order, the caller's timers run meanwhile, hidden once at the end.
    Gate gate;
    std::vector<std::string> seen;
    bool timerRan = false;
    WaitFeedback feedback;
    feedback.quiet = std::chrono::milliseconds(0);
    feedback.show = [&] {
        seen.push_back("show");
        QTimer::singleShot(0, [&] {
            timerRan = true;
            gate.Open();
        });
    };
    feedback.progress = [&](int percent) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        seen.push_back(std::to_string(percent));
    };
    feedback.hide = [&] { seen.push_back("hide"); };
    RunWhileWaiting(
        [&](const ProgressReport& report) {
            gate.Wait();
            for (int p : {10, 60, 100})
                report(p);
        },
        feedback);
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(seen, (std::vector<std::string>{"show", "10", "60", "100", "hide"}));
}

// A shell that reads the records on a worker, as the player does, and while
// it waits reads the index the way the sensor and map views do.
class WorkerShell : public test::FakeIndexShell {
public:
    void RunLoad(const QString&, const std::function<void(const ProgressReport&)>& work) override
    {
        Gate gate;
        QTimer views;
        views.callOnTimeout([&] {
            ++viewReads;
            if (index) {
                seenRecords += int(index->Records().size()) + int(index->Count());
                seenRecords += index->StartMs() != 0 ? 1 : 0;
                seenRecords += index->VideoPos(0) >= 0 ? 1 : 0;
            }
            if (viewReads >= 3)
                gate.Open();
        });
        WaitFeedback feedback;
        feedback.quiet = std::chrono::milliseconds(0);
        feedback.show = [&] {
            ++shows;
            views.start(0);
        };
        feedback.progress = [&](int percent) { progress.push_back(percent); };
        feedback.hide = [&] { ++hides; };
        RunWhileWaiting(
            [&](const ProgressReport& report) {
                gate.Wait();
                work(report);
            },
            feedback);
    }

    const CInfoFrameIdx* index = nullptr;
    int viewReads = 0;
    int seenRecords = 0;
    int shows = 0;
    int hides = 0;
    std::vector<int> progress;
};

TEST(IndexLoadOnAWorker, SameRecordsAndAFedBarThreaded)
{
    test::TempDir dir;
    SetFolderOverride(Folder::Temp, dir.file(QStringLiteral("private")));
    FixtureRecording rec(kT0);
    AddVideo(rec, kT0, kT0 + 12000, 1.0, 30);  // 12000 records: several reports
    const QString path = rec.Write(dir.file(QStringLiteral("card")), QStringLiteral("0000000001_20231114_221320_001"));

    test::FakeIndexShell inlineShell;
    CInfoFrameIdx expected(&inlineShell);
    ASSERT_EQ(expected.LoadFile(path, true, false), 1);

    WorkerShell shell;
    CInfoFrameIdx index(&shell);
    shell.index = &index;
    ASSERT_EQ(index.LoadFile(path, true, false), 1);
    EXPECT_EQ(shell.shows, 1);
    EXPECT_EQ(shell.hides, 1);
    EXPECT_GE(shell.viewReads, 3);
    EXPECT_EQ(shell.seenRecords, 0);  // the views saw an empty index until the end
    ASSERT_FALSE(shell.progress.empty());
    EXPECT_GT(shell.progress.size(), 1u);
    EXPECT_TRUE(std::is_sorted(shell.progress.begin(), shell.progress.end()));
    EXPECT_EQ(shell.progress.back(), 100);

    ASSERT_EQ(index.Count(), expected.Count());
    EXPECT_EQ(index.StartMs(), expected.StartMs());
    EXPECT_EQ(index.EndMs(), expected.EndMs());
    EXPECT_EQ(index.VideoFrameCount(0), expected.VideoFrameCount(0));
    EXPECT_EQ(index.VideoPos(0), expected.VideoPos(0));
    EXPECT_TRUE(index.MediaOpen());
    for (int i = 0; i < int(index.Count()); i += 997)
        EXPECT_EQ(std::memcmp(index.Record(i), expected.Record(i), sizeof(FrameIndexRecord)), 0) << i;
    EXPECT_NE(index.ReadFrameData(index.VideoPos(0), 0), nullptr);
    SetFolderOverride(Folder::Temp, QString());
}

// While a load waits for its records, what the interface thread runs (the
// clock's timer, queued calls) finds the navigator busy: no step, no second
// load, and a close takes effect when the load is done.
class BusyNavigatorTest : public test::PlaybackHarness {};

class ReenteringShell : public test::FakeIndexShell {
public:
    void RunLoad(const QString&, const std::function<void(const ProgressReport&)>& work) override
    {
        if (during)
            during();
        work(ProgressReport());
    }
    std::function<void()> during;
};

TEST_F(BusyNavigatorTest, NothingMovesWhileTheRecordsAreRead)
{
    FixtureRecording rec(kT0);
    AddVideo(rec, kT0, kT0 + 3000, 100, 10);
    Build(rec, false);
    ReenteringShell reentering;
    // The navigator's index takes its shell at construction: a fresh navigator.
    nav = std::make_unique<CMgrLocalSearch>(shell, panes, &reentering, [this] { return pcNow; });
    nav->SetSourceKind(CMgrLocalSearch::kRecording);
    nav->SetFilePath(path);

    int inside = 0;
    reentering.during = [&] {
        ++inside;
        EXPECT_TRUE(nav->Loading());
        EXPECT_FALSE(nav->GotoVideo(0, false, MsToSystemTime(kT0 + 2000)));
        EXPECT_EQ(nav->NextVideo(), 0);
        EXPECT_EQ(nav->PrevVideo(), 0);
        EXPECT_EQ(nav->NextVideoByTimer(kT0 + 500, 1.0f, MsToSystemTime(kT0)), 1);
        EXPECT_EQ(nav->PrevVideoByTimer(kT0, 1.0f, MsToSystemTime(kT0 + 500)), 1);
    };
    ASSERT_TRUE(nav->GotoVideo(0, false, MsToSystemTime(kT0)));
    EXPECT_EQ(inside, 1);  // the refused jump loaded nothing
    EXPECT_FALSE(nav->Loading());
    EXPECT_EQ(shell.dataErrors, 0);
    EXPECT_EQ(nav->CurrentFrameMs(), kT0);
    ASSERT_EQ(panes.shown.size(), 1u);

    // Closed while the records were read: nothing stays loaded.
    reentering.during = [&] { nav->CloseVideo(); };
    EXPECT_FALSE(nav->GotoVideo(0, true, MsToSystemTime(kT0 + 1000)));
    EXPECT_EQ(nav->Index().Count(), 0u);
    EXPECT_FALSE(nav->Loaded());
    EXPECT_EQ(shell.dataErrors, 0);
    EXPECT_EQ(panes.shown.size(), 1u);
}

}  // namespace
}  // namespace tl
