// The settings dialogs' rules without a window: the judgement rows' tests
// and their order, the points dialog's tests, the graph scales, and a
// confirmed form that nobody edited leaving every stored value as it was.
#include "player/EDR/EDRSetupRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace tl {
namespace {

using K = JudgeFailureKind;

// Runs the dialogs' logic as plain functions: a Show function turns stored settings into form
// texts, and its Read partner takes the stored settings, the texts as shown and the texts as they
// are now, and gives back new values or a refusal. Comparing the two sets of texts lets an
// untouched field keep its stored value although its text was rounded or converted. Both calls
// therefore need the same mile flag. The points tests skip the form texts and give changed
// settings straight to CheckPointSettings.
int RowOf(const char* key)
{
    for (int r = 0; r < kJudgeRows; ++r)
        if (QString::fromLatin1(JudgeRows()[std::size_t(r)].labelKey) == QLatin1String(key))
            return r;
    // No row has this label key. Judge uses the result as an index without a test, so the row
    // names in the cases must match a label key exactly.
    return -1;
}

// The form of the default settings with some rows typed over.
struct Typed {
    const char* row;
    std::array<const char*, 4> texts;
};

// Both sets of texts start equal, and a typed row replaces its four texts together. A typed text
// that equals the shown one therefore counts as unchanged.
JudgeOutcome Judge(std::initializer_list<Typed> typed, int useMile = 0, const EDRSettings& stored = {})
{
    const JudgeTexts shown = ShowJudgeFields(stored, useMile);
    JudgeTexts now = shown;
    for (const Typed& t : typed)
        for (std::size_t i = 0; i < 4; ++i)
            now[std::size_t(RowOf(t.row))][i] = QString::fromLatin1(t.texts[i]);
    return ReadJudgeFields(stored, shown, now, useMile);
}

TEST(JudgeRules, RowTestsAndTheirPrecedence)
{
    struct Case {
        const char* name;
        std::initializer_list<Typed> typed;
        std::optional<JudgeFailure> expected;
    };
    // Looked up by key, so the expected failures do not depend on where a row stands in the table.
    const int start = RowOf("STARTCOUNT");
    const int accel = RowOf("ACCELCOUNT");
    const int duration = RowOf("OVERSPEEDDURATION");
    const int klaxon = RowOf("KLAXONCOUNT");
    // Within a row the range tests come before the order test: 2, -1, 0.8, 0.1 breaks both and
    // reports Below0. Between rows the earlier row wins, so a wrong order in STARTCOUNT hides the
    // -1 in ACCELCOUNT. The limit of 100 holds for the duration row but not for STARTCOUNT, and
    // the average speeds may be negative. Equal neighbours pass, which is why 10.9 before 10 is
    // accepted: a speed is cut to a whole number first.
    const Case cases[] = {
        {"defaults", {}, std::nullopt},
        {"empty counts as 0", {{"STARTCOUNT", {"", "0.6", "0.8", "1.0"}}}, std::nullopt},
        {"letters count as 0", {{"STARTCOUNT", {"abc", "0.6", "0.8", "1.0"}}}, std::nullopt},
        {"equal neighbours", {{"STARTCOUNT", {"0.80", "0.80", "0.80", "0.80"}}}, std::nullopt},
        {"out of order", {{"STARTCOUNT", {"0.9", "0.6", "0.8", "1.0"}}}, JudgeFailure{start, K::Order}},
        {"-1 before the order", {{"STARTCOUNT", {"2", "-1", "0.8", "0.1"}}}, JudgeFailure{start, K::Below0}},
        {"-1 in a duration", {{"OVERSPEEDDURATION", {"-1", "30", "40", "50"}}}, JudgeFailure{duration, K::Below0}},
        {"101 in a duration", {{"OVERSPEEDDURATION", {"20", "30", "40", "101"}}}, JudgeFailure{duration, K::Over100}},
        {"100 in a duration", {{"OVERSPEEDDURATION", {"20", "30", "40", "100"}}}, std::nullopt},
        {"101 in a count", {{"STARTCOUNT", {"0.4", "0.6", "0.8", "101"}}}, std::nullopt},
        {"101 before the order", {{"OVERSPEEDDURATION", {"50", "30", "40", "101"}}}, JudgeFailure{duration, K::Over100}},
        {"row order first",
         {{"STARTCOUNT", {"0.9", "0.6", "0.8", "1.0"}}, {"ACCELCOUNT", {"-1", "0.6", "0.8", "1.0"}}},
         JudgeFailure{start, K::Order}},
        {"second row", {{"ACCELCOUNT", {"-1", "0.6", "0.8", "1.0"}}}, JudgeFailure{accel, K::Below0}},
        {"negative speeds", {{"AVERAGESPEEDJUD", {"-50", "-20", "-10", "0"}}}, std::nullopt},
        {"10.9 reads as 10", {{"TOPSPEEDJUD", {"10.9", "10", "30", "40"}}}, std::nullopt},
        {"speed order", {{"TOPSPEEDJUD", {"10", "20", "19", "40"}}}, JudgeFailure{RowOf("TOPSPEEDJUD"), K::Order}},
        {"not a number", {{"IDLINGCOUNT", {"nan", "0.6", "0.8", "1.0"}}}, JudgeFailure{RowOf("IDLINGCOUNT"), K::Invalid}},
        {"infinite", {{"IDLINGCOUNT", {"0.4", "0.6", "0.8", "1e99"}}}, JudgeFailure{RowOf("IDLINGCOUNT"), K::Invalid}},
        {"the hidden klaxon row", {{"KLAXONCOUNT", {"1.0", "0.8", "0.6", "0.4"}}}, JudgeFailure{klaxon, K::Order}},
    };
    for (const Case& c : cases) {
        const JudgeOutcome out = Judge(c.typed);
        EXPECT_EQ(out.failure, c.expected) << c.name;
        if (c.expected) {
            // A refusal gives back the stored settings whole, here the defaults, with no row half
            // taken over.
            EXPECT_EQ(out.settings, EDRSettings()) << c.name << ": nothing is stored";
        }
    }
    // Hiding the row does not exempt it: the case above still fails on its order.
    EXPECT_TRUE(JudgeRows()[std::size_t(klaxon)].hidden);
}

TEST(JudgeRules, TypedValuesAreStored)
{
    const JudgeOutcome out = Judge({{"STARTCOUNT", {"", "0.6", "0.8", "1.5"}}, {"TOPSPEEDJUD", {"10.9", "20", "30", "45"}}});
    ASSERT_FALSE(out.failure);
    EXPECT_EQ(out.settings.JUD_START, (EDRFloatBounds{0.0f, 0.6f, 0.8f, 1.5f}));
    EXPECT_EQ(out.settings.JUD_TOPSPEED_G, (EDRIntBounds{10, 20, 30, 45}));
    // Miles, cut toward zero: -30 mph is -48 km/h, 1 mph 1 km/h. The A to C
    // fields show -31, -12 and -6 (of -50, -20, -10): retyped the same, they
    // keep their stored values.
    const JudgeOutcome miles = Judge({{"AVERAGESPEEDJUD", {"-30", "-12", "-5", "1"}}}, 1);
    ASSERT_FALSE(miles.failure);
    // -5 mph is -8.05 km/h, cut to -8. The unchanged -12 would come back as -19 if it were
    // converted again, but stays -20. Unlike SetupMphToKmh, this conversion adds no 1.
    EXPECT_EQ(miles.settings.JUD_AVGSPEED, (EDRIntBounds{-48, -20, -8, 1}));
}

// Values that no form shows exactly: whole minutes, two decimals, miles.
EDRSettings Awkward()
{
    EDRSettings s;
    // Shown as 0.33, which would replace 0.333 if the text were read back.
    s.JUD_START = {0.333f, 0.6f, 0.8f, 1.0f};
    s.JUD_SPEEDDURATION_P = {20.004f, 30, 40, 50};
    s.JUD_TOPSPEED_G = {10, 20, 30, 40};
    s.JUD_AVGSPEED = {-50, -20, -10, 0};
    // 40 km/h shows as 24 mph, and 24 x 1.609344 + 1 = 39.6 would come back as 39.
    s.checkGroups[0].SPEED = 40;
    // Shows as 0 mph, which the conversion back would turn into 1 km/h.
    s.checkGroups[0].ECOSPEED = 0;
    // Two and a half minutes show as 2, which would come back as 120 seconds.
    s.checkGroups[0].IDLE_TIME = 150;
    s.checkGroups[0].GX = 380;        // no entry of the list
    s.checkGroups[0].CNTSPDSEC = 75;  // no entry either
    s.GRID_SPEED = 150;
    s.GRID_GVALUE = 7;
    s.GRID_MINVALUE = 15;
    return s;
}

TEST(SetupRules, AnUnchangedFormKeepsEveryStoredValue)
{
    const EDRSettings stored = Awkward();
    for (int useMile : {0, 1}) {
        const JudgeTexts texts = ShowJudgeFields(stored, useMile);
        // The same texts passed as shown and as now are what an OK without edits amounts to.
        const JudgeOutcome judged = ReadJudgeFields(stored, texts, texts, useMile);
        ASSERT_FALSE(judged.failure) << useMile;
        EXPECT_EQ(judged.settings, stored) << useMile;

        const EDRCheckGroup& g = stored.checkGroups[0];
        const AnalyzeForm form = ShowAnalyzeForm(g, useMile);
        EXPECT_EQ(ReadAnalyzeForm(g, form, form, useMile), g) << useMile;

        const DisplayForm display = ShowDisplayForm(stored, useMile);
        const DisplayOutcome out = ReadDisplayForm(stored, display, display, useMile);
        ASSERT_FALSE(out.refused);
        EXPECT_EQ(out.values.GRID_SPEED, 150);
        EXPECT_EQ(out.values.GRID_GVALUE, 7);
        EXPECT_EQ(out.values.GRID_MINVALUE, 15);
    }
    // What the forms show of them.
    const AnalyzeForm miles = ShowAnalyzeForm(stored.checkGroups[0], 1);
    // 40 / 1.609344 = 24.9, cut and not rounded.
    EXPECT_EQ(miles.speed, "24");
    EXPECT_EQ(miles.idleMinutes, "2");
    // A threshold that is not in the list leaves the choice empty, so no neighbouring entry is
    // picked in its place.
    EXPECT_FALSE(miles.gx);
    EXPECT_FALSE(miles.speedSeconds);
    EXPECT_EQ(ShowJudgeFields(stored, 1)[std::size_t(RowOf("TOPSPEEDJUD"))][0], "6");
    // -50 / 1.609344 = -31.07, cut toward zero.
    EXPECT_EQ(ShowJudgeFields(stored, 1)[std::size_t(RowOf("AVERAGESPEEDJUD"))][0], "-31");
    EXPECT_EQ(ShowJudgeFields(stored, 0)[std::size_t(RowOf("STARTCOUNT"))][0], "0.33");
}

TEST(SetupRules, ChangedFieldsAreReadAndConverted)
{
    EDRCheckGroup g;
    g.SPEED = 40;
    g.RPM = 2400;
    g.ECOSPEED = 60;
    g.IDLE_TIME = 150;
    g.GX = 380;
    // Starting from a copy of the shown form makes the four fields assigned below the changed
    // ones. The engine speed stays untouched and must keep its stored 2400.
    const AnalyzeForm shown = ShowAnalyzeForm(g, 1);
    AnalyzeForm now = shown;
    now.gx = 450;
    now.speed = "25";       // 25 x 1.609344 + 1 = 41.2
    now.ecoSpeed = "0";     // 0 mph is stored as 1 km/h
    now.idleMinutes = "3";
    const EDRCheckGroup read = ReadAnalyzeForm(g, shown, now, 1);
    EXPECT_EQ(read.GX, 450);
    EXPECT_EQ(read.SPEED, 41);
    EXPECT_EQ(read.ECOSPEED, 1);
    EXPECT_EQ(read.IDLE_TIME, 180);
    EXPECT_EQ(read.RPM, 2400);
    // 50 x 1.609344 + 1 = 81.47, cut to 81. The way back for 80 is 49.7, cut to 49. The two are
    // not inverses: 49 mph gives 79 km/h, so reading an unedited field back would shift it.
    EXPECT_EQ(SetupMphToKmh(50), 81);
    EXPECT_EQ(KmhToShownMph(80), 49);
    // A result too large for an int stops at the largest value and does not wrap.
    EXPECT_EQ(SetupMphToKmh(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
    now.idleMinutes = "99999999999";
    // Both the typed number and its product with 60 exceed 32 bits; the stored time stops at the
    // maximum.
    EXPECT_EQ(ReadAnalyzeForm(g, shown, now, 1).IDLE_TIME, std::numeric_limits<std::int32_t>::max());
}

TEST(SetupRules, GraphScalesAboveZeroOnly)
{
    struct Case {
        const char* speed;
        const char* rpm;
        int useMile;
        std::optional<DisplayField> refused;
    };
    // The speed is tested before the engine speed, so abc with 0 reports Speed. Empty text and
    // letters are refused like 0. In miles a typed 0 is refused as well, although the threshold
    // conversion makes 1 km/h of 0 mph.
    const Case cases[] = {
        {"120", "4000", 0, std::nullopt}, {"0", "4000", 0, DisplayField::Speed}, {"-5", "4000", 0, DisplayField::Speed},
        {"", "4000", 0, DisplayField::Speed}, {"120", "0", 0, DisplayField::Rpm}, {"abc", "0", 0, DisplayField::Speed},
        {"0", "4000", 1, DisplayField::Speed}, {"1", "4000", 1, std::nullopt},
    };
    const EDRSettings stored;
    for (const Case& c : cases) {
        const DisplayForm shown = ShowDisplayForm(stored, c.useMile);
        DisplayForm now = shown;
        now.speed = QString::fromLatin1(c.speed);
        now.rpm = QString::fromLatin1(c.rpm);
        EXPECT_EQ(ReadDisplayForm(stored, shown, now, c.useMile).refused, c.refused) << c.speed << " " << c.rpm;
    }
    // A stored scale of 0 (from an edited file) is refused at an unchanged OK too.
    EDRSettings zero;
    zero.GRID_RPM = 0;
    const DisplayForm shown = ShowDisplayForm(zero, 0);
    EXPECT_EQ(ReadDisplayForm(zero, shown, shown, 0).refused, DisplayField::Rpm);
}

TEST(SetupRules, ListsHoldTheirEntries)
{
    // From 0.20 to 1.00 in steps of 0.05 makes 17 entries. Entry 5 is 0.20 + 5 x 0.05 = 0.45, held
    // as 450 thousandths.
    ASSERT_EQ(GThresholdEntries().size(), 17u);
    EXPECT_EQ(GThresholdEntries().front().text, "+-0.20G");
    EXPECT_EQ(GThresholdEntries()[5].text, "+-0.45G");
    EXPECT_EQ(GThresholdEntries()[5].data, 450);
    EXPECT_EQ(GThresholdEntries().back().text, "+-1.00G");
    EXPECT_EQ(SecondsEntries().size(), 60u);
    EXPECT_EQ(ZoomMinuteEntries().back().text, "10 min");
    EXPECT_EQ(GScaleEntries()[2].text, "+-3G");
    // A value between two entries gives -1 and not the nearest entry.
    EXPECT_EQ(EntryIndexOfData(GThresholdEntries(), 380), -1);
}

// ---- Points and weights ----

using P = PointFailureKind;

TEST(PointRules, TestsInTheirOrder)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing and work on the
        // settings passed in.
        void (*change)(EDRSettings&);
        std::optional<PointFailure> expected;
    };
    // Points in a row may be equal or 0, as long as they do not rise from A to E, while the grade
    // bounds must fall strictly: 90, 90 is refused and 100, 99, 98, 97 passes. A value over 100 is
    // reported before a wrong order. Failures of the weights carry 0 as their second value; those
    // of points and grade bounds carry a number of their own.
    const Case cases[] = {
        {"defaults", [](EDRSettings&) {}, std::nullopt},
        {"all 100", [](EDRSettings& s) { s.POINT_SSTART = {100, 100, 100, 100, 100}; }, std::nullopt},
        {"empty E", [](EDRSettings& s) { s.POINT_SSTART = {100, 80, 70, 60, 0}; }, std::nullopt},
        {"row order", [](EDRSettings& s) { s.POINT_SSTART = {80, 90, 70, 60, 50}; }, PointFailure{P::PointOrder, 1437}},
        {"braking focuses B", [](EDRSettings& s) { s.POINT_SBRAKE = {80, 90, 70, 60, 50}; },
         PointFailure{P::PointOrder, 1413}},
        {"101 before the order", [](EDRSettings& s) { s.POINT_EIDLING = {50, 101, 70, 60, 80}; },
         PointFailure{P::Over100, 1354}},
        {"hidden klaxon row", [](EDRSettings& s) { s.POINT_SKLAXON = {120, 80, 70, 60, 50}; },
         PointFailure{P::Over100, 1417}},
        {"row before weights",
         [](EDRSettings& s) {
             // The row and the economy sum are both wrong here; the row is what gets reported.
             s.POINT_SAVGSPEED = {50, 60, 70, 80, 90};
             s.POINTWEIGHT_EIDLING = 11;
         },
         PointFailure{P::PointOrder, 1407}},
        {"economy sum before safety sum",
         [](EDRSettings& s) {
             // Both sums are off by the change, and the economy sum is the one reported.
             s.POINTWEIGHT_EIDLING = 11;
             s.POINTWEIGHT_SACCEL = 16;
         },
         PointFailure{P::EconomyWeightSum, 0}},
        {"safety sum", [](EDRSettings& s) { s.POINTWEIGHT_SACCEL = 16; }, PointFailure{P::SafetyWeightSum, 0}},
        {"klaxon weight counts",
         [](EDRSettings& s) {
             // The two weights make 15 together, as their defaults do, so the safety sum stays at
             // 100 with the hidden row's weight included.
             s.POINTWEIGHT_SKLAXON = 10;
             s.POINTWEIGHT_SACCEL = 5;
         },
         std::nullopt},
        {"one weight of 100",
         [](EDRSettings& s) {
             // The loop clears the economy weights, the idling weight among them, so the 100 has
             // to be set after it.
             for (const PointRow& row : PointRows())
                 if (!row.safety)
                     s.*row.weight = 0;
             s.POINTWEIGHT_EIDLING = 100;
         },
         std::nullopt},
        {"weight over 100",
         [](EDRSettings& s) {
             // 112 and -87 add up to 25, and so do 62 and -37 in the next case. The economy sum is
             // thus the same in both, and the difference between the two results comes from the
             // range of the single weights.
             s.POINTWEIGHT_EIDLING = 112;
             s.POINTWEIGHT_EACCEL = -87;
         },
         PointFailure{P::Over100, 0}},
        {"negative weight",
         [](EDRSettings& s) {
             s.POINTWEIGHT_EIDLING = 62;
             s.POINTWEIGHT_EACCEL = -37;
         },
         PointFailure{P::Below0, 0}},
        {"bounds equal", [](EDRSettings& s) { s.POINT_JUDGMENT = {90, 90, 70, 60}; }, PointFailure{P::GradeOrder, 1528}},
        {"bounds close", [](EDRSettings& s) { s.POINT_JUDGMENT = {100, 99, 98, 97}; }, std::nullopt},
        {"D bound 0", [](EDRSettings& s) { s.POINT_JUDGMENT = {90, 80, 70, 0}; }, std::nullopt},
        {"bound 101", [](EDRSettings& s) { s.POINT_JUDGMENT = {101, 80, 70, 60}; }, PointFailure{P::Over100, 1528}},
    };
    for (const Case& c : cases) {
        // Fresh defaults for each case, so one change cannot carry over into the next.
        EDRSettings s;
        c.change(s);
        EXPECT_EQ(CheckPointSettings(s), c.expected) << c.name;
    }
}

TEST(PointRules, BoxesAndSums)
{
    // Empty text is 0, reading ends at the first character after the digits, and a number too
    // large for 32 bits stops at the maximum.
    EXPECT_EQ(ReadPointBox(u""), 0);
    EXPECT_EQ(ReadPointBox(u" 42x"), 42);
    EXPECT_EQ(ReadPointBox(u"99999999999999"), std::numeric_limits<std::int32_t>::max());
    const EDRSettings s;
    EXPECT_EQ(SafetyWeightSum(s), 100);
    EXPECT_EQ(EconomyWeightSum(s), 100);
    EXPECT_TRUE(PointFailureText(P::GradeOrder).endsWith(" \n A > B > C > D"));
}

}  // namespace
}  // namespace tl
