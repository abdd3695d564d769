// The trkformat helper: its formats on sparse image files, checked with the
// real FAT tools (fsck.fat, mcopy, mdir), its refusals and its time limit;
// and the runner that drives it from the format dialog.
#include "FakeCardBackend.h"
#include "configurator/format/FatDevice.h"
#include "configurator/format/FormatRunner.h"
#include "configurator/format/Trkformat.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace tl::format {
namespace {

// Looks in PATH first, then in the sbin folders, which an ordinary user's PATH may lack. Returns
// an empty string when the tool is nowhere, and the tests skip on that.
QString tool(const char* name)
{
    QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QString::fromLatin1(name),
                                               {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

// The code stays -1 unless the program finished in time, so a run that hung cannot be taken for
// success.
struct ToolRun {
    int code = -1;
    QString out;
};

// Error output is merged into the normal output, so one string holds what a failure message needs.
// After a timeout the output is dropped and the default result is returned.
ToolRun run(const QString& program, const QStringList& args, int timeoutMs = 60000)
{
    const auto done =
        tl::test::RunProgram(QStringList{program} + args, {.timeoutMs = timeoutMs, .mergeErrors = true});
    ToolRun r;
    if (done.timedOut)
        return r;
    r.code = done.exitCode;
    r.out = QString::fromLocal8Bit(done.out);
    return r;
}

// Extending the file with resize writes no data, so where the file system supports holes even the
// 128 GiB image takes hardly any space. Unwritten parts read as zeros, which the refusal test
// relies on.
QString sparseImage(const tl::test::TempDir& dir, const QString& name, qint64 bytes)
{
    const QString path = dir.file(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_TRUE(f.resize(bytes));
    return path;
}

// Gives an empty array when the file cannot be opened or positioned. The sector number is 64 bits
// wide so that the byte offset does not overflow on large images; sector 6 starts at byte 3072.
QByteArray readSector(const QString& path, qint64 sector, int bps = 512)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(sector * bps))
        return {};
    return f.read(bps);
}

// The parameter is the volume size in sectors of 512 bytes, not in bytes: 268,435,456 sectors are
// 128 GiB.
class TrkformatImage : public testing::TestWithParam<qint64> {};

TEST_P(TrkformatImage, OwnFormatPassesTheFatTools)
{
    const QString fsck = tool("fsck.fat"), mcopy = tool("mcopy"), mdir = tool("mdir");
    if (fsck.isEmpty() || mcopy.isEmpty() || mdir.isEmpty())
        GTEST_SKIP() << "dosfstools and mtools are needed (scripts/deps)";
    tl::test::TempDir dir;
    const QString image = sparseImage(dir, QStringLiteral("card.img"), GetParam() * 512);
    // Runs the built helper as a process of its own, so the exit code and the printed progress are
    // checked as a caller sees them.
    const ToolRun format = run(QStringLiteral(TRKFORMAT_EXE), {QStringLiteral("own"), image, QStringLiteral("--label"),
                                                           QStringLiteral("TRKVL")});
    ASSERT_EQ(format.code, 0) << format.out.toStdString();
    EXPECT_TRUE(format.out.contains(QLatin1String("progress 100")));

    // The backup boot sector equals the boot sector, the FSInfo copies match
    // (until a writer updates the free count in the first one).
    EXPECT_EQ(readSector(image, 0), readSector(image, 6));
    EXPECT_EQ(readSector(image, 1), readSector(image, 7));
    // A missing label turns into an empty string, which fails the comparison with a readable
    // message.
    EXPECT_EQ(ReadFat32Label(image).value_or(QString()), QStringLiteral("TRKVL"));

    // With -n the checker only reads and repairs nothing. Exit code 0 therefore means it found no
    // error, and the image goes on to the next steps unchanged.
    const ToolRun check = run(fsck, {QStringLiteral("-n"), image});
    EXPECT_EQ(check.code, 0) << check.out.toStdString();

    const QString file = dir.write(QStringLiteral("SETTING.INI"), QByteArray("[Device]\nModel=1\n"));
    EXPECT_EQ(run(mcopy, {QStringLiteral("-i"), image, file, QStringLiteral("::/SETTING.INI")}).code, 0);
    EXPECT_EQ(run(tool("mmd"), {QStringLiteral("-i"), image, QStringLiteral("::/MEDIA")}).code, 0);
    const ToolRun listing = run(mdir, {QStringLiteral("-i"), image, QStringLiteral("::/")});
    EXPECT_EQ(listing.code, 0);
    EXPECT_TRUE(listing.out.contains(QLatin1String("TRKVL"))) << listing.out.toStdString();
    EXPECT_TRUE(listing.out.contains(QLatin1String("SETTING"))) << listing.out.toStdString();
    EXPECT_TRUE(listing.out.contains(QLatin1String("MEDIA"))) << listing.out.toStdString();
    // Checked a second time because the copied file and the new folder made mtools allocate
    // clusters and write directory entries; the tables must still agree after that.
    const ToolRun after = run(fsck, {QStringLiteral("-n"), image});
    EXPECT_EQ(after.code, 0) << after.out.toStdString();


    // A sparse image stays sparse: only the system area was written.
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(image).constData(), &st), 0);
    // st_blocks counts units of 512 bytes whatever the block size of the file system. The limit is
    // 64 MiB, far below even the smallest volume of about 2 GiB.
    EXPECT_LT(qint64(st.st_blocks) * 512, 64ll << 20);
}

// The smallest volume, a plain size, and sizes whose FAT grew to give every
// cluster an entry: exactly 64 GiB and 128 GiB.
INSTANTIATE_TEST_SUITE_P(Sizes, TrkformatImage,
                         testing::Values(4'195'362, 125'000'000, 134'217'728, 268'435'456));

TEST(Trkformat, QuickAndFullFormatsOnAnImage)
{
    const QString fsck = tool("fsck.fat");
    // Unlike the test of the own format, this one also needs mkfs.fat to be installed.
    if (fsck.isEmpty() || tool("mkfs.fat").isEmpty())
        GTEST_SKIP() << "dosfstools is needed (scripts/deps)";
    tl::test::TempDir dir;
    for (const char* mode : {"quick", "full"}) {
        const QString image = sparseImage(dir, QString::fromLatin1(mode) + ".img", 200ll << 20);
        const ToolRun r = run(QStringLiteral(TRKFORMAT_EXE),
                          {QString::fromLatin1(mode), image, QStringLiteral("--label"), QStringLiteral("TRKVL")});
        ASSERT_EQ(r.code, 0) << mode << r.out.toStdString();
        if (QLatin1String(mode) == QLatin1String("full")) {
            EXPECT_TRUE(r.out.contains(QLatin1String("progress 90"))) << r.out.toStdString();
        }
        EXPECT_EQ(run(fsck, {QStringLiteral("-n"), image}).code, 0) << mode;
        EXPECT_EQ(ReadFat32Label(image).value_or(QString()), QStringLiteral("TRKVL")) << mode;
    }
}

// Runs the helper's main function inside the test, with a fake backend and its output caught in
// strings. The order of the members matters: they are initialised from top to bottom, and the
// streams need the strings, as io needs the streams.
struct InProcess {
    QString out, err;
    QTextStream outStream {&out}, errStream {&err};
    TrkformatIo io {outStream, errStream};
    test::FakeCardBackend backend;

    int run(const QStringList& args)
    {
        const int code = TrkformatMain(args, backend, io);
        // QTextStream buffers what is written, so without the flushes a test could find the
        // strings empty or incomplete.
        outStream.flush();
        errStream.flush();
        return code;
    }
};

TEST(Trkformat, RefusesWhatIsNoCardBeforeAnyUnmount)
{
    tl::test::TempDir dir;
    // An image of 2,148,025,344 bytes, a size the own format accepts, so the refusals below come
    // from the arguments and not from the size.
    const QString image = sparseImage(dir, QStringLiteral("card.img"), 4'195'362ll * 512);
    const QString label = QStringLiteral("--label"), trkvl = QStringLiteral("TRKVL");
    struct Case {
        QStringList args;
        int code;
        const char* says;
    };
    // Each row has one thing wrong. The label TWELVE_CHARS is one character over the 11 that a FAT
    // label can hold, and trkvl fails for its lower case.
    const Case cases[] = {
        {{QStringLiteral("own"), dir.path(), label, trkvl}, kTrkformatRefused, "is a folder"},
        {{QStringLiteral("quick"), QStringLiteral("/dev/null"), label, trkvl}, kTrkformatRefused, "neither"},
        {{QStringLiteral("own"), dir.file(QStringLiteral("none.img")), label, trkvl}, kTrkformatRefused,
         "does not exist"},
        {{QStringLiteral("own"), image, label, trkvl, QStringLiteral("--expect-size"), QStringLiteral("4096")},
         kTrkformatRefused, "changed since it was chosen"},
        {{QStringLiteral("own"), image}, kTrkformatUsage, "--label is required"},
        {{QStringLiteral("own"), image, label, QStringLiteral("trkvl")}, kTrkformatUsage, "label must be"},
        {{QStringLiteral("own"), image, label, QStringLiteral("TWELVE_CHARS")}, kTrkformatUsage, "label must be"},
        {{QStringLiteral("own"), image, label, trkvl, QStringLiteral("--fs"), QStringLiteral("FAT")},
         kTrkformatUsage, "FAT32 only"},
        {{QStringLiteral("format"), image, label, trkvl}, kTrkformatUsage, "unknown mode"},
        {{QStringLiteral("own"), image, image, label, trkvl}, kTrkformatUsage, "one device or image"},
    };
    for (const Case& c : cases) {
        // A fresh instance for each case, so messages and recorded unmounts of an earlier case
        // cannot satisfy or spoil this one.
        InProcess p;
        EXPECT_EQ(p.run(c.args), c.code) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(p.err.contains(QLatin1String(c.says))) << p.err.toStdString();
        EXPECT_TRUE(p.backend.unmounted.isEmpty());
        if (c.code == kTrkformatUsage) {
            EXPECT_TRUE(p.err.contains(QLatin1String("usage: trkformat own|quick|full DEVICE-OR-IMAGE --label TRKVL")));
        }
    }
    // Nothing of the image was touched.
    EXPECT_EQ(readSector(image, 0), QByteArray(512, '\0'));
    InProcess help;
    EXPECT_EQ(help.run({QStringLiteral("--help")}), kTrkformatOk);
    EXPECT_TRUE(help.out.startsWith(QLatin1String("usage: trkformat")));
}

TEST(Trkformat, RefusesADeviceThatStaysMounted)
{
    // Any block device node will do: the refusal comes before it is opened.
    QString node;
    // Takes the first node that is both a block device and reported as removable; without one the
    // test is skipped.
    for (const char* candidate : {"/dev/loop0", "/dev/loop1", "/dev/ram0"}) {
        const TargetInfo t = InspectTarget(QString::fromLatin1(candidate));
        if (t.kind == TargetKind::BlockDevice && t.removable) {
            node = t.path;
            break;
        }
    }
    if (node.isEmpty())
        GTEST_SKIP() << "no loop device node here";
    InProcess p;
    p.backend.alwaysMounted = true;
    EXPECT_EQ(p.run({QStringLiteral("own"), node, QStringLiteral("--label"), QStringLiteral("TRKVL")}),
              kTrkformatRefused);
    // The unmount is tried exactly once and the mount is still there afterwards, which leads to
    // the refusal. The cases of the test above, by contrast, fail before any unmount.
    EXPECT_EQ(p.backend.unmounted, QStringList {node});
    EXPECT_TRUE(p.err.contains(QLatin1String("is mounted at /media/stuck"))) << p.err.toStdString();
}

TEST(Trkformat, FullFormatStopsWhenCancelled)
{
    tl::test::TempDir dir;
    const QString image = sparseImage(dir, QStringLiteral("card.img"), 1ll << 30);
    InProcess p;
    int polls = 0;
    // The first three polls let the format go on and the fourth cancels it, so work is under way
    // when it stops.
    p.io.cancelled = [&] { return ++polls > 3; };
    EXPECT_EQ(p.run({QStringLiteral("full"), image, QStringLiteral("--label"), QStringLiteral("TRKVL")}),
              kTrkformatCancelled);
    EXPECT_TRUE(p.out.contains(QLatin1String("progress ")));
    EXPECT_FALSE(p.out.contains(QLatin1String("progress 100")));
}

TEST(Trkformat, QuickFormatHasATimeLimit)
{
    tl::test::TempDir dir;
    const QString image = sparseImage(dir, QStringLiteral("card.img"), 200ll << 20);
    // exec replaces the shell with sleep, so stopping the started process stops the sleep itself
    // and leaves no child behind.
    const QString slow = dir.write(QStringLiteral("slow-mkfs"), QByteArray("#!/bin/sh\nexec sleep 30\n"));
    QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    InProcess p;
    p.io.mkfsProgram = slow;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(p.run({QStringLiteral("quick"), image, QStringLiteral("--label"), QStringLiteral("TRKVL"),
                     QStringLiteral("--timeout"), QStringLiteral("1")}),
              kTrkformatFailed);
    // The limit is one second, and the bound stays below the script's 30, so the test cannot pass
    // by waiting for the script to end. The wide gap allows for a slow machine.
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_TRUE(p.err.contains(QLatin1String("was stopped"))) << p.err.toStdString();
}

TEST(Trkformat, MountTableParsing)
{
    const QString table = QStringLiteral(
        "22 1 8:2 / / rw,relatime - ext4 /dev/sda2 rw\n"
        "90 22 179:1 / /media/user/TRKVL rw,nosuid - vfat /dev/mmcblk0p1 rw\n"
        "91 22 179:1 / /mnt/two\\040words rw - vfat /dev/mmcblk0p1 rw\n"
        "92 22 7:0 / /mnt/loop rw - vfat /dev/loop0 rw\n");
    // The third field of a row is the device as major:minor. 179:1 matches the second and third
    // rows, and \040, the table's octal form of a space, is decoded in the result.
    EXPECT_EQ(MountPointsIn(table, {makedev(179, 0), makedev(179, 1)}),
              (QStringList {QStringLiteral("/media/user/TRKVL"), QStringLiteral("/mnt/two words")}));
    // The same major number is not enough: no row has minor 2.
    EXPECT_TRUE(MountPointsIn(table, {makedev(179, 2)}).isEmpty());
}

// A stand-in helper that speaks the runner's protocol.
QString fakeHelper(const tl::test::TempDir& dir, const QByteArray& body)
{
    // The script must be made executable before it can be started. The file name is fixed, so a
    // test needing two bodies in one folder has to finish with the first before it asks for the
    // second.
    const QString path = dir.write(QStringLiteral("fake-trkformat"), "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(HelperFormatRunner, RunsTheHelperOnAnImage)
{
    tl::test::TempDir dir;
    const QString image = sparseImage(dir, QStringLiteral("card.img"), 4'195'362ll * 512);
    HelperFormatRunner runner(QStringLiteral(TRKFORMAT_EXE));
    FormatRequest request;
    request.target = image;
    // The plan is chosen for a 100 GiB card although the image has about 2 GiB; the size check
    // uses expectSize, which is set to the image's real size.
    request.plan = ChooseFormat(100ll << 30, true);
    request.expectSize = 4'195'362ll * 512;
    std::vector<int> seen;
    std::atomic<bool> cancel {false};
    EXPECT_EQ(runner.Run(request, [&](int p) { seen.push_back(p); }, cancel), kFormatOk)
        << runner.LastError().toStdString();
    EXPECT_EQ(ReadFat32Label(image).value_or(QString()), QStringLiteral("TRKVL"));

    request.expectSize = 512;  // the card changed since it was chosen
    EXPECT_EQ(runner.Run(request, {}, cancel), kFormatFailed);
    EXPECT_TRUE(runner.LastError().contains(QLatin1String("changed"))) << runner.LastError().toStdString();
}

TEST(HelperFormatRunner, ProgressCancelAndTimeLimit)
{
    tl::test::TempDir dir;
    const QString image = sparseImage(dir, QStringLiteral("card.img"), 1 << 20);
    FormatRequest request;
    request.target = image;

    // Full format: progress lines reach the callback; cancel is passed on.
    HelperFormatRunner full(fakeHelper(dir, "echo progress 10\necho progress 20\n"
                                            "read line\n[ \"$line\" = cancel ] && exit 2\nexit 1\n"));
    request.plan = ChooseFormat(8000ll << 20, false);
    std::vector<int> seen;
    // Set before the run starts, so the request to cancel is pending from the beginning. The
    // script prints both progress lines first and exits with 2 only after reading the word cancel,
    // so both must arrive.
    std::atomic<bool> cancel {true};
    EXPECT_EQ(full.Run(request, [&](int p) { seen.push_back(p); }, cancel), kFormatCancelled);
    EXPECT_EQ(seen, (std::vector<int> {10, 20}));

    // Quick format: a helper that hangs is stopped at the time limit.
    HelperFormatRunner hung(fakeHelper(dir, "exec sleep 60\n"));
    hung.SetTimeLimitSeconds(1);
    request.plan = ChooseFormat(8000ll << 20, true);
    // A separate flag, because the one above is still set and would cancel this run before the
    // time limit could be seen.
    std::atomic<bool> no {false};
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(hung.Run(request, {}, no), kFormatFailed);
    // Well under the script's 60 seconds, so the run must have ended through the limit of one
    // second.
    EXPECT_LT(clock.elapsed(), 15000);

    // A helper that cannot be started is reported through the same result as one that failed.
    HelperFormatRunner missing(dir.file(QStringLiteral("no-such-helper")));
    EXPECT_EQ(missing.Run(request, {}, no), kFormatFailed);
}

}  // namespace
}  // namespace tl::format
