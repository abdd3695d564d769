/*
 * Merges chosen fields of one item record into another and splits an item's text into parts with
 * an offset.
 */
#include "ListBoxLayout.h"

namespace tl {

void ApplyItemInfo(HXItemRecord& target, std::uint32_t mask, const HXItemRecord& from)
{
    // A field whose mask bit is clear keeps the target's value.
    if (mask & kItemValue0)
        target.value0 = from.value0;
    if (mask & kItemValue1)
        target.value1 = from.value1;
    if (mask & kItemIcon)
        target.iconIndex = from.iconIndex;
    if (mask & kItemTextFormat)
        target.textFormat = from.textFormat;
    if (mask & kItemFlags)
        target.flags = from.flags;
}

ListTextLayout LayoutListText(const QString& text)
{
    ListTextLayout out;
    // Only the first comma splits: "a,b,c" gives "a" and "b,c".
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0) {
        out.split = true;
        out.left = text.left(comma);
        out.right = text.mid(comma + 1);
        out.offset = 0;
        return out;
    }
    out.left = text;
    // Without a comma, "1.5" gets 30 and "15" gets 60.
    out.offset = text.contains(u'.') ? 30 : 60;
    return out;
}

}  // namespace tl
