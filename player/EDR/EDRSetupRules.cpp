/*
 * Turns stored driving-analysis settings into the texts and list choices of the setup pages, and
 * turns edited forms back into settings. Thresholds, graph display and judgement bounds each work
 * as a pair: a Show function makes the form, and a Read function gets the stored settings, that
 * form and the edited one. A field whose text did not change keeps its stored value, so opening
 * and confirming a page does not round anything. Points and weights are instead checked as a
 * complete settings object, then copied. JudgeRows and PointRows drive those loops, so their row
 * order also decides which failure is reported first.
 */
#include "player/EDR/EDRSetupRules.h"

#include "common/LangText.h"
#include "common/Text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace tl {
namespace {

using S = EDRSettings;

constexpr double kMphPerKmh = 0.621371192237334;
constexpr double kKmhPerMph = 1.609344;

// A product cut toward zero, kept inside the 32-bit range.
int CutToInt(double value)
{
    // std::clamp would pass a NaN through, and casting one to int is undefined.
    if (std::isnan(value))
        return 0;
    // Casting a double outside the int range is undefined too, so a huge typed speed ends at the
    // limit instead.
    value = std::clamp(value, double(std::numeric_limits<std::int32_t>::min()),
                       double(std::numeric_limits<std::int32_t>::max()));
    return int(std::trunc(value));
}

std::int32_t Saturate(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// Miles are used only when useMile is exactly 1; other values mean km/h. The text is lossy in
// miles: 100 and 101 km/h both show as 62.
QString ShownSpeed(int kmh, int useMile)
{
    return FormatC("%d", useMile == 1 ? KmhToShownMph(kmh) : kmh);
}

// A speed edit: the stored value when its text is unchanged, else the text
// read (and converted from miles).
int ReadSetupSpeed(int stored, const QString& shown, const QString& now, int useMile)
{
    // Reading the text back would change a value nobody edited: 101 km/h shows as 62 mph, and 62
    // mph converts to 100 km/h.
    if (now == shown)
        return stored;
    const int typed = WToI(now);
    return useMile == 1 ? SetupMphToKmh(typed) : typed;
}

int ReadPlain(int stored, const QString& shown, const QString& now)
{
    return now == shown ? stored : WToI(now);
}

// Both ends are included when the step lands on them, and step must be positive or the loop does
// not end. The text maker is a plain function pointer, so a lambda passed here cannot capture
// anything.
std::vector<SetupListEntry> MakeEntries(int from, int to, int step, QString (*text)(int))
{
    std::vector<SetupListEntry> entries;
    for (int v = from; v <= to; v += step)
        entries.push_back({text(v), v});
    return entries;
}

}  // namespace

QString SetupText(const char* section, const char* key)
{
    const QString k = QString::fromLatin1(key);
    return GetLangText(QString::fromLatin1(section), k, k);
}

// Cuts instead of rounding: 101 km/h is 62.76 mph and shows as 62.
int KmhToShownMph(int kmh)
{
    return CutToInt(kmh * kMphPerKmh);
}

// The added 1 makes a typed speed of zero or more show again as the same number after the cut in
// KmhToShownMph. For 62 mph, 99.78 + 1 is cut to 100 km/h, which is 62.14 mph and shows as 62;
// without it, 99 km/h would be stored and show as 61. It also turns 0 mph into 1 km/h, which
// ReadDisplayForm has to allow for.
int SetupMphToKmh(int mph)
{
    return CutToInt(mph * kKmhPerMph + 1.0);
}

// Used for the judgement bounds, which are differences from a limit and not speeds. With nothing
// added, 0 mph stays 0 km/h, and the cut toward zero treats both signs alike: 10 gives 16 and -10
// gives -16.
int JudgeMphToKmh(int mph)
{
    return CutToInt(mph * kKmhPerMph);
}

QString SpeedUnitText(int useMile)
{
    return useMile == 1 ? QStringLiteral("MPH") : QStringLiteral("km/h");
}

// Seventeen choices in milli-g. The text holds whole g and hundredths: 250 gives 0 and 250 / 10 =
// 25, so "+-0.25G", and 1000 gives "+-1.00G". The table is built on the first call and lives until
// the program ends, so the reference stays valid.
const std::vector<SetupListEntry>& GThresholdEntries()
{
    static const std::vector<SetupListEntry> entries =
        MakeEntries(200, 1000, 50, [](int v) { return FormatC("+-%d.%02dG", v / 1000, v % 1000 / 10); });
    return entries;
}

const std::vector<SetupListEntry>& SecondsEntries()
{
    static const std::vector<SetupListEntry> entries = MakeEntries(1, 60, 1, [](int v) { return FormatC("%d", v); });
    return entries;
}

const std::vector<SetupListEntry>& GScaleEntries()
{
    static const std::vector<SetupListEntry> entries =
        MakeEntries(1, 3, 1, [](int v) { return FormatC("+-%dG", v); });
    return entries;
}

const std::vector<SetupListEntry>& ZoomMinuteEntries()
{
    static const std::vector<SetupListEntry> entries =
        MakeEntries(1, 10, 1, [](int v) { return FormatC("%d min", v); });
    return entries;
}

// Returns the position of the first entry with this data, or -1 when the list does not offer the
// value. The Show functions use the -1 to leave a choice empty.
int EntryIndexOfData(const std::vector<SetupListEntry>& entries, int data)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].data == data)
            return int(i);
    return -1;
}

// ---- Event thresholds ------------------------------------------------------

AnalyzeForm ShowAnalyzeForm(const EDRCheckGroup& g, int useMile)
{
    // A stored value the list does not offer becomes an empty choice, not the nearest entry. A GX
    // of 225, for example, lies between the 200 and 250 entries and gives nullopt, which
    // ReadAnalyzeForm takes as "keep the stored value".
    auto listed = [](const std::vector<SetupListEntry>& entries, int value) -> std::optional<int> {
        if (EntryIndexOfData(entries, value) < 0)
            return std::nullopt;
        return value;
    };
    AnalyzeForm form;
    form.gx = listed(GThresholdEntries(), g.GX);
    form.speedSeconds = listed(SecondsEntries(), g.CNTSPDSEC);
    form.ecoSpeedSeconds = listed(SecondsEntries(), g.CNTECOSPDSEC);
    form.rpmSeconds = listed(SecondsEntries(), g.CNTRPMSEC);
    form.speed = ShownSpeed(g.SPEED, useMile);
    form.rpm = FormatC("%d", g.RPM);
    form.ecoSpeed = ShownSpeed(g.ECOSPEED, useMile);
    // Whole minutes only: a stored 90 shows as "1". ReadAnalyzeForm keeps the 90 as long as that
    // text is not edited.
    form.idleMinutes = FormatC("%d", g.IDLE_TIME / 60);
    return form;
}

// shown must be the form ShowAnalyzeForm made from the same stored group and the same useMile,
// because an edit is recognised only by comparing the texts. Numbers are not range-checked here.
EDRCheckGroup ReadAnalyzeForm(const EDRCheckGroup& stored, const AnalyzeForm& shown, const AnalyzeForm& now,
                              int useMile)
{
    EDRCheckGroup g = stored;
    g.GX = now.gx.value_or(stored.GX);
    g.CNTSPDSEC = now.speedSeconds.value_or(stored.CNTSPDSEC);
    g.CNTECOSPDSEC = now.ecoSpeedSeconds.value_or(stored.CNTECOSPDSEC);
    g.CNTRPMSEC = now.rpmSeconds.value_or(stored.CNTRPMSEC);
    g.SPEED = ReadSetupSpeed(stored.SPEED, shown.speed, now.speed, useMile);
    g.RPM = ReadPlain(stored.RPM, shown.rpm, now.rpm);
    g.ECOSPEED = ReadSetupSpeed(stored.ECOSPEED, shown.ecoSpeed, now.ecoSpeed, useMile);
    // The product is formed in 64 bits and then limited: 40000000 minutes would give 2400000000,
    // which does not fit 32 bits, and is stored as 2147483647.
    if (now.idleMinutes != shown.idleMinutes)
        g.IDLE_TIME = Saturate(std::int64_t(WToI(now.idleMinutes)) * 60);
    return g;
}

// ---- Graph display ---------------------------------------------------------

DisplayForm ShowDisplayForm(const EDRSettings& s, int useMile)
{
    DisplayForm form;
    // As with the thresholds, a scale outside the list leaves the choice empty, so that reading
    // the form back keeps it.
    if (EntryIndexOfData(GScaleEntries(), s.GRID_GVALUE) >= 0)
        form.gScale = s.GRID_GVALUE;
    if (EntryIndexOfData(ZoomMinuteEntries(), s.GRID_MINVALUE) >= 0)
        form.zoomMinutes = s.GRID_MINVALUE;
    form.speed = ShownSpeed(s.GRID_SPEED, useMile);
    form.rpm = FormatC("%d", s.GRID_RPM);
    return form;
}

// The values are filled in even when a field is refused, so the caller has to look at refused
// before passing them to StoreDisplayValues. Only the two typed scales can be refused.
DisplayOutcome ReadDisplayForm(const EDRSettings& stored, const DisplayForm& shown, const DisplayForm& now,
                               int useMile)
{
    DisplayOutcome out;
    DisplayValues& v = out.values;
    v.GRID_GVALUE = now.gScale.value_or(stored.GRID_GVALUE);
    v.GRID_MINVALUE = now.zoomMinutes.value_or(stored.GRID_MINVALUE);
    v.GRID_SPEED = ReadSetupSpeed(stored.GRID_SPEED, shown.speed, now.speed, useMile);
    v.GRID_RPM = ReadPlain(stored.GRID_RPM, shown.rpm, now.rpm);
    // A scale is refused as the user sees it: 0 mph would be stored as 1 km/h.
    const int speedSeen = now.speed == shown.speed ? stored.GRID_SPEED : WToI(now.speed);
    // Speed is tested before RPM, so when both are wrong only the speed is reported. An unedited
    // speed is judged by its stored value, not its text: a stored 1 km/h shows as "0" in miles and
    // is still accepted.
    if (speedSeen <= 0 || v.GRID_SPEED <= 0)
        out.refused = DisplayField::Speed;
    else if (v.GRID_RPM <= 0)
        out.refused = DisplayField::Rpm;
    return out;
}

// Touches only the four graph values; the rest of the settings stays as it was.
void StoreDisplayValues(EDRSettings& s, const DisplayValues& v)
{
    s.GRID_GVALUE = v.GRID_GVALUE;
    s.GRID_MINVALUE = v.GRID_MINVALUE;
    s.GRID_SPEED = v.GRID_SPEED;
    s.GRID_RPM = v.GRID_RPM;
}

// ---- Judgement thresholds --------------------------------------------------

const std::array<JudgeRow, kJudgeRows>& JudgeRows()
{
    using K = JudgeRowKind;
    // A Speed row has only its integer member pointer set, and Count and Duration rows only the
    // float one. The code picks the pointer by kind, so the two must agree: using a null member
    // pointer is undefined. The row index is also the index into JudgeTexts and the row number in
    // a JudgeFailure.
    static const std::array<JudgeRow, kJudgeRows> rows{{
        {"STARTCOUNT", 1365, {1378, 1391, 1404, 1417}, K::Count, &S::JUD_START, nullptr, false},
        {"ACCELCOUNT", 1366, {1379, 1392, 1405, 1418}, K::Count, &S::JUD_ACCEL, nullptr, false},
        {"BRAKECOUNT", 1367, {1380, 1393, 1406, 1419}, K::Count, &S::JUD_BRAKE, nullptr, false},
        {"OVERSPEEDCOUNT", 1368, {1381, 1394, 1407, 1420}, K::Count, &S::JUD_SPEED_, nullptr, false},
        {"OVERSPEEDDURATION", 1369, {1382, 1395, 1408, 1421}, K::Duration, &S::JUD_SPEEDDURATION_P, nullptr, false},
        {"TOPSPEEDJUD", 1370, {1383, 1396, 1409, 1422}, K::Speed, nullptr, &S::JUD_TOPSPEED_G, false},
        {"AVERAGESPEEDJUD", 1371, {1384, 1397, 1410, 1423}, K::Speed, nullptr, &S::JUD_AVGSPEED, false},
        {"KLAXONCOUNT", 1372, {1385, 1398, 1411, 1424}, K::Count, &S::JUD_KLAXON, nullptr, true},
        {"OVERECOCOUNT", 1373, {1386, 1399, 1412, 1425}, K::Count, &S::JUD_OVERECO, nullptr, false},
        {"OVERECODURATION", 1374, {1387, 1400, 1413, 1426}, K::Duration, &S::JUD_ECODURATION_P, nullptr, false},
        {"OVERRPMCOUNT", 1375, {1388, 1401, 1414, 1427}, K::Count, &S::JUD_OVERRPM, nullptr, false},
        {"OVERRPMDURATION", 1377, {1389, 1402, 1415, 1428}, K::Duration, &S::JUD_RPMDURATION_P, nullptr, false},
        {"IDLINGCOUNT", 1376, {1390, 1403, 1416, 1429}, K::Count, &S::JUD_IDLING, nullptr, false},
    }};
    return rows;
}

JudgeTexts ShowJudgeFields(const EDRSettings& s, int useMile)
{
    JudgeTexts texts;
    for (int r = 0; r < kJudgeRows; ++r) {
        const JudgeRow& row = JudgeRows()[std::size_t(r)];
        // Float bounds show two decimals, so a stored 33.333 appears as "33.33"; ReadJudgeFields
        // keeps the full value while that text is unchanged.
        for (std::size_t i = 0; i < 4; ++i)
            texts[std::size_t(r)][i] = row.kind == JudgeRowKind::Speed ? ShownSpeed((s.*row.ints)[i], useMile)
                                                                       : FormatC("%.2f", double((s.*row.floats)[i]));
    }
    return texts;
}

// Works in two passes so that the result is all or nothing: the first reads and checks each row
// into local arrays, the second stores them. Unedited values are checked along with edited ones,
// so a bad stored bound is reported as well.
JudgeOutcome ReadJudgeFields(const EDRSettings& stored, const JudgeTexts& shown, const JudgeTexts& now, int useMile)
{
    JudgeOutcome out{std::nullopt, stored};
    std::array<EDRFloatBounds, kJudgeRows> floats{};
    std::array<EDRIntBounds, kJudgeRows> ints{};
    // The first failing row ends the loop, so its index and kind are the ones reported.
    for (int r = 0; r < kJudgeRows && !out.failure; ++r) {
        const JudgeRow& row = JudgeRows()[std::size_t(r)];
        const auto& was = shown[std::size_t(r)];
        const auto& is = now[std::size_t(r)];
        auto fail = [&](JudgeFailureKind kind) { out.failure = JudgeFailure{r, kind}; };
        if (row.kind == JudgeRowKind::Speed) {
            EDRIntBounds& v = ints[std::size_t(r)];
            for (std::size_t i = 0; i < 4; ++i) {
                const int typed = WToI(is[i]);
                v[i] = is[i] == was[i] ? (stored.*row.ints)[i] : useMile == 1 ? JudgeMphToKmh(typed) : typed;
            }
            // Equal neighbours are allowed: 10, 10, 20, 20 passes, while 10, 20, 15, 30 fails
            // because C is below B. Negative bounds are valid here, since they mean a speed below
            // the limit.
            if (v[3] < v[2] || v[2] < v[1] || v[1] < v[0])
                fail(JudgeFailureKind::Order);
            continue;
        }
        EDRFloatBounds& v = floats[std::size_t(r)];
        for (std::size_t i = 0; i < 4; ++i) {
            const double typed = ParseLeadingDouble(is[i]);
            // Converting a double beyond the float range is undefined, so such a number becomes an
            // infinity of the same sign. A typed 1e39 is thus refused as Invalid by the finite
            // check below.
            v[i] = is[i] == was[i] ? (stored.*row.floats)[i]
                                   : std::fabs(typed) > double(FLT_MAX) ? float(std::copysign(HUGE_VAL, typed))
                                                                       : float(typed);
        }
        // A value the judgement cannot compare with ("inf", "nan") is refused first.
        if (std::any_of(v.begin(), v.end(), [](float f) { return !std::isfinite(f); }))
            fail(JudgeFailureKind::Invalid);
        else if (std::any_of(v.begin(), v.end(), [](float f) { return f < 0; }))
            fail(JudgeFailureKind::Below0);
        else if (row.kind == JudgeRowKind::Duration && std::any_of(v.begin(), v.end(), [](float f) { return f > 100; }))
            fail(JudgeFailureKind::Over100);
        else if (v[3] < v[2] || v[1] > v[2] || v[0] > v[1])
            fail(JudgeFailureKind::Order);
    }
    // The settings in the result are still the untouched copy of stored at this point.
    if (out.failure)
        return out;
    for (int r = 0; r < kJudgeRows; ++r) {
        const JudgeRow& row = JudgeRows()[std::size_t(r)];
        if (row.kind == JudgeRowKind::Speed)
            out.settings.*row.ints = ints[std::size_t(r)];
        else
            out.settings.*row.floats = floats[std::size_t(r)];
    }
    return out;
}

QString JudgeFailureText(JudgeFailureKind kind)
{
    switch (kind) {
    case JudgeFailureKind::Below0: return SetupText("Message", "BELOW0");
    case JudgeFailureKind::Over100: return SetupText("Message", "OVER100");
    case JudgeFailureKind::Invalid: return SetupText("Message", "INVALIDVALUE");
    case JudgeFailureKind::Order: break;
    }
    // The two-argument arg fills both places in one pass, so a percent sign inside the first text
    // is not taken for a placeholder.
    return QStringLiteral("%1 \n %2").arg(SetupText("Message", "JUDSETTINGERROR"), SetupText("GUI", "JUDFORM1"));
}

// ---- Points and weights ----------------------------------------------------

const std::array<PointRow, kPointRows>& PointRows()
{
    // The keys alone do not identify a row: STARTCOUNT, ACCELCOUNT and BRAKECOUNT occur once for
    // safety and once for economy, told apart by the safety flag. Box ids are listed one by one
    // because some rows are not consecutive, such as 1425 followed by 1431. Some ids also occur in
    // JudgeRows, so an id has a meaning only together with its table.
    static const std::array<PointRow, kPointRows> rows{{
        {"STARTCOUNT", 1515, {1437, 1438, 1439, 1440, 1441}, &S::POINT_SSTART, 1470, &S::POINTWEIGHT_SSTART, true, false},
        {"ACCELCOUNT", 1510, {1432, 1433, 1434, 1435, 1436}, &S::POINT_SSCCEL, 1464, &S::POINTWEIGHT_SACCEL, true, false},
        {"BRAKECOUNT", 1512, {1412, 1413, 1414, 1415, 1416}, &S::POINT_SBRAKE, 1466, &S::POINTWEIGHT_SBRAKE, true, false},
        {"OVERSPEEDCOUNT", 1513, {1422, 1423, 1424, 1425, 1431}, &S::POINT_SOVERSPEED, 1468, &S::POINTWEIGHT_OVERSPEED,
         true, false},
        {"OVERSPEEDDURATION", 1514, {1426, 1427, 1428, 1429, 1430}, &S::POINT_SOVERSPEEDDUR, 1469,
         &S::POINTWEIGHT_OVERSPEEDDUR, true, false},
        {"TOPSPEEDJUD", 1516, {1446, 1447, 1448, 1449, 1450}, &S::POINT_STOPSPEED, 1471, &S::POINTWEIGHT_STOPSPEED, true,
         false},
        {"AVERAGESPEEDJUD", 1511, {1407, 1408, 1409, 1410, 1411}, &S::POINT_SAVGSPEED, 1465, &S::POINTWEIGHT_SAVGSPEED,
         true, false},
        {"KLAXONCOUNT", 1509, {1417, 1418, 1419, 1420, 1421}, &S::POINT_SKLAXON, 1467, &S::POINTWEIGHT_SKLAXON, true, true},
        {"STARTCOUNT", 1501, {1369, 1370, 1371, 1372, 1373}, &S::POINT_ESTART, 1463, &S::POINTWEIGHT_ESTART, false, false},
        {"ACCELCOUNT", 1502, {1334, 1335, 1336, 1337, 1338}, &S::POINT_EACCEL, 1456, &S::POINTWEIGHT_EACCEL, false, false},
        {"BRAKECOUNT", 1508, {1339, 1340, 1341, 1342, 1343}, &S::POINT_EBRAKE, 1457, &S::POINTWEIGHT_EBRAKE, false, false},
        {"OVERECOCOUNT", 1503, {1344, 1345, 1346, 1347, 1353}, &S::POINT_EECOSPEED, 1458, &S::POINTWEIGHT_EECOSPEED,
         false, false},
        {"OVERECODURATION", 1505, {1348, 1349, 1350, 1351, 1352}, &S::POINT_EECOSPEEDDUR, 1459,
         &S::POINTWEIGHT_EECOSPEEDDUR, false, false},
        {"OVERRPMCOUNT", 1506, {1359, 1360, 1361, 1362, 1368}, &S::POINT_ERPM, 1461, &S::POINTWEIGHT_EOVERRPM, false,
         false},
        {"OVERRPMDURATION", 1507, {1363, 1364, 1365, 1366, 1367}, &S::POINT_ERPMDUR, 1462, &S::POINTWEIGHT_ERPMDUR,
         false, false},
        {"IDLINGCOUNT", 1504, {1354, 1355, 1356, 1357, 1358}, &S::POINT_EIDLING, 1460, &S::POINTWEIGHT_EIDLING, false,
         false},
    }};
    return rows;
}

// No limits are applied here; CheckPointSettings tests the completed settings.
std::int32_t ReadPointBox(QStringView text)
{
    return WToI(text);
}

namespace {

std::int64_t WeightSum(const EDRSettings& s, bool safety)
{
    // Summed in 64 bits, so extreme weights cannot wrap around to a total that happens to be 100.
    std::int64_t sum = 0;
    for (const PointRow& row : PointRows())
        if (row.safety == safety)
            sum += s.*row.weight;
    return sum;
}

std::optional<PointFailure> CheckWeights(const EDRSettings& s, bool safety)
{
    // Both flags are gathered over the whole group before either is reported, so Over100 wins
    // whatever the row order. Weights of 120 and -20 with the rest at 0 add up to 100, yet give
    // Over100. Failures from here carry 0 instead of a box id.
    bool over = false;
    bool below = false;
    for (const PointRow& row : PointRows())
        if (row.safety == safety) {
            over = over || s.*row.weight > 100;
            below = below || s.*row.weight < 0;
        }
    if (over)
        return PointFailure{PointFailureKind::Over100, 0};
    // A negative weight lets the others exceed their share: a score above 100.
    if (below)
        return PointFailure{PointFailureKind::Below0, 0};
    if (WeightSum(s, safety) != 100)
        return PointFailure{safety ? PointFailureKind::SafetyWeightSum : PointFailureKind::EconomyWeightSum, 0};
    return std::nullopt;
}

}  // namespace

std::int64_t SafetyWeightSum(const EDRSettings& s)
{
    return WeightSum(s, true);
}

std::int64_t EconomyWeightSum(const EDRSettings& s)
{
    return WeightSum(s, false);
}

// Reports the first failure only, or nullopt when everything passes, and changes nothing. The
// order is the point rows as listed (safety first), then the economy weights, the safety weights
// and last the grade bounds.
std::optional<PointFailure> CheckPointSettings(const EDRSettings& s)
{
    for (const PointRow& row : PointRows()) {
        const EDRPoints& p = s.*row.points;
        // The safety braking row puts the focus into its B box.
        const int focus = row.points == &S::POINT_SBRAKE ? row.boxIds[1] : row.boxIds[0];
        if (std::any_of(p.begin(), p.end(), [](std::int32_t v) { return v > 100; }))
            return PointFailure{PointFailureKind::Over100, focus};
        // Points may not rise from grade A to E, but neighbours may be equal: 100, 80, 80, 40, 0
        // passes.
        if (p[0] < p[1] || p[1] < p[2] || p[2] < p[3] || p[3] < p[4])
            return PointFailure{PointFailureKind::PointOrder, focus};
    }
    if (auto failure = CheckWeights(s, false))
        return failure;
    if (auto failure = CheckWeights(s, true))
        return failure;
    const EDRIntBounds& b = s.POINT_JUDGMENT;
    if (std::any_of(b.begin(), b.end(), [](std::int32_t v) { return v > 100; }))
        return PointFailure{PointFailureKind::Over100, kGradeBoundIds[0]};
    // Unlike the points, the grade bounds must fall strictly. With 80, 80, 60, 40 no total score
    // could earn grade B, so equal bounds are refused.
    if (!(b[0] > b[1] && b[1] > b[2] && b[2] > b[3]))
        return PointFailure{PointFailureKind::GradeOrder, kGradeBoundIds[0]};
    return std::nullopt;
}

QString PointFailureText(PointFailureKind kind)
{
    switch (kind) {
    case PointFailureKind::Over100: return SetupText("Message", "OVER100");
    case PointFailureKind::Below0: return SetupText("Message", "BELOW0");
    case PointFailureKind::EconomyWeightSum: return SetupText("Message", "ECOWEIGHTSUMERROR");
    case PointFailureKind::SafetyWeightSum: return SetupText("Message", "SAFETYWEIGHTSUMERROR");
    case PointFailureKind::PointOrder:
        return QStringLiteral("%1 \n %2").arg(SetupText("Message", "JUDSETTINGERROR"), SetupText("GUI", "JUDFORM2"));
    case PointFailureKind::GradeOrder: break;
    }
    // The order of the grade bounds is a fixed text.
    return QStringLiteral("%1 \n %2").arg(SetupText("Message", "JUDSETTINGERROR"), QStringLiteral("A > B > C > D"));
}

// Copies just what CheckPointSettings looks at: points, weights and grade bounds. Event
// thresholds, graph scales and judgement bounds in the target keep their values, so edits made to
// those are not overwritten.
void CopyPointSettings(EDRSettings& to, const EDRSettings& from)
{
    for (const PointRow& row : PointRows()) {
        to.*row.points = from.*row.points;
        to.*row.weight = from.*row.weight;
    }
    to.POINT_JUDGMENT = from.POINT_JUDGMENT;
}

}  // namespace tl
