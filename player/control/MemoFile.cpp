#include "MemoFile.h"

#include "player/core/TimeHelpers.h"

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

std::vector<MemoLine> MemoBodyLines(const QString& body, const MemoFits& fits)
{
    constexpr int kLines = 6;
    std::vector<MemoLine> out;
    QString rest = QStringLiteral("\r\n") + body;
    int k = 0;
    while (k < kLines) {
        QString line = CutToken(rest, u"\r\n");
        while (k < kLines) {
            int n = int(line.size());
            while (n > 1 && !fits(line.left(n)))
                --n;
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
