// The tachograph record the external device window shows: the stored copy
// of the record and its ten text lines, as plain values.
#pragma once

#include "player/core/ExternalRecord.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

namespace tl {

// The record in effect: its type (0 = nothing to show) and the bytes kept
// for it. Short data is copied as far as it goes and the rest is zero, so a
// short record never reads past its data.
class ExternalRecordStore {
public:
    static constexpr std::size_t kType3Size = sizeof(ExternalRecordType3);  // 32
    static constexpr std::size_t kType4Size = sizeof(ExternalRecordType4);  // 39

    // Type 4 fills the 39-byte copy, any other type the 32-byte copy.
    void Set(int type, const std::uint8_t* data, std::size_t size);
    // Type 0 and both copies zeroed.
    void Clear();

    int Type() const { return m_type; }
    ExternalRecordType3 Type3() const;
    ExternalRecordType4 Type4() const;

private:
    int m_type = 0;
    std::array<std::uint8_t, kType3Size> m_other{};
    std::array<std::uint8_t, kType4Size> m_type4{};
};

// One drawn line: its top and text.
struct ExternalLine {
    int y = 0;
    QString text;
};
using ExternalLines = std::array<ExternalLine, 10>;

// The position text of a ddmm.mmmm value times 10000 (3724.7392 is
// 37247392): "37˚24′44.35" N", the positive letter for 0 and above.
QString ExternalPositionText(std::int64_t raw, const char* positive, const char* negative);

// The ten lines of the record in the store (the language texts looked up
// now); every text is empty for a type other than 3 or 4. Type 4 has no
// odometer: its line at y = 100 stays empty.
ExternalLines ExternalRecordLines(const ExternalRecordStore& store);

}  // namespace tl
