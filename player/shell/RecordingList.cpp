/*
 * Rebuilds the rows from the kept paths that are still files, sorted by time; opening takes the
 * first row and needs AddFile first.
 */
#include "player/shell/RecordingList.h"

#include "player/core/FileNameKeys.h"

#include <QFileInfo>

namespace tl {

int PlainRecordingList::AddFile()
{
    m_rows.clear();
    for (const QString& p : m_paths) {
        if (QFileInfo(p).isFile())
            m_rows.append(p);
    }
    SortFilesByTime(m_rows);
    return int(m_rows.size());
}

void PlainRecordingList::OpenSelectedFile()
{
    if (!m_rows.isEmpty() && m_open)
        m_open(m_rows.front(), 0);
}

}  // namespace tl
