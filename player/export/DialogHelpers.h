// Small helpers the export and backup dialogs share: their language texts,
// the conversions between the pickers and SYSTEMTIME, the date pickers'
// display format, the "ctl<id>" object names tests find controls by, the
// span rows, the destination folder's box with its browse button and its picker, the
// button row, the export's file-name test and the key filter.
#pragma once

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/SystemTime.h"
#include "player/control/PathDialog.h"
#include "player/core/TargetFolder.h"
#include "player/core/ViewerSettings.h"
#include "player/export/SpanRows.h"

#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QString>
#include <QTime>
#include <QTimeEdit>

#include <functional>
#include <initializer_list>

namespace tl::dialogs {

inline QString Gui(const char16_t* key)
{
    const QString k = QString::fromUtf16(key);
    return GetLangText(u"GUI", k, k);
}

inline QString Message(const char16_t* key)
{
    const QString k = QString::fromUtf16(key);
    return GetLangText(u"Message", k, k);
}

inline QDate DateOf(const SYSTEMTIME& t)
{
    return QDate(t.wYear, t.wMonth, t.wDay);
}

inline QTime TimeOf(const SYSTEMTIME& t)
{
    return QTime(t.wHour, t.wMinute, t.wSecond);
}

inline SYSTEMTIME Combine(const QDate& date, const QTime& time, int milliseconds)
{
    return MakeSystemTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                          milliseconds);
}

// DATEFORMAT: 0 year-month-day, 1 month-day-year, 2 day-month-year.
inline QString DateDisplayFormat(int dateFormat)
{
    if (dateFormat == 1)
        return QStringLiteral("MM/dd/yyyy");
    if (dateFormat == 2)
        return QStringLiteral("dd/MM/yyyy");
    return QStringLiteral("yyyy-MM-dd");
}

template <typename W>
W* Named(W* widget, int id)
{
    widget->setObjectName(QStringLiteral("ctl%1").arg(id));
    return widget;
}

// The span rows of a dialog: FROM with the start date and time (shown, not
// edited), TO with the end date and time (a calendar for the date), and the
// span's length in seconds with its unit.
struct SpanRowIds {
    int fromLabel, toLabel, startDate, startTime, endDate, endTime, seconds, secondLabel;
};
// alignRight: the pickers' texts on the right; secondsWidth: the length
// box's widest.
inline SpanRows MakeSpanRows(QWidget* parent, const SpanRowIds& ids, int dateFormat, bool alignRight,
                             int secondsWidth)
{
    SpanRows r;
    auto* fromLabel = Named(new QLabel(Gui(u"FROM"), parent), ids.fromLabel);
    auto* toLabel = Named(new QLabel(Gui(u"TO"), parent), ids.toLabel);
    r.startDate = Named(new QDateEdit(parent), ids.startDate);
    r.startTime = Named(new QTimeEdit(parent), ids.startTime);
    r.endDate = Named(new QDateEdit(parent), ids.endDate);
    r.endTime = Named(new QTimeEdit(parent), ids.endTime);
    for (QDateEdit* d : {r.startDate, r.endDate}) {
        d->setDisplayFormat(DateDisplayFormat(dateFormat));
        if (alignRight)
            d->setAlignment(Qt::AlignRight);
    }
    for (QTimeEdit* t : {r.startTime, r.endTime}) {
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        if (alignRight)
            t->setAlignment(Qt::AlignRight);
    }
    r.endDate->setCalendarPopup(true);
    r.startDate->setEnabled(false);
    r.startTime->setEnabled(false);
    r.seconds = Named(new QLineEdit(parent), ids.seconds);
    r.seconds->setReadOnly(true);
    r.seconds->setAlignment(Qt::AlignCenter);
    r.seconds->setMaximumWidth(secondsWidth);
    auto* secondLabel = Named(new QLabel(Gui(u"SECOND"), parent), ids.secondLabel);

    r.layout = new QGridLayout;
    r.layout->addWidget(fromLabel, 0, 0);
    r.layout->addWidget(r.startDate, 0, 1);
    r.layout->addWidget(r.startTime, 0, 2);
    r.layout->addWidget(toLabel, 1, 0);
    r.layout->addWidget(r.endDate, 1, 1);
    r.layout->addWidget(r.endTime, 1, 2);
    auto* length = new QHBoxLayout;
    length->addWidget(r.seconds);
    length->addWidget(secondLabel);
    length->addStretch(1);
    r.layout->addLayout(length, 1, 3);
    r.layout->setColumnStretch(3, 1);
    return r;
}

// The span the pickers show: the start with 0 ms, the end with 999 ms.
inline SYSTEMTIME SpanStartOf(const SpanRows& r)
{
    return Combine(r.startDate->date(), r.startTime->time(), 0);
}

inline SYSTEMTIME SpanEndOf(const SpanRows& r)
{
    return Combine(r.endDate->date(), r.endTime->time(), 999);
}

// Puts the end pickers to end, without their change signals.
inline void SetSpanEnd(const SpanRows& r, const SYSTEMTIME& end)
{
    const QSignalBlocker b1(r.endDate), b2(r.endTime);
    r.endDate->setDate(DateOf(end));
    r.endTime->setTime(TimeOf(end));
}

// Shows a span: its start, and its end with the end date pickable from the
// start's day to lastDate (the end pickers' signals held meanwhile).
inline void ShowSpan(const SpanRows& r, const SYSTEMTIME& start, const SYSTEMTIME& end, const QDate& lastDate)
{
    r.startDate->setDate(DateOf(start));
    r.startTime->setTime(TimeOf(start));
    const QSignalBlocker b1(r.endDate), b2(r.endTime);
    r.endDate->setDateRange(DateOf(start), lastDate);
    r.endDate->setDate(DateOf(end));
    r.endTime->setTime(TimeOf(end));
}

// The read-only box of the folder a dialog writes to, and its "..." button.
struct FolderPicker {
    QLineEdit* folder = nullptr;
    QPushButton* browse = nullptr;
};

inline FolderPicker MakeFolderPicker(QWidget* parent, int folderId, int browseId)
{
    FolderPicker p;
    p.folder = Named(new QLineEdit(parent), folderId);
    p.folder->setReadOnly(true);
    p.browse = Named(new QPushButton(QStringLiteral("..."), parent), browseId);
    p.browse->setToolTip(Gui(u"BROWSE"));
    p.browse->setAutoDefault(false);
    p.browse->setFixedWidth(p.browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    return p;
}

// Shows the folder a dialog writes to: a long path shows its end (the
// folder itself); the tip has all of it.
inline void ShowFolder(QLineEdit* box, const QString& folder)
{
    box->setText(folder);
    box->setToolTip(folder);
    box->setCursorPosition(int(folder.size()));
}

// The folder picker a dialog opens (title, start folder; empty when nothing
// was chosen): the picker of any readable folder, owned by owner.
using PickFolder = std::function<QString(const QString& title, const QString& start)>;
inline PickFolder AnyFolderPicker(QWidget* owner)
{
    return [owner](const QString& title, const QString& start) {
        CPathDialog picker(title, kPathDialogAnyFolder, owner);
        picker.SelectPath(start);
        return picker.DoModal() == IDOK ? picker.GetPathName() : QString();
    };
}

// The folder a dialog writes to: the saved one, or for this visit (kept in
// saved until the program ends) the output folder's sub when the saved one
// cannot be used; makeSub: sub is made when it is taken.
inline QString UsableFolder(CViewerSettings& settings, QString& saved, const QString& sub, bool makeSub = false)
{
    if (saved.isEmpty() || CheckTargetFolder(saved, false) != kTargetFolderUsable) {
        settings.EnsureOutputFolders();
        saved = QDir(settings.outputRoot).filePath(sub);
        if (makeSub)
            QDir().mkpath(saved);
    }
    return saved;
}

// The browse button's picker, started at the folder shown: the folder
// chosen, or empty when none was or when it cannot be written to (which a
// message box titled caption says).
inline QString BrowseFolder(const PickFolder& pick, const QLineEdit* shown, const QString& caption, QWidget* owner)
{
    const QString chosen = pick ? pick(Gui(u"SELECTFOLDER"), shown->text()) : QString();
    if (chosen.isEmpty())
        return {};
    if (CheckTargetFolder(chosen, true) != kTargetFolderUsable) {
        ShowMessage(Message(u"WRITEPROTECTEDMEDIA"), caption, MB_OK, owner);
        return {};
    }
    return chosen;
}

// The folder row (label, folder box, button) over the name row (label,
// name box); the boxes take the width.
inline QGridLayout* FolderNameRows(QLabel* folderLabel, const FolderPicker& picker, QLabel* nameLabel,
                                   QLineEdit* name)
{
    auto* rows = new QGridLayout;
    rows->addWidget(folderLabel, 0, 0);
    rows->addWidget(picker.folder, 0, 1);
    rows->addWidget(picker.browse, 0, 2);
    rows->addWidget(nameLabel, 1, 0);
    rows->addWidget(name, 1, 1);
    rows->setColumnStretch(1, 1);
    return rows;
}

// The buttons in a row on the right, none of them a default button (Enter
// in an edit presses nothing).
inline QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons) {
        b->setAutoDefault(false);
        b->setDefault(false);
        row->addWidget(b);
    }
    return row;
}

// A name an export can use: not empty after trimming, no folder separator,
// not "." or "..".
inline bool IsExportFileName(const QString& trimmedName)
{
    return !trimmedName.isEmpty() && !trimmedName.contains(u'/') && !trimmedName.contains(QChar(0)) &&
           trimmedName != QLatin1String(".") && trimmedName != QLatin1String("..");
}

// The dialogs' key filter: Enter and Escape neither close the dialog nor
// press a button. True when the key was one of them (and is taken).
inline bool SwallowEnterEscape(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: e->accept(); return true;
    default: return false;
    }
}

}  // namespace tl::dialogs
