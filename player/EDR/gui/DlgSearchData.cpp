/*
 * Asks for a date and a driver id, then checks a folder for driving logs. The constructor builds
 * the controls and ties the button to OnSearch, which either shows a message and leaves the window
 * open or accepts the dialog. Closing the window by its close event is recorded separately from
 * the dialog's result.
 */
#include "DlgSearchData.h"

#include "common/LangText.h"
#include "common/MessageBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace tl {

namespace {

// The key doubles as the fallback text, so a missing translation shows the key itself.
QString Text(const char* section, const char* key)
{
    const QString k = QString::fromLatin1(key);
    return GetLangText(QString::fromLatin1(section), k, k);
}

}  // namespace

CDlgSearchData::CDlgSearchData(const QString& folder, QWidget* parent) : QDialog(parent), m_folder(folder)
{
    setObjectName(QStringLiteral("CDlgSearchData"));
    setWindowTitle(Text("GUI", "SEARCHDAILY"));
    m_dateLabel = new QLabel(Text("GUI", "DATE"), this);
    m_driverLabel = new QLabel(Text("GUI", "DRIVERID"), this);
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setCalendarPopup(true);
    m_date->setAlignment(Qt::AlignRight);
    m_driver = new QComboBox(this);
    m_driver->setEditable(true);
    m_driver->clear();
    m_search = new QPushButton(Text("GUI", "DATASEARCH"), this);
    // The controls' object names are their numeric ids in decimal, so the date field is found as
    // "1339".
    m_dateLabel->setObjectName(QString::number(kDateLabelId));
    m_driverLabel->setObjectName(QString::number(kDriverLabelId));
    m_date->setObjectName(QString::number(kDateId));
    m_driver->setObjectName(QString::number(kDriverId));
    m_search->setObjectName(QString::number(kSearchId));
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_dateLabel, 0, 0);
    grid->addWidget(m_date, 0, 1);
    grid->addWidget(m_driverLabel, 1, 0);
    grid->addWidget(m_driver, 1, 1);
    grid->addWidget(m_search, 2, 1, Qt::AlignRight);
    connect(m_search, &QPushButton::clicked, this, &CDlgSearchData::OnSearch);
}

void CDlgSearchData::OnSearch()
{
    (void)m_date->date();  // read, as the search has it; not used further
    // The id is tested before the folder: when both are missing, only NOID is shown.
    if (m_driver->currentText().isEmpty()) {
        ShowMessage(Text("Message", "NOID"), {}, MB_OK, this);
        return;
    }
    const QDir dir(m_folder.isEmpty() ? QDir::currentPath() : m_folder);
    // Only plain files directly in the folder count; subfolders are not searched.
    const QStringList logs = dir.entryList({QStringLiteral("*.drv")}, QDir::Files);
    if (logs.isEmpty()) {
        ShowMessage(Text("Message", "CANTFINDANYDATA"), {}, MB_OK, this);
        return;
    }
    accept();
}

void CDlgSearchData::closeEvent(QCloseEvent* event)
{
    // accept() hides the dialog without a close event, so a successful search leaves this flag
    // false.
    m_closedByUser = true;
    QDialog::closeEvent(event);
}

}  // namespace tl
