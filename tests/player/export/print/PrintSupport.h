// Reading printed PDF files back with poppler's tools, for the print tests.
#pragma once

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>

#include <utility>
#include <vector>

namespace tl::test {

// Runs poppler's command-line tools on a PDF and turns their output into values a test can
// compare: document fields, page text, placed words and a picture of the first page. Each reader
// starts its tool anew and passes on no exit status, so a run that yields nothing shows up only as
// an empty or null result. Tests therefore check first that the tools are installed. The pixel
// helpers measure such a picture, or an image drawn without a PDF, in millimetres.
inline bool HavePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// pdfinfo's "Key: value" lines.
inline QString PdfInfo(const QString& pdf, const QString& key)
{
    const auto r = RunProgram({QStringLiteral("pdfinfo"), pdf});
    // The key is escaped to match literally, and multiline mode anchors it at each line's start:
    // "Pages" picks "2" out of "Pages: 2".
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(key)),
                                  QRegularExpression::MultilineOption);
    const auto m = line.match(QString::fromUtf8(r.out));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

inline QString PdfText(const QString& pdf)
{
    const auto r = RunProgram({QStringLiteral("pdftotext"), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    return QString::fromUtf8(r.out);
}

// One word of a printed page as `pdftotext -bbox` places it, in points from
// the sheet's top-left corner.
struct PdfWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

inline std::vector<PdfWord> PdfWords(const QString& pdf)
{
    const auto r = RunProgram({QStringLiteral("pdftotext"), QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    auto it = word.globalMatch(QString::fromUtf8(r.out));
    while (it.hasNext()) {
        const auto m = it.next();
        QString text = m.captured(5);
        text.replace(QLatin1String("&amp;"), QLatin1String("&")).replace(QLatin1String("&lt;"), QLatin1String("<"));
        text.replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&quot;"), QLatin1String("\""));
        words.push_back({text, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()});
    }
    return words;
}

// Page 1 rendered at `dpi`.
inline QImage PdfPicture(const QString& pdf, int dpi)
{
    TempDir tmp;
    const QString base = tmp.file(QStringLiteral("page"));
    // With -singlefile the output is exactly base plus ".png", with no page number added, which is
    // the name loaded below.
    RunProgram({QStringLiteral("pdftoppm"), QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                QStringLiteral("-singlefile"), pdf, base});
    return QImage(base + QStringLiteral(".png"));
}

inline bool Dark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 64;
}

// The dark span (millimetres) along a row or a column of a whole sheet's picture.
inline std::pair<double, double> DarkSpan(const QImage& sheet, bool horizontal, double atMm, double fromMm, double toMm)
{
    // The width stands for A4's 210 mm and serves both directions, so pixels must be square. At
    // 1240 pixels across, 153 mm falls on pixel 903.
    const double perMm = sheet.width() / 210.0;
    const int at = int(atMm * perMm);
    int first = -1, last = -1;
    for (int i = int(fromMm * perMm); i <= int(toMm * perMm); ++i) {
        if (horizontal ? Dark(sheet, i, at) : Dark(sheet, at, i)) {
            if (first < 0)
                first = i;
            // One past the dark pixel, so pixels 10 to 19 give a span of ten. Lighter gaps between
            // don't end it.
            last = i + 1;
        }
    }
    // With nothing dark, both ends come out equal and just below zero.
    return {first / perMm, last / perMm};
}

}  // namespace tl::test
