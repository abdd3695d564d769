// The report title dialog, the page-count confirmation and the preview
// window, driven as a user drives them (offscreen): the comment rebuilt from
// the lines the edit box shows, typing limits, Enter and Escape, printing to
// a PDF file, and the preview's sheet drawn as the printed page.
#include "player/export/print/DlgPrintPreview.h"
#include "player/export/print/DlgPrintTitle.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "tests/player/export/print/PrintSupport.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPageLayout>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tl {
namespace {

class PrintDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadLanguageFile(0, LangProgram::Player, QStringLiteral(TL_LANG_DIR)); }
};

// A comment box of a fixed font (12 pixels: it wraps at 189 pixels).
void FixComment(CDlgPrintTitle& dlg)
{
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    dlg.CommentBox()->SetReportFont(mono);
}

QString RebuiltComment(const QString& typedOrLoaded)
{
    CDlgPrintTitle dlg;
    FixComment(dlg);
    dlg.comment = typedOrLoaded;
    dlg.InitDialog();
    dlg.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.OnOK();
    return dlg.comment;
}

// One long line that the box wraps reaches the report as the box's lines,
// joined with CR LF, each within the box's width; nothing is lost. In the
// report's own font the box's lines are printed as they stand.
TEST_F(PrintDialogs, CommentIsRebuiltFromTheDisplayedLines)
{
    const QString text = QStringLiteral("Stopped hard at the gate after a car came out of the yard without looking");
    const QString rebuilt = RebuiltComment(text);
    const QStringList lines = rebuilt.split(QStringLiteral("\r\n"));
    EXPECT_GE(lines.size(), 3) << qPrintable(rebuilt);
    EXPECT_FALSE(rebuilt.contains(u'\n') && !rebuilt.contains(QStringLiteral("\r\n")));
    EXPECT_EQ(lines.join(u' '), text);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    for (const QString& line : lines)
        EXPECT_LE(QFontMetrics(mono).horizontalAdvance(line), 189) << qPrintable(line);

    struct Case {
        QString in, out;
    } cases[] = {
        {"", ""},
        {"abc   \r\ndef", "abc\r\ndef"},    // trailing spaces dropped
        {"  indented", "  indented"},      // leading spaces kept
        {"one\r\n\r\nthree", "one\r\n\r\nthree"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RebuiltComment(c.in), c.out) << qPrintable(c.in);

    // In the box's own font each line it shows is printed as one line.
    for (const QString& typed : {QStringLiteral("Stopped hard at the gate after a car came out of the yard. Driver "
                                                "unhurt, bumper scratched."),
                                 QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"),
                                 QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"
                                                "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii")}) {
        CDlgPrintTitle dlg;
        dlg.comment = typed;
        dlg.InitDialog();
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.OnOK();
        EXPECT_GE(dlg.comment.count(QStringLiteral("\r\n")), 1) << qPrintable(dlg.comment);
        EXPECT_EQ(ReportPrintedComment(dlg.comment), dlg.comment.split(QStringLiteral("\r\n")));
    }
}

TEST_F(PrintDialogs, TypingStopsAtTheLimitsLoadedTextStaysWhole)
{
    CDlgPrintTitle dlg;
    dlg.title = QStringLiteral("A title of twenty-two");
    dlg.InitDialog();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.TitleEdit()->text(), dlg.title);  // loaded whole

    dlg.TitleEdit()->clear();
    QTest::keyClicks(dlg.TitleEdit(), QStringLiteral("abcdefghijklmnopqrst"));
    EXPECT_EQ(dlg.TitleEdit()->text(), QStringLiteral("abcdefghijklmno"));

    // 100 characters as stored; a line end takes two.
    dlg.CommentBox()->setFocus();
    QTest::keyClicks(dlg.CommentBox(), QString(97, u'x'));
    QTest::keyClick(dlg.CommentBox(), Qt::Key_Return);
    QTest::keyClicks(dlg.CommentBox(), QStringLiteral("yz"));
    EXPECT_EQ(dlg.CommentBox()->toPlainText(), QString(97, u'x') + u'\n' + u'y');
}

TEST_F(PrintDialogs, EnterAndEscape)
{
    CDlgPrintTitle dlg;
    dlg.InitDialog();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.TitleEdit()->setFocus();
    QTest::keyClick(dlg.TitleEdit(), Qt::Key_Return);
    QTest::keyClick(dlg.TitleEdit(), Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 0);

    dlg.CommentBox()->setFocus();
    QTest::keyClicks(dlg.CommentBox(), QStringLiteral("a"));
    QTest::keyClick(dlg.CommentBox(), Qt::Key_Return);
    QTest::keyClicks(dlg.CommentBox(), QStringLiteral("b"));
    EXPECT_EQ(dlg.CommentBox()->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(dlg.CommentBox(), Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(PrintDialogs, ChoicesAfterOk)
{
    CDlgPrintTitle dlg;
    dlg.InitDialog();
    EXPECT_EQ(dlg.windowTitle(), GetLangText(u"ToolTip", u"PRINTIMAGE"));
    dlg.OnOK();
    EXPECT_EQ(dlg.cameraMask, 1);
    EXPECT_EQ(dlg.mosaic, 1);
    EXPECT_EQ(dlg.backupMosaic, 1);
    EXPECT_EQ(dlg.mapFlag, 0);
    EXPECT_EQ(dlg.graphFlag, 0);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    CDlgPrintTitle other;
    other.InitDialog();
    other.findChild<QCheckBox*>(QStringLiteral("ctl1085"))->setChecked(false);
    other.findChild<QCheckBox*>(QStringLiteral("ctl1089"))->setChecked(false);
    other.OnOK();
    EXPECT_EQ(other.mosaic, 0);
    EXPECT_EQ(other.backupMosaic, 0);
}

TEST_F(PrintDialogs, PageCountConfirmation)
{
    for (const int pages : {1, 2}) {
        CDlgPrintPage dlg;
        dlg.pageCount = pages;
        dlg.InitDialog();
        QString want = GetLangText(u"Message", u"PRINTPAGENUM");
        want.replace(QStringLiteral("$$$"), QString::number(pages));
        EXPECT_EQ(dlg.PagesLabel()->text(), want);
        EXPECT_FALSE(want.contains(QStringLiteral("$$$")));
        dlg.OnOK();
        EXPECT_EQ(dlg.pageCount, pages);
    }
}

TEST(PrintPreviewRules, SheetsInThePageArea)
{
    // An area of 800 x 617: sheets 597 high and 422 wide.
    const QRect area(20, 70, 800, 617);
    const auto one = PreviewPageRects(area, 420, 1);
    EXPECT_EQ(one[0], QRect(420 - 211, 80, 422, 597));
    // Two sheets side by side in a wide area keep the full height.
    const auto wide = PreviewPageRects(QRect(20, 70, 1400, 617), 720, 2);
    EXPECT_EQ(wide[0], QRect(30 + (690 - 422) / 2, 80, 422, 597));
    EXPECT_EQ(wide[1], QRect(30 + 690 + (690 - 422) / 2, 80, 422, 597));
    // In a narrow one they shrink instead of overlapping, in proportion.
    const auto narrow = PreviewPageRects(area, 420, 2);
    EXPECT_EQ(narrow[0].width(), 390);
    EXPECT_EQ(narrow[0].height(), 551);
    EXPECT_LE(narrow[0].right(), narrow[1].left());
    EXPECT_GE(narrow[0].left(), 30);
    EXPECT_LE(narrow[1].right(), 810);
}

TEST(PrintPreviewRules, PrinterIsKeptA4Portrait)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A3));
    printer.setPageOrientation(QPageLayout::Landscape);
    EXPECT_TRUE(KeepA4Portrait(printer));  // landscape refused, with a message
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    EXPECT_FALSE(KeepA4Portrait(printer));  // another paper: A4 without a message
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
}

// A preview that answers the page-count question itself.
class TestPreview : public CDlgPrintPreview {
public:
    bool answer = true;
    int asked = 0;

protected:
    bool ConfirmPrint(int pageCount) override
    {
        ++asked;
        EXPECT_EQ(pageCount, 1);
        return answer;
    }
    QString AskPdfFile() override { return {}; }
};

ReportContent SampleContent()
{
    ReportContent content;
    content.title = QStringLiteral("Gate 3");
    content.comment = QStringLiteral("Stopped hard.\r\nDriver unhurt.");
    content.cameraTitles[0] = QStringLiteral("CAM1");
    content.pictures[0] = QImage(64, 48, QImage::Format_RGB32);
    content.pictures[0].fill(QColor(200, 40, 40));
    return content;
}

TEST_F(PrintDialogs, PreviewPrintsThePageToAPdfFile)
{
    if (!test::HavePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    test::TempDir tmp;
    TestPreview preview;
    preview.SetContent(SampleContent());
    preview.Printer().setOutputFormat(QPrinter::PdfFormat);

    // Cancelled at the page count: nothing printed, nothing said.
    const QString pdf = tmp.file(QStringLiteral("report.pdf"));
    preview.Printer().setOutputFileName(pdf);
    preview.answer = false;
    {
        MessageRecorder boxes;
        preview.OnPrint();
        EXPECT_TRUE(boxes.shown.empty());
    }
    EXPECT_FALSE(QFileInfo::exists(pdf));

    preview.answer = true;
    {
        MessageRecorder boxes;
        preview.OnPrint();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, GetLangText(u"Message", u"PRINTOK"));
    }
    EXPECT_EQ(test::PdfInfo(pdf, "Pages"), "1");
    EXPECT_TRUE(test::PdfInfo(pdf, "Page size").contains("(A4)"));
    EXPECT_EQ(test::PdfInfo(pdf, "Title"), GetLangText(u"GUI", u"DRIVERECORDER"));
    const QString text = test::PdfText(pdf);
    EXPECT_TRUE(text.contains("Gate 3") && text.contains("Driver unhurt.")) << qPrintable(text);
    // On paper the picture cell is where it is on every sheet.
    const QImage page = test::PdfPicture(pdf, 100);
    const QRgb inside = page.pixel(int(100 * page.width() / 210.0), int(150 * page.width() / 210.0));
    EXPECT_GT(qRed(inside), 150);

    // A file that cannot be written: PRINTERROR.
    preview.Printer().setOutputFileName(tmp.file(QStringLiteral("no/folder/r.pdf")));
    MessageRecorder boxes;
    preview.OnPrint();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, GetLangText(u"Message", u"PRINTERROR"));
}

// The preview's sheet is the printed page: the same drawing at the sheet's
// size, the picture cell at the same millimetres.
TEST_F(PrintDialogs, PreviewSheetIsThePrintedPage)
{
    TestPreview preview;
    ReportContent content = SampleContent();
    content.pictures[0] = QImage();  // a black cell, to find it
    preview.SetContent(content);
    preview.resize(900, 1000);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    CPrintPage* sheet = preview.Page(0);
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_FALSE(preview.Page(1)->isVisible());
    EXPECT_NEAR(double(sheet->height()) / sheet->width(), 297.0 / 210.0, 0.01);

    const QImage shown = sheet->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage drawn(sheet->size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        RenderReportPage(painter, drawn.size(), preview.Content(), ReportTexts::Load());
    }
    EXPECT_EQ(shown, drawn);
    const double px = 210.0 / shown.width();
    const auto [left, right] = test::DarkSpan(shown, true, 153, 2, 208);
    EXPECT_NEAR(left, 15, 2 * px);
    EXPECT_NEAR(right, 195, 2 * px);
}

// Without a printer the preview says so once and prints to a PDF file.
TEST_F(PrintDialogs, WithoutAPrinterThePreviewSaysSo)
{
    TestPreview preview;
    if (preview.HasInstalledPrinter())
        GTEST_SKIP() << "a printer is installed here";
    EXPECT_EQ(preview.Printer().outputFormat(), QPrinter::PdfFormat);
    MessageRecorder boxes;
    QTimer::singleShot(0, &preview, &QDialog::reject);
    EXPECT_EQ(preview.DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, GetLangText(u"Message", u"CHECKPRINTER"));
}

}  // namespace
}  // namespace tl
