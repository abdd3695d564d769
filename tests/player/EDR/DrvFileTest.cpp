// The driving-log reader: sizes, refusals, ids and every field it reads.
#include "player/EDR/DrvFile.h"
#include "tests/player/EDR/DrivingFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tl {
namespace {

using test::DrivingLog;
using test::DrivingSecond;
using test::Second;
using test::TempDir;

TEST(DrvFile, RecordCountIsTheWholeRecordsAfterTheHeader)
{
    struct Case {
        int records;
        int trailing;
    };
    // 179 + 127 N + k bytes give N records, the k bytes ignored.
    for (const Case c : {Case{1, 0}, Case{1, 1}, Case{1, 126}, Case{3, 0}, Case{3, 64}}) {
        TempDir dir;
        DrivingLog log = test::Log(u"D1", test::Speeds({10, 20, 30}));
        // The log starts with three seconds, so this cuts it to one or leaves all three, and
        // record 0 stays the one at 10 km/h. The fill second would matter only for a case of more
        // than three records.
        log.seconds.resize(std::size_t(c.records), Second(5000, 7));
        log.trailingBytes = c.trailing;
        const QString path = test::WriteLog(dir, "a.drv", log);
        // Checks the premise before the reader is asked: three records and 64 extra bytes make 179
        // + 381 + 64 = 624 bytes.
        ASSERT_EQ(QFileInfo(path).size(), 179 + 127 * c.records + c.trailing);
        DrvFile file;
        ASSERT_TRUE(file.load(path)) << qPrintable(file.errorString());
        EXPECT_EQ(file.recordCount(), c.records) << c.records << "+" << c.trailing;
        EXPECT_EQ(file.trailingBytes(), c.trailing);
        EXPECT_EQ(file.record(0).gpsSpeed(), 10);
    }
    // Sizes below the header give 0, not a negative count. One byte decides between no record and
    // one: 305 bytes against 306.
    EXPECT_EQ(DrvFile::RecordCountForSize(0), 0);
    EXPECT_EQ(DrvFile::RecordCountForSize(178), 0);
    EXPECT_EQ(DrvFile::RecordCountForSize(179 + 126), 0);
    EXPECT_EQ(DrvFile::RecordCountForSize(179 + 127), 1);
    EXPECT_EQ(DrvFile::RecordCountForSize(179 + 127 * 86400 + 100), 86400);
}

TEST(DrvFile, RefusesWhatHoldsNoRecordOrIsNoFile)
{
    TempDir dir;
    DrivingLog empty = test::Log(u"D1", {});
    empty.trailingBytes = 126;  // a header and a cut record
    const QString noRecord = test::WriteLog(dir, "short.drv", empty);
    const QString headerOnly = dir.write("header.drv", QByteArray(179, 'x'));
    const QString cutHeader = dir.write("cut.drv", QByteArray(100, 'x'));
    QDir().mkpath(dir.file("folder.drv"));
    const QString fifo = dir.file("pipe.drv");
    // A plain blocking open of a pipe for reading waits for a writer, and none comes here. A
    // reader that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(qPrintable(fifo), 0600), 0);

    for (const QString& path : {noRecord, headerOnly, cutHeader, dir.file("missing.drv"), dir.file("folder.drv"), fifo}) {
        DrvFile file;
        EXPECT_FALSE(file.load(path)) << qPrintable(path);
        EXPECT_FALSE(file.errorString().isEmpty());
        EXPECT_EQ(file.recordCount(), 0);
    }
    // A failed load after a good one leaves the reader empty.
    DrvFile file;
    ASSERT_TRUE(file.load(test::WriteLog(dir, "good.drv", test::Log(u"D1", test::Speeds({5})))));
    // The refused header is filled with 'x' bytes, which would read as a non-empty driver id. The
    // empty id below therefore shows that neither the old header nor the refused one stays.
    EXPECT_FALSE(file.load(headerOnly));
    EXPECT_EQ(file.recordCount(), 0);
    EXPECT_TRUE(file.header().driverId().isEmpty());
}

TEST(DrvFile, RefusesAFileBeyondAMonthOfSeconds)
{
    TempDir dir;
    QFile big(dir.file("big.drv"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(kDrvMaxFileBytes + 1));  // sparse: nothing is written
    big.close();
    DrvFile file;
    EXPECT_FALSE(file.load(big.fileName()));
    // Matching the text ties the refusal to the size and not to the file's contents.
    EXPECT_TRUE(file.errorString().contains("too large")) << qPrintable(file.errorString());
}

TEST(DrvFile, IdsAreTextUpToTheirFirstNulOrThirtyUnits)
{
    TempDir dir;
    const std::u16string thirty = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // no NUL in its 60 bytes
    ASSERT_EQ(thirty.size(), 30u);
    const QString path = test::WriteLog(dir, "a.drv", test::Log(thirty, test::Speeds({1}), u"\uC11C\uC6B812\uAC003456"));
    DrvFile file;
    ASSERT_TRUE(file.load(path));
    EXPECT_EQ(file.header().driverId(), QString::fromStdU16String(thirty));
    // U+C11C is stored low byte first, so 0x1C is the first byte of the vehicle id, right after
    // the driver id's 60 bytes (50 to 109).
    EXPECT_EQ(file.header().vehicleId(), QString::fromUtf16(u"\uC11C\uC6B812\uAC003456"));
    // The vehicle id directly follows the driver id: the 30-unit id does not run into it.
    EXPECT_EQ(file.header().bytes[110], 0x1C);
}

TEST(DrvFile, ReadsEveryFieldAtItsOffsetAndKeepsTheRest)
{
    TempDir dir;
    DrivingSecond s = Second(1000000000, 87, 2650);
    s.zoneMinutes = -300;
    s.gpsFix = 2;
    s.latitude = -3330.5;
    s.longitude = 12659.25;
    // One more than the pulse speed, which Second() set to the same 87, so that reading one speed
    // from the other's place is noticed.
    s.gpsSpeed = 88;
    s.altitude = -12;
    s.heading = 271;
    s.gX = -345;
    s.gY = 120;
    s.gZ = 1010;
    const QString path = test::WriteLog(dir, "a.drv", test::Log(u"D1", {s}));
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();

    DrvFile file;
    ASSERT_TRUE(file.load(path));
    const DB_DRV_FrameInfo& r = file.record(0);
    EXPECT_EQ(r.magic(), kDrvRecordMagic);
    EXPECT_EQ(r.validMark(), 1);
    // The reader leaves the time as recorded; the zone of -300 minutes is reported beside it, not
    // added.
    EXPECT_EQ(r.time(), 1000000000u);
    EXPECT_EQ(r.timeZoneMinutes(), -300);
    EXPECT_EQ(r.gpsFix(), 2);
    // Exact comparison works because -3330.5 and 12659.25 have exact binary forms.
    EXPECT_EQ(r.latitude(), -3330.5);
    EXPECT_EQ(r.longitude(), 12659.25);
    EXPECT_EQ(r.gpsSpeed(), 88);
    EXPECT_EQ(r.altitude(), -12);
    EXPECT_EQ(r.heading(), 271);
    EXPECT_EQ(r.gX(), -345);
    EXPECT_EQ(r.gY(), 120);
    EXPECT_EQ(r.gZ(), 1010);
    EXPECT_EQ(r.pulseSpeed(), 87);
    EXPECT_EQ(r.rpm(), 2650);
    EXPECT_EQ(r.checkGroup(), 3);  // the file's own byte, as written
    // Every byte is kept as the file holds it, the unread ones included.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(file.header().bytes.data()), kDrvHeaderSize),
              bytes.left(kDrvHeaderSize));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(r.bytes.data()), kDrvRecordSize),
              bytes.mid(kDrvHeaderSize, kDrvRecordSize));
}

}  // namespace
}  // namespace tl
