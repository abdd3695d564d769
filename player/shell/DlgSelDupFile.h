// The chooser among several recordings that cover the same minute: one row
// per span (sequence number, start, end). The first row taken ends the
// dialog with that row's index; closing it any other way takes none.
#pragma once

#include "player/core/RecordTimeTable.h"

#include <QDialog>

class QTreeWidget;

namespace tl {

class CDlgSelDupFile : public QDialog {
    Q_OBJECT
public:
    // At most 10 spans are listed.
    CDlgSelDupFile(const RttSpan* spans, int count, QWidget* parent = nullptr);

    // The index of the row taken, -1 when none was.
    int Result() const { return m_result; }
    QTreeWidget* List() const { return m_list; }

    // The three cells of a span's row.
    static QStringList RowTexts(const RttSpan& span);

private:
    void Take(int row);

    QTreeWidget* m_list;
    int m_result = -1;
};

// Runs the chooser modally; the index taken or -1.
int ChooseDuplicateRecording(const RttSpan* spans, int count, QWidget* parent);

}  // namespace tl
