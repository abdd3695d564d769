// The system-log search window. Only the frame's command 191 opens it, and
// nothing in the player sends that command: its SEARCH button does nothing
// and nothing fills its list. Kept for the command's sake.
#pragma once

#include <QDialog>

class QTreeWidget;

namespace tl {

class CDlgSearchLog : public QDialog {
    Q_OBJECT
public:
    enum : int {
        kStartDate = 1166,
        kStartTime = 1257,
        kEndDate = 1164,
        kEndTime = 1255,
        kSystemStartEnd = 1152,
        kSystemAbnormal = 1069,
        kTrack = 1098,
        kSearchKey = 1184,
        kSearch = 1041,
        kList = 1193,
    };
    explicit CDlgSearchLog(QWidget* parent = nullptr);
    QTreeWidget* List() const { return m_list; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QTreeWidget* m_list;
};

}  // namespace tl
