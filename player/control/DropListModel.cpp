/*
 * Keeps the entries of a drop list as one flat vector in which header entries divide the groups. A
 * group's place is found by counting headers from the start, so m_groupCount has to change
 * together with the headers. AddString fills group 1, while InsertString can also open the next
 * group.
 */
#include "DropListModel.h"

namespace tl {

int DropListModel::AddString(const QString& text)
{
    // Group 1 exists without a header here, so a list started this way has one header fewer than
    // groups.
    if (m_entries.empty())
        m_groupCount = 1;
    return InsertSorted(1, DropListEntry{text, false, 0, 0});
}

int DropListModel::InsertString(int group, const QString& text, std::uint32_t textColour,
                                std::uint32_t selectedTextColour)
{
    // With two groups, 1 to 3 are accepted, and 3 opens a new group whose header is the given
    // text.
    if (group < 1 || group > m_groupCount + 1)
        return -1;
    DropListEntry entry{text, false, textColour, selectedTextColour};
    if (group == m_groupCount + 1) {
        entry.header = true;
        m_groupCount = group;
        m_entries.push_back(std::move(entry));
        return Count() - 1;
    }
    return InsertSorted(group, std::move(entry));
}

int DropListModel::InsertSorted(int group, DropListEntry entry)
{
    std::size_t at = 0;
    if (group > 1) {
        int headers = 0;
        for (; at < m_entries.size(); ++at) {
            // Group 3 starts right after the second header, so the count stops at group - 1.
            if (m_entries[at].header && ++headers == group - 1) {
                ++at;
                break;
            }
        }
    }
    for (; at < m_entries.size(); ++at) {
        // Only a greater text stops the search, so equal ones keep their order of arrival: "b" put
        // into "A", "B", "c" lands at index 2.
        if (m_entries[at].text.compare(entry.text, Qt::CaseInsensitive) > 0)
            break;
    }
    m_entries.insert(m_entries.begin() + std::ptrdiff_t(at), std::move(entry));
    return int(at);
}

// Deleting a header takes its rows along. In [a, H1, b, H2], deleting index 1 also removes H2,
// which would be left last and empty: [a] remains and the group count falls from 3 to 1. The
// result is 1 if another header follows the removed rows, else the remaining count.
int DropListModel::DeleteString(int index)
{
    if (index < 0 || index >= Count())
        return -1;
    if (!m_entries[std::size_t(index)].header) {
        m_entries.erase(m_entries.begin() + index);
        return Count();
    }
    --m_groupCount;
    std::size_t end = std::size_t(index) + 1;
    while (end < m_entries.size() && !m_entries[end].header)
        ++end;
    bool stoppedAtHeader = end < m_entries.size();
    if (stoppedAtHeader && end + 1 == m_entries.size()) {
        // An empty header at the very end goes too.
        ++end;
        --m_groupCount;
        stoppedAtHeader = false;
    }
    m_entries.erase(m_entries.begin() + index, m_entries.begin() + std::ptrdiff_t(end));
    return stoppedAtHeader ? 1 : Count();
}

void DropListModel::ResetContent()
{
    m_entries.clear();
    m_groupCount = 0;
    m_committed = 0;
}

const DropListEntry* DropListModel::Entry(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    // Points into the vector, so it is good only until the next insertion or deletion.
    return &m_entries[std::size_t(index)];
}

bool DropListModel::IsHeader(int index) const
{
    const DropListEntry* e = Entry(index);
    return e && e->header;
}

int DropPopupHeight(int count, int itemHeight, int limit)
{
    // With 20-pixel items and a limit of 200, 5 items give 100 and 12 give 200. An empty list
    // takes the full limit.
    if (count > 0 && count * itemHeight < limit)
        return count * itemHeight;
    return limit;
}

DropChoice DropChoiceFor(bool header, bool byMouse)
{
    if (header)
        return DropChoice::Ignore;
    return byMouse ? DropChoice::Commit : DropChoice::Revert;
}

}  // namespace tl
