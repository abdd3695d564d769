/*
 * Runs real programs through RunProgram and SpawnedProgram and checks what comes back: captured
 * bytes, exit code, start and timeout flags, and the text that explains a failure. Many commands
 * go through a helper that wraps a script in sh -c, so one line of shell can produce output,
 * errors, delays or signals. RunProgram is used as a call that returns a finished result,
 * SpawnedProgram as an object that keeps a child alive until it is stopped. The tests need a POSIX
 * shell and its usual small tools.
 */
#include "tests/support/RunProgram.h"

#include "tests/support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

using tl::test::ProgramOptions;
using tl::test::RunProgram;
using tl::test::SpawnedProgram;

namespace {

// The script stays a single argument, so its quotes, redirections and semicolons are read by sh
// and not by the launcher.
QStringList Shell(const char* script)
{
    return {QStringLiteral("sh"), QStringLiteral("-c"), QString::fromUtf8(script)};
}

}  // namespace

TEST(RunProgram, ReadsBigOutputOnBothStreamsWithoutStalling)
{
    // A megabyte on standard error before a megabyte on standard output: a
    // reader that drained output first would wait forever on a full pipe.
    const auto r = RunProgram(Shell("head -c 1048576 /dev/zero >&2; head -c 1048576 /dev/zero"),
                              {.timeoutMs = 60000});
    ASSERT_TRUE(r.ok()) << r.describe();
    EXPECT_EQ(r.out.size(), 1048576);
    EXPECT_EQ(r.err.size(), 1048576);
}

TEST(RunProgram, ExitCodeEnvironmentFolderAndMergedOutput)
{
    // The pwd case compares with the canonical path, since the shell may print the folder with
    // symbolic links resolved.
    tl::test::TempDir dir;
    // Holds just the two variables set below. The second printf prints $HOME, so the expected "a
    // b" with nothing after it shows that HOME is not passed on from this process.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("TL_VALUE"), QStringLiteral("a b"));
    const struct Case {
        QStringList argv;
        ProgramOptions options;
        // -1 stands for a program ended by a signal, as in the kill -9 case, which still counts as
        // started and not timed out.
        int exitCode;
        QByteArray out;
        QByteArray err;
    } cases[] = {
        {Shell("echo out; echo err >&2; exit 3"), {}, 3, "out\n", "err\n"},
        {Shell("printf %s \"$TL_VALUE\"; printf %s \"$HOME\""), {.environment = env}, 0, "a b", ""},
        {Shell("pwd"), {.workingDirectory = dir.path()}, 0, QDir(dir.path()).canonicalPath().toUtf8() + "\n", ""},
        {Shell("echo a; echo b >&2; echo c"), {.mergeErrors = true}, 0, "a\nb\nc\n", ""},
        {{QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("kill -9 $$")}, {}, -1, "", ""},
    };
    for (const Case& c : cases) {
        const auto r = RunProgram(c.argv, c.options);
        EXPECT_TRUE(r.started) << r.describe();
        EXPECT_FALSE(r.timedOut) << r.describe();
        EXPECT_EQ(r.exitCode, c.exitCode) << r.describe();
        EXPECT_EQ(r.out, c.out) << r.describe();
        EXPECT_EQ(r.err, c.err) << r.describe();
    }
}

TEST(RunProgram, KillsAProgramPastItsTimeoutAndReportsOneThatCannotStart)
{
    // exec replaces the shell with sleep, so the process that the timeout kills is the sleeper
    // itself and no child is left holding the pipes.
    const auto slow = RunProgram(Shell("echo started; exec sleep 60"), {.timeoutMs = 300});
    EXPECT_TRUE(slow.started);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_FALSE(slow.ok());
    // What was written before the kill is still handed back.
    EXPECT_EQ(slow.out, "started\n");
    EXPECT_NE(slow.describe().find("timed out"), std::string::npos) << slow.describe();

    // A bare name is looked up on the search path, an absolute one is not; both must end as not
    // started, with a reason in err.
    for (const QString& program : {QStringLiteral("tl-no-such-program"), QStringLiteral("/nonexistent/program")}) {
        const auto missing = RunProgram({program});
        EXPECT_FALSE(missing.started) << program.toStdString();
        EXPECT_FALSE(missing.ok());
        EXPECT_FALSE(missing.err.isEmpty());
    }
    EXPECT_FALSE(RunProgram({}).started);
}

TEST(SpawnedProgram, RunsUntilStoppedAndKillsOneThatIgnoresTheRequest)
{
    {
        SpawnedProgram sleeper({QStringLiteral("sleep"), QStringLiteral("60")});
        ASSERT_TRUE(sleeper.Started()) << sleeper.StartError().toStdString();
        EXPECT_TRUE(sleeper.Running());
        sleeper.Stop();
        EXPECT_FALSE(sleeper.Running());
    }
    {
        // Ignored SIGTERM stays ignored across the exec.
        SpawnedProgram stubborn(Shell("trap '' TERM; exec sleep 60"), {.stopMs = 200});
        ASSERT_TRUE(stubborn.Started());
        EXPECT_TRUE(stubborn.Running());
        stubborn.Stop();
        EXPECT_FALSE(stubborn.Running());
    }
    SpawnedProgram quick(Shell("exit 0"));
    ASSERT_TRUE(quick.Started());
    // Polls up to 500 times with 10 ms between, about five seconds, and leaves early once the
    // child is gone.
    for (int i = 0; i < 500 && quick.Running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(quick.Running());

    SpawnedProgram missing({QStringLiteral("tl-no-such-program")});
    EXPECT_FALSE(missing.Started());
    EXPECT_FALSE(missing.Running());
    EXPECT_FALSE(missing.StartError().isEmpty());
}

// Programs started from two threads at once, and data handed over under a
// mutex afterwards: a starter that disturbed ThreadSanitizer's view of the
// calling thread would make tsan report the guarded hand-over as a race.
TEST(RunProgram, StartsProgramsFromSeveralThreadsThreaded)
{
    std::mutex lock;
    std::vector<QByteArray> outputs;
    auto work = [&](int n) {
        for (int i = 0; i < 5; ++i) {
            const auto r = RunProgram({QStringLiteral("echo"), QString::number(n * 10 + i)});
            // Taken after the program has ended, so the threads run their programs side by side
            // and only the append is serialised.
            std::lock_guard guard(lock);
            outputs.push_back(r.out);
        }
    };
    std::thread a(work, 1), b(work, 2);
    a.join();
    b.join();
    std::lock_guard guard(lock);
    ASSERT_EQ(outputs.size(), 10u);
    // The outputs are 10 to 14 and 20 to 24 in an order that depends on the threads. All have two
    // digits, so sorting by bytes matches the order of the numbers.
    std::sort(outputs.begin(), outputs.end());
    EXPECT_EQ(outputs.front(), "10\n");
    EXPECT_EQ(outputs.back(), "24\n");
}
