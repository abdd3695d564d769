/*
 * Answers the record page's questions from plain values, without state. The frame-rate cap for FHD
 * stands in both FpsItemsFor and ClampedFps, so the two must change together.
 */
#include "RecordRules.h"

#include "configurator/PasswordRules.h"

#include <algorithm>
#include <cstdint>

namespace tl {

std::vector<int> FpsItemsFor(int resolution)
{
    std::vector<int> items = {1, 2, 3, 4, 5, 10, 15};
    if (resolution != kResolutionFhd)
        items.push_back(30);
    return items;
}

int ClampedFps(int fps, int resolution)
{
    return std::min(fps, resolution == kResolutionFhd ? 15 : 30);
}

QString NormalShareText(int ratio)
{
    return QStringLiteral("%1 %").arg(ratio * 10);
}

QString EventShareText(int ratio)
{
    return QStringLiteral("%1 %").arg((10 - ratio) * 10);
}

RecordTypeEnables EnablesForRecordType(int type)
{
    switch (type) {
    case 1:
        return {false, true, false};
    case 3:
        return {true, false, true};
    // Event recording (2) and any unknown type end up here.
    default:
        return {false, false, true};
    }
}

float DataUsageHours(int resolutionPos, int qualityPos, int fps, bool audio, int diskGb)
{
    // Bit rates in kbit/s at 30 frames by resolution (rows) and quality.
    static const float kRate[3][3] = {
        {1024.0f, 1536.0f, 2048.0f},
        {3072.0f, 4096.0f, 5120.0f},
        {5120.0f, 6144.0f, 7168.0f},
    };
    if (resolutionPos < 0 || resolutionPos > 2 || qualityPos < 0 || qualityPos > 2 || fps < 1 || diskGb < 0)
        return 0.0f;
    const int a = audio ? 10 : 0;
    const float k = kRate[resolutionPos][qualityPos];
    const float b = float(double(k) * 1024 * 0.125);
    // A fifth of the rate is fixed and the rest grows with fps: at 30 fps v equals b, at 1 fps it
    // is 0.2 x b.
    const float v = float(double(b) * 0.8 / 29 * (fps - 1) + double(b) * 0.2);
    const int o = 117 * (fps + 20 + a);
    const int n = int(1200 + 800.0 * a + o + 1.1 * double(v));
    // Widened before the shift, as 2 GB in bytes no longer fits an int. For 16 GB at the lowest
    // rate, 30 fps and no audio, o is 5850 and n 151229, and 17179869184 / 158375 / 3600 gives
    // about 30.1 hours.
    const float s = float(std::int64_t(diskGb) << 30);
    return s / float(n + 1296 + o) / 3600.0f;
}

bool ConfigPasswordTextValid(const QString& text)
{
    return text.isEmpty() || CheckPasswordEntry(text, 0) != PasswordEntry::Invalid;
}

}  // namespace tl
