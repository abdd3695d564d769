// The entries of a drop-down selector's list, with their group headers, and
// the rules that place and remove them. Plain values: the list window shows
// what this holds.
//
// Groups are numbered from 1. Group 1 starts at the top; group g > 1 starts
// after the (g - 1)-th header. A new ordinary entry goes before the first
// entry, from its group's start on, whose text compares greater without
// regard to case (the walk does not stop at the next header).
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace tl {

struct DropListEntry {
    QString text;
    bool header = false;
    std::uint32_t textColour = 0;          // COLORREF; a header's rule too
    std::uint32_t selectedTextColour = 0;  // COLORREF
};

class DropListModel {
public:
    // An ordinary entry of group 1, both colours 0. The new index.
    int AddString(const QString& text);
    // Group g of 1 .. group count: an ordinary entry in sorted place; g =
    // group count + 1: a new group's header at the end. -1 for a larger g.
    int InsertString(int group, const QString& text, std::uint32_t textColour, std::uint32_t selectedTextColour);
    // An ordinary entry alone; a header with its entries up to the next
    // header, which stays unless it is the list's last entry. 1 when it
    // stopped at a header that stays, else the remaining count; -1 for an
    // index out of range.
    int DeleteString(int index);
    void ResetContent();

    int Count() const { return int(m_entries.size()); }
    int GroupCount() const { return m_groupCount; }
    const std::vector<DropListEntry>& Entries() const { return m_entries; }
    const DropListEntry* Entry(int index) const;
    bool IsHeader(int index) const;

    // The entry the user chose last (0 at first).
    int CommittedChoice() const { return m_committed; }
    void SetCommittedChoice(int index) { m_committed = index; }

private:
    int InsertSorted(int group, DropListEntry entry);

    std::vector<DropListEntry> m_entries;
    int m_groupCount = 0;
    int m_committed = 0;
};

// The popup's height: the limit, or count x item height when the list has
// entries and that is smaller.
int DropPopupHeight(int count, int itemHeight, int limit = 100);

// What a change of the list's selection does.
enum class DropChoice {
    Ignore,  // a header: the popup stays open, nothing is posted
    Revert,  // made by keyboard or wheel: the popup closes, the committed choice comes back
    Commit,  // made by the mouse on an entry: the popup closes, the choice is posted
};
DropChoice DropChoiceFor(bool header, bool byMouse);

}  // namespace tl
