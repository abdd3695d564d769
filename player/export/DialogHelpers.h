// Small helpers the export and backup dialogs share: their language texts,
// the conversions between the pickers and SYSTEMTIME, the date pickers'
// display format and the "ctl<id>" object names tests find controls by.
#pragma once

#include "common/LangText.h"
#include "common/SystemTime.h"

#include <QDate>
#include <QString>
#include <QTime>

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

}  // namespace tl::dialogs
