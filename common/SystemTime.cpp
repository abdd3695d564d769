/*
 * Splits delimited text one token at a time, shortening the caller's string with each call.
 */
#include "SystemTime.h"

namespace tl {

QString CutToken(QString& text, QStringView separators)
{
    if (separators.isEmpty())
        separators = u",";
    const auto isSeparator = [separators](QChar c) { return separators.contains(c); };
    qsizetype start = 0;
    while (start < text.size() && isSeparator(text[start]))
        ++start;
    qsizetype end = start;
    while (end < text.size() && !isSeparator(text[end]))
        ++end;
    QString token = text.mid(start, end - start);
    // Only one separator goes with the token: "12,,30" returns "12" and leaves ",30".
    text = end < text.size() ? text.mid(end + 1) : QString();
    return token;
}

}  // namespace tl
