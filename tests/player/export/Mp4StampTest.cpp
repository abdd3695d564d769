/*
 * Checks which texts are laid over an exported picture and where they stand, without writing a
 * video. Mp4StampLayout turns a set of item flags, a frame record, a picture size and the titles
 * in a context into a list of placed texts; the tests vary one of these and compare positions,
 * wording, alignment and colour. They start from the same record and change their own copy. The
 * last test also measures the texts with real fonts through StampTextRect, to prove that they
 * neither overlap nor leave the picture.
 */
#include "player/export/Mp4Stamp.h"

#include "player/core/SharedFonts.h"

#include <QFontMetrics>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace tl {
namespace {

MediaFrameInfo Record()
{
    MediaFrameInfo r;
    std::memset(&r, 0, sizeof r);
    r.kind = kFrameVideo;
    r.width = 1280;
    r.height = 720;
    r.gpsStatus = 1;
    r.latitude = 3731.5;
    r.longitude = 12700.25;
    r.gpsSpeed = 100;
    r.speed = 100;
    r.heading = 90;
    return r;
}

// Returns the first text that matches exactly, or null. The pointer leads into the list, so the
// list must outlive it.
const StampText* Find(const StampList& list, const QString& text)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const StampText& t) { return t.text == text; });
    return it == list.end() ? nullptr : &*it;
}

TEST(Mp4Stamp, FontSizeFollowsHeight)
{
    FrameInfoContext context;
    context.vehicleId = QStringLiteral("V");
    context.driverId = QStringLiteral("U");
    // Above 720 lines the large font applies: s grows from 8 to 12 and the pitch, s + 10, from 18
    // to 22. The user text, one pitch below y = 8, moves from 26 to 30. Height 480 keeps the small
    // values, so b = 480 - 28 = 452.
    const struct {
        int height;
        int userY;
        int gValueX;
        int bottom;  // b = H - s - 20
        int pitch;
    } cases[] = {{720, 26, 66, 720 - 28, 18}, {721, 30, 94, 721 - 32, 22}, {480, 26, 66, 452, 18}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const StampList list = Mp4StampLayout(kOverlayUserId | kOverlayGsensor | kOverlayDateTime | kOverlayVehicleId,
                                              Record(), 1280, c.height, context);
        const StampText* user = Find(list, QStringLiteral("U"));
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->y, c.userY);
        EXPECT_EQ(Find(list, QStringLiteral("V"))->y, 8);
        const StampText* z = Find(list, QStringLiteral("Z :"));
        const StampText* x = Find(list, QStringLiteral("X :"));
        ASSERT_TRUE(z && x);
        // The G lines are stacked upwards from b with Z lowest: at height 720, b is 692, Z stands
        // at 674 and X at 638.
        EXPECT_EQ(z->y, c.bottom - c.pitch);
        EXPECT_EQ(x->y, c.bottom - 3 * c.pitch);
        // All three G values are zero and read the same, so this finds whichever comes first; the
        // check on x holds for any of them because they share a column.
        const StampText* zValue = Find(list, QStringLiteral("0.000"));
        ASSERT_NE(zValue, nullptr);
        EXPECT_EQ(zValue->x, c.gValueX);
        EXPECT_EQ(zValue->align, StampText::Align::Right);
    }
}

TEST(Mp4Stamp, GpsColumn)
{
    const OverlayItems gps = kOverlayPosition | kOverlayGpsSpeed | kOverlayHeading;
    const struct {
        int state;
        const char* only;  // the one text of a state below 1
    } states[] = {{0, "Invalid"}, {-1, "No Data"}, {-2, "GPS Filter"}, {-3, "Unplug"}, {-4, ""}};
    for (const auto& s : states) {
        MediaFrameInfo r = Record();
        r.gpsStatus = std::int8_t(s.state);
        // Three items are asked for, but without a valid position a single text stands for them
        // all, on the bottom line and 10 pixels from the right edge: 704 - 10 = 694.
        const StampList list = Mp4StampLayout(gps, r, 704, 480, {});
        ASSERT_EQ(list.size(), 1u) << s.state;
        EXPECT_EQ(list[0].text, QString::fromLatin1(s.only));
        EXPECT_EQ(list[0].x, 694);
        EXPECT_EQ(list[0].y, 480 - 28);
    }

    // Valid position: lines at b, b - p, b - 2p, b - 3p; speed and heading alone from b - p.
    const int b = 480 - 28;
    const StampList all = Mp4StampLayout(gps, Record(), 704, 480, {});
    // Three items give four texts because the position takes two lines. They stand at 452, 434,
    // 416 and 398, with the speed third.
    ASSERT_EQ(all.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(all[std::size_t(i)].y, b - 18 * i);
    EXPECT_EQ(all[2].text, QStringLiteral("100 km/h"));
    const StampList two = Mp4StampLayout(kOverlayGpsSpeed | kOverlayHeading, Record(), 704, 480, {});
    // Without the position the bottom line stays empty: speed and heading stand at 434 and 416.
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].y, b - 18);
    EXPECT_EQ(two[1].y, b - 36);
}

TEST(Mp4Stamp, SpeedInMilesIsTruncated)
{
    FrameInfoContext miles;
    miles.useMile = true;
    MediaFrameInfo r = Record();
    // 100 km/h is 62.1 miles and 161 km/h is 100.04, which rounding would leave the same. Only 1
    // km/h, 0.62 miles, tells the two apart: cut off it is 0, rounded it would be 1.
    const struct {
        int kmh;
        const char* text;
    } cases[] = {{100, "62 mi/h"}, {1, "0 mi/h"}, {161, "100 mi/h"}};
    for (const auto& c : cases) {
        // Both speeds get the same value, so one expected text serves for the pulse speed and the
        // GPS speed.
        r.speed = std::uint16_t(c.kmh);
        r.gpsSpeed = std::uint16_t(c.kmh);
        const StampList list = Mp4StampLayout(kOverlayPulseSpeed | kOverlayGpsSpeed, r, 704, 480, miles);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].text, QString::fromLatin1(c.text));  // pulse speed
        EXPECT_EQ(list[1].text, QString::fromLatin1(c.text));  // GPS speed
    }
    r.speed = 100;
    EXPECT_EQ(Mp4StampLayout(kOverlayPulseSpeed, r, 704, 480, {})[0].text, QStringLiteral("100 km/h"));
}

TEST(Mp4Stamp, SignalsAndAlarmsInRed)
{
    FrameInfoContext c;
    c.signalTitles = {QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("S4")};
    c.alarmInputTitles = {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("A4")};
    c.alarmOutputTitles = {QStringLiteral("O1"), QStringLiteral("O2")};
    MediaFrameInfo r = Record();
    r.signalBits = 0x0F;
    // 0x41 sets bits 0 and 6: bit 0 brings the title A1, and bit 6 brings S1 from the signal
    // titles rather than from the alarm titles.
    r.alarmBits = 0x41;    // input 1, then signal title 1
    r.alarmOutBits = 0x2;  // output 2
    const StampList list = Mp4StampLayout(kOverlaySignal | kOverlayAlarm | kOverlayPulseSpeed, r, 704, 480, c);
    // The order of the list is part of what is checked. S1 ends 80 pixels left of the middle (352
    // - 80 = 272) and S2 starts 80 right of it (432), while S3 and S4 are centred at 352, one
    // pitch apart. In the right column the speed stands at 26 and the alarms follow every 18
    // pixels: 44, 62, 80.
    const StampText expected[] = {
        {272, 8, StampText::Align::Right, QStringLiteral("S1"), true},
        {432, 8, StampText::Align::Left, QStringLiteral("S2"), true},
        {352, 8, StampText::Align::Centre, QStringLiteral("S3"), true},
        {352, 26, StampText::Align::Centre, QStringLiteral("S4"), true},
        {694, 26, StampText::Align::Right, QStringLiteral("100 km/h"), false},
        {694, 44, StampText::Align::Right, QStringLiteral("A1"), true},
        {694, 62, StampText::Align::Right, QStringLiteral("S1"), true},
        {694, 80, StampText::Align::Right, QStringLiteral("O2"), true},
    };
    ASSERT_EQ(list.size(), std::size(expected));
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i], expected[i]) << i << " " << list[i].text.toStdString();
    // Without the pulse speed the alarms start one pitch below y = 8.
    const StampList noSpeed = Mp4StampLayout(kOverlayAlarm, r, 704, 480, c);
    ASSERT_FALSE(noSpeed.empty());
    EXPECT_EQ(noSpeed[0].y, 26);
}

TEST(Mp4Stamp, TextsKeepClearOfEachOther)
{
    // Every text with the fonts the writer takes (17 up to 720 lines, 19
    // above), G values as wide as a recorder gives them: no text runs into
    // another, and each lies inside the picture.
    SharedFonts fonts;
    // The fonts must be created before the face can be asked for. Text widths depend on the face,
    // so with another one the test is skipped rather than judged on different measures.
    fonts.Create();
    if (!fonts.displayFace().startsWith(QLatin1String("Nanum")))
        GTEST_SKIP() << "the stand-in face (fonts-nanum) is not installed";
    FrameInfoContext c;
    c.vehicleId = QString::fromUtf8("서울12가3456");
    c.driverId = QStringLiteral("D-0001 KIM M");
    c.signalTitles = {QStringLiteral("L-Turn"), QStringLiteral("R-Turn"), QStringLiteral("Brake"),
                      QStringLiteral("Back")};
    c.alarmInputTitles = {QStringLiteral("Door"), QString::fromUtf8("비상"), QStringLiteral("Lift"),
                          QStringLiteral("Aux")};
    c.alarmOutputTitles = {QStringLiteral("Siren"), QStringLiteral("Lamp")};
    const struct {
        int width, height;
    } pictures[] = {{640, 480}, {704, 480}, {1280, 720}, {1920, 1080}};
    // The last set has the most digits and a minus sign on all three axes, which makes the values
    // reach furthest towards their labels.
    const std::int16_t gValues[][3] = {{-175, 6, -1014}, {175, 999, 0}, {-9999, -9999, -9999}};
    const OverlayItems everyText = kOverlayVehicleId | kOverlayUserId | kOverlayDateTime | kOverlayPosition |
                                   kOverlayGpsSpeed | kOverlayHeading | kOverlayGsensor | kOverlayPulseSpeed |
                                   kOverlaySignal | kOverlayAlarm | kOverlayRpm;
    for (const auto& picture : pictures) {
        // The font is chosen by the same largeFont flag that belongs to the layout's measures, so
        // the texts are measured in the size their pitch is meant for: 19 for 1080 lines, 17 for
        // the other heights.
        const QFontMetrics metrics(fonts.font(StampMetricsFor(picture.height).largeFont ? 19 : 17));
        for (const auto& g : gValues) {
            MediaFrameInfo r = Record();
            r.width = std::uint16_t(picture.width);
            r.height = std::uint16_t(picture.height);
            r.gX = g[0];
            r.gY = g[1];
            r.gZ = g[2];
            r.rpm = 12345;
            r.signalBits = 0x0F;
            // All alarm inputs and outputs are on, which makes the right-hand column as long as it
            // gets and brings it closest to the GPS lines rising from the bottom.
            r.alarmBits = 0xFF;
            r.alarmOutBits = 0x3;
            const StampList list = Mp4StampLayout(everyText, r, picture.width, picture.height, c);
            // A short or empty list would pass the checks below without proving anything.
            ASSERT_GT(list.size(), 20u);
            for (std::size_t i = 0; i < list.size(); ++i) {
                const QRect a = StampTextRect(list[i], metrics);
                EXPECT_TRUE(QRect(0, 0, picture.width, picture.height).contains(a))
                    << picture.height << " " << list[i].text.toStdString();
                // Starting at i + 1 compares each pair once and no text with itself; 21 texts make
                // 210 pairs.
                for (std::size_t j = i + 1; j < list.size(); ++j) {
                    const QRect b = StampTextRect(list[j], metrics);
                    // Rectangles intersect only when they share at least one pixel, so texts may
                    // touch edge to edge.
                    EXPECT_FALSE(a.intersects(b)) << picture.width << "x" << picture.height << ": \""
                                                  << list[i].text.toStdString() << "\" and \""
                                                  << list[j].text.toStdString() << "\"";
                }
            }
        }
    }
}

}  // namespace
}  // namespace tl
