// The controls' rules as plain functions: list entries and groups, popup
// placement, hit tests, speed texts, slider geometry, monitors and memos.
#include "player/control/DropListModel.h"
#include "player/control/HXDropButton.h"
#include "player/control/ImageStrip.h"
#include "player/control/InfobarText.h"
#include "player/control/ListBoxLayout.h"
#include "player/control/MemoFile.h"
#include "player/control/MonitorList.h"
#include "player/control/SlideGeometry.h"
#include "player/core/ViewerSettings.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tl;

// "a B *G2 c" style listing of a model: headers marked with '*'.
std::string Listing(const DropListModel& m)
{
    QStringList parts;
    for (const DropListEntry& e : m.Entries())
        parts << (e.header ? QStringLiteral("*") + e.text : e.text);
    return parts.join(u' ').toStdString();
}

TEST(DropListModel, AddKeepsCaseInsensitiveOrder)
{
    DropListModel m;
    EXPECT_EQ(m.AddString("B"), 0);
    EXPECT_EQ(m.GroupCount(), 1);
    EXPECT_EQ(m.AddString("a"), 0);
    EXPECT_EQ(m.AddString("C"), 2);
    EXPECT_EQ(m.AddString("b"), 2);  // after the equal "B": inserted before the first greater one
    EXPECT_EQ(Listing(m), "a B b C");
}

TEST(DropListModel, GroupsTable)
{
    struct Step {
        char op;  // 'i' insert (group, text), 'd' delete (index)
        int arg;
        const char* text;
        int result;
        const char* listing;
        int groups;
    };
    // Group 1 holds plain entries from the top; each further group starts
    // after its header. The sorted walk does not stop at the next header.
    const std::vector<Step> steps = {
        {'i', 3, "X", -1, "m", 1},               // more than one past the count
        {'i', 2, "Dates", 1, "m *Dates", 2},      // count + 1: a header at the end
        {'i', 2, "k", 2, "m *Dates k", 2},
        {'i', 2, "b", 2, "m *Dates b k", 2},
        {'i', 2, "Z", 4, "m *Dates b k Z", 2},
        {'i', 3, "Times", 5, "m *Dates b k Z *Times", 3},
        {'i', 3, "q", 6, "m *Dates b k Z *Times q", 3},
        {'i', 2, "r", 4, "m *Dates b k r Z *Times q", 3},
        {'i', 2, "zz", 8, "m *Dates b k r Z *Times q zz", 3},  // the walk runs past the next header
        {'d', 10, "", -1, "m *Dates b k r Z *Times q zz", 3},  // past the end
        {'d', 2, "", 8, "m *Dates k r Z *Times q zz", 3},      // a plain entry alone
        {'d', 1, "", 1, "m *Times q zz", 2},                   // a header and its group; the next header stays
        {'d', 1, "", 1, "m", 1},                               // the last group
    };
    DropListModel m;
    m.AddString("m");
    for (const Step& s : steps) {
        const int r = s.op == 'i' ? m.InsertString(s.arg, s.text, 0x10, 0x20) : m.DeleteString(s.arg);
        EXPECT_EQ(r, s.result) << s.op << " " << s.arg << " " << s.text;
        EXPECT_EQ(Listing(m), s.listing) << s.op << " " << s.arg;
        EXPECT_EQ(m.GroupCount(), s.groups) << s.op << " " << s.arg;
    }
}

TEST(DropListModel, DeletingAHeaderBeforeAnEmptyLastHeaderRemovesBoth)
{
    DropListModel m;
    m.AddString("a");
    ASSERT_EQ(m.InsertString(2, "One", 0, 0), 1);
    ASSERT_EQ(m.InsertString(2, "x", 0, 0), 2);
    ASSERT_EQ(m.InsertString(3, "Two", 0, 0), 3);
    ASSERT_EQ(Listing(m), "a *One x *Two");
    EXPECT_EQ(m.DeleteString(1), 1);  // the remaining count
    EXPECT_EQ(Listing(m), "a");
    // Both headers are gone, so both groups are: the next header is group 2
    // again, and entries of group 2 go under it.
    EXPECT_EQ(m.GroupCount(), 1);
    EXPECT_EQ(m.InsertString(2, "New", 0, 0), 1);
    EXPECT_EQ(m.InsertString(2, "y", 0, 0), 2);
    EXPECT_EQ(Listing(m), "a *New y");

    m.SetCommittedChoice(2);
    m.ResetContent();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.GroupCount(), 0);
    EXPECT_EQ(m.CommittedChoice(), 0);
}

TEST(DropListModel, PopupHeightAndPlace)
{
    EXPECT_EQ(DropPopupHeight(0, 16), 100);  // an empty list
    EXPECT_EQ(DropPopupHeight(3, 16), 48);
    EXPECT_EQ(DropPopupHeight(6, 16), 96);
    EXPECT_EQ(DropPopupHeight(7, 16), 100);  // 112 is over the limit
    // One row above the button's bottom edge, one row taller.
    EXPECT_EQ(DropPopupRect(QRect(100, 200, 80, 23), 80, 3, 16), QRect(100, 222, 80, 49));
    EXPECT_EQ(DropPopupRect(QRect(100, 200, 80, 23), 80, 0, 16), QRect(100, 222, 80, 101));
}

TEST(DropListModel, OnlyAMouseChoiceCommits)
{
    EXPECT_EQ(DropChoiceFor(false, true), DropChoice::Commit);
    EXPECT_EQ(DropChoiceFor(false, false), DropChoice::Revert);
    EXPECT_EQ(DropChoiceFor(true, true), DropChoice::Ignore);
    EXPECT_EQ(DropChoiceFor(true, false), DropChoice::Ignore);
}

TEST(ImageStrip, HoverAndClickCells)
{
    // 40 x 164 in eight cells: 20 rows each, four rows left over below.
    const ImageStripGeometry g{40, 164, 8};
    EXPECT_EQ(g.CellHeight(), 20);
    struct Case {
        int y;
        int hover;       // the cell a hover frames
        int click;       // the cell a click picks, -1 none
    };
    for (const Case& c : std::vector<Case>{
             {0, 0, 0},
             {19, 0, 0},
             {20, 0, 1},    // a border: the upper cell frames, the lower one is picked
             {40, 1, 2},
             {159, 7, 7},
             {160, 7, -1},  // the last cell's bottom border; below every cell
             {163, 1, -1},  // the rows left over: no cell, the frame goes to cell 1
             {-1, 1, -1},   // above the picture
         }) {
        EXPECT_EQ(g.HoverCell(c.y), c.hover) << c.y;
        const auto hit = g.ClickCell(QPoint(10, c.y));
        EXPECT_EQ(hit ? *hit : -1, c.click) << c.y;
    }
    EXPECT_FALSE(g.ClickCell(QPoint(40, 10)));  // the right edge is outside
    EXPECT_FALSE(g.ClickCell(QPoint(-1, 10)));
    EXPECT_EQ(g.FrameRect(1), QRect(0, 20, 40, 21));

    const ImageStripGeometry none{40, 164, 0};
    EXPECT_EQ(none.CellHeight(), 0);
    EXPECT_FALSE(none.ClickCell(QPoint(1, 1)));
}

MediaFrameInfo Frame(int gpsStatus, int gpsSpeed, int speed)
{
    MediaFrameInfo f{};
    f.gpsStatus = std::int8_t(gpsStatus);
    f.gpsSpeed = std::uint16_t(gpsSpeed);
    f.speed = std::uint16_t(speed);
    return f;
}

TEST(Infobar, SpeedTexts)
{
    struct Case {
        int speedDisplay, useMile, gpsStatus, gpsSpeed, speed;
        const char* text;
        const char* unit;
    };
    for (const Case& c : std::vector<Case>{
             {1, 1, 1, 100, 0, "62.1", "MPH"},
             {1, 1, 0, 100, 55, "0", "MPH"},  // no fix: "0" whatever the speed
             {1, 0, 0, 100, 55, "0", "KMPH"},
             {1, 0, 1, 100, 0, "100", "KMPH"},
             {1, 0, 1, 7, 0, "  7", "KMPH"},
             {1, 0, 2, 1234, 0, "1234", "KMPH"},
             {0, 0, 0, 100, 7, "  7", "KMPH"},  // pulse speed ignores the fix
             {0, 1, 0, 0, 50, "31.1", "MPH"},
             {0, 1, 0, 0, 0, "0.0", "MPH"},
             {0, 0, 0, 0, 0, "  0", "KMPH"},
         }) {
        InfobarSettings s;
        s.speedDisplay = c.speedDisplay;
        s.useMile = c.useMile;
        const MediaFrameInfo f = Frame(c.gpsStatus, c.gpsSpeed, c.speed);
        EXPECT_EQ(InfobarSpeedText(f, s).toStdString(), c.text) << c.speedDisplay << c.useMile << c.gpsStatus;
        EXPECT_EQ(InfobarUnitKey(s).toStdString(), c.unit);
    }
    MediaFrameInfo f{};
    f.rpm = 2500;
    EXPECT_EQ(InfobarRpmText(f), "2500");
}

TEST(Infobar, LampsBoxesAndNames)
{
    MediaFrameInfo f{};
    f.signalBits = 0x05;
    f.alarmBits = 0x0100;
    EXPECT_TRUE(InfobarLampOn(f, 0));   // left arrow
    EXPECT_FALSE(InfobarLampOn(f, 1));  // right arrow
    EXPECT_TRUE(InfobarLampOn(f, 2));   // brake
    EXPECT_FALSE(InfobarLampOn(f, 3));  // reverse
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(InfobarAlarmOn(f, k)) << k;  // bit 8 lights no box
    f.alarmBits = 0x000A;
    EXPECT_TRUE(InfobarAlarmOn(f, 1));
    EXPECT_TRUE(InfobarAlarmOn(f, 3));

    EXPECT_EQ(InfobarAlarmNameX(0, 40), 181);
    EXPECT_EQ(InfobarAlarmNameX(2, 41), 320);  // (70 - 41) / 2 = 14
    EXPECT_EQ(InfobarAlarmNameX(1, 75), 234);  // (70 - 75) / 2 = -2, toward zero
    EXPECT_EQ(InfobarIdText("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKL");

    ViewerSettingsValues v;
    v.useMile = 1;
    v.speedDisplay = 0;
    v.alarmInputNames = {"Door", "", "Pump", "Lift"};
    const InfobarSettings s = InfobarSettingsFrom(v);
    EXPECT_EQ(s.useMile, 1);
    EXPECT_EQ(s.speedDisplay, 0);
    EXPECT_EQ(s.alarmNames[0], "Door");
    EXPECT_EQ(s.alarmNames[1], "ALARM2");
}

TEST(SlideGeometry, VolumeBar)
{
    // 60-pixel track, margins 3 and 3, a 7-pixel knob, 0 to 100.
    const SlideBarGeometry g{0, 100, 3, 3, 60, 7};
    EXPECT_EQ(g.Usable(), 47);
    EXPECT_EQ(g.PixelOf(50), 29);
    EXPECT_EQ(g.PixelOf(0), 6);
    EXPECT_EQ(g.PixelOf(100), 53);
    struct Click {
        int x, clamped, value;
    };
    for (const Click& c : std::vector<Click>{{5, 6, 0}, {6, 6, 0}, {29, 29, 48}, {58, 54, 102}, {54, 54, 102}}) {
        EXPECT_EQ(g.ClampX(c.x), c.clamped) << c.x;
        EXPECT_EQ(g.ValueAt(g.ClampX(c.x)), c.value) << c.x;  // the bar clamps 102 to 100
    }
}

TEST(SlideGeometry, NoRangeOrNoRoomDividesByNothing)
{
    for (const SlideBarGeometry& g : {SlideBarGeometry{5, 5, 3, 3, 60, 7}, SlideBarGeometry{0, 100, 3, 3, 13, 7},
                                      SlideBarGeometry{0, 100, 0, 0, 0, 0}, SlideBarGeometry{0, 100, 3, 3, 10, 7}}) {
        EXPECT_TRUE(g.Degenerate());
        EXPECT_EQ(g.PixelOf(g.maximum), g.MinX());
        EXPECT_EQ(g.ValueAt(40), g.minimum);
        EXPECT_GE(g.MaxX(), g.MinX());
    }
}

TEST(SlideGeometry, FlatSliderClicksLandOnTheNearestStep)
{
    // Channel 8 to 192 (184 pixels), 0 to 59.
    struct Case {
        int x, value;
    };
    for (const Case& c : std::vector<Case>{{8, 0}, {0, 0}, {192, 59}, {199, 59}, {100, 30}, {11, 1}, {10, 1}, {9, 0}})
        EXPECT_EQ(MacSliderValueAt(c.x, 8, 192, 0, 59), c.value) << c.x;
    // The minimum counts: the same click on 10 to 69 lands 10 higher.
    EXPECT_EQ(MacSliderValueAt(100, 8, 192, 10, 69), 40);
    // Every value's thumb pixel clicks back to that value.
    for (int v = 0; v <= 59; ++v)
        EXPECT_EQ(MacSliderValueAt(MacSliderPixelOf(v, 8, 192, 0, 59), 8, 192, 0, 59), v) << v;
    EXPECT_EQ(MacSliderValueAt(50, 8, 8, 3, 9), 3);  // no channel
    EXPECT_EQ(MacSliderValueAt(50, 8, 100, 4, 4), 4);
    EXPECT_EQ(MacSliderPixelOf(4, 8, 100, 4, 4), 8);
}

TEST(SlideGeometry, Shades)
{
    EXPECT_EQ(LightenColour(0xD2D2D2), 0xD2D2D2u);  // 210 + 51 passes 255: unchanged
    EXPECT_EQ(LightenColour(0x102030), 0x435363u);
    EXPECT_EQ(LightenColour(0x00CDCC), 0x33CDFFu);  // 204 + 51 = 255 still fits; 205 does not
    EXPECT_EQ(DarkenColour(0x32FF33), 0x32CC00u);
    EXPECT_EQ(MeanColour(0x000000, 0xFFFFFF), 0x7F7F7Fu);
}

TEST(MonitorList, FindMonitor)
{
    const std::vector<MonitorRect> two{{0, 0, 1920, 1080}, {1920, 0, 3840, 1200}};
    struct Case {
        int x, y, index;
    };
    for (const Case& c : std::vector<Case>{{2000, 1150, 1},
                                           {100, 1150, 0},  // below monitor 0: by its columns
                                           {-50, 10, 0},
                                           {4000, 10, 1},
                                           {1920, 10, 1},  // a right edge belongs to the right
                                           {3840, 10, 1},  // ... or to the last monitor
                                           {500, 500, 0}})
        EXPECT_EQ(FindMonitorIn(two, c.x, c.y), c.index) << c.x << "," << c.y;
    EXPECT_EQ(FindMonitorIn({}, 5, 5), 0);
    // Monitor 1 left of monitor 0: a point between them matches no rule and gives 0.
    const std::vector<MonitorRect> apart{{2000, 0, 3000, 1000}, {0, 0, 1000, 1000}};
    EXPECT_EQ(FindMonitorIn(apart, 1500, 10), 0);
    EXPECT_EQ(FindMonitorIn(apart, 500, 10), 1);
}

TEST(MonitorList, ListsOnceAndNeverTwice)
{
    int calls = 0;
    CMonitorList list([&] {
        ++calls;
        return std::vector<MonitorRect>{{0, 0, 1920, 1080}, {1920, 0, 3840, 1200}};
    });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.FindMonitor(2000, 1150), 1);
    EXPECT_EQ(calls, 1);
    list.Enumerate();  // again: the list is replaced, not extended
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetMonitorRect(1), (MonitorRect{1920, 0, 3840, 1200}));
    EXPECT_EQ(list.GetMonitorRect(-1), MonitorRect{});
    EXPECT_EQ(list.GetMonitorRect(2), MonitorRect{});
}

QByteArray Utf16(const QString& text, bool mark = true)
{
    QByteArray out;
    if (mark)
        out.append("\xFF\xFE", 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

TEST(Memo, ParseTable)
{
    struct Case {
        QByteArray bytes;
        QString title;
        QString body;
    };
    const std::vector<Case> cases{
        {QByteArray(), "", ""},
        {QByteArray("\xFF", 1), "", ""},
        {QByteArray("\xFF\xFE", 2), "", ""},
        {Utf16("Trip\r\nline one\r\nline two\r\n"), "Trip", "\nline one\r\nline two\r\n"},
        {Utf16("Trip\r\nx\r\n") + QByteArray("\x41", 1), "Trip", "\nx\r\n"},  // a last odd byte
        {Utf16(QString::fromUtf8("운행\r\n메모\r\n")), QString::fromUtf8("운행"), QString::fromUtf8("\n메모\r\n")},
        {Utf16("Only a title"), "Only a title", ""},
        {Utf16("AB\r\n", false), "AB", "\n"},  // no mark: every byte is text
        {Utf16("Cut") + QByteArray("\0\0", 2) + Utf16("hidden", false), "Cut", ""},
    };
    for (const Case& c : cases) {
        const MemoText m = ParseMemo(c.bytes);
        EXPECT_EQ(m.title, c.title) << c.bytes.toHex().toStdString();
        EXPECT_EQ(m.body, c.body) << c.bytes.toHex().toStdString();
    }
}

TEST(Memo, BodyLinesWrapAndStopAtSix)
{
    // Up to 10 characters fit.
    const MemoFits fits = [](const QString& s) { return s.size() <= 10; };
    const auto lines = MemoBodyLines("\nshort\r\nabcdefghijklmnopqrstuvw\r\nend\r\n", fits);
    std::vector<std::pair<std::string, int>> got;
    for (const MemoLine& l : lines)
        got.emplace_back(l.text.toStdString(), l.baseline);
    const std::vector<std::pair<std::string, int>> want{
        {"short", 35}, {"abcdefghij", 50}, {"klmnopqrst", 65}, {"uvw", 80}, {"end", 95}};
    EXPECT_EQ(got, want);

    // Ten short lines: the empty first line and five of them.
    QString ten = "\n";
    for (int i = 0; i < 10; ++i)
        ten += QStringLiteral("L%1\r\n").arg(i);
    const auto six = MemoBodyLines(ten, fits);
    ASSERT_EQ(six.size(), 5u);
    EXPECT_EQ(six.front().text, "L0");
    EXPECT_EQ(six.front().baseline, 35);
    EXPECT_EQ(six.back().text, "L4");
    EXPECT_EQ(six.back().baseline, 95);

    // A blank line of the memo keeps its place.
    const auto blank = MemoBodyLines("\na\r\n\r\nb\r\n", fits);
    ASSERT_EQ(blank.size(), 2u);
    EXPECT_EQ(blank[1].baseline, 65);

    // Nothing fits: one character per line still moves on.
    const auto narrow = MemoBodyLines("\nabc", [](const QString&) { return false; });
    ASSERT_EQ(narrow.size(), 3u);
    EXPECT_EQ(narrow[2].text, "c");
    EXPECT_EQ(narrow[2].baseline, 65);
}

// The breaks as the panel first made them, shortening each line one
// character at a time until it fitted: right, but quadratic in the line's
// length. The reference for the faster search.
std::vector<MemoLine> ShortenedOneByOne(const QString& body, const MemoFits& fits)
{
    std::vector<MemoLine> out;
    const QStringList pieces = (QStringLiteral("\r\n") + body).split(QStringLiteral("\r\n"));
    int k = 0;
    for (qsizetype i = 0; i < pieces.size() && k < 6; ++i) {
        QString line = pieces[i];
        line.remove(u'\r');
        line.remove(u'\n');
        while (k < 6) {
            qsizetype n = line.size();
            while (n > 1 && !fits(line.left(n)))
                --n;
            if (n > 0)
                out.push_back(MemoLine{line.left(n), 20 + 15 * k});
            if (n >= line.size())
                break;
            ++k;
            line = line.mid(n);
        }
        ++k;
    }
    return out;
}

std::vector<std::pair<std::string, int>> Drawn(const std::vector<MemoLine>& lines)
{
    std::vector<std::pair<std::string, int>> out;
    for (const MemoLine& l : lines)
        out.emplace_back(l.text.toStdString(), l.baseline);
    return out;
}

TEST(Memo, BodyLinesBreakWhereShorteningOneByOneDid)
{
    const QFontMetrics metrics{QFont()};
    const auto weighted = [](const QString& s) {
        int w = 0;
        for (QChar c : s)
            w += c == u'W' || c == u'M' ? 3 : c.unicode() >= 0x1100 ? 2 : 1;
        return w;
    };
    const struct {
        const char* what;
        MemoFits fits;
    } widths[] = {
        {"ten characters", [](const QString& s) { return s.size() <= 10; }},
        {"wide letters", [&](const QString& s) { return weighted(s) <= 25; }},
        {"the font, 120 pixels", [&](const QString& s) { return metrics.horizontalAdvance(s) <= 120; }},
        {"the font, 7 pixels", [&](const QString& s) { return metrics.horizontalAdvance(s) <= 7; }},
        {"nothing fits", [](const QString&) { return false; }},
        {"everything fits", [](const QString&) { return true; }},
    };
    const QString long1 = QStringLiteral("The quick brown fox jumps over the lazy dog. ").repeated(9);
    const QStringList bodies{
        QString(),
        QStringLiteral("\n"),
        QStringLiteral("\nshort\r\n"),
        QStringLiteral("\n") + long1,
        QStringLiteral("\nWWWWWWWW MMMM wwww mmmm\r\n\r\nend"),
        QStringLiteral("\n") + QString::fromUtf8("운행 기록 메모입니다 ").repeated(12),
        QStringLiteral("\nabcdefghij\r\nabcdefghijk\r\nabcdefghi\r\n"),
        QStringLiteral("\nL1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nL7\r\n"),
        QStringLiteral("\n\r\n\r\nafter two blank lines ") + long1,
        QStringLiteral("\n") + QString::fromUtf8("😀a😀bb😀ccc").repeated(10),
    };
    for (const auto& w : widths) {
        for (const QString& body : bodies) {
            SCOPED_TRACE(std::string(w.what) + ": " + body.left(30).toStdString());
            EXPECT_EQ(Drawn(MemoBodyLines(body, w.fits)), Drawn(ShortenedOneByOne(body, w.fits)));
        }
    }
}

// A memo may be a megabyte on one line: the panel asks whether a part fits
// only a few dozen times, never once per character.
TEST(Memo, AMegabyteLineIsLaidOutWithFewMeasurements)
{
    const QString body = QStringLiteral("\n") + QString(512 * 1024, u'x');
    int asked = 0;
    const auto lines = MemoBodyLines(body, [&](const QString& s) {
        ++asked;
        return s.size() <= 40;
    });
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].text, QString(40, u'x'));
    EXPECT_EQ(lines[4].baseline, 95);
    EXPECT_LT(asked, 5 * 2 * 21);  // about twice log2 of the line per drawn line

    // With the font's own widths as the panel measures them.
    const QFontMetrics metrics{QFont()};
    const auto font = MemoBodyLines(body, [&](const QString& s) { return metrics.horizontalAdvance(s) <= 300; });
    ASSERT_EQ(font.size(), 5u);
    EXPECT_LE(metrics.horizontalAdvance(font[0].text), 300);
    EXPECT_GT(metrics.horizontalAdvance(font[0].text + u'x'), 300);
}

TEST(ListBoxLayout, TextColumns)
{
    struct Case {
        const char* text;
        bool split;
        const char* left;
        const char* right;
        int offset;
    };
    for (const Case& c : std::vector<Case>{
             {"12:30:05, Motion", true, "12:30:05", " Motion", 0},
             {"a,b,c", true, "a", "b,c", 0},
             {"video.mdt", false, "video.mdt", "", 30},
             {"Event", false, "Event", "", 60},
             {"", false, "", "", 60},
         }) {
        const ListTextLayout l = LayoutListText(c.text);
        EXPECT_EQ(l.split, c.split) << c.text;
        EXPECT_EQ(l.left.toStdString(), c.left) << c.text;
        EXPECT_EQ(l.right.toStdString(), c.right) << c.text;
        EXPECT_EQ(l.offset, c.offset) << c.text;
    }
    HXItemRecord r{1, 2, 3, 4, 5};
    ApplyItemInfo(r, kItemValue1 | kItemFlags, HXItemRecord{10, 20, 30, 40, 50});
    EXPECT_EQ(r.value0, 1u);
    EXPECT_EQ(r.value1, 20u);
    EXPECT_EQ(r.iconIndex, 3);
    EXPECT_EQ(r.textFormat, 4u);
    EXPECT_EQ(r.flags, 50u);
}

}  // namespace
