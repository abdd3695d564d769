// The video pane's pure rules: fit rectangle, zoom, resolution names, speed
// and event texts, the information text layout, colour steps and drops.
#include "player/core/PaneLayout.h"

#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tl {
namespace {

TEST(PaneLayout, FitRectTable)
{
    struct Case {
        int mode, pw, ph, cw, ch;
        QRect want;
    };
    const Case cases[] = {
        // 4:3 of a 1920x1080 picture in an 800x800 pane: 800 / 1.3333333334 truncates to 599.
        {kDisplayTv, 1920, 1080, 800, 800, QRect(0, 101, 800, 599)},
        // Half-height 704x240 is shown with the aspect 704 / 480.
        {kDisplayOwnAspect, 704, 240, 704, 600, QRect(0, 60, 704, 480)},
        // A wide pane: height fills, centred horizontally.
        {kDisplayOwnAspect, 640, 480, 1000, 480, QRect(180, 0, 640, 480)},
        {kDisplayOwnAspect, 1280, 720, 960, 540, QRect(0, 0, 960, 540)},
        {kDisplayOwnAspect, 0, 0, 960, 540, QRect()},
        {kDisplayOwnAspect, 640, 480, 0, 540, QRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFitRect(c.mode, c.pw, c.ph, c.cw, c.ch), c.want) << c.mode << " " << c.pw << "x" << c.ph;
}

TEST(PaneLayout, ZoomInFitModeClampsToThePane)
{
    // Right click at (100, 80), then 2x on a 640x480 pane in display mode 2.
    PaneGeometry g{kDisplayFit, 640, 480, 640, 480};
    PaneZoom zoom;
    zoom.setClick({100, 80});
    ASSERT_TRUE(CanZoomAt(g, zoom, 2, false));
    CalcZoomRect(g, zoom, 2);
    EXPECT_EQ(zoom.v[0], 2);
    EXPECT_EQ(zoom.v[1], 1);
    EXPECT_EQ(zoom.v[4], 120);  // origin before clamping
    EXPECT_EQ(zoom.v[5], 80);
    EXPECT_EQ(zoom.v[6], 60);   // offsets
    EXPECT_EQ(zoom.v[7], 40);
    EXPECT_EQ((std::array<int, 4>{zoom.v[8], zoom.v[9], zoom.v[10], zoom.v[11]}),
              (std::array<int, 4>{0, 960, 1280, -960}));
    EXPECT_EQ(zoom.rect(), QRect(0, 0, 1280, 960));

    // A click in the middle keeps the middle: the picture is centred.
    PaneZoom centre;
    centre.setClick({320, 240});
    CalcZoomRect(g, centre, 2);
    EXPECT_EQ(centre.rect(), QRect(-320, -240, 1280, 960));
    // The far corner clamps to the other edge.
    PaneZoom corner;
    corner.setClick({639, 479});
    CalcZoomRect(g, corner, 4);
    EXPECT_EQ(corner.rect(), QRect(640 - 2560, 480 - 1920, 2560, 1920));
}

TEST(PaneLayout, ZoomInOwnAspectMode)
{
    // 640x480 picture in a 1000x480 pane: fit (180, 0, 640, 480).
    PaneGeometry g{kDisplayOwnAspect, 640, 480, 1000, 480};
    PaneZoom zoom;
    zoom.setClick({500, 240});
    ASSERT_TRUE(CanZoomAt(g, zoom, 2, false));
    CalcZoomRect(g, zoom, 2);
    // The 1280x960 zoomed picture is clamped to the pane's right edge.
    EXPECT_EQ(zoom.rect(), QRect(-280, -240, 1280, 960));
    EXPECT_EQ(zoom.v[6], -110);

    // Outside the picture's zoomed area the zoom is refused.
    PaneGeometry narrow{kDisplayOwnAspect, 640, 480, 2000, 480};  // fit 640 wide at x 680
    PaneZoom left;
    left.setClick({10, 240});
    EXPECT_FALSE(CanZoomAt(narrow, left, 2, false));  // ex = 720: x must be within 360..1640
    left.setClick({400, 240});
    EXPECT_TRUE(CanZoomAt(narrow, left, 2, false));
    EXPECT_FALSE(CanZoomAt(narrow, left, 2, true));  // idle pane
}

TEST(PaneLayout, ResolutionNames)
{
    struct Case {
        int w, h;
        const char* want;
    };
    const Case cases[] = {{1920, 1080, " - FHD"}, {1920, 1088, " - FHD"}, {1280, 720, " - 720p"},
                          {640, 480, " - VGA"},   {320, 240, " - QVGA"},  {720, 480, " - D1"},
                          {704, 240, " - HD1"},   {352, 288, " - CIF"},   {160, 120, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(ResolutionText(c.w, c.h, false), QString::fromLatin1(c.want)) << c.w << "x" << c.h;
    EXPECT_EQ(ResolutionText(160, 120, true), " Original : 160 X 120 ");
}

TEST(PaneLayout, ColourStepsStopAtFifty)
{
    int v = 0;
    for (int i = 0; i < 26; ++i)
        v = StepColorValue(v, 2);
    EXPECT_EQ(v, 50);
    EXPECT_EQ(StepColorValue(-49, -2), -50);
}

PaneTexts testTexts()
{
    PaneTexts t;
    t.kmh = "km/h";
    t.mph = "mph";
    t.panic = "Panic, ";
    t.accel = "Accel, ";
    t.parkMode = "Park, ";
    t.turn = "Turn, ";
    t.turnLeft = "Left, ";
    t.speedOver = "Over, ";
    t.speedOver2 = "Over2, ";
    return t;
}

TEST(PaneLayout, SpeedTexts)
{
    const PaneTexts t = testTexts();
    MediaFrameInfo r{};
    r.gpsStatus = 1;
    r.gpsSpeed = 100;
    r.speed = 42;
    EXPECT_EQ(PaneSpeedText(r, 1, 1, t), "62.1 mph");
    EXPECT_EQ(PaneSpeedText(r, 1, 0, t), "100 km/h");
    EXPECT_EQ(PaneSpeedText(r, 0, 0, t), " 42 km/h");  // the pulse speed
    r.gpsStatus = 0;
    EXPECT_EQ(PaneSpeedText(r, 1, 1, t), "0 mph");
    EXPECT_EQ(PaneSpeedText(r, 0, 1, t), "26.1 mph");  // pulse speed ignores the GPS state
}

TEST(PaneLayout, EventLineOrder)
{
    const PaneTexts t = testTexts();
    MediaFrameInfo r{};
    r.eventBits = 0x0410;
    EXPECT_EQ(PaneEventLine(r, t), "Panic, Accel");
    r.eventBits = 0x1000 | 0x0100 | 0x0800 | 0x0008;
    r.recorderType = 2;
    EXPECT_EQ(PaneEventLine(r, t), "Park, Turn, Over, Over2");
    r.recorderType = 3;
    EXPECT_EQ(PaneEventLine(r, t), "Park, Left, Over, Over2");
    r.eventBits = 0;
    EXPECT_EQ(PaneEventLine(r, t), "");
}

QStringList textsAt(const DrawList& list, int x, int y)
{
    QStringList out;
    for (const PositionedText& t : list)
        if (t.x == x && t.y == y)
            out << t.text;
    return out;
}

TEST(PaneLayout, OverlayLinesByMode)
{
    const PaneTexts t = testTexts();
    PaneOverlayInput in;
    in.width = 640;
    in.height = 480;
    in.cameraTitle = "CAM1";
    in.resolutionText = " - VGA";
    in.drawnSize = {640, 480};
    in.record.gpsStatus = 1;
    in.record.gpsSpeed = 50;
    in.record.orderFlag = 2;
    in.record.gZ = 1000;
    in.record.gX = -250;
    in.record.eventBits = 0x0400;
    in.record.frameType = 2;
    in.record.dataSize = 5000;
    in.record.recorderType = 4;
    in.frameNumber = 7;
    in.channelFrames = 90;
    in.clockTime = MakeSystemTime(2024, 3, 15, 10, 0, 1, 230);

    const DrawList plain = PaneOverlayLayout(in, t);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain[0].text, "CAM1 - VGA");
    EXPECT_EQ(plain[0].font, PositionedText::Font::Title);
    EXPECT_EQ(plain[0].align, PositionedText::Align::Left);
    EXPECT_EQ(textsAt(plain, 635, 475), QStringList{"7 / 90"});
    EXPECT_EQ(textsAt(plain, 5, 460), QStringList{"Z :"});
    EXPECT_EQ(textsAt(plain, 60, 460), QStringList{"0.000"});
    EXPECT_EQ(textsAt(plain, 60, 430), QStringList{"-0.250"});
    EXPECT_EQ(textsAt(plain, 635, 460), QStringList{" 50 km/h"});
    EXPECT_EQ(textsAt(plain, 635, 15), QStringList{"POST"});
    EXPECT_EQ(textsAt(plain, 635, 30), QStringList{"Panic"});
    EXPECT_TRUE(textsAt(plain, 5, 30).isEmpty());   // no zoom text at 1x
    EXPECT_TRUE(textsAt(plain, 635, 45).isEmpty());  // brightness not shown
    EXPECT_TRUE(textsAt(plain, 104, 460).isEmpty());  // second sensor only in debug mode

    in.debugMode = true;
    in.zoomFactor = 4;
    in.brightnessShown = true;
    in.brightness = 50;
    const DrawList debug = PaneOverlayLayout(in, t);
    EXPECT_EQ(debug[0].text, "CAM1 - VGA Current : 640 X 480");
    EXPECT_EQ(textsAt(debug, 5, 460), (QStringList{"2024.03.15 10:00:01.23 (MTS)"}));
    EXPECT_EQ(textsAt(debug, 5, 445), QStringList{"4 KB [I-Frame]"});
    EXPECT_EQ(textsAt(debug, 5, 430), QStringList{"Z :"});  // the G rows move up 30
    EXPECT_EQ(textsAt(debug, 104, 430), QStringList{"0.000"});
    EXPECT_EQ(textsAt(debug, 5, 30), QStringList{"4x"});
    EXPECT_EQ(textsAt(debug, 635, 45), QStringList{"BRIGHTNESS : 50"});
    for (const PositionedText& p : debug)
        EXPECT_EQ(p.anchor, PositionedText::Anchor::Baseline);
}

TEST(PaneLayout, DroppedRecordingsKeepTheirCase)
{
    test::TempDir dir;
    const QString rec = dir.file("Rec");
    QDir().mkpath(rec);
    QFile(rec + "/A.MDT").open(QIODevice::WriteOnly);

    // .mdd: only the extension changes; the existing file's case is taken.
    DroppedRecordings d = CollectDroppedRecordings({rec + "/A.MDD"}, FindDroppedFile);
    EXPECT_EQ(d.paths, QStringList{rec + "/A.MDT"});
    EXPECT_FALSE(d.unsupported);

    // A.mdt before A.mdx: collected once; A.mdx before A.mdt: twice.
    d = CollectDroppedRecordings({rec + "/A.MDT", rec + "/A.MDX"}, FindDroppedFile);
    EXPECT_EQ(d.paths.size(), 1);
    d = CollectDroppedRecordings({rec + "/A.MDX", rec + "/A.MDT"}, FindDroppedFile);
    EXPECT_EQ(d.paths.size(), 2);

    // An index without its media data file, and other files.
    d = CollectDroppedRecordings({rec + "/B.mdx"}, FindDroppedFile);
    EXPECT_TRUE(d.paths.isEmpty());
    EXPECT_FALSE(d.unsupported);
    d = CollectDroppedRecordings({rec + "/notes.txt", rec + "/Dir.mdd/x.mdd"}, FindDroppedFile);
    EXPECT_TRUE(d.unsupported);
    EXPECT_EQ(d.paths, QStringList{rec + "/Dir.mdd/x.mdt"});  // only the extension changes
}

}  // namespace
}  // namespace tl
