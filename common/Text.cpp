/*
 * Parses leading integers, formats text with a fixed locale and finds directory entries regardless
 * of case. Both integer parses share one routine that differs only in its bounds. Formatting
 * switches the calling thread's locale for the length of the call, so the old one must be put back
 * before returning.
 */
#include "Text.h"

#include <QDir>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <locale.h>
#include <vector>

namespace tl {

namespace {

bool isWideSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Parses the leading number and saturates to [lo, hi].
std::int64_t parseLeading(QStringView text, std::int64_t lo, std::int64_t hi)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isWideSpace(text[i].unicode()))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulate as a negative number so that the lowest value fits.
    std::int64_t value = 0;
    bool overflow = false;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        if (!overflow) {
            // Tests before multiplying, because signed overflow is undefined. The division
            // truncates toward zero, so a value that passes keeps value * 10 - digit at or above
            // the minimum.
            if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10)
                overflow = true;
            else
                value = value * 10 - digit;
        }
    }
    if (overflow)
        return negative ? lo : hi;
    if (!negative) {
        // Comparing with -hi avoids negating the lowest 64-bit value, which has no positive
        // counterpart: "9223372036854775808" returns hi here.
        if (value < -hi)
            return hi;
        return -value;
    }
    return value < lo ? lo : value;
}

}  // namespace

int WToI(QStringView text)
{
    return int(parseLeading(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::int64_t WToI64(QStringView text)
{
    return parseLeading(text, std::numeric_limits<std::int64_t>::min(),
                        std::numeric_limits<std::int64_t>::max());
}

QString FormatC(const char* format, ...)
{
    // Created once per thread, on its first call, and reused afterwards.
    static thread_local locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // uselocale affects the calling thread only, so other threads keep their own number format.
    const locale_t previous = uselocale(cLocale);

    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args; a second pass needs its own copy.
    va_copy(copy, args);
    char small[256];
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    QString result;
    if (needed < 0) {
        // An encoding error: return nothing rather than garbage.
    } else if (std::size_t(needed) < sizeof small) {
        result = QString::fromUtf8(small, needed);
    } else {
        // needed leaves out the terminating NUL: 255 bytes still fit the small buffer, 256 come
        // here and take 257.
        std::vector<char> big(std::size_t(needed) + 1);
        std::vsnprintf(big.data(), big.size(), format, copy);
        result = QString::fromUtf8(big.data(), needed);
    }
    va_end(copy);
    uselocale(previous);
    return result;
}

QString FindFileNoCase(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return {};
    QDir dir(folder);
    if (dir.exists(name))
        return dir.filePath(name);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

}  // namespace tl
