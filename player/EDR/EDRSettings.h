// The driving analysis's settings: event thresholds (ten check groups), graph
// scales, grade bounds, points and weights. They live in the viewer settings
// (section EDR and sections CHKGRP0 .. CHKGRP9 of zodirovu.ini) and are read
// and written through one key table (EDRSettingKeys), in the order the file
// is written. Plain values: no thread of their own; the user-interface thread
// changes them, the driving-log loader reads them while a load runs.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

namespace tl {

class ProfileFile;

// One group of event thresholds (zero until set; the settings give the
// defaults of the key table).
struct EDRCheckGroup {
    std::int32_t GX = 0;            // milli-g: a crossing of the derived longitudinal G
    std::int32_t CNTSPDSEC = 0;     // smallest over-speed run that counts
    std::int32_t CNTECOSPDSEC = 0;  // smallest run above the economy speed that counts
    std::int32_t CNTRPMSEC = 0;     // smallest over-RPM run that counts
    std::int32_t SPEED = 0;         // km/h, speed limit
    std::int32_t RPM = 0;           // engine-speed limit
    std::int32_t ECOSPEED = 0;      // km/h, economy speed
    std::int32_t IDLE_TIME = 0;     // an idling run counts when longer than this many pairs
    bool operator==(const EDRCheckGroup&) const = default;
};

inline constexpr int kEDRCheckGroups = 10;

// Grade bounds of grades A to D (the largest value that still earns it);
// points of grades A to E.
using EDRFloatBounds = std::array<float, 4>;
using EDRIntBounds = std::array<std::int32_t, 4>;
using EDRPoints = std::array<std::int32_t, 5>;

// Every field starts at its default (the key table's).
struct EDRSettings {
    EDRSettings();

    std::array<EDRCheckGroup, kEDRCheckGroups> checkGroups{};

    std::int32_t GRID_SPEED{};     // km/h, top of the speed scale
    std::int32_t GRID_RPM{};       // top of the RPM scale
    std::int32_t GRID_GVALUE{};    // +-g of the G graphs
    std::int32_t GRID_MINVALUE{};  // minutes of the zoom graph

    EDRFloatBounds JUD_ACCEL{};             // sudden accelerations per hour
    EDRFloatBounds JUD_BRAKE{};             // sudden brakings per hour
    EDRFloatBounds JUD_IDLING{};            // idling events per hour
    EDRFloatBounds JUD_KLAXON{};            // horn events per hour
    EDRFloatBounds JUD_OVERECO{};           // runs above the economy speed per hour
    EDRFloatBounds JUD_ECODURATION_P{};     // percent of time at or above the economy speed
    EDRFloatBounds JUD_OVERRPM{};           // over-RPM runs per hour
    EDRFloatBounds JUD_RPMDURATION_P{};     // percent of time at or above the RPM limit
    EDRFloatBounds JUD_SPEEDDURATION_P{};   // percent of time at or above the speed limit
    EDRFloatBounds JUD_SPEED_{};            // over-speed runs per hour
    EDRFloatBounds JUD_START{};             // sudden starts per hour
    EDRIntBounds JUD_TOPSPEED_G{};          // km/h of top speed above the limit (stored + 1000)
    EDRIntBounds JUD_AVGSPEED{};            // km/h of average speed above the limit (stored + 1000)

    EDRPoints POINT_SSCCEL{};  // safety points of sudden accelerations
    EDRPoints POINT_SBRAKE{};
    EDRPoints POINT_SSTART{};
    EDRPoints POINT_SOVERSPEED{};
    EDRPoints POINT_SOVERSPEEDDUR{};
    EDRPoints POINT_STOPSPEED{};
    EDRPoints POINT_SAVGSPEED{};
    EDRPoints POINT_SKLAXON{};
    EDRPoints POINT_EACCEL{};  // economy points of sudden accelerations
    EDRPoints POINT_EBRAKE{};
    EDRPoints POINT_ESTART{};
    EDRPoints POINT_EECOSPEED{};
    EDRPoints POINT_EECOSPEEDDUR{};
    EDRPoints POINT_ERPM{};
    EDRPoints POINT_ERPMDUR{};
    EDRPoints POINT_EIDLING{};
    EDRIntBounds POINT_JUDGMENT{};  // lowest total score of grades A to D

    // Weights (percent) of the safety criteria ...
    std::int32_t POINTWEIGHT_SACCEL{};
    std::int32_t POINTWEIGHT_SBRAKE{};
    std::int32_t POINTWEIGHT_SSTART{};
    std::int32_t POINTWEIGHT_OVERSPEED{};
    std::int32_t POINTWEIGHT_OVERSPEEDDUR{};
    std::int32_t POINTWEIGHT_STOPSPEED{};
    std::int32_t POINTWEIGHT_SAVGSPEED{};
    std::int32_t POINTWEIGHT_SKLAXON{};
    // ... and of the economy criteria.
    std::int32_t POINTWEIGHT_EACCEL{};
    std::int32_t POINTWEIGHT_EBRAKE{};
    std::int32_t POINTWEIGHT_ESTART{};
    std::int32_t POINTWEIGHT_EECOSPEED{};
    std::int32_t POINTWEIGHT_EECOSPEEDDUR{};
    std::int32_t POINTWEIGHT_EOVERRPM{};
    std::int32_t POINTWEIGHT_ERPMDUR{};
    std::int32_t POINTWEIGHT_EIDLING{};

    bool operator==(const EDRSettings&) const = default;
};

// How a value is stored: "%d"; "%.2f" (read back as text, C locale); "%d"
// of the value plus 1000, so that the file holds no negative number.
enum class EDRFormat { Int, Fixed2, Plus1000 };

// Where a value lives: a single number, one member of a grade-bound or
// points family, or a field of a check group.
using EDRField = std::variant<std::int32_t EDRSettings::*, EDRFloatBounds EDRSettings::*,
                              EDRIntBounds EDRSettings::*, EDRPoints EDRSettings::*,
                              std::int32_t EDRCheckGroup::*>;

// One stored value: its section and key, its format, its default (in memory
// form) and its place. checkGroup is the group of a CHKGRP key, -1 otherwise;
// member is the suffix index of a family (A = 0), 0 otherwise.
struct EDRSettingKey {
    QString section;
    QString key;
    EDRFormat format;
    double def;
    EDRField field;
    int member = 0;
    int checkGroup = -1;
};

// The 236 values in the order SaveEDRSettings writes them (164 distinct key
// names: the eight check-group keys recur in each CHKGRP section).
const std::vector<EDRSettingKey>& EDRSettingKeys();

double GetEDRValue(const EDRSettings& settings, const EDRSettingKey& key);
void SetEDRValue(EDRSettings& settings, const EDRSettingKey& key, double value);

// Reads every value from a profile, with the defaults for what is missing.
// Nothing is range-checked: what the file holds is used.
EDRSettings ReadEDRSettings(const ProfileFile& file);
// Writes every value into a profile in the table's order (saving the profile
// is the caller's: one atomic save for the whole set).
void WriteEDRSettings(ProfileFile& file, const EDRSettings& settings);

// A text as the C runtime's atof reads it, always in the C locale: leading
// blanks, a sign, the longest number that follows; 0 when there is none.
double ParseLeadingDouble(QStringView text);

}  // namespace tl
