// The icon list box's item record and how an entry's text is laid out, as
// plain values.
#pragma once

#include <QString>

#include <cstdint>

namespace tl {

// One per entry, owned by the list box; moves with its entry.
struct HXItemRecord {
    std::uint32_t value0 = 0;      // free values of the user
    std::uint32_t value1 = 0;
    std::int32_t iconIndex = 0;    // into the image list
    std::uint32_t textFormat = 0;  // extra text flags of the entry
    std::uint32_t flags = 0;       // bit 0: the entry is disabled
};
static_assert(sizeof(HXItemRecord) == 20);

// SetItemInfo's mask bits.
enum HXItemMask : std::uint32_t {
    kItemValue0 = 1u << 0,
    kItemValue1 = 1u << 1,
    kItemIcon = 1u << 2,
    kItemTextFormat = 1u << 3,
    kItemFlags = 1u << 4,
};
void ApplyItemInfo(HXItemRecord& target, std::uint32_t mask, const HXItemRecord& from);

// How an entry's text is drawn relative to the text rectangle's left edge.
struct ListTextLayout {
    // With a comma: `left` right-aligned in [0, 80), `right` (from the comma
    // on, without it) left-aligned from 80. Otherwise `left` alone,
    // left-aligned from `offset` (30 with a full stop, else 60).
    bool split = false;
    QString left;
    QString right;
    int offset = 0;
};
ListTextLayout LayoutListText(const QString& text);

}  // namespace tl
