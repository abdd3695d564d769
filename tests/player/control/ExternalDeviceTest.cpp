// The external device window: decoding both tachograph layouts into the
// ten lines, short data, clearing, and the keys that must not close it.
#include "player/control/DlgExternal.h"
#include "player/core/InfoFrameIdx.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace tl;

// Views a record as the raw bytes Set() takes. Nothing is copied, so the record must stay alive
// for as long as the pointer is used.
template <typename T>
const std::uint8_t* bytes(const T& r)
{
    return reinterpret_cast<const std::uint8_t*>(&r);
}

// Keeps the order of the lines and drops their y, so an index into the result is also the row in
// the window.
QStringList texts(const ExternalLines& lines)
{
    QStringList out;
    for (const ExternalLine& l : lines)
        out << l.text;
    return out;
}

// Fields not named here stay zero through r{}. The year is counted from 2000, so 9 is shown as
// 2009.
ExternalRecordType3 Type3(std::int32_t latitude, std::int32_t longitude, std::uint16_t brake)
{
    ExternalRecordType3 r{};
    r.year = 9, r.month = 3, r.day = 5, r.hour = 7, r.minute = 8, r.second = 9;
    r.speed = 62, r.rpm = 1850, r.trip = 12, r.odometer = 45678;
    r.latitude = latitude, r.longitude = longitude, r.heading = 45, r.brake = brake;
    return r;
}

TEST(ExternalRecord, Type3Lines)
{
    // A coordinate packs degrees, minutes and ten-thousandths of a minute into one integer:
    // 37247392 is 37 degrees and 24.7392 minutes, and 0.7392 x 60 gives 44.35 seconds. The sign
    // only picks the hemisphere letter, with zero counting as N and E. Brake 0x8000 has an empty
    // low byte, so the test fails if only that byte is looked at.
    const struct {
        std::int32_t lat, lon;
        std::uint16_t brake;
        const char* latText;
        const char* lonText;
        const char* brakeText;
    } cases[] = {
        {37247392, 127012345, 0, "LATITUDE 37\u02DA24\u203244.35\" N", "LONGITUDE 127\u02DA01\u203214.07\" E", "Brake off"},
        {-37247392, -127012345, 1, "LATITUDE 37\u02DA24\u203244.35\" S", "LONGITUDE 127\u02DA01\u203214.07\" W", "Brake on"},
        {0, 0, 0x8000, "LATITUDE 0\u02DA00\u203200.00\" N", "LONGITUDE 0\u02DA00\u203200.00\" E", "Brake on"},
    };
    for (const auto& c : cases) {
        const ExternalRecordType3 r = Type3(c.lat, c.lon, c.brake);
        ExternalRecordStore store;
        store.Set(kExternalType3, bytes(r), sizeof r);
        const ExternalLines lines = ExternalRecordLines(store);
        const QStringList expected{
            "ZUZAVOVUZOZU",
            "DATE/TIME 2009.03.05 07:08:09",  // the whole year, not "20" and the byte
            "SPEED 62 km/h",
            "RPM 1850 rpm",
            "TRIP 12 Km",
            "ODO 45678 Km",
            QString::fromUtf8(c.latText),
            QString::fromUtf8(c.lonText),
            QString::fromUtf8("HEADING 045\u02DA "),
            c.brakeText,
        };
        EXPECT_EQ(texts(lines), expected) << c.lat;
        // The rows are not evenly spaced: 25 below the title, 30 below the date, then 15 each.
        const int tops[] = {0, 25, 55, 70, 85, 100, 115, 130, 145, 160};
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(lines[std::size_t(i)].y, tops[i]);
    }
}

TEST(ExternalRecord, Type4LinesHaveNoOdometerAndAlwaysNorthEast)
{
    ExternalRecordType4 r{};
    r.year = 24, r.month = 12, r.day = 31, r.hour = 23, r.minute = 59, r.second = 58;
    // Single digits, to show that speed and trip are padded to two places.
    r.speed = 5, r.rpm = 700, r.trip = 3;
    // The same position as in the type 3 test, split differently: 3724 is 37 degrees 24 minutes
    // and 7392 the ten-thousandths of a minute, so the seconds again come to 44.35.
    r.latitudeDegMin = 3724, r.latitudeFrac = 7392, r.longitudeDegMin = 12701, r.longitudeFrac = 2345;
    // Neither 0 nor 1: a non-zero value other than 1 also reads as on.
    r.heading = 270, r.brake = 2;
    ExternalRecordStore store;
    store.Set(kExternalType4, bytes(r), sizeof r);
    const QStringList lines = texts(ExternalRecordLines(store));
    EXPECT_EQ(lines[0], "HARNOXTACHO");
    EXPECT_EQ(lines[1], "DATE/TIME 2024.12.31 23:59:58");
    EXPECT_EQ(lines[2], "SPEED 05 km/h");
    EXPECT_EQ(lines[4], "TRIP 03 Km");
    // The odometer's row stays in the list as an empty text, which keeps latitude at index 6 as in
    // type 3.
    EXPECT_TRUE(lines[5].isEmpty());
    EXPECT_EQ(lines[6], QString::fromUtf8("LATITUDE 37\u02DA24\u203244.35\" N"));
    EXPECT_EQ(lines[7], QString::fromUtf8("LONGITUDE 127\u02DA01\u203214.07\" E"));
    EXPECT_EQ(lines[8], QString::fromUtf8("HEADING 270\u02DA "));
    EXPECT_EQ(lines[9], "Brake on");
}

TEST(ExternalRecord, ShortDataAndOtherTypes)
{
    // A record cut after its speed byte: what exists is kept, the rest is zero.
    const ExternalRecordType3 full = Type3(37247392, 127012345, 1);
    ExternalRecordStore store;
    store.Set(kExternalType3, bytes(full), sizeof full);
    // The full record went in first, so a Set() that only overwrote these ten bytes would still
    // show the old rpm of 1850.
    store.Set(kExternalType3, bytes(full), 10);
    const ExternalRecordType3 kept = store.Type3();
    EXPECT_EQ(int(kept.speed), 62);
    EXPECT_EQ(int(kept.rpm), 0);
    EXPECT_EQ(int(kept.latitude), 0);
    EXPECT_EQ(int(kept.brake), 0);
    // The length claims 39 bytes although there is no data, so the pointer has to be checked
    // before the length is used.
    store.Set(kExternalType4, nullptr, 39);
    EXPECT_EQ(int(store.Type4().speed), 0);

    // Other types show nothing.
    store.Set(7, bytes(full), sizeof full);
    for (const QString& line : texts(ExternalRecordLines(store)))
        EXPECT_TRUE(line.isEmpty());

    // Clearing empties both copies.
    ExternalRecordType4 r4{};
    r4.speed = 99;
    // Both copies are filled before Clear(), because a clear that reached only the current type
    // would leave the 99 behind.
    store.Set(kExternalType4, bytes(r4), sizeof r4);
    store.Set(kExternalType3, bytes(full), sizeof full);
    store.Clear();
    EXPECT_EQ(store.Type(), 0);
    EXPECT_EQ(int(store.Type3().speed), 0);
    EXPECT_EQ(int(store.Type4().speed), 0);
}

TEST(ExternalWindow, EscapeAndEnterDoNotClose)
{
    CDlgExternal window;
    window.show();
    // A plain QDialog rejects on Escape and lets Return or Enter press its default button.
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        // The window can receive a key directly or through its child, so both are tried. The casts
        // give the list one element type.
        for (QWidget* target : {static_cast<QWidget*>(&window.Child()), static_cast<QWidget*>(&window)}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            // sendEvent() delivers before it returns and does not take ownership, so the event can
            // live on the stack and visibility can be checked at once.
            QApplication::sendEvent(target, &press);
            EXPECT_TRUE(window.isVisible()) << key;
        }
    }
    EXPECT_EQ(window.windowTitle(), "EXTERNALDEVICE");
}

// The generated card carries tachograph records of both types; the feed
// finds the one in effect and the window decodes it.
TEST(ExternalWindow, FeedFromTheSampleCard)
{
    test::TempDir dir;
    samplecard::SampleCardOptions o;
    o.outDir = dir.file(QStringLiteral("card"));
    o.durationSeconds = 20;
    o.recordingSeconds = 20;
    o.channels = 1;
    o.fps = 5;
    o.width = 160;
    o.height = 120;
    const samplecard::SampleCardResult card = samplecard::WriteSampleCard(o);
    ASSERT_TRUE(card.ok) << card.error.toStdString();
    // Without a tachograph record of either type there would be nothing for the feed to find.
    ASSERT_GT(card.recordings[0].counts.external3 + card.recordings[0].counts.external4, 0);
    CInfoFrameIdx index;
    ASSERT_EQ(index.LoadFile(card.recordings[0].mdtPath, true, false), 1);
    CDlgExternal window;
    // Ten seconds in is the middle of the 20 second recording.
    ASSERT_TRUE(FeedExternalWindow(index, index.StartMs() + 10'000, window));
    const int type = window.Child().Store().Type();
    EXPECT_TRUE(type == kExternalType3 || type == kExternalType4) << type;
    const QStringList lines = texts(window.Child().Lines());
    // Only the date is compared, since the time depends on which record was in effect. Row 1 holds
    // it in both layouts.
    EXPECT_TRUE(lines[1].startsWith("DATE/TIME 2024.03.15 ")) << lines[1].toStdString();
    window.ClearExternalRecord();
    EXPECT_EQ(window.Child().Store().Type(), 0);
}

}  // namespace
