// Rules of the record page on plain values: the frame-rate list of a
// resolution, the normal/event share texts, what the record type enables and
// the data-usage calculator. No widgets.
#pragma once

#include <QString>

#include <vector>

namespace tl {

// Resolution item data: VGA 1, HD 0, FHD 6.
constexpr int kResolutionFhd = 6;

// The frame rates offered for a resolution's item data: 1..5, 10, 15 and 30,
// without 30 for FHD.
std::vector<int> FpsItemsFor(int resolution);
// The rate to select for a wanted rate: the smaller of it and the largest
// rate the resolution offers (so FHD shows 15 for a stored 30).
int ClampedFps(int fps, int resolution);

// The slider's range for the normal share, in tenths of the card.
constexpr int kNormalRatioMin = 3;
constexpr int kNormalRatioMax = 7;
// "%d %%" of r x 10 and of (10 - r) x 10.
QString NormalShareText(int ratio);
QString EventShareText(int ratio);

// What a record type (1 normal, 2 event, 3 normal+event) enables.
struct RecordTypeEnables {
    bool ratio = false;    // the share labels, edits and slider
    bool parking = false;  // the parking-mode box
    bool prePost = false;  // the pre and post labels and lists
    friend bool operator==(const RecordTypeEnables&, const RecordTypeEnables&) = default;
};
RecordTypeEnables EnablesForRecordType(int type);

// The data-usage estimate in hours, in single precision as the recorder's
// own tool computes it. resolutionPos and qualityPos are list positions
// (0..2); fps the rate; diskGb the card size. A position outside 0..2 or a
// rate below 1 gives 0.
float DataUsageHours(int resolutionPos, int qualityPos, int fps, bool audio, int diskGb);

// The configuration password edit: empty, or a number from 1000 to 9999.
bool ConfigPasswordTextValid(const QString& text);

}  // namespace tl
