// The sensor graph: samples, the spike filter, the track mask, the graph's
// geometry and pixels, the update rules and the stored check mask.
#include "player/control/DlgGsensor.h"
#include "player/control/ControlFonts.h"
#include "player/control/WndInfo.h"
#include "player/core/ViewerSettings.h"
#include "common/LangText.h"
#include "common/Folders.h"
#include "tests/support/TempDir.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tl;

// Samples whose pulse speed is given per group of five (the last group may
// be shorter: total samples n).
SensorSamples GroupSamples(const std::vector<int>& groups, int n)
{
    SensorSamples s(std::size_t(n), HX_SensorInfo{});
    for (int i = 0; i < n; ++i)
        s[std::size_t(i)].pulseSpeed = std::uint16_t(groups[std::size_t(i / 5)] + (i % 5));  // noise within a group
    return s;
}

std::vector<int> GroupValues(const SensorSamples& s)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < s.size(); i += 5) {
        for (std::size_t k = i; k < std::min(s.size(), i + 5); ++k)
            EXPECT_EQ(int(s[k].pulseSpeed), int(s[i].pulseSpeed)) << "group levelled at " << k;
        out.push_back(s[i].pulseSpeed);
    }
    return out;
}

TEST(SensorSamples, RemoveSpikesCases)
{
    const struct {
        const char* name;
        std::vector<int> groups;
        int n;
        std::vector<int> expected;
    } cases[] = {
        {"drop after standing: a ramp up to the next value", {0, 0, 0, 0, 40, 10}, 28, {0, 0, 0, 0, 8, 10}},
        {"spike while driving stays", {12, 12, 12, 12, 40, 12}, 30, {12, 12, 12, 12, 40, 12}},
        {"spike after a slow group goes", {8, 12, 12, 12, 40, 12}, 26, {8, 12, 12, 12, 12, 12}},
        {"25 samples: levelled only", {0, 0, 0, 50, 0}, 25, {0, 0, 0, 50, 0}},
        {"ramp back over earlier groups", {0, 9, 9, 9, 40, 3}, 30, {0, 0, 0, 0, 1, 3}},
        {"each step sees the last", {0, 0, 0, 0, 30, 20, 6}, 35, {0, 0, 0, 0, 2, 4, 6}},
    };
    for (const auto& c : cases) {
        SensorSamples s = GroupSamples(c.groups, c.n);
        RemoveSpikes(s);
        EXPECT_EQ(GroupValues(s), c.expected) << c.name;
    }
    // Nine samples: left exactly as they were.
    SensorSamples nine = GroupSamples({0, 40}, 9);
    const SensorSamples before = nine;
    RemoveSpikes(nine);
    for (std::size_t i = 0; i < nine.size(); ++i)
        EXPECT_EQ(int(nine[i].pulseSpeed), int(before[i].pulseSpeed));
}

TEST(SensorSamples, FromARecord)
{
    FrameIndexRecord r{};
    r.info.time = 1710496800;
    r.info.milliseconds = 250;
    r.info.gX = -120, r.info.gY = 35, r.info.gZ = 1000;
    r.info.speed = 42, r.info.gpsSpeed = 44, r.info.rpm = 2100;
    r.info.eventBits = 0x20, r.info.signalBits = 0x05, r.info.alarmBits = 0x03;
    const HX_SensorInfo s = MakeSensorInfo(r);
    EXPECT_EQ(std::int64_t(s.time), 1710496800250LL);
    EXPECT_EQ(int(s.gZ), 0);  // gravity removed
    EXPECT_EQ(int(s.pulseSpeed), 42);
    EXPECT_EQ(SampleRowBits(s), 0x05 | (1 << 6) | (0x03 << 8));
    r.info.eventBits = 0x4000;
    EXPECT_EQ(SampleRowBits(MakeSensorInfo(r)) & 0xF0, 1 << 4);  // either turn lights the first event row
}

TEST(SensorSamples, MaskAndLegendValues)
{
    const TrackSelection t = TrackSelection::FromMask(2031616);
    EXPECT_EQ(t.tracks, (std::array<bool, 6>{true, true, true, true, true, false}));
    EXPECT_EQ(t.eventMask, 0);
    EXPECT_EQ(t.ToMask(), 2031616);
    EXPECT_EQ(TrackSelection::FromMask(0x70FFF).ToMask(), 0x70FFF);

    HX_SensorInfo s{};
    s.gX = 1234, s.gY = -50, s.gZ = 0, s.gpsSpeed = 7, s.pulseSpeed = 100, s.rpm = 850;
    const LegendValues km = MakeLegendValues(s, false, false);
    EXPECT_EQ(km, (LegendValues{"1.234", "-0.050", "0.000", "007", "100", "850", ""}));
    const LegendValues mi = MakeLegendValues(s, true, false);
    EXPECT_EQ(mi[3], "4.35");
    EXPECT_EQ(mi[4], "62.14");
}

TEST(SensorGraphGeometry, PlotRowsAndPositions)
{
    // Twelve rows of 13 pixels: the plot's bottom moves up by 163.
    const PlotArea none = GraphPlotArea(1000, 514, 0);
    const PlotArea twelve = GraphPlotArea(1000, 514, 0x0FFF);
    EXPECT_EQ(none.left, 60);
    EXPECT_EQ(none.right, 940);
    EXPECT_EQ(none.bottom - twelve.bottom, 163);
    const std::vector<EventRow> rows = GraphEventRows(twelve, 0x0FFF);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0].top, twelve.bottom + 7);
    EXPECT_EQ(rows[11].top, twelve.bottom + 7 + 13 * 11);
    EXPECT_FALSE(rows[0].dark);
    EXPECT_TRUE(rows[1].dark);
    // Rows follow the set bits, lowest first.
    const std::vector<EventRow> two = GraphEventRows(none, 0x0120);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].bit, 5);
    EXPECT_EQ(two[1].bit, 8);

    // Current sample at index 10: the first sample 65 steps right of the left edge.
    const double step = none.width() * 0.01;
    EXPECT_EQ(SampleX(none, 0, 10), none.left + int(65 * step));
    EXPECT_EQ(SampleX(none, 10, 10), GridLineX(none, 15));  // the current sample on the axis line
    EXPECT_EQ(SampleX(none, 100, 100), GridLineX(none, 15));
    EXPECT_EQ(CurveStart(100), 25);

    const GraphScales defaults;
    EXPECT_EQ(GValueY(none, 1000, defaults), none.top);  // 1 g at the top
    EXPECT_EQ(GValueY(none, -1000, defaults), none.top + 2 * (none.height() / 2));
    EXPECT_EQ(SpeedValueY(none, 100, false, defaults), none.top);
    EXPECT_EQ(RpmValueY(none, 2000, defaults), none.bottom - none.height() / 2);

    // A scale of 0 or below stands for the default instead of dividing by zero.
    const GraphScales bad = GraphScales::From(0, -3, 0);
    EXPECT_EQ(bad.speed, 100);
    EXPECT_EQ(bad.g, 1);
    EXPECT_EQ(bad.rpm, 4000);
    EXPECT_EQ(GraphScales::From(140, 3, 6000).g, 3);
}

TEST(SensorGraphGeometry, DefaultScaleTexts)
{
    const GraphScales s;
    QStringList left, right;
    for (int i = 0; i <= 20; i += 5) {
        left << LeftScaleText(i, s);
        right << RightScaleText(i, s);
    }
    EXPECT_EQ(left, (QStringList{"100", "75", "50", "25", "0"}));
    EXPECT_EQ(right, (QStringList{"+1   4000", "+0.5 3000", "0     2000", "-0.5 1000", "-1       0"}));
}

TEST(SensorGraphGeometry, LegendAndScaleTextsFitTheirRooms)
{
    // In both languages, in km/h and miles, with the names the player starts
    // with and those of a card: every legend text before the next box or
    // groove, every scale text and row name in the 60-pixel margins.
    if (!QFontInfo(ControlFont(2)).family().startsWith(QLatin1String("Nanum")))
        GTEST_SKIP() << "the stand-in face (fonts-nanum) is not installed";
    ViewerSettingsValues start;
    start.alarmInputNames = {"ALARM1", "ALARM2", "ALARM3", "ALARM4"};
    start.signalNames = {"Left", "Right", "Brake", "Reverse", "CarPluse"};
    start.eventSourceNames = {"Turn", "Accel", "Brake", "Shock"};
    ViewerSettingsValues card = start;
    card.alarmInputNames = {"Door", QString::fromUtf8("비상"), "Lift", "Aux"};
    card.signalNames = {"L-Turn", "R-Turn", "Brake", "Back", "CarPluse"};
    const GraphScales scaleCases[] = {GraphScales{}, GraphScales::From(250, 4, 1000), GraphScales::From(100, 2, 3000)};
    const QFontMetrics label(GraphLabelFont()), row(GraphRowFont());
    const int width = 1000;  // the sensor window's first width
    const PlotArea plot = GraphPlotArea(width, 500, 0xFFF);
    const int leftRoom = plot.left - 4, rightRoom = width - (plot.right + 4);
    for (int language : {0, 1}) {
        LoadLanguageFile(language, LangProgram::Player, TL_SOURCE_DIR "/resources");
        for (const ViewerSettingsValues* base : {&start, &card}) {
            for (bool miles : {false, true}) {
                ViewerSettingsValues s = *base;
                s.useMile = miles;
                for (const LegendText& t : LegendTexts(&s, width)) {
                    const QFont font = LegendFont(t);
                    EXPECT_LT(QFontMetrics(font).horizontalAdvance(t.text), t.room)
                        << language << " legend \"" << t.text.toStdString() << "\" at " << t.x;
                    EXPECT_GE(font.pixelSize(), ControlFont(t.font).pixelSize() - 1) << t.text.toStdString();
                }
                const QString unit = QStringLiteral("(%1)").arg(
                    GetLangText(u"GUI", miles ? u"MPH" : u"KMPH", QString()));
                EXPECT_LE(label.horizontalAdvance(unit), plot.left) << unit.toStdString();
                for (const QString& name : EventRowNames(&s))
                    EXPECT_LE(row.horizontalAdvance(name), std::min(leftRoom, rightRoom)) << name.toStdString();
            }
        }
    }
    for (const GraphScales& scales : scaleCases) {
        EXPECT_LE(label.horizontalAdvance(QStringLiteral("(G)   (rpm)")), rightRoom);
        for (int i = 0; i <= 20; i += 5) {
            EXPECT_LE(label.horizontalAdvance(LeftScaleText(i, scales)), leftRoom) << LeftScaleText(i, scales).toStdString();
            EXPECT_LE(label.horizontalAdvance(RightScaleText(i, scales)), rightRoom)
                << RightScaleText(i, scales).toStdString();
        }
    }
    LoadLanguageFile(0, LangProgram::Player, TL_SOURCE_DIR "/nowhere");
}

TEST(SensorGraphGeometry, InterlockComparesAdjacentEdges)
{
    const PlotArea sensor{0, 600, 400, 1000};
    // The map already right of the sensor window with the same top and bottom: left alone.
    const PlotArea placed{400, 600, 900, 1000};
    const InterlockPlan stay = PlanInterlock(sensor, {0, 0, 1024, 600}, 0, 1920, placed);
    EXPECT_FALSE(stay.main);
    EXPECT_FALSE(stay.map);
    // Elsewhere: moved beside it; its right kept, or the work area's when it lay left of S.
    const InterlockPlan move = PlanInterlock(sensor, {0, 0, 1024, 580}, 0, 1920, PlotArea{100, 50, 350, 300});
    ASSERT_TRUE(move.main);
    EXPECT_EQ(move.main->bottom, 600);
    ASSERT_TRUE(move.map);
    EXPECT_EQ(move.map->left, 400);
    EXPECT_EQ(move.map->top, 600);
    EXPECT_EQ(move.map->right, 1920);
    EXPECT_EQ(move.map->bottom, 1000);
    // Applying a plan leaves nothing more to do (no ping-pong).
    const InterlockPlan again = PlanInterlock(sensor, *move.main, 0, 1920, *move.map);
    EXPECT_FALSE(again.main);
    EXPECT_FALSE(again.map);
}

// Settings kept in memory; records what is stored.
class MemoryHost : public GsensorHost {
public:
    const ViewerSettingsValues& Settings() const override { return values; }
    bool SaveGsensorWindow(int mask, const ProfileRect& rect) override
    {
        values.gsensorCheck = mask;
        values.gsensorRect = rect;
        ++saves;
        return true;
    }
    ViewerSettingsValues values;
    int saves = 0;
};

// A straight line of samples, one every 200 ms, G X rising.
void FillRamp(CDlgGsensor& dlg, int count, std::int64_t t0)
{
    for (int i = 0; i < count; ++i) {
        FrameIndexRecord r{};
        r.info.time = std::uint32_t(t0 / 1000 + i / 5);
        r.info.milliseconds = std::uint16_t((i % 5) * 200);
        r.info.gX = 500;
        r.info.gZ = 1000;
        r.info.gpsSpeed = 50;
        r.info.eventBits = i >= 20 ? 0x20 : 0;
        dlg.AddSensorInfo(r);
    }
    dlg.RemoveSpikes();
}

constexpr std::int64_t kT0 = 1710496800000LL;

TEST(SensorGraphWindow, HiddenWindowIgnoresUpdates)
{
    MemoryHost host;
    CDlgGsensor dlg(host);
    FillRamp(dlg, 50, kT0);
    EXPECT_FALSE(dlg.OnSensorFrame(kT0 + 4000));
    EXPECT_EQ(dlg.Graph().CurrentTime(), 0);
    EXPECT_TRUE(dlg.Legend().Values()[0].isEmpty());
    dlg.show();
    EXPECT_TRUE(dlg.OnSensorFrame(kT0 + 4000));
    EXPECT_EQ(dlg.Graph().CurrentTime(), kT0 + 4000);
    EXPECT_EQ(dlg.Graph().CurrentIndex(), 21);
    EXPECT_EQ(dlg.Legend().Values()[0], "0.500");
    // Past the last sample: no current sample, the values empty.
    EXPECT_TRUE(dlg.OnSensorFrame(kT0 + 60'000));
    EXPECT_EQ(dlg.Graph().CurrentIndex(), -1);
    EXPECT_TRUE(dlg.Legend().Values()[0].isEmpty());
}

TEST(SensorGraphWindow, StoredMaskAppliedOnceAndKeptWhenNeverShown)
{
    MemoryHost host;
    host.values.gsensorCheck = 2031616;
    {
        CDlgGsensor dlg(host);
        // Never shown: closing keeps the stored choice instead of writing 0.
        EXPECT_TRUE(dlg.SaveState());
        EXPECT_EQ(host.values.gsensorCheck, 2031616);
    }
    CDlgGsensor dlg(host);
    dlg.show();
    EXPECT_TRUE(dlg.ChecksApplied());
    EXPECT_EQ(dlg.GetTrackMask(), 2031616);
    EXPECT_FALSE(dlg.Legend().BoxForBit(21)->isChecked());
    dlg.Legend().BoxForBit(21)->setChecked(true);
    dlg.Legend().BoxForBit(6)->setChecked(true);
    dlg.close();
    EXPECT_EQ(host.values.gsensorCheck, 2031616 | (1 << 21) | (1 << 6));
    EXPECT_FALSE(dlg.ChecksApplied());
}

TEST(SensorGraphWindow, MaskSurvivesARestartWithoutActivation)
{
    test::TempDir home;
    SetFolderOverride(Folder::Documents, home.file("Documents"));
    SetFolderOverride(Folder::UserConfig, home.file(".config"));
    SetFolderOverride(Folder::Program, home.file("program"));
    {
        CViewerSettings settings;
        settings.Load();
        settings.gsensorCheck = 0x1F0F0;
        ASSERT_TRUE(settings.SaveGsensorWindow(true));
    }
    {
        // A run that never shows the sensor window and ends.
        CViewerSettings settings;
        settings.Load();
        ViewerSettingsGsensorHost host(settings);
        CDlgGsensor dlg(host);
        EXPECT_TRUE(dlg.SaveState());
    }
    CViewerSettings settings;
    settings.Load();
    EXPECT_EQ(settings.gsensorCheck, 0x1F0F0);
    for (auto f : {Folder::Documents, Folder::UserConfig, Folder::Program})
        SetFolderOverride(f, {});
}

// Paints the graph into a picture and looks at the pixels of its curves.
TEST(SensorGraphWindow, RenderedCurvesAndBars)
{
    MemoryHost host;
    host.values.gsensorCheck = (1 << 16) | (1 << 19) | (1 << 6);  // G X, GPS speed, braking row
    CDlgGsensor dlg(host);
    dlg.resize(1000, 686);
    dlg.show();
    FillRamp(dlg, 50, kT0);
    // The current sample is the first: it is drawn all the same.
    ASSERT_TRUE(dlg.OnSensorFrame(kT0 - 1));
    ASSERT_EQ(dlg.Graph().CurrentIndex(), 0);

    QImage image(1000, 600, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        dlg.Graph().DrawToDC(p, image.size());
    }
    const PlotArea P = GraphPlotArea(1000, 600, 1 << 6);
    const GraphScales scales;
    // G X 0.5 g: red, a quarter of the height above the middle, right of the axis line.
    const int x = SampleX(P, 2, 0) + 2;
    const int yG = GValueY(P, 500, scales);
    EXPECT_EQ(image.pixelColor(x, yG), QColor(255, 0, 0)) << x << "," << yG;
    // GPS speed 50 km/h: grey, half-way up.
    const int yS = SpeedValueY(P, 50, false, scales);
    EXPECT_EQ(image.pixelColor(x, yS), QColor(150, 150, 150));
    // Left of the first sample nothing is drawn at that height.
    EXPECT_NE(image.pixelColor(P.left + 5, yG), QColor(255, 0, 0));
    // The braking bar lies in the first row from sample 20 on, light grey.
    const EventRow row = GraphEventRows(P, 1 << 6)[0];
    EXPECT_EQ(image.pixelColor(SampleX(P, 21, 0), row.centre), QColor(100, 100, 100));
    EXPECT_EQ(image.pixelColor(SampleX(P, 10, 0), row.centre), QColor(Qt::white));
}

}  // namespace
