// The driving data search: a small modal window that asks for a date and a
// driver id and looks for driving logs in a folder. The player offers it
// nowhere yet; it is complete in itself: an empty driver id says NOID, a
// folder without logs says CANTFINDANYDATA, and a folder with logs ends the
// window with Accepted. GUI thread only.
#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace tl {

class CDlgSearchData : public QDialog {
    Q_OBJECT
public:
    enum : int { kDateLabelId = 1341, kDriverLabelId = 1342, kDateId = 1339, kDriverId = 1340, kSearchId = 1041 };

    // folder: where the logs are looked for (the process's current folder
    // when empty).
    explicit CDlgSearchData(const QString& folder = {}, QWidget* parent = nullptr);

    QDateEdit* DatePicker() const { return m_date; }
    QComboBox* DriverBox() const { return m_driver; }
    QPushButton* SearchButton() const { return m_search; }
    bool ClosedByUser() const { return m_closedByUser; }

    void OnSearch();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_folder;
    QLabel* m_dateLabel;
    QLabel* m_driverLabel;
    QDateEdit* m_date;
    QComboBox* m_driver;
    QPushButton* m_search;
    bool m_closedByUser = false;
};

}  // namespace tl
