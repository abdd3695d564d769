// The print preview of the player's printed forms: the pages of a document
// on white sheets laid side by side in a window, a button bar with PRINT,
// SETUP and CLOSE, and the printer the pages go to. The pages on screen and
// on paper are drawn by the document's one routine (PrintJob.h).
//
// The printer is the desktop's default printer (else the first one
// installed); without any printer the pages go to a PDF file the user names
// when printing. The sheet is always A4 portrait.
#pragma once

#include "player/export/print/PrintJob.h"

#include <QDialog>
#include <QPrinter>
#include <QWidget>

#include <array>
#include <memory>

class QGroupBox;
class QHBoxLayout;
class QPushButton;

namespace tl {

class PrintPreviewDialog;

// One sheet of the preview: white, with the document's page drawn on it.
class CPrintPage : public QWidget {
    Q_OBJECT
public:
    CPrintPage(PrintPreviewDialog& owner, int page, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    PrintPreviewDialog& m_owner;
    int m_page;
};

// The sheets' rectangles in a page area: the area shrunk by 10 pixels on
// every side gives the height, the paper's proportion the width (smaller
// sheets when they would not fit side by side); one sheet is centred on
// clientCentreX, two sheets are centred in the area's halves.
std::array<QRect, 2> PreviewPageRects(const QRect& pageArea, int clientCentreX, int sheets);

// Forces A4 portrait on a printer the user has set up; true when it had to
// turn a landscape choice back (the user is told).
bool KeepA4Portrait(QPrinter& printer);

class PrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    enum : int {
        kComment = 1038,
        kPrint = 1039,
        kSetup = 1040,
        kClose = 1037,
        kButtonBar = 1233,
        kPageBox = 1234,
        kPageArea = 1237,
    };

    explicit PrintPreviewDialog(QWidget* parent = nullptr);
    ~PrintPreviewDialog() override;

    // The document shown and printed; its first two pages are shown.
    void SetDocument(PrintDocument document);
    const PrintDocument& Document() const { return m_document; }

    // Runs the preview modally over `frame` (the main frame's rectangle; an
    // empty one keeps the window's own size). Without a printer installed it
    // first says so (CHECKPRINTER) and prints to a PDF file.
    int DoModal(const QRect& frame = {});

    // PRINT: the page-count confirmation, then every page onto the printer.
    void OnPrint();
    // SETUP: the printer dialog; A4 portrait is kept.
    void OnSetup();

    QPrinter& Printer() { return *m_printer; }
    bool HasInstalledPrinter() const { return m_installedPrinter; }
    CPrintPage* Page(int index) const { return m_pages[std::size_t(index)]; }
    QHBoxLayout* ButtonBar() const { return m_buttons; }

    // Draws page `page` of the document onto a sheet of `target` pixels.
    void PaintPage(QPainter& painter, int page, QSize target);
    // Places the sheets again (after a resize or a new document).
    void LayoutPages();

    // The report window's form of the dialog (the driving analysis's
    // reports): the first page stretched over the whole client area but a
    // strip of 30 pixels at the bottom, the settings button (SETTINGS) at the
    // strip's left end and PRINT at its right end, no button bar and no page
    // question. Message boxes carry boxTitle.
    void UseReportLayout(const QString& boxTitle);
    // The report form's texts in the language loaded now: the message boxes'
    // caption and the two buttons' labels.
    void SetReportTexts(const QString& boxTitle);
    bool ReportLayout() const { return m_reportLayout; }
    QPushButton* PrintButton() const { return m_print; }
    QPushButton* SetupButton() const { return m_setup; }

protected:
    // The question asked before printing: the page-count dialog. True to print.
    virtual bool ConfirmPrint(int pageCount);
    // The PDF file the pages go to when there is no printer; empty: none.
    virtual QString AskPdfFile();
    void resizeEvent(QResizeEvent* e) override;

private:
    std::unique_ptr<QPrinter> m_printer;
    bool m_installedPrinter = false;
    PrintDocument m_document;
    QGroupBox* m_buttonBar;
    QGroupBox* m_pageBox;
    QHBoxLayout* m_buttons;
    std::array<CPrintPage*, 2> m_pages{};
    QPushButton* m_print;
    QPushButton* m_setup;
    QPushButton* m_close;
    QString m_boxTitle;
    bool m_reportLayout = false;
    bool m_toldNoPrinter = false;
};

}  // namespace tl
