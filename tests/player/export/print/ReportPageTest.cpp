// The event report's page: where its picture cell lands on sheets of any
// resolution (images and PDF files read back with poppler), how comments are
// cut into printed lines, the picture's mask and title, and the print job.
#include "player/export/print/PrintJob.h"
#include "player/export/print/ReportPage.h"

#include "tests/player/export/print/PrintSupport.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

namespace tl {
namespace {

ReportTexts TestTexts()
{
    return {QStringLiteral("Examples"), QStringLiteral("Comment"), QStringLiteral("Department"),
            QStringLiteral("Name"), QStringLiteral("Event report")};
}

PrintDocument ReportDocument(const ReportContent& content, const ReportTexts& texts = TestTexts())
{
    PrintDocument doc;
    doc.name = QStringLiteral("DRIVERECORDER");
    doc.pageCount = ReportPageCount(content);
    doc.drawPage = [content, texts](QPainter& painter, int page, QSize target) {
        RenderReport(painter, page, target, content, texts);
    };
    return doc;
}

QImage SheetImage(const ReportContent& content, int dpi)
{
    const QSize size(qRound(kPaperWidthMm / 25.4 * dpi), qRound(kPaperHeightMm / 25.4 * dpi));
    QImage sheet(size, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    RenderReportPage(painter, size, content, TestTexts());
    return sheet;
}

QString WritePdf(const test::TempDir& tmp, const QString& name, const ReportContent& content, int resolution = 600)
{
    QByteArray pdf;
    EXPECT_TRUE(PrintToPdf(ReportDocument(content), &pdf, resolution).ok);
    const QString path = tmp.file(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    return path;
}

// The picture cell with no picture is black and covers 180 x 120 mm at
// (15, 93) of the sheet, drawn on images and printed to PDF at low and high
// resolutions.
TEST(ReportPage, PictureCellIsTheSameMillimetresAtEveryResolution)
{
    ReportContent content;  // camera 1, no picture
    test::TempDir tmp;
    struct Sheet {
        const char* what;
        QImage picture;
    };
    std::vector<Sheet> sheets{{"image 100 dpi", SheetImage(content, 100)}, {"image 300 dpi", SheetImage(content, 300)}};
    if (test::HavePoppler()) {
        sheets.push_back({"PDF 300 dpi", test::PdfPicture(WritePdf(tmp, "a.pdf", content, 300), 150)});
        sheets.push_back({"PDF 1200 dpi", test::PdfPicture(WritePdf(tmp, "b.pdf", content, 1200), 150)});
    }
    for (const Sheet& s : sheets) {
        SCOPED_TRACE(s.what);
        ASSERT_FALSE(s.picture.isNull());
        const double px = kPaperWidthMm / s.picture.width();  // a pixel in millimetres
        const auto [left, right] = test::DarkSpan(s.picture, true, 153, 2, 208);
        const auto [top, bottom] = test::DarkSpan(s.picture, false, 105, 91, 214);
        EXPECT_NEAR(left, 15, 2 * px);
        EXPECT_NEAR(right, 195, 2 * px);
        EXPECT_NEAR(top, 93, 2 * px);
        EXPECT_NEAR(bottom, 213, 2 * px);
        // Inside, all black.
        const double perMm = 1 / px;
        for (double x = 20; x < 195; x += 10)
            for (double y = 98; y < 213; y += 10)
                ASSERT_TRUE(test::Dark(s.picture, int(x * perMm), int(y * perMm))) << x << "," << y;
    }
}

TEST(ReportPage, CellsOfOneToEightCameras)
{
    struct Case {
        int index, count;
        QRectF cell;
    } cases[] = {
        {0, 1, {15, 93, 180, 120}}, {0, 2, {15, 93, 90, 60}},  {1, 2, {105, 93, 90, 60}},
        {3, 4, {105, 153, 90, 60}}, {0, 5, {15, 93, 60, 40}},  {5, 6, {135, 133, 60, 40}},
        {7, 8, {75, 173, 60, 40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportPictureCell(c.index, c.count), c.cell) << c.index << " of " << c.count;
}

// One unit a character: the cut rule without fonts.
double CharWidth(const QString& text)
{
    return double(text.size());
}

TEST(ReportPage, ClipTextToWidth)
{
    const QString smile = QString::fromUtf8("ab\xF0\x9F\x98\x80" "cd");  // a, b, one character of two units, c, d
    struct Case {
        QString text;
        double x, limit;
        QString clipped;
    } cases[] = {
        {"abcdef", 0, 7, "abcdef"},  // 6 < 7
        {"abcdef", 0, 6, "abcde"},   // the extent must stay under the limit
        {"abcdef", 3, 6, "ab"},
        {"abcdef", 5, 6, ""},        // nothing fits
        {"", 0, 1, ""},
        {smile, 0, 4, "ab"},         // 3 units would cut the pair in two
        {smile, 0, 5, "ab\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClipTextToWidth(c.text, c.x, c.limit, CharWidth), c.clipped) << qPrintable(c.text) << " " << c.limit;
}

TEST(ReportPage, CommentLinesAreCutAndCountedToSeven)
{
    QStringList tenLines;
    for (int i = 1; i <= 10; ++i)
        tenLines << QStringLiteral("line %1").arg(i);
    const QString longLine(200, u'x');
    struct Case {
        const char* what;
        QString text;
        QStringList printed;
    } cases[] = {
        {"empty", "", {}},
        {"ten short lines", tenLines.join("\r\n"), tenLines.mid(0, 7)},
        {"line feeds alone", "a\nb", {"a", "b"}},
        {"an empty line counts", "a\r\n\r\nb", {"a", "", "b"}},
        // From x 15 a line must end before 95: 79 characters of one unit.
        {"one long line", longLine, {QString(79, u'x'), QString(79, u'x'), QString(42, u'x')}},
        {"a long line after six", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n" + longLine, {"1", "2", "3", "4", "5", "6", QString(79, u'x')}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportCommentLines(c.text, 15, 95, CharWidth), c.printed) << c.what;
    EXPECT_EQ(ReportCommentLines(QString(1000, u'x'), 15, 95, CharWidth).size(), 7);
    // A limit that takes no character still moves on, one character a line.
    EXPECT_EQ(ReportCommentLines("abc", 15, 15, CharWidth), QStringList({"a", "b", "c"}));
}

QImage Noise()
{
    QImage noise(kReportPictureWidth, kReportPictureHeight, QImage::Format_BGR888);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xFF000000u);
    return noise;
}

int Colours(const QImage& image, const QRect& area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// Mask cells of the camera are mosaicked when the report asks for them; the
// backup set's mask only while a recording is open as a file.
TEST(ReportPage, MaskCellsOfThePicture)
{
    const QImage noise = Noise();
    const QRect cell(66, 82, 22, 17);  // row 5, column 3 of 704 x 528
    const QRect beside(88, 82, 22, 17);
    struct Case {
        const char* what;
        bool mosaic, backupMosaic, inForce;
        int maskCamera;
        bool backup;
        bool covered;
    } cases[] = {
        {"viewer mask", true, false, false, 0, false, true},
        {"viewer mask not asked for", false, true, true, 0, false, false},
        {"another camera's mask", true, false, false, 1, false, false},
        {"backup mask in force", false, true, true, 0, true, true},
        {"backup mask, no file open", false, true, false, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportContent content;
        content.mosaic = c.mosaic;
        content.backupMosaic = c.backupMosaic;
        content.backupMaskInForce = c.inForce;
        (c.backup ? content.backupMask : content.mask).rows[c.maskCamera * 32 + 5] = 1u << 3;
        const QImage out = ComposeReportPicture(noise, 0, content);
        ASSERT_EQ(out.size(), QSize(704, 528));
        EXPECT_EQ(out.copy(beside), noise.copy(beside));
        if (c.covered)
            EXPECT_EQ(Colours(out, cell), 4);  // a mosaicked cell is four blocks of one colour
        else
            EXPECT_EQ(out.copy(cell), noise.copy(cell));
    }
}

// No picture: black, with the camera's title in pure green at the top left.
TEST(ReportPage, PictureWithoutFrameIsBlackWithTheGreenTitle)
{
    ReportContent content;
    content.cameraTitles[0] = QStringLiteral("CAM1");
    content.overlayFont = ReportFont(true);
    content.overlayFont.setPixelSize(24);
    const QImage out = ComposeReportPicture(QImage(), 0, content);
    int green = 0, other = 0;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y);
            if (qRed(p) == 0 && qBlue(p) == 0 && qGreen(p) > 0) {
                green += qGreen(p) == 255;
                EXPECT_TRUE(QRect(5, 5, 120, 40).contains(x, y)) << x << "," << y;
            } else if (p != qRgb(0, 0, 0)) {
                ++other;
            }
        }
    }
    EXPECT_GT(green, 20);
    EXPECT_EQ(other, 0);
}

// The printed page as pdftotext reads it: the title (or EVENTREPORT when it
// is empty), the labels and the first seven comment lines.
TEST(ReportPage, PrintedTextsOfThePage)
{
    if (!test::HavePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    test::TempDir tmp;
    ReportContent content;
    QStringList lines;
    for (int i = 1; i <= 10; ++i)
        lines << QStringLiteral("remark%1").arg(i);
    content.comment = lines.join("\r\n");
    const QString untitled = test::PdfText(WritePdf(tmp, "untitled.pdf", content));
    for (const char* word : {"Event report", "Examples", "Comment", "Department", "Name", "remark1", "remark7"})
        EXPECT_TRUE(untitled.contains(QLatin1String(word))) << word << "\n" << qPrintable(untitled);
    EXPECT_FALSE(untitled.contains("remark8")) << qPrintable(untitled);

    content.title = QString::fromUtf8("급정거 Gate 3");
    content.secondComment = QStringLiteral("outside note");
    const QString titled = test::PdfText(WritePdf(tmp, "titled.pdf", content));
    EXPECT_TRUE(titled.contains(content.title)) << qPrintable(titled);
    EXPECT_TRUE(titled.contains("outside note")) << qPrintable(titled);
    EXPECT_FALSE(titled.contains("Event report")) << qPrintable(titled);
}

TEST(PrintJob, PagesOfADocumentOnA4Portrait)
{
    if (!test::HavePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    test::TempDir tmp;
    ReportContent content;
    content.graphPage = true;
    content.graphPicture = QImage(64, 48, QImage::Format_RGB32);
    content.graphPicture.fill(Qt::blue);
    const QString pdf = WritePdf(tmp, "two.pdf", content);
    EXPECT_EQ(test::PdfInfo(pdf, "Pages"), "2");
    EXPECT_TRUE(test::PdfInfo(pdf, "Page size").contains("(A4)")) << qPrintable(test::PdfInfo(pdf, "Page size"));
    EXPECT_EQ(test::PdfInfo(pdf, "Page rot"), "0");
    EXPECT_EQ(test::PdfInfo(pdf, "Title"), "DRIVERECORDER");
}

TEST(PrintJob, FailuresAreReported)
{
    PrintDocument empty;
    empty.name = QStringLiteral("x");
    QByteArray pdf;
    EXPECT_FALSE(PrintToPdf(empty, &pdf).ok);  // no pages, no routine

    // A device that cannot start the document.
    QPdfWriter writer(QStringLiteral("/nonexistent-folder/x.pdf"));
    ReportContent content;
    const PrintResult r = PrintPages(writer, ReportDocument(content));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

}  // namespace
}  // namespace tl
