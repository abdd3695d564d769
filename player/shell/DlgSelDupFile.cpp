/*
 * Lists recording spans as rows in a dialog and reports which one was taken. Rows are added in the
 * order of the array, so a row's index is also the index of its span. Selecting and
 * double-clicking both lead to Take, which stores the first choice and closes the dialog;
 * ChooseDuplicateRecording runs it and reads the result afterwards.
 */
#include "DlgSelDupFile.h"

#include "common/LangText.h"
#include "common/Text.h"
#include "player/core/TimeHelpers.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tl {

namespace {

// Gives the time of day alone; the date is dropped.
QString ClockText(std::int64_t ms)
{
    const SYSTEMTIME t = MsToSystemTime(ms);
    return FormatC("%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
}

}  // namespace

// The sequence is cut to its low 32 bits and padded to at least four digits: 7 shows as 0007,
// 12345 in full. Seconds are widened to 64 bits before the step to milliseconds, which would
// overflow 32 bits.
QStringList CDlgSelDupFile::RowTexts(const RttSpan& span)
{
    // A span's end is the second of its last record (a minute from 10:00:00
    // ends at 10:00:59), so both columns show the span's own seconds.
    return {FormatC("%04u", unsigned(span.sequence & 0xFFFFFFFFu)), ClockText(std::int64_t(span.start) * 1000),
            ClockText(std::int64_t(span.end) * 1000)};
}

CDlgSelDupFile::CDlgSelDupFile(const RttSpan* spans, int count, QWidget* parent)
    : QDialog(parent), m_list(new QTreeWidget(this))
{
    setWindowTitle(GetLangText(u"GUI", u"DUPFILELIST", QStringLiteral("DUPFILELIST")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->setObjectName(QStringLiteral("1189"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({GetLangText(u"GUI", u"SEQUENCE", QStringLiteral("SEQUENCE")),
                             GetLangText(u"GUI", u"FILESTART", QStringLiteral("FILESTART")),
                             GetLangText(u"GUI", u"FILEEND", QStringLiteral("FILEEND"))});
    const int widths[] = {70, 65, 60};
    for (int c = 0; c < 3; ++c) {
        m_list->setColumnWidth(c, widths[c]);
        m_list->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
    // A null array or a negative count gives an empty list, and 25 spans give 10 rows.
    const int rows = spans ? std::clamp(count, 0, 10) : 0;
    for (int i = 0; i < rows; ++i) {
        auto* item = new QTreeWidgetItem(m_list, RowTexts(spans[i]));
        for (int c = 0; c < 3; ++c)
            item->setTextAlignment(c, Qt::AlignCenter);
    }
    // A row becoming selected takes it (focus alone selects nothing).
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        // The signal also comes when the selection is emptied, which takes nothing.
        const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
        if (!selected.isEmpty())
            Take(m_list->indexOfTopLevelItem(selected.first()));
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { Take(m_list->indexOfTopLevelItem(item)); });
    resize(207, 286);
}

void CDlgSelDupFile::Take(int row)
{
    // A double click may arrive after its first press has already selected the row; the stored
    // result keeps the dialog from being accepted twice.
    if (row < 0 || m_result >= 0)
        return;
    m_result = row;
    accept();
}

int ChooseDuplicateRecording(const RttSpan* spans, int count, QWidget* parent)
{
    CDlgSelDupFile dialog(spans, count, parent);
    // Returns once the dialog has closed; without a choice the result is still -1.
    dialog.exec();
    return dialog.Result();
}

}  // namespace tl
