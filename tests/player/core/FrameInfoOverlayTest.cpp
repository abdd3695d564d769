// The frame information overlay: compass words and the layout of the texts
// by OverlayItems, GPS state and units.
#include "player/core/FrameInfoOverlay.h"

#include "player/core/DrawHelpers.h"
#include "player/core/GpsHelpers.h"

#include <QFont>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tl {
namespace {

// Each sector is 45 degrees wide, centred on its direction, and includes its lower limit: 22.4 is
// still north and 22.5 is north-east. North wraps around, from 337.5 up to 360 and from 0 to 22.5.
// Values outside 0 to below 360, NaN and infinity give X.
TEST(FrameInfoOverlay, CourseSectors)
{
    struct Case {
        float h;
        const char* want;
    };
    const Case cases[] = {{0.0f, "COURSE_N"},      {22.4f, "COURSE_N"},    {22.5f, "COURSE_NE"},
                          {67.5f, "COURSE_E"},     {180.0f, "COURSE_S"},   {292.4f, "COURSE_W"},
                          {337.4f, "COURSE_NW"},   {337.5f, "COURSE_N"},   {359.9f, "COURSE_N"},
                          {-1.0f, "X"},            {360.0f, "X"},
                          {std::numeric_limits<float>::quiet_NaN(), "X"},
                          {std::numeric_limits<float>::infinity(), "X"}};
    // No language file is loaded: each key is its own text.
    for (const Case& c : cases)
        EXPECT_EQ(GetCourseText(c.h), QString::fromLatin1(c.want)) << c.h;
}

// Returns every text anchored exactly at this point, in list order. Comparing with a one-element
// list therefore also fails if a second text lands on the same spot.
QStringList textsAt(const DrawList& list, int x, int y)
{
    QStringList out;
    for (const PositionedText& t : list)
        if (t.x == x && t.y == y)
            out << t.text;
    return out;
}

// GPS speed (100) and pulse speed (60) differ on purpose, so a layout that takes the wrong field
// shows it.
MediaFrameInfo fixRecord()
{
    MediaFrameInfo r{};
    r.gpsStatus = 1;
    r.latitude = 3731.5;    // 37 deg 31.5 min = 37 31' 30"
    r.longitude = -12700.25;  // 127 deg 0.25 min W = 0' 15"
    r.gpsSpeed = 100;
    r.heading = 90;
    r.gX = 125;
    r.gY = -500;
    // Shown as 0.000, not 1.000: the layout takes 1000 off the Z axis, while X and Y are only
    // divided by 1000.
    r.gZ = 1000;
    r.speed = 60;
    r.rpm = 2200;
    // Bits 0 and 3, which select the first and fourth signal titles, BRAKE and HORN.
    r.signalBits = 0x9;
    // Bit 1 selects the second input title, IN2; bit 0 of the output bits below selects OUT1.
    r.alarmBits = 0x2;
    r.alarmOutBits = 0x1;
    r.time = 1710496800;  // 2024-03-15 10:00:00
    // The date line shows hundredths, so 450 appears as .45.
    r.milliseconds = 450;
    return r;
}

// The titles are listed in bit order: the position in each list is the number of the bit it names.
FrameInfoContext context()
{
    FrameInfoContext c;
    c.vehicleId = "12GA3456";
    c.driverId = "KIM";
    c.alarmInputTitles = {"IN1", "IN2", "IN3", "IN4"};
    c.alarmOutputTitles = {"OUT1", "OUT2"};
    c.signalTitles = {"BRAKE", "LEFT", "RIGHT", "HORN"};
    return c;
}

TEST(FrameInfoOverlay, LeftColumnFollowsTheItems)
{
    const MediaFrameInfo r = fixRecord();
    const FrameInfoContext c = context();
    DrawList list = FrameInfoLayout(kOverlayDateTime | kOverlayVehicleId | kOverlayUserId, r, 640, 480, c);
    // Lines are 16 pixels apart and start 5 pixels from the top: 5, 21, 37.
    EXPECT_EQ(textsAt(list, 5, 5), QStringList{"2024.03.15 10:00:00.45"});
    EXPECT_EQ(textsAt(list, 5, 21), QStringList{"VEHICLEID : 12GA3456"});
    EXPECT_EQ(textsAt(list, 5, 37), QStringList{"USERID : KIM"});
    // Without the date the identity lines move up; the user line moves only
    // when the vehicle line is drawn.
    list = FrameInfoLayout(kOverlayUserId, r, 640, 480, c);
    EXPECT_EQ(textsAt(list, 5, 5), QStringList{"USERID : KIM"});
    EXPECT_EQ(list.size(), 1u);
}

TEST(FrameInfoOverlay, GpsColumnByState)
{
    MediaFrameInfo r = fixRecord();
    const FrameInfoContext c = context();
    DrawList list = FrameInfoLayout(kOverlayPosition | kOverlayGpsSpeed | kOverlayHeading, r, 640, 480, c);
    EXPECT_EQ(textsAt(list, 635, 5), QStringList{QString::fromUtf8("37˚31′30.00″ N")});
    EXPECT_EQ(textsAt(list, 635, 21), QStringList{QString::fromUtf8("127˚00′15.00″ W")});
    // The number stands 40 pixels left of its unit, and both share one line.
    EXPECT_EQ(textsAt(list, 595, 37), QStringList{"100"});
    EXPECT_EQ(textsAt(list, 635, 37), QStringList{"KMPH"});
    EXPECT_EQ(textsAt(list, 635, 53), QStringList{QString::fromUtf8("90˚COURSE_E")});

    // Speed without position sits at the top; miles.
    FrameInfoContext miles = c;
    miles.useMile = true;
    list = FrameInfoLayout(kOverlayGpsSpeed, r, 640, 480, miles);
    // 100 km/h times 0.6214 gives 62.14 miles per hour; miles are shown with two decimals,
    // kilometres here without.
    EXPECT_EQ(textsAt(list, 595, 5), QStringList{"62.14"});
    EXPECT_EQ(textsAt(list, 635, 5), QStringList{"MPH"});

    // No fix: one word at the top whatever is asked, the engine speed still below.
    r.gpsStatus = 0;
    // Asking for the engine speed alone is enough to bring up the GPS word. Its own line stays at
    // 443 although no signal line is drawn below it.
    list = FrameInfoLayout(kOverlayRpm, r, 640, 480, c);
    EXPECT_EQ(textsAt(list, 635, 5), QStringList{"GPS Off"});
    EXPECT_EQ(textsAt(list, 635, 443), QStringList{"2200 rpm"});
    r.gpsStatus = -2;
    list = FrameInfoLayout(kOverlayPosition | kOverlayHeading, r, 640, 480, c);
    EXPECT_EQ(textsAt(list, 635, 5), QStringList{"NO GPS"});
    EXPECT_EQ(list.size(), 1u);
    // Items of the column off: no GPS word.
    EXPECT_TRUE(FrameInfoLayout(kOverlayGsensor, r, 640, 480, c).size() == 3);
}

TEST(FrameInfoOverlay, BottomLinesMoveUpWithTheAlarmLine)
{
    MediaFrameInfo r = fixRecord();
    const FrameInfoContext c = context();
    const OverlayItems bottom = kOverlayGsensor | kOverlayPulseSpeed | kOverlayRpm | kOverlaySignal;
    // The three lowest lines are at 427, 443 and 459, that is 53, 37 and 21 pixels above the
    // bottom edge of 480.
    DrawList list = FrameInfoLayout(bottom, r, 640, 480, c);
    EXPECT_EQ(textsAt(list, 5, 427), QStringList{" X : 0.125"});
    EXPECT_EQ(textsAt(list, 5, 443), QStringList{" Y : -0.500"});
    EXPECT_EQ(textsAt(list, 5, 459), QStringList{" Z : 0.000"});
    EXPECT_EQ(textsAt(list, 595, 427), QStringList{"060"});
    EXPECT_EQ(textsAt(list, 635, 443), QStringList{"2200 rpm"});
    EXPECT_EQ(textsAt(list, 635, 459), QStringList{"BRAKE HORN"});

    list = FrameInfoLayout(bottom | kOverlayAlarm, r, 640, 480, c);
    // The alarm line takes the lowest place and the other lines move up by 16. Inputs come before
    // outputs, and each title is followed by a comma and a space, so the text ends with them.
    EXPECT_EQ(textsAt(list, 5, 459), QStringList{"IN2, OUT1, "});
    EXPECT_EQ(textsAt(list, 5, 443), QStringList{" Z : 0.000"});
    EXPECT_EQ(textsAt(list, 635, 443), QStringList{"BRAKE HORN"});
    // No alarm bit: the line is empty but still moves the rest.
    r.alarmBits = 0;
    r.alarmOutBits = 0;
    list = FrameInfoLayout(kOverlayAlarm | kOverlayRpm, r, 640, 480, c);
    // A list with one empty text, not an empty list: the line must be present even though it shows
    // nothing.
    EXPECT_EQ(textsAt(list, 5, 459), QStringList{""});
    EXPECT_EQ(textsAt(list, 635, 427), QStringList{"2200 rpm"});
}

TEST(FrameInfoOverlay, MasksOfTheChannelAndTheBackupSet)
{
    QImage image(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 0));
    const QImage before = image;
    MosaicRegions mask;
    // The index is channel * 32 + row, and the bit number is the column.
    mask.rows[2 * 32 + 0] = 1u;  // channel 2, cell (0, 0)
    MosaicRegions backup;
    backup.rows[2 * 32 + 31] = 1u << 31;  // channel 2, cell (31, 31)
    FrameInfoContext c = context();
    // The context holds pointers, so both masks have to outlive the draw calls.
    c.mask = &mask;
    c.backupMask = &backup;
    QImage a = image;
    DrawFrameInfoWithUser(a, QFont(), 2, kOverlayMosaic | kOverlayBackupMosaic, fixRecord(), c);
    EXPECT_EQ(a.pixel(19, 14), before.pixel(10, 7));  // cell 20 x 15, sub-cell (10, 7)
    // Asking for the backup mosaic is not enough; backupMaskInForce must be set as well.
    EXPECT_EQ(a.pixel(639, 479), before.pixel(639, 479));  // backup not in force
    c.backupMaskInForce = true;
    QImage b = image;
    DrawFrameInfoWithUser(b, QFont(), 2, kOverlayBackupMosaic, fixRecord(), c);
    // The last cell starts at (620, 465), and its lower right sub-cell starts 10 and 7 pixels
    // further on, at (630, 472).
    EXPECT_EQ(b.pixel(639, 479), before.pixel(630, 472));
    // The channel's own mosaic was not asked for this time, so its cell keeps its pixels even
    // though the mask is still set.
    EXPECT_EQ(b.pixel(19, 14), before.pixel(19, 14));
    // Channel 8 has no mask.
    QImage d = image;
    // Only mosaics are requested, so no text is drawn and the whole picture can be compared.
    DrawFrameInfoWithUser(d, QFont(), 8, kOverlayMosaic | kOverlayBackupMosaic, fixRecord(), c);
    EXPECT_EQ(d, image);
}

}  // namespace
}  // namespace tl
