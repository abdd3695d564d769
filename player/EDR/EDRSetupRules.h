// The rules of the analysis settings dialogs as plain values: what each
// field shows, how a confirmed form turns back into settings and which test
// refuses it. The dialogs only move texts between these functions and their
// controls.
//
// A confirmed form keeps the stored value of every field whose text the
// user did not change: showing a value may round it (whole minutes, miles,
// two decimals), and reading the rounded text back would change a setting
// nobody touched.
#pragma once

#include "player/EDR/EDRSettings.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tl {

// The text of (section, key) in the user's language; the key itself when
// the language file lacks it. The dialogs' texts come from here too.
QString SetupText(const char* section, const char* key);

// ---- Speeds in miles -------------------------------------------------------

// A stored km/h value as shown when USEMILE is 1 (cut toward zero).
int KmhToShownMph(int kmh);
// A typed mph value as the event-threshold and graph dialogs store it
// (v x 1.609344 + 1, cut toward zero).
int SetupMphToKmh(int mph);
// A typed mph value as the judgement dialog stores it (cut toward zero).
int JudgeMphToKmh(int mph);

// "MPH" when useMile is 1, else "km/h".
QString SpeedUnitText(int useMile);

// ---- Drop lists ------------------------------------------------------------

struct SetupListEntry {
    QString text;
    int data = 0;
};

// The G thresholds "+-0.20G" (200) to "+-1.00G" (1000).
const std::vector<SetupListEntry>& GThresholdEntries();
// "1" to "60" seconds.
const std::vector<SetupListEntry>& SecondsEntries();
// The G-graph scales "+-1G" to "+-3G" (data = GRID_GVALUE, 1 to 3).
const std::vector<SetupListEntry>& GScaleEntries();
// The zoom window's length "1 min" to "10 min".
const std::vector<SetupListEntry>& ZoomMinuteEntries();
// The position of the entry holding data, or -1.
int EntryIndexOfData(const std::vector<SetupListEntry>& entries, int data);

// ---- Event thresholds (check group 0) --------------------------------------

// The form's state: a list's item data (none without a selection) and an
// edit's text.
struct AnalyzeForm {
    std::optional<int> gx;
    std::optional<int> speedSeconds;
    std::optional<int> ecoSpeedSeconds;
    std::optional<int> rpmSeconds;
    QString speed;
    QString rpm;
    QString ecoSpeed;
    QString idleMinutes;
    bool operator==(const AnalyzeForm&) const = default;
};

AnalyzeForm ShowAnalyzeForm(const EDRCheckGroup& group, int useMile);
// The group after OK: lists without a selection and unchanged edits keep
// the stored values; changed edits are read (miles converted).
EDRCheckGroup ReadAnalyzeForm(const EDRCheckGroup& stored, const AnalyzeForm& shown, const AnalyzeForm& now,
                              int useMile);

// ---- Graph display ---------------------------------------------------------

struct DisplayForm {
    std::optional<int> gScale;       // GRID_GVALUE of the selected entry
    std::optional<int> zoomMinutes;  // GRID_MINVALUE of the selected entry
    QString speed;
    QString rpm;
    bool operator==(const DisplayForm&) const = default;
};

struct DisplayValues {
    std::int32_t GRID_SPEED = 0;
    std::int32_t GRID_RPM = 0;
    std::int32_t GRID_GVALUE = 0;
    std::int32_t GRID_MINVALUE = 0;
};

// Which edit refused the form.
enum class DisplayField { Speed, Rpm };

struct DisplayOutcome {
    std::optional<DisplayField> refused;  // a scale not above 0: nothing is stored
    DisplayValues values;
};

DisplayForm ShowDisplayForm(const EDRSettings& settings, int useMile);
// The four values after OK, kept as for the event thresholds. A speed or
// RPM scale of 0 or less is refused: the graphs divide by it.
DisplayOutcome ReadDisplayForm(const EDRSettings& stored, const DisplayForm& shown, const DisplayForm& now,
                               int useMile);
void StoreDisplayValues(EDRSettings& settings, const DisplayValues& values);

// ---- Judgement thresholds --------------------------------------------------

enum class JudgeRowKind { Count, Duration, Speed };

struct JudgeRow {
    const char* labelKey;  // section GUI
    int labelId;
    std::array<int, 4> editIds;  // A to D
    JudgeRowKind kind;
    EDRFloatBounds EDRSettings::*floats;  // count and duration rows
    EDRIntBounds EDRSettings::*ints;      // speed rows (km/h)
    bool hidden;                          // the klaxon row: filled, tested and stored, never shown
};

inline constexpr int kJudgeRows = 13;
// The rows in the order they are tested.
const std::array<JudgeRow, kJudgeRows>& JudgeRows();

using JudgeTexts = std::array<std::array<QString, 4>, kJudgeRows>;

JudgeTexts ShowJudgeFields(const EDRSettings& settings, int useMile);

enum class JudgeFailureKind {
    Below0,   // Message/BELOW0
    Over100,  // Message/OVER100
    Order,    // Message/JUDSETTINGERROR, GUI/JUDFORM1
    Invalid,  // a text read as infinity or not-a-number: Message/INVALIDVALUE
};

struct JudgeFailure {
    int row = 0;  // in JudgeRows()
    JudgeFailureKind kind = JudgeFailureKind::Order;
    bool operator==(const JudgeFailure&) const = default;
};

struct JudgeOutcome {
    std::optional<JudgeFailure> failure;  // the first row that fails, in row order
    EDRSettings settings;                 // stored with the 52 values when nothing failed
};

// Tests the rows in order and, when all pass, gives the settings with the 52
// values. Unchanged fields keep their stored values; the tests look at the
// values as they would be stored (speed rows in km/h).
JudgeOutcome ReadJudgeFields(const EDRSettings& stored, const JudgeTexts& shown, const JudgeTexts& now,
                             int useMile);
// The message of a failure, in the user's language.
QString JudgeFailureText(JudgeFailureKind kind);

// ---- Points and weights ----------------------------------------------------

struct PointRow {
    const char* labelKey;  // section GUI
    int labelId;
    std::array<int, 5> boxIds;  // A to E
    EDRPoints EDRSettings::*points;
    int weightId;
    std::int32_t EDRSettings::*weight;
    bool safety;
    bool hidden;  // the klaxon row: tested and stored, never shown
};

inline constexpr int kPointRows = 16;
// Safety rows first, then economy rows: the order of the tests.
const std::array<PointRow, kPointRows>& PointRows();
inline constexpr std::array<int, 4> kGradeBoundIds{1528, 1529, 1530, 1531};
inline constexpr int kSafetySumId = 1451;
inline constexpr int kEconomySumId = 1374;

// A box's number: leading blanks, a sign, digits; no digits give 0; beyond
// the 32-bit range the nearest limit.
std::int32_t ReadPointBox(QStringView text);

// Sums of a column's eight weights (the hidden klaxon weight in safety's).
std::int64_t SafetyWeightSum(const EDRSettings& settings);
std::int64_t EconomyWeightSum(const EDRSettings& settings);

enum class PointFailureKind {
    Over100,           // Message/OVER100
    Below0,            // a negative weight: Message/BELOW0
    PointOrder,        // Message/JUDSETTINGERROR, GUI/JUDFORM2
    EconomyWeightSum,  // Message/ECOWEIGHTSUMERROR
    SafetyWeightSum,   // Message/SAFETYWEIGHTSUMERROR
    GradeOrder,        // Message/JUDSETTINGERROR, "A > B > C > D"
};

struct PointFailure {
    PointFailureKind kind = PointFailureKind::Over100;
    int focusId = 0;  // the box that takes the focus; 0 for none
    bool operator==(const PointFailure&) const = default;
};

// The points dialog's tests in their order: each point row (none above
// 100, A >= B >= C >= D >= E), the economy weights, the safety weights
// (none above 100, none below 0, a sum of 100), the grade bounds (none
// above 100, A > B > C > D). The first failure, or none.
std::optional<PointFailure> CheckPointSettings(const EDRSettings& settings);
QString PointFailureText(PointFailureKind kind);

// Copies the 100 point, weight and bound values.
void CopyPointSettings(EDRSettings& to, const EDRSettings& from);

}  // namespace tl
