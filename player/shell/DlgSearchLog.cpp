/*
 * Builds a search form with a time range, filter boxes and a key field above a list of results.
 * The constructor names the controls by their identifiers, so they can be found by object name,
 * and leaves the list without columns. The first show adds the four headings, and later shows keep
 * them.
 */
#include "player/shell/DlgSearchLog.h"

#include "common/LangText.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>

namespace tl {

namespace {

// Identifier 1166, for instance, gives "ctl1166".
QString Name(int id)
{
    return QStringLiteral("ctl%1").arg(id);
}

// Hands back the same pointer with its own type, so a control can be named inside the call that
// places it.
template <typename W>
W* Named(W* w, int id)
{
    w->setObjectName(Name(id));
    return w;
}

}  // namespace

CDlgSearchLog::CDlgSearchLog(QWidget* parent) : QDialog(parent), m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("CDlgSearchLog"));
    auto* grid = new QGridLayout(this);
    // The clock is read once, so start and end begin at the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    grid->addWidget(new QLabel(QStringLiteral("START"), this), 0, 0);
    grid->addWidget(Named(new QDateEdit(now.date(), this), kStartDate), 0, 1);
    grid->addWidget(Named(new QTimeEdit(now.time(), this), kStartTime), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("End"), this), 1, 0);
    grid->addWidget(Named(new QDateEdit(now.date(), this), kEndDate), 1, 1);
    grid->addWidget(Named(new QTimeEdit(now.time(), this), kEndTime), 1, 2);
    grid->addWidget(Named(new QCheckBox(QStringLiteral("System start/end"), this), kSystemStartEnd), 0, 3);
    auto* abnormal = Named(new QCheckBox(QStringLiteral("System abnormal"), this), kSystemAbnormal);
    // Adds a third, partly checked state, so readers of this box must use checkState();
    // isChecked() is true for that state too.
    abnormal->setTristate(true);
    grid->addWidget(abnormal, 0, 4);
    grid->addWidget(Named(new QCheckBox(QStringLiteral("Track"), this), kTrack), 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("Search key :"), this), 1, 3);
    grid->addWidget(Named(new QLineEdit(this), kSearchKey), 1, 4);
    // The search is not built: the button does nothing.
    grid->addWidget(Named(new QPushButton(QStringLiteral("SEARCH"), this), kSearch), 1, 5);
    m_list->setObjectName(Name(kList));
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(0);
    grid->addWidget(m_list, 2, 0, 1, 6);
    grid->setRowStretch(2, 1);
    resize(900, 530);
}

void CDlgSearchLog::showEvent(QShowEvent* e)
{
    // The columns are added when the window is shown.
    if (m_list->columnCount() <= 1 && m_list->headerItem()->text(0).isEmpty()) {
        auto gui = [](const char* key) {
            const QString k = QString::fromLatin1(key);
            // The key doubles as the fallback text.
            return GetLangText(u"GUI", k, k);
        };
        m_list->setHeaderLabels({gui("VEHICLENO"), gui("DRIVERID"), gui("TIME"), gui("MESSAGE")});
        const int widths[] = {70, 70, 160, 300};
        for (int c = 0; c < 4; ++c) {
            m_list->setColumnWidth(c, widths[c]);
            m_list->headerItem()->setTextAlignment(c, Qt::AlignCenter);
        }
    }
    QDialog::showEvent(e);
}

}  // namespace tl
