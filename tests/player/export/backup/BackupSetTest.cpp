// The backup writer on a generated card: the set's bytes, the set played back
// through our frame index, names, continuation, cancel, failures that must
// leave nothing behind; and the set reading, copying and deleting of the
// browser.
#include "player/export/backup/BackupSet.h"

#include "common/Profile.h"
#include "player/core/InfoFrameIdx.h"
#include "player/core/RecordingFiles.h"
#include "tests/player/export/backup/BackupCardSupport.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ScopedTimeZone.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tl;
using namespace tl::test;

MediaFrameInfo RecordAt(const QByteArray& bytes, qsizetype offset)
{
    MediaFrameInfo info;
    std::memcpy(&info, bytes.constData() + offset, sizeof info);
    return info;
}

MosaicRegions SomeMask()
{
    MosaicRegions m{};
    auto* bytes = reinterpret_cast<std::uint8_t*>(&m);
    for (std::size_t i = 0; i < sizeof m; i += 7)
        bytes[i] = std::uint8_t(i * 31 + 1);
    return m;
}

// The set a span of one recording must give, computed from the source's
// files: its headers with the span's stored start time, then each stored
// index record whose zoned time lies in the span (every channel, file order)
// with its data, the data offset pointing just past the record.
std::pair<QByteArray, QByteArray> ExpectedSet(const QString& mdtPath, const QString& mdxPath, std::int64_t t0,
                                              std::int64_t t1)
{
    const QByteArray media = ReadWhole(mdtPath);
    const QByteArray index = ReadWhole(mdxPath);
    MediaFileHeader header;
    std::memcpy(&header, media.constData(), sizeof header);
    header.time = std::uint32_t(t0 - std::int64_t(header.zoneMinutes) * 60);
    QByteArray mdt(reinterpret_cast<const char*>(&header), sizeof header);
    mdt += media.mid(36, 234);
    header.magic = kIndexFileMagic;
    std::memcpy(header.kindLetters, "mdx", 3);
    QByteArray mdx(reinterpret_cast<const char*>(&header), sizeof header);
    for (qsizetype at = 36; at + 117 <= index.size(); at += 117) {
        MediaFrameInfo r = RecordAt(index, at);
        const std::int64_t t = std::int64_t(r.time) + r.zoneMinutes * 60;
        if (t < t0 || t > t1)
            continue;
        const QByteArray data = media.mid(r.dataOffset, r.dataSize);
        r.dataOffset = std::uint32_t(mdt.size() + 117);
        mdt.append(reinterpret_cast<const char*>(&r), 117);
        mdt += data;
        mdx.append(reinterpret_cast<const char*>(&r), 117);
    }
    return {mdt, mdx};
}

TEST(BackupSet, WritesTheSpanByteForByteAsStoredWithItsMemoAndMask)
{
    const BackupCard& card = SharedBackupCard();
    ASSERT_TRUE(card.result.ok) << card.result.error.toStdString();
    TempDir out;
    BackupJob job = CardBackupJob(BackupCardSecond(9, 59, 20), 3, out.path());
    job.mosaic = SomeMask();
    const std::atomic<bool> cancel{false};
    const BackupOutcome o = RunBackup(job, cancel);
    ASSERT_TRUE(o.Done()) << o.error.toStdString();
    EXPECT_TRUE(o.categoryCreated);
    EXPECT_EQ(o.recordings, 1);

    const auto& source = card.result.recordings.front();
    const QString folder = out.file(QStringLiteral("crash"));
    // The sequence number of the source and the span's start.
    const QString base = source.title.section(u'_', 0, 0) + QStringLiteral("_20240315_095920_001");
    EXPECT_EQ(o.paths.mdt, folder + u'/' + base + QStringLiteral(".mdt"));
    EXPECT_EQ(o.paths.txt, folder + u'/' + base + QStringLiteral("@12GA3456@KIM.txt"));
    EXPECT_EQ(FilesBelow(folder).size(), 4);

    const auto [mdt, mdx] = ExpectedSet(source.mdtPath, source.mdxPath, BackupCardSecond(9, 59, 20),
                                        BackupCardSecond(9, 59, 22));
    // Video of both cameras, sound and sensor records: more than one camera's frames.
    EXPECT_GT((mdx.size() - 36) / 117, 3 * 5 * 2);
    EXPECT_EQ((mdx.size() - 36) / 117, o.records);
    EXPECT_TRUE(ReadWhole(o.paths.mdt) == mdt);
    EXPECT_TRUE(ReadWhole(o.paths.mdx) == mdx);

    const QByteArray memo = ReadWhole(o.paths.txt);
    const QString memoText = QStringLiteral("Rear hit\r\nAt the lights\r\nno one hurt\r\n");
    QByteArray expectedMemo("\xFF\xFE", 2);
    expectedMemo.append(reinterpret_cast<const char*>(memoText.utf16()), memoText.size() * 2);
    EXPECT_EQ(memo.toHex().toStdString(), expectedMemo.toHex().toStdString());

    MosaicRegions read{};
    ASSERT_TRUE(GetPrivateProfileStruct(u"GUI", u"MOSAIC", &read, sizeof read, o.paths.ini));
    EXPECT_TRUE(read == job.mosaic);
}

struct Loaded {
    std::int64_t ms;
    int channel;
    int kind;
    QByteArray data;
    bool operator==(const Loaded&) const = default;
};

// The records of a recording as our frame index loads them, with their data.
std::vector<Loaded> LoadRecords(const QString& path, const FrameIndexSettings& settings, std::int64_t fromMs,
                                std::int64_t toMs)
{
    CInfoFrameIdx index(settings);
    std::vector<Loaded> out;
    if (!index.LoadFile(path, false, false))
        return out;
    const QByteArray media = ReadWhole(path);
    for (const FrameIndexRecord& r : index.Records()) {
        const std::int64_t ms = CInfoFrameIdx::RecordMs(r.info);
        if (ms >= fromMs && ms <= toMs)
            out.push_back({ms, r.info.channel, r.info.kind, media.mid(r.info.dataOffset, r.info.dataSize)});
    }
    return out;
}

// A span across both recordings, read back through the frame index in both
// time modes: the same frames with the same times (the zone is applied once),
// both cameras, the sound, the sensor records.
TEST(BackupSet, ASetPlaysBackWithTheSourcesFramesAndTimesAcrossRecordings)
{
    const BackupCard& card = SharedBackupCard();
    ASSERT_TRUE(card.result.ok);
    ScopedTimeZone utc("UTC0");
    for (const bool pcZone : {false, true}) {
        SCOPED_TRACE(pcZone ? "DISPLAYTIME 1" : "DISPLAYTIME 0");
        TempDir out;
        // Card time: the recorder's clock, or the PC's (UTC here, 9 hours behind).
        const std::int64_t from = BackupCardSecond(9, 59, 50) - (pcZone ? 9 * 3600 : 0);
        BackupJob job = CardBackupJob(from, 20, out.path());
        job.indexSettings.displayTimeInPcZone = pcZone;
        const std::atomic<bool> cancel{false};
        std::vector<int> positions;
        const BackupOutcome o = RunBackup(job, cancel, [&](int p) { positions.push_back(p); });
        ASSERT_TRUE(o.Done()) << o.error.toStdString();
        EXPECT_EQ(o.recordings, 2);
        ASSERT_FALSE(positions.empty());
        EXPECT_EQ(positions.front(), 1);
        EXPECT_EQ(positions.back(), 20);
        // The name carries the recorder's time whichever zone the pickers show.
        EXPECT_TRUE(QFileInfo(o.paths.mdt).fileName().contains(QStringLiteral("_20240315_095950_001")));

        const std::int64_t fromMs = from * 1000;
        const std::int64_t toMs = (from + 20) * 1000 - 1;
        std::vector<Loaded> expected;
        for (const QString& path : card.Recordings()) {
            const auto part = LoadRecords(path, job.indexSettings, fromMs, toMs);
            expected.insert(expected.end(), part.begin(), part.end());
        }
        const auto got = LoadRecords(o.paths.mdt, job.indexSettings, std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max());
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected);
        std::set<std::pair<int, int>> kinds;
        for (const Loaded& l : got)
            kinds.insert({l.kind, l.channel});
        EXPECT_TRUE(kinds.count({kFrameVideo, 0}) && kinds.count({kFrameVideo, 1}) && kinds.count({kFrameAudio, 0})
                    && kinds.count({kFrameSensor, 0}));
        EXPECT_EQ(got.front().ms / 1000, from);
        EXPECT_EQ(got.back().ms / 1000, from + 19);
    }
}

TEST(BackupSet, SpansWithoutRecordsAndPastTheLastRecordingAreDone)
{
    const BackupCard& card = SharedBackupCard();
    ASSERT_TRUE(card.result.ok);
    const std::atomic<bool> cancel{false};
    {
        // Before the card: the two headers only, memo and mask.
        TempDir out;
        const BackupOutcome o = RunBackup(CardBackupJob(BackupCardSecond(9, 0, 0), 60, out.path()), cancel);
        ASSERT_TRUE(o.Done()) << o.error.toStdString();
        EXPECT_EQ(o.records, 0);
        EXPECT_EQ(QFileInfo(o.paths.mdt).size(), 270);
        EXPECT_EQ(QFileInfo(o.paths.mdx).size(), 36);
        EXPECT_TRUE(QFileInfo::exists(o.paths.ini));
    }
    {
        // Past the card's end: what the recordings hold.
        TempDir out;
        const BackupOutcome o = RunBackup(CardBackupJob(BackupCardSecond(10, 0, 30), 3600, out.path()), cancel);
        ASSERT_TRUE(o.Done()) << o.error.toStdString();
        EXPECT_EQ(o.recordings, 2);
        EXPECT_GT(o.records, 30 * 5 * 2);
    }
}

TEST(BackupSet, SetsOfTheSameNameGetTheNextFreeNumberAndNeverReplaceAFile)
{
    const BackupCard& card = SharedBackupCard();
    ASSERT_TRUE(card.result.ok);
    TempDir out;
    const BackupJob job = CardBackupJob(BackupCardSecond(9, 59, 10), 2, out.path());
    const std::atomic<bool> cancel{false};
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        const BackupOutcome o = RunBackup(job, cancel);
        ASSERT_TRUE(o.Done()) << o.error.toStdString();
        names << QFileInfo(o.paths.mdt).completeBaseName();
    }
    const QString base = names[0];
    EXPECT_EQ(names[1], base + QStringLiteral("~00001"));
    EXPECT_EQ(names[2], base + QStringLiteral("~00002"));

    // The highest number in use counts, whatever order the folder lists in;
    // a stray file of a set's name is never replaced.
    const QString folder = out.file(QStringLiteral("crash"));
    QFile::copy(folder + u'/' + base + QStringLiteral(".mdt"), folder + u'/' + base + QStringLiteral("~00009.mdt"));
    const QByteArray stray("keep me");
    out.write(QStringLiteral("crash/") + base + QStringLiteral("~00010.mdx"), stray);
    const BackupOutcome o = RunBackup(job, cancel);
    ASSERT_TRUE(o.Done()) << o.error.toStdString();
    EXPECT_EQ(QFileInfo(o.paths.mdt).completeBaseName(), base + QStringLiteral("~00011"));
    EXPECT_EQ(ReadWhole(folder + u'/' + base + QStringLiteral("~00010.mdx")), stray);
    EXPECT_FALSE(QFileInfo::exists(folder + u'/' + base + QStringLiteral("~00010.mdt")));
    EXPECT_EQ(NextBackupBaseName(folder, QStringLiteral("0000000009_20240315_095910_001")),
              QStringLiteral("0000000009_20240315_095910_001"));
}

TEST(BackupSet, NamesTakeIdsAndTypesOnlyAsSafeFileNameParts)
{
    const std::tuple<const char*, const char*> cases[] = {
        {"12GA3456", "12GA3456"},
        {"a/b\\c@d", "a_b_c_d"},
        {"tab\there\n", "tab_here_"},
        {"..", ".."},  // harmless inside "base@..@driver.txt"
        {"\xEC\xB0\xA8 12", "\xEC\xB0\xA8 12"},
    };
    for (const auto& [in, want] : cases)
        EXPECT_EQ(BackupNamePart(QString::fromUtf8(in)), QString::fromUtf8(want)) << in;

    const BackupCard& card = SharedBackupCard();
    ASSERT_TRUE(card.result.ok);
    TempDir out;
    const std::atomic<bool> cancel{false};
    for (const char* type : {"..", ".", ""}) {
        const BackupOutcome o =
            RunBackup(CardBackupJob(BackupCardSecond(9, 59, 10), 2, out.file(QStringLiteral("backup/inner")), type),
                      cancel);
        EXPECT_EQ(o.code, kBackupError) << type;
    }
    EXPECT_FALSE(QFileInfo::exists(out.file(QStringLiteral("backup"))));

    QDir().mkpath(out.file(QStringLiteral("backup")));
    BackupJob job = CardBackupJob(BackupCardSecond(9, 59, 10), 2, out.file(QStringLiteral("backup")),
                                  QStringLiteral("../escape"));
    job.vehicleId = QStringLiteral("x/../../y");
    const BackupOutcome o = RunBackup(job, cancel);
    ASSERT_TRUE(o.Done()) << o.error.toStdString();
    EXPECT_EQ(QFileInfo(o.paths.mdt).absolutePath(), out.file(QStringLiteral("backup/.._escape")));
    EXPECT_TRUE(QFileInfo(o.paths.txt).fileName().contains(QStringLiteral("@x_.._.._y@KIM.txt")));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"backup"});
}

// Every way a run can end early leaves no file of the set.
TEST(BackupSet, CancelAndFailuresLeaveNothingOfTheSet)
{
    const BackupCard& card = SharedBackupCard();
    ASSERT_TRUE(card.result.ok);
    {
        TempDir out;
        std::atomic<bool> cancel{false};
        const BackupOutcome o = RunBackup(CardBackupJob(BackupCardSecond(9, 59, 10), 60, out.path()), cancel,
                                          [&](int position) {
                                              if (position == 5)
                                                  cancel = true;
                                          });
        EXPECT_EQ(o.code, kBackupCancelled);
        EXPECT_TRUE(FilesBelow(out.file(QStringLiteral("crash"))).isEmpty());
    }
    {
        // The set would pass the data offset's limit.
        TempDir out;
        BackupJob job = CardBackupJob(BackupCardSecond(9, 59, 10), 60, out.path());
        job.maxSetBytes = 20000;
        const std::atomic<bool> cancel{false};
        const BackupOutcome o = RunBackup(job, cancel);
        EXPECT_EQ(o.code, kBackupError);
        EXPECT_TRUE(o.error.contains(QStringLiteral("4 GiB")));
        EXPECT_TRUE(FilesBelow(out.file(QStringLiteral("crash"))).isEmpty());
    }
    {
        // No backup folder: the category cannot be made.
        TempDir out;
        const std::atomic<bool> cancel{false};
        const BackupOutcome o =
            RunBackup(CardBackupJob(BackupCardSecond(9, 59, 10), 2, out.file(QStringLiteral("missing"))), cancel);
        EXPECT_EQ(o.code, kBackupError);
        EXPECT_FALSE(o.categoryCreated);
    }
}

// A full disk at any point of the run: BACKUPERROR, and the folder holds
// nothing of the set.
TEST(BackupSet, AFullDiskGivesAnErrorAndRemovesThePartialSet)
{
    const BackupCard& card = SharedBackupCard();
    ASSERT_TRUE(card.result.ok);
    std::uint64_t whole = 0;
    {
        TempDir out;
        const std::atomic<bool> cancel{false};
        whole = RunBackup(CardBackupJob(BackupCardSecond(9, 59, 10), 60, out.path()), cancel).bytes;
        ASSERT_GT(whole, 300000u);
    }
    // At the headers, amid the frames, at the last bytes.
    for (const std::size_t limit : {std::size_t(100), std::size_t(whole / 2), std::size_t(whole - 1)}) {
        SCOPED_TRACE(limit);
        TempDir out;
        QDir().mkpath(out.file(QStringLiteral("crash")));
        const int code = RunWithFileSizeLimit(limit, [&] {
            const std::atomic<bool> cancel{false};
            const BackupOutcome o = RunBackup(CardBackupJob(BackupCardSecond(9, 59, 10), 60, out.path()), cancel);
            return o.code;
        });
        EXPECT_EQ(code, kBackupError);
        EXPECT_EQ(FilesBelow(out.file(QStringLiteral("crash"))), QStringList());
    }
    TempDir out;
    SmallTmpfs tmpfs(out.path(), 256 * 1024);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "a small file system needs root";
    const std::atomic<bool> cancel{false};
    const BackupOutcome o = RunBackup(CardBackupJob(BackupCardSecond(9, 59, 10), 60, out.path()), cancel);
    EXPECT_EQ(o.code, kBackupError);
    EXPECT_TRUE(o.error.contains(QStringLiteral("No space")));
    EXPECT_EQ(FilesBelow(out.file(QStringLiteral("crash"))), QStringList());
}

TEST(BackupSet, ASourceCutShortIsAnErrorNotASetWithMissingBytes)
{
    TempDir dir;
    samplecard::SampleCardOptions opt;
    opt.outDir = dir.file(QStringLiteral("card"));
    opt.start = QStringLiteral("2024-03-15 09:59:00");
    opt.durationSeconds = 20;
    opt.recordingSeconds = 20;
    opt.channels = 1;
    opt.fps = 5;
    opt.width = 64;
    opt.height = 48;
    opt.threads = 2;
    const auto card = samplecard::WriteSampleCard(opt);
    ASSERT_TRUE(card.ok);
    const QString mdt = card.recordings.front().mdtPath;
    QFile f(mdt);
    ASSERT_TRUE(f.resize(f.size() - 3000));

    BackupJob job;
    job.recording = mdt;
    job.indexSettings.recordingList = {mdt};
    job.spanStart = MsToSystemTime(BackupCardSecond(9, 59, 0) * 1000);
    job.spanEnd = MsToSystemTime(BackupCardSecond(9, 59, 30) * 1000);
    job.backupFolder = dir.path();
    job.accidentType = QStringLiteral("crash");
    const std::atomic<bool> cancel{false};
    const BackupOutcome o = RunBackup(job, cancel);
    EXPECT_EQ(o.code, kBackupError);
    EXPECT_TRUE(o.error.contains(QStringLiteral("past the end"))) << o.error.toStdString();
    EXPECT_EQ(FilesBelow(dir.file(QStringLiteral("crash"))), QStringList());
}

// ---- The browser's reading, copying and deleting ----

TEST(BackupSetList, ListsSetsWithTheirMemosCopiesAndDeletesThem)
{
    const BackupCard& card = SharedBackupCard();
    ASSERT_TRUE(card.result.ok);
    TempDir out;
    const std::atomic<bool> cancel{false};
    BackupJob job = CardBackupJob(BackupCardSecond(9, 59, 10), 2, out.path());
    const BackupOutcome first = RunBackup(job, cancel);
    job.spanStart = MsToSystemTime(BackupCardSecond(10, 0, 5) * 1000);
    job.spanEnd = MsToSystemTime(BackupCardSecond(10, 0, 6) * 1000 + 999);
    job.memoTitle = QStringLiteral("Second");
    job.vehicleId = QString();
    const BackupOutcome second = RunBackup(job, cancel);
    ASSERT_TRUE(first.Done() && second.Done());
    // A memo without "@" and without a media file of its whole name is not a set.
    out.write(QStringLiteral("crash/stray.txt"), QByteArray("\xFF\xFEx\0\r\0\n\0", 8));
    out.write(QStringLiteral("other/.keep"), QByteArray());

    EXPECT_EQ(BackupCategories(out.path()), (QStringList{"crash", "other"}));
    const QString folder = out.file(QStringLiteral("crash"));
    auto rows = ListBackupSets(folder, false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].mediaPath, first.paths.mdt);
    EXPECT_EQ(rows[0].memoPath, first.paths.txt);
    EXPECT_EQ(rows[0].vehicleId, QStringLiteral("12GA3456"));
    EXPECT_EQ(rows[0].driverId, QStringLiteral("KIM"));
    EXPECT_EQ(rows[0].memoTitle, QStringLiteral("Rear hit"));
    EXPECT_EQ(rows[0].memoText, QStringLiteral("Rear hit\r\nAt the lights\r\nno one hurt\r"));
    EXPECT_EQ(BackupRowTimeText(rows[0].start), QStringLiteral("03.15.2024 09:59:10"));
    EXPECT_EQ(rows[1].vehicleId, QString());
    EXPECT_EQ(rows[1].memoTitle, QStringLiteral("Second"));
    EXPECT_EQ(BackupRowTimeText(rows[1].start), QStringLiteral("03.15.2024 10:00:05"));
    {
        ScopedTimeZone utc("UTC0");
        // DISPLAYTIME 1: the index header's time in the PC's zone.
        EXPECT_EQ(BackupRowTimeText(ListBackupSets(folder, true)[0].start), QStringLiteral("03.15.2024 00:59:10"));
    }

    // Save As: the four files, unchanged, into export/category.
    const BackupSetPaths set = BackupSetFiles(rows[0].mediaPath, rows[0].memoPath);
    EXPECT_EQ(set.mdx, first.paths.mdx);
    EXPECT_EQ(set.ini, first.paths.ini);
    const QString exportFolder = out.file(QStringLiteral("EXPORT_20240401_120000"));
    QString error;
    ASSERT_TRUE(CopyBackupSet(set, exportFolder, &error)) << error.toStdString();
    for (const QString& path : set.All())
        EXPECT_EQ(ReadWhole(exportFolder + QStringLiteral("/crash/") + QFileInfo(path).fileName()), ReadWhole(path));
    // A copy that cannot be written whole is a failure.
    const int code = RunWithFileSizeLimit(1000, [&] {
        return CopyBackupSet(set, out.file(QStringLiteral("EXPORT_full")), nullptr) ? 0 : 1;
    });
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(CopyBackupSet(BackupSetFiles(folder + QStringLiteral("/gone.mdt"), rows[0].memoPath),
                               out.file(QStringLiteral("EXPORT_gone")), &error));

    ASSERT_TRUE(DeleteBackupSet(set));
    for (const QString& path : set.All())
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    rows = ListBackupSets(folder, false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].memoTitle, QStringLiteral("Second"));
}

// The browser lists what a listing of the folder's files gives: memos that
// are files or links to files, in name order (capitals first), ending in
// ".txt" in any case; not a folder, a link to one, a broken link or a named
// pipe of a memo's name. A new set's number looks past the same entries.
TEST(BackupSetReading, ListsMemoFilesOnlyInNameOrder)
{
    TempDir dir;
    for (const char* base : {"b", "B", "a", "d", "l", "p", "q", "r"})
        dir.write(QStringLiteral("%1.mdt").arg(base), "m");
    dir.write("b@1@x.txt", QByteArray("\xFF\xFE" "b\0\r\0\n\0", 8));
    dir.write("B@1@x.TXT", QByteArray("\xFF\xFE" "B\0\r\0\n\0", 8));
    dir.write("a@1@x.txt", QByteArray("\xFF\xFE" "a\0\r\0\n\0", 8));
    ASSERT_TRUE(QDir(dir.path()).mkdir("d@1@x.txt"));
    ASSERT_EQ(::symlink("a@1@x.txt", QFile::encodeName(dir.file("l@1@x.txt")).constData()), 0);
    ASSERT_EQ(::symlink("gone", QFile::encodeName(dir.file("q@1@x.txt")).constData()), 0);
    ASSERT_EQ(::symlink("d@1@x.txt", QFile::encodeName(dir.file("r@1@x.txt")).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("p@1@x.txt")).constData(), 0644), 0);

    QStringList listed;
    for (const BackupSetRow& row : ListBackupSets(dir.path(), false))
        listed << QFileInfo(row.memoPath).fileName() + u'=' + row.memoTitle;
    EXPECT_EQ(listed, (QStringList{"B@1@x.TXT=B", "a@1@x.txt=a", "b@1@x.txt=b", "l@1@x.txt=a"}));

    // Numbered sets: a folder or a link to one of such a name is no set; a
    // broken link or a pipe holds its number.
    ASSERT_TRUE(QDir(dir.path()).mkdir("n~00007.mdt"));
    ASSERT_EQ(::symlink("n~00007.mdt", QFile::encodeName(dir.file("n~00008.mdt")).constData()), 0);
    dir.write("n~00002.mdt", "m");
    EXPECT_EQ(NextBackupBaseName(dir.path(), "n"), QStringLiteral("n~00003"));
    ASSERT_EQ(::symlink("gone", QFile::encodeName(dir.file("n~00004.mdt")).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("n~00005.mdt")).constData(), 0644), 0);
    EXPECT_EQ(NextBackupBaseName(dir.path(), "n"), QStringLiteral("n~00006"));
}

}  // namespace
