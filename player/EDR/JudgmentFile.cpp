/*
 * Carries the judgement settings between EDRSettings and section GUI of an INI profile. Writer and
 * reader walk the same key list, so names, order and number formats agree on both sides. Exporting
 * loads the target file before changing it, so its other content survives the save. Importing
 * reads into a copy of the current settings and hands that copy out after the marker key, the
 * number tests and the points dialog's tests have all passed.
 */
#include "player/EDR/JudgmentFile.h"

#include "common/FileIo.h"
#include "common/Profile.h"
#include "common/Text.h"

#include <QHash>

#include <array>
#include <cfloat>
#include <cmath>
#include <optional>

namespace tl {
namespace {

constexpr char16_t kGui[] = u"GUI";

// The list holds addresses of entries in EDRSettingKeys(), so that table must stay in place as
// long as the list is used. The prefix POINT covers both the POINTWEIGHT_ and the POINT_ keys;
// keys that belong to a check group are left out.
std::vector<const EDRSettingKey*> BuildKeys()
{
    std::vector<const EDRSettingKey*> keys;
    for (const EDRSettingKey& key : EDRSettingKeys())
        if (key.checkGroup < 0 && (key.key.startsWith(u"JUD_") || key.key.startsWith(u"POINT")))
            keys.push_back(&key);
    return keys;
}

}  // namespace

const std::vector<const EDRSettingKey*>& JudgmentFileKeys()
{
    static const std::vector<const EDRSettingKey*> keys = BuildKeys();
    return keys;
}

void WriteJudgmentKeys(ProfileFile& file, const EDRSettings& settings)
{
    std::vector<std::pair<QString, QString>> entries;
    entries.reserve(JudgmentFileKeys().size());
    for (const EDRSettingKey* key : JudgmentFileKeys()) {
        const double value = GetEDRValue(settings, *key);
        switch (key->format) {
        case EDRFormat::Int: entries.emplace_back(key->key, QString::number(std::int64_t(value))); break;
        // The reader takes the 1000 off again, so both places must change together: a bound of 80
        // km/h is written as 1080.
        case EDRFormat::Plus1000: entries.emplace_back(key->key, QString::number(std::int64_t(value) + 1000)); break;
        case EDRFormat::Fixed2: entries.emplace_back(key->key, FormatC("%.2f", value)); break;
        }
    }
    file.writeStrings(kGui, entries);
}

// Settings change key by key, also when the result is false, so a caller that may have to back out
// passes a copy. A missing key takes the default from the key table, not the value already in
// settings.
bool ReadJudgmentKeys(const ProfileFile& file, EDRSettings& settings)
{
    // The position of each key in JudgmentFileKeys() by its name in one
    // letter case: the section is read once and its keys found as the
    // file's reader finds them, regardless of letter case, the first of a name.
    // (Names as we write them are found without folding them first.)
    static const auto positions = [] {
        std::array<QHash<QString, std::size_t>, 2> p;  // as spelt, folded
        for (std::size_t i = 0; i < JudgmentFileKeys().size(); ++i) {
            p[0].insert(JudgmentFileKeys()[i]->key, i);
            p[1].insert(JudgmentFileKeys()[i]->key.toCaseFolded(), i);
        }
        return p;
    }();
    // An empty slot means the key is missing, which differs from a key present with an empty text.
    std::vector<std::optional<QString>> texts(JudgmentFileKeys().size());
    for (auto& [name, value] : file.readSection(kGui)) {
        const std::size_t* found = nullptr;
        if (const auto spelt = positions[0].constFind(name); spelt != positions[0].constEnd())
            found = &*spelt;
        else if (const auto folded = positions[1].constFind(name.toCaseFolded()); folded != positions[1].constEnd())
            found = &*folded;
        // A slot already filled is kept, so a later duplicate is ignored even when its letter case
        // differs.
        if (found && !texts[*found])
            texts[*found] = std::move(value);
    }
    bool numbers = true;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const EDRSettingKey* key = JudgmentFileKeys()[i];
        double value = key->def;
        if (texts[i]) {
            // Read as text into a buffer of 256 characters; an empty value reads as 0.
            const QStringView text = QStringView(*texts[i]).left(255);
            switch (key->format) {
            case EDRFormat::Int: value = WToI(text); break;
            // "1080" gives 80. The subtraction runs in 64 bits because a text near the lower int
            // limit would overflow.
            case EDRFormat::Plus1000: value = double(std::int64_t(WToI(text)) - 1000); break;
            case EDRFormat::Fixed2:
                value = ParseLeadingDouble(text);
                // "nan", "inf" and numbers beyond a float's range are no threshold.
                if (!std::isfinite(value) || std::fabs(value) > double(FLT_MAX)) {
                    // The loop goes on after a bad number: the remaining keys are still read, and
                    // this one skips SetEDRValue.
                    numbers = false;
                    continue;
                }
                break;
            }
        }
        SetEDRValue(settings, *key, value);
    }
    return numbers;
}

bool WriteJudgmentFile(const QString& path, const EDRSettings& settings, QString* error)
{
    ProfileFile file;
    bool ok = file.load(path);
    if (ok) {
        WriteJudgmentKeys(file, settings);
        ok = file.saveAs(path);
    }
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

JudgmentImport ReadJudgmentProfile(const ProfileFile& file, const EDRSettings& current)
{
    JudgmentImport result;
    result.settings = current;
    // 9999 is also the fallback for a missing key, so both cases end here. This test comes first
    // because ReadJudgmentKeys would fill an unrelated file's missing keys with defaults.
    if (file.readInt(kGui, u"POINTWEIGHT_SACCEL", 9999) == 9999) {
        result.error = JudgmentImportError::NotJudgment;
        return result;
    }
    EDRSettings read = current;
    if (!ReadJudgmentKeys(file, read)) {
        result.error = JudgmentImportError::NotANumber;
        return result;
    }
    // The assignment is intended: refused keeps the first failure for the caller, and an empty
    // optional lets the import go on.
    if ((result.refused = CheckPointSettings(read))) {
        result.error = JudgmentImportError::PointsRefused;
        return result;
    }
    result.settings = read;
    return result;
}

JudgmentImport ReadJudgmentFile(const QString& path, const EDRSettings& current)
{
    ProfileFile file;
    if (!CheckRegularFile(path).isEmpty() || !file.load(path)) {
        JudgmentImport result;
        result.settings = current;
        result.error = JudgmentImportError::Unreadable;
        return result;
    }
    return ReadJudgmentProfile(file, current);
}

}  // namespace tl
