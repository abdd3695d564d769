// libFuzzer target for memo files: the input is the file; it is parsed and
// laid out for two panel widths. The lines must break where shortening each
// line one character at a time breaks them (for lines short enough to do
// that), never more than the six drawn lines, at the panel's baselines.
#include "player/control/MemoFile.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

std::vector<tl::MemoLine> ShortenedOneByOne(const QString& body, const tl::MemoFits& fits)
{
    std::vector<tl::MemoLine> out;
    const QStringList pieces = (QStringLiteral("\r\n") + body).split(QStringLiteral("\r\n"));
    int k = 0;
    for (qsizetype i = 0; i < pieces.size() && k < 6; ++i) {
        QString line = pieces[i];
        line.remove(u'\r');
        line.remove(u'\n');
        while (k < 6) {
            qsizetype n = line.size();
            while (n > 1 && !fits(line.left(n)))
                --n;
            if (n > 0)
                out.push_back(tl::MemoLine{line.left(n), 20 + 15 * k});
            if (n >= line.size())
                break;
            ++k;
            line = line.mid(n);
        }
        ++k;
    }
    return out;
}

// Widths as a font's advances: wide and narrow characters, zero-width marks.
int Width(const QString& s)
{
    int w = 0;
    for (const QChar c : s)
        w += c.category() == QChar::Mark_NonSpacing ? 0 : c.unicode() >= 0x1100 ? 2 : c == u'W' ? 3 : 1;
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const tl::MemoText memo = tl::ParseMemo(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (memo.title.contains(u'\n'))
        __builtin_trap();
    for (const int room : {1, 37}) {
        const tl::MemoFits fits = [room](const QString& s) { return Width(s) <= room; };
        const auto lines = tl::MemoBodyLines(memo.body, fits);
        if (lines.size() > 6)
            __builtin_trap();
        int last = 0;
        for (const tl::MemoLine& l : lines) {
            if (l.text.isEmpty() || l.baseline <= last || l.baseline > 95 || (l.baseline - 20) % 15 != 0)
                __builtin_trap();
            if (l.text.size() > 1 && !fits(l.text))
                __builtin_trap();
            last = l.baseline;
        }
        // The reference is quadratic: only for bodies it finishes quickly.
        if (memo.body.size() <= 4096) {
            const auto reference = ShortenedOneByOne(memo.body, fits);
            if (reference.size() != lines.size())
                __builtin_trap();
            for (std::size_t i = 0; i < lines.size(); ++i)
                if (reference[i].text != lines[i].text || reference[i].baseline != lines[i].baseline)
                    __builtin_trap();
        }
    }
    return 0;
}
