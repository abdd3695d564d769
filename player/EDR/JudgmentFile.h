// The judgment file: a whole judgement configuration in an INI file of the
// user's choice, all in section GUI. 152 keys: the 52 grade thresholds
// (JUD_..., floats as "%.2f", the two speed rows in km/h plus 1000),
// followed by the 100 weights, points and total-grade bounds (POINTWEIGHT_...
// and POINT_..., whole numbers). The keys are those of the viewer settings'
// section EDR. Other keys and sections of the file are left as they are.
#pragma once

#include "player/EDR/EDRSetupRules.h"
#include "player/EDR/EDRSettings.h"

#include <QString>

#include <optional>
#include <vector>

namespace tl {

class ProfileFile;

// The 152 keys in the order they are written.
const std::vector<const EDRSettingKey*>& JudgmentFileKeys();

// Writes the 152 keys from settings into section GUI of the profile.
void WriteJudgmentKeys(ProfileFile& file, const EDRSettings& settings);
// Reads the 152 keys from section GUI into settings; a missing key gives its
// default, an empty value 0 (a speed bound -1000). False when a threshold is
// not a finite number a float holds ("nan", "inf", "1e400"); that key is
// then left as it was. Nothing else is tested.
bool ReadJudgmentKeys(const ProfileFile& file, EDRSettings& settings);

// Writes the keys into the file at path, keeping what else it holds, in one
// atomic save. False, with the reason, when the file could not be read or
// written; the file is then as it was.
bool WriteJudgmentFile(const QString& path, const EDRSettings& settings, QString* error = nullptr);

enum class JudgmentImportError {
    None,
    Unreadable,     // missing, not a regular file, or not readable
    NotJudgment,    // no POINTWEIGHT_SACCEL in section GUI (or 9999)
    NotANumber,     // a threshold that is no finite number in a float's range: Message/INVALIDVALUE
    PointsRefused,  // weights, points or bounds the points dialog would refuse
};

struct JudgmentImport {
    JudgmentImportError error = JudgmentImportError::None;
    std::optional<PointFailure> refused;  // with PointsRefused: the first failure
    EDRSettings settings;                 // the current settings with the file's values (None only)
};

// Reads a judgment file over the current settings. Every threshold must be
// a finite number (the judgement cannot compare with "nan" or "inf"). The file's points,
// weights and bounds must pass the points dialog's tests, so no score can
// leave 0..100; the thresholds are taken as they are (the judgement dialog
// tests them at its next OK).
JudgmentImport ReadJudgmentFile(const QString& path, const EDRSettings& current);
// The same from a judgment file already read.
JudgmentImport ReadJudgmentProfile(const ProfileFile& file, const EDRSettings& current);

}  // namespace tl
