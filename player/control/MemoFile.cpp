#include "MemoFile.h"

#include <QStringList>

namespace tl {

MemoText ParseMemo(const QByteArray& bytes)
{
    qsizetype start = 0;
    if (bytes.size() >= 2 && std::uint8_t(bytes[0]) == 0xFF && std::uint8_t(bytes[1]) == 0xFE)
        start = 2;
    const qsizetype units = (bytes.size() - start) / 2;
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i) {
        const auto lo = std::uint8_t(bytes[start + 2 * i]);
        const auto hi = std::uint8_t(bytes[start + 2 * i + 1]);
        text[i] = QChar(char16_t(lo | (hi << 8)));
    }
    // A NUL ends the text, as it does for a C string.
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);

    MemoText memo;
    const qsizetype lf = text.indexOf(u'\n');
    if (lf < 0) {
        memo.title = text;
    } else {
        memo.title = text.left(lf);
        memo.body = text.mid(lf);
    }
    if (memo.title.endsWith(u'\r'))
        memo.title.chop(1);
    return memo;
}

namespace {

// The longest leading part of line that fits, and at least one character.
// A leading part is never narrower than a shorter one, so the length is
// doubled until the part no longer fits and the gap then halved: a few calls
// of fits, none on more than twice the part kept, however long the line
// (a memo may be a megabyte on one line).
qsizetype fittingLength(const QString& line, const MemoFits& fits)
{
    const qsizetype size = line.size();
    if (size <= 1 || fits(line))
        return size;
    qsizetype good = 1;    // fits, or the one character taken anyway
    qsizetype bad = size;  // does not fit
    for (qsizetype n = 2; n < bad; n *= 2) {
        if (!fits(line.left(n))) {
            bad = n;
            break;
        }
        good = n;
    }
    while (bad - good > 1) {
        const qsizetype middle = good + (bad - good) / 2;
        (fits(line.left(middle)) ? good : bad) = middle;
    }
    return good;
}

}  // namespace

std::vector<MemoLine> MemoBodyLines(const QString& body, const MemoFits& fits)
{
    constexpr int kLines = 6;
    std::vector<MemoLine> out;
    // The CR LF put in front makes the first line an empty one, which keeps
    // the body clear of the title above it.
    const QStringList pieces = (QStringLiteral("\r\n") + body).split(QStringLiteral("\r\n"));
    int k = 0;
    for (qsizetype i = 0; i < pieces.size() && k < kLines; ++i) {
        QString line = pieces[i];
        line.remove(u'\r');
        line.remove(u'\n');
        while (k < kLines) {
            const qsizetype n = fittingLength(line, fits);
            if (n > 0)
                out.push_back(MemoLine{line.left(n), 20 + 15 * k});
            if (n >= line.size())
                break;
            ++k;
            line = line.mid(n);
        }
        ++k;
    }
    return out;
}

}  // namespace tl
