/*
 * Shows up to two pages of a document as white sheets and sends the whole document to a printer or
 * a PDF file. SetDocument stores the document; the sheets' paint events reach its drawing routine
 * through PaintPage, and OnPrint reaches the same routine through PrintPages. The constructor
 * picks the printer and builds the widgets, and LayoutPages places them in the button-bar form or
 * the report form. The paper rule of KeepA4Portrait is applied at construction, after an accepted
 * setup dialog and again right before printing.
 */
#include "player/export/print/PrintPreview.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "player/core/Log.h"
#include "player/export/print/DlgPrintTitle.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>

#include <cmath>

namespace tl {
namespace {

// Millimetres, but here only the proportion of the two counts: it sizes the sheets in
// PreviewPageRects.
constexpr double kPaperWidth = 210.0;
constexpr double kPaperHeight = 297.0;

QString Gui(const char* key)
{
    const QString k = QLatin1String(key);
    return GetLangText(u"GUI", k, k);
}

QString Msg(const char* key)
{
    const QString k = QLatin1String(key);
    return GetLangText(u"Message", k, k);
}

QString BoxTitle()
{
    return GetLangText(u"ToolTip", u"PRINTIMAGE", QStringLiteral("PRINTIMAGE"));
}

QPushButton* Button(const char* key, int id, QWidget* parent)
{
    auto* b = new QPushButton(Gui(key), parent);
    // An id of 1039 gives the object name ctl1039.
    b->setObjectName(QStringLiteral("ctl%1").arg(id));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one
    // of them.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// ---- CPrintPage ---------------------------------------------------------------

CPrintPage::CPrintPage(PrintPreviewDialog& owner, int page, QWidget* parent)
    : QWidget(parent), m_owner(owner), m_page(page)
{
    // paintEvent covers the full rectangle itself, so Qt may skip erasing the background. A paint
    // that left a part uncovered would show stale pixels there.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPrintPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    m_owner.PaintPage(painter, m_page, size());
}

// ---- layout and paper rules ---------------------------------------------------

std::array<QRect, 2> PreviewPageRects(const QRect& pageArea, int clientCentreX, int sheets)
{
    const QRect area = pageArea.adjusted(10, 10, -10, -10);
    int height = std::max(0, area.height());
    int width = int(kPaperWidth * height / kPaperHeight);
    // A window too narrow for the sheets at full height gets smaller sheets
    // rather than overlapping ones.
    const int room = std::max(0, sheets <= 1 ? area.width() : area.width() / 2);
    // In a client area of 900 x 800 the shrunk area is 840 x 691, which gives a width of 488. One
    // sheet keeps that size; two sheets have 420 pixels each, so both become 420 x 594.
    if (width > room) {
        width = room;
        height = int(kPaperHeight * width / kPaperWidth);
    }
    std::array<QRect, 2> rects{};
    // With one sheet the second rectangle stays null, and LayoutPages hides the widget that gets
    // it.
    if (sheets <= 1) {
        rects[0] = QRect(clientCentreX - width / 2, area.top(), width, height);
        return rects;
    }
    const int half = area.width() / 2;
    rects[0] = QRect(area.left() + (half - width) / 2, area.top(), width, height);
    rects[1] = QRect(area.left() + half + (half - width) / 2, area.top(), width, height);
    return rects;
}

bool KeepA4Portrait(QPrinter& printer)
{
    // Read before the change below, because the result tells the caller whether a landscape choice
    // was undone.
    const bool landscape = printer.pageLayout().orientation() != QPageLayout::Portrait;
    if (landscape)
        printer.setPageOrientation(QPageLayout::Portrait);
    if (printer.pageLayout().pageSize().id() != QPageSize::A4)
        printer.setPageSize(QPageSize(QPageSize::A4));
    // Makes the paint area the full sheet instead of the printable part, as the drawing routine
    // expects of its target size.
    printer.setFullPage(true);
    return landscape;
}

// ---- PrintPreviewDialog ---------------------------------------------------------

PrintPreviewDialog::PrintPreviewDialog(QWidget* parent)
    : QDialog(parent),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      m_buttonBar(new QGroupBox(this)),
      m_pageBox(new QGroupBox(this)),
      m_buttons(new QHBoxLayout(m_buttonBar)),
      m_boxTitle(BoxTitle())
{
    setWindowTitle(BoxTitle());
    m_buttonBar->setObjectName(QStringLiteral("ctl%1").arg(kButtonBar));
    m_pageBox->setObjectName(QStringLiteral("ctl%1").arg(kPageBox));

    // The printer: the desktop's default, else the first installed; none
    // means a PDF file.
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() && !QPrinterInfo::availablePrinters().isEmpty())
        info = QPrinterInfo::availablePrinters().constFirst();
    // Settled once here. A printer chosen later in the setup dialog does not change it, so OnPrint
    // also looks at the printer's current output format.
    m_installedPrinter = !info.isNull();
    if (m_installedPrinter)
        m_printer->setPrinterName(info.printerName());
    else
        m_printer->setOutputFormat(QPrinter::PdfFormat);
    KeepA4Portrait(*m_printer);

    QPushButton* print = m_print = Button("PRINT", kPrint, m_buttonBar);
    QPushButton* setup = m_setup = Button("SETUP", kSetup, m_buttonBar);
    QPushButton* close = m_close = Button("CLOSE", kClose, m_buttonBar);
    print->setShortcut(QKeySequence::Print);
    m_buttons->addWidget(print);
    m_buttons->addWidget(setup);
    m_buttons->addWidget(close);
    m_buttons->addStretch();
    connect(print, &QPushButton::clicked, this, &PrintPreviewDialog::OnPrint);
    connect(setup, &QPushButton::clicked, this, &PrintPreviewDialog::OnSetup);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    for (int i = 0; i < 2; ++i) {
        m_pages[std::size_t(i)] = new CPrintPage(*this, i, this);
        m_pages[std::size_t(i)]->setObjectName(QStringLiteral("page%1").arg(i + 1));
    }
    // Comes after the sheets are made, since a resize event leads to LayoutPages, which uses both
    // of them.
    resize(900, 800);
}

PrintPreviewDialog::~PrintPreviewDialog() = default;

void PrintPreviewDialog::SetDocument(PrintDocument document)
{
    m_document = std::move(document);
    m_printer->setDocName(m_document.name);
    // A new page count can switch between one and two sheets, so the sheets are placed before they
    // are repainted.
    LayoutPages();
    for (CPrintPage* page : m_pages)
        page->update();
}

void PrintPreviewDialog::PaintPage(QPainter& painter, int page, QSize target)
{
    // Without a drawing routine, or for a second sheet of a one-page document, nothing is drawn
    // and the sheet stays white.
    if (m_document.drawPage && page < m_document.pageCount)
        m_document.drawPage(painter, page, target);
}

void PrintPreviewDialog::UseReportLayout(const QString& boxTitle)
{
    m_reportLayout = true;
    m_buttonBar->hide();
    m_pageBox->hide();
    m_close->hide();
    // Both buttons sit inside the button bar hidden above and would vanish with it. They become
    // children of the dialog itself, and show() is needed because setParent() hides a widget.
    for (QPushButton* b : {m_print, m_setup}) {
        m_buttons->removeWidget(b);
        b->setParent(this);
        b->show();
    }
    SetReportTexts(boxTitle);
    LayoutPages();
}

void PrintPreviewDialog::SetReportTexts(const QString& boxTitle)
{
    m_boxTitle = boxTitle;
    m_print->setText(Gui("PRINT"));
    m_setup->setText(Gui("SETTINGS"));
}

void PrintPreviewDialog::LayoutPages()
{
    const QRect client = rect();
    if (m_reportLayout) {
        // The page fills the window above a strip of 30 pixels.
        const int cx = client.width();
        const int cy = client.height();
        // The max keeps the height from going negative in a window lower than the strip.
        m_pages[0]->setGeometry(0, 0, cx, std::max(0, cy - 30));
        m_pages[0]->show();
        m_pages[1]->hide();
        // The buttons are 25 high and start 27 above the bottom edge, which leaves 2 pixels below
        // them. In a window 900 wide PRINT runs from x 818 to 898.
        m_setup->setGeometry(2, cy - 27, 120, 25);
        m_print->setGeometry(cx - 82, cy - 27, 80, 25);
        return;
    }
    // This is 59: the bar ends at 5 + 44 = 49, and a gap of 10 follows before the page box.
    const int top = 10 + 44 + 5;
    m_buttonBar->setGeometry(10, 5, client.width() - 20, 44);
    m_pageBox->setGeometry(10, top, client.width() - 20, client.height() - top - 10);
    const QRect pageArea(20, top + 10, client.width() - 40, client.height() - top - 30);
    // Five pages still show two sheets, and a page count of 0 shows one blank sheet.
    const int sheets = std::clamp(m_document.pageCount, 1, 2);
    const auto rects = PreviewPageRects(pageArea, client.center().x(), sheets);
    for (int i = 0; i < 2; ++i) {
        CPrintPage* page = m_pages[std::size_t(i)];
        page->setGeometry(rects[std::size_t(i)]);
        page->setVisible(i < sheets);
        // The sheets are siblings of the page box, not its children, so they are raised to stand
        // in front of it.
        page->raise();
    }
}

void PrintPreviewDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    LayoutPages();
}

int PrintPreviewDialog::DoModal(const QRect& frame)
{
    if (!m_installedPrinter) {
        ShowMessage(Msg("CHECKPRINTER"), m_boxTitle, MB_OK | MB_ICONINFORMATION, this);
        // Remembered so that OnPrint does not repeat the same message.
        m_toldNoPrinter = true;
    }
    if (frame.isValid())
        setGeometry(frame);
    // Called directly because a window that keeps its size may get no resize event, while the
    // document or form may have changed.
    LayoutPages();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool PrintPreviewDialog::ConfirmPrint(int pageCount)
{
    if (m_reportLayout)
        return true;  // one page, printed as it shows
    CDlgPrintPage confirm(this);
    confirm.pageCount = pageCount;
    return confirm.DoModal() == IDOK;
}

QString PrintPreviewDialog::AskPdfFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A document named Trip is offered as Trip.pdf, one without a name as report.pdf.
    const QString name = (m_document.name.isEmpty() ? QStringLiteral("report") : m_document.name) + QStringLiteral(".pdf");
    return QFileDialog::getSaveFileName(this, m_boxTitle, QDir(folder).filePath(name), QStringLiteral("PDF (*.pdf)"));
}

void PrintPreviewDialog::OnPrint()
{
    if (!ConfirmPrint(m_document.pageCount))
        return;
    // The chosen file name stays on the printer, so a second print from this window does not ask
    // again.
    if (m_printer->outputFormat() == QPrinter::PdfFormat && m_printer->outputFileName().isEmpty()) {
        // Without a printer the user is told once where the page goes.
        if (!m_installedPrinter && !m_toldNoPrinter) {
            ShowMessage(Msg("CHECKPRINTER"), m_boxTitle, MB_OK | MB_ICONINFORMATION, this);
            m_toldNoPrinter = true;
        }
        const QString file = AskPdfFile();
        // An empty name means the file dialog was cancelled; nothing is printed and the next try
        // asks again.
        if (file.isEmpty())
            return;
        m_printer->setOutputFileName(file);
    }
    // Applied again because Printer() lets callers change the printer between the setup and this
    // point.
    KeepA4Portrait(*m_printer);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const PrintResult result = PrintPages(*m_printer, m_document, [this] { m_printer->abort(); });
    // Restored before the message boxes below, which would otherwise stand under a wait cursor.
    QGuiApplication::restoreOverrideCursor();
    if (!result.ok) {
        TL_WRITE_LOG("Printing %s failed: %s", m_document.name.toUtf8().constData(),
                     result.error.toUtf8().constData());
        // The user gets a general text; the exact reason goes to the log line above.
        ShowMessage(Msg("PRINTERROR"), m_boxTitle, MB_OK | MB_ICONERROR, this);
        return;
    }
    m_pages[0]->update();
    ShowMessage(Msg("PRINTOK"), m_boxTitle, MB_OK | MB_ICONINFORMATION, this);
}

void PrintPreviewDialog::OnSetup()
{
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    // The dialog only chooses the printer here: its button says OK.
    if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
        // A native print dialog has no Qt button box to find, so both lookups may give null; the
        // button then keeps its own label.
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
            ok->setText(Gui("OK"));
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only a landscape choice brings the warning. Another paper size is turned back to A4 without
    // a word.
    if (KeepA4Portrait(*m_printer))
        ShowMessage(Msg("NOTSUPPORTLANDSCAPE"), m_boxTitle, MB_OK | MB_ICONWARNING, this);
    LayoutPages();
}

}  // namespace tl
