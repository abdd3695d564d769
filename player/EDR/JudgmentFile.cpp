#include "player/EDR/JudgmentFile.h"

#include "common/FileIo.h"
#include "common/Profile.h"
#include "common/Text.h"

#include <cfloat>
#include <cmath>

namespace tl {
namespace {

constexpr char16_t kGui[] = u"GUI";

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
    for (const EDRSettingKey* key : JudgmentFileKeys()) {
        const double value = GetEDRValue(settings, *key);
        switch (key->format) {
        case EDRFormat::Int: file.writeInt(kGui, key->key, std::int64_t(value)); break;
        case EDRFormat::Plus1000: file.writeInt(kGui, key->key, std::int64_t(value) + 1000); break;
        case EDRFormat::Fixed2: file.writeString(kGui, key->key, FormatC("%.2f", value)); break;
        }
    }
}

bool ReadJudgmentKeys(const ProfileFile& file, EDRSettings& settings)
{
    bool numbers = true;
    for (const EDRSettingKey* key : JudgmentFileKeys()) {
        double value = key->def;
        if (file.hasKey(kGui, key->key)) {
            // Read as text into a buffer of 256 characters; an empty value reads as 0.
            const QString text = file.readString(kGui, key->key).left(255);
            switch (key->format) {
            case EDRFormat::Int: value = WToI(text); break;
            case EDRFormat::Plus1000: value = double(std::int64_t(WToI(text)) - 1000); break;
            case EDRFormat::Fixed2:
                value = ParseLeadingDouble(text);
                // "nan", "inf" and numbers beyond a float's range are no threshold.
                if (!std::isfinite(value) || std::fabs(value) > double(FLT_MAX)) {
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
    if (file.readInt(kGui, u"POINTWEIGHT_SACCEL", 9999) == 9999) {
        result.error = JudgmentImportError::NotJudgment;
        return result;
    }
    EDRSettings read = current;
    if (!ReadJudgmentKeys(file, read)) {
        result.error = JudgmentImportError::NotANumber;
        return result;
    }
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
