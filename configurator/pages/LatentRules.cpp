/*
 * Judges edit texts from the arguments alone, keeping no state; the Accepted functions return true
 * for a good text, the Rejected ones true for a bad one.
 */
#include "LatentRules.h"

#include "common/Text.h"

namespace tl {

bool EmailAddressAccepted(const QString& text)
{
    if (text.isEmpty())
        return true;
    const qsizetype at = text.indexOf(u'@');
    return at > 0 && at < text.size() - 1;
}

bool AdminPasswordAccepted(const QString& text)
{
    if (text.isEmpty())
        return true;
    const int v = WToI(text);
    return v >= 100000 && v <= 999999;
}

bool UserPasswordAccepted(const QString& text, const QString& stored)
{
    if (text.isEmpty() || text == stored)
        return true;
    const int v = WToI(text);
    return v >= 1000 && v <= 9999;
}

bool NetValueRejectedOnChange(const QString& text, NetRange range)
{
    return WToI(text) > range.high;
}

bool NetValueRejectedOnLeave(const QString& text, NetRange range)
{
    // With the range 100 to 1200, "50" passes while it is being typed and is rejected on leaving
    // the edit.
    return range.low > 0 && WToI(text) < range.low;
}

QString ImageOffsetText(int column)
{
    const int offset = column - 9;
    // Column 12 gives "+3", column 9 gives "0" and column 4 gives "-5".
    return offset > 0 ? QStringLiteral("+%1").arg(offset) : QString::number(offset);
}

}  // namespace tl
