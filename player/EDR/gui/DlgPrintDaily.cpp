/*
 * Sets up, places and draws report windows on top of the shared print preview. The free functions
 * do the work that does not depend on the report's content, and the zoom report uses them too. The
 * daily window gives the preview a document whose draw callback leads back to DrawPage, which
 * paints from the copies stored by SetAnalysisResult. Storing a result does not repaint, so
 * ShowReport and LanguageChanged ask the page for an update themselves.
 */
#include "DlgPrintDaily.h"

#include "common/LangText.h"
#include "player/EDR/EDADatabase.h"
#include "player/core/BmpCtrl.h"
#include "player/core/ViewerSettings.h"

#include <QPushButton>

namespace tl {

// The division by 29 is a whole-number one and comes before the multiplication. For a 1600 x 1000
// area at 0,0: x and y are 10, height is 950 - 10 = 940, 940 / 29 gives 32, and width is 20 x 32 -
// 10 = 630. The lower bound of 1 keeps the rectangle from being empty on a very small area.
QRect ReportWindowRect(const QRect& m)
{
    // The rule works with the right and bottom edges past the last pixel.
    const int x = m.left() + 10;
    const int y = m.top() + 10;
    const int height = (m.top() + m.height() - 50) - y;
    const int width = 20 * (height / 29) - x;
    return QRect(x, y, std::max(1, width), std::max(1, height));
}

void PlaceReportWindow(QWidget& dialog, const QRect& monitor)
{
    const QRect outer = ReportWindowRect(monitor);
    // The decoration as the window system drew it last, else a title bar's.
    QMargins frame(0, 30, 0, 0);
    // The real frame can be measured only while the window is shown with a decoration; otherwise
    // the 30 pixel title bar above stands in.
    if (dialog.isVisible() && dialog.frameGeometry() != dialog.geometry()) {
        const QRect f = dialog.frameGeometry();
        const QRect g = dialog.geometry();
        frame = QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    }
    // setGeometry places the client area without its frame, so the frame is taken off first. With
    // the fallback, an outer 630 x 940 at 10,10 becomes a client area of 630 x 910 at 10,40.
    dialog.setGeometry(outer.marginsRemoved(frame));
}

void MakeReportWindow(PrintPreviewDialog& dialog, const QString& objectName,
                      std::function<void(QPainter&, QSize)> draw)
{
    dialog.setObjectName(objectName);
    dialog.UseReportLayout(QString());
    dialog.PrintButton()->setObjectName(QStringLiteral("ctl%1").arg(CDlgPrintDaily::IDC_REPORT_PRINT));
    dialog.SetupButton()->setObjectName(QStringLiteral("ctl%1").arg(CDlgPrintDaily::IDC_REPORT_SETTING));
    PrintDocument document;
    // The page number is ignored, since every page asked for gets the same drawing.
    document.drawPage = [draw = std::move(draw)](QPainter& painter, int, QSize target) { draw(painter, target); };
    dialog.SetDocument(std::move(document));
    dialog.resize(ReportWindowRect(QRect(0, 0, 1600, 1000)).size());
}

void SetReportWindowTexts(PrintPreviewDialog& dialog, const QString& title, const QString& documentName)
{
    dialog.setWindowTitle(title);
    dialog.SetReportTexts(GetLangText(u"GUI", u"PRINT", QStringLiteral("PRINT")));
    // The document is set again only when its name differs; the copy keeps the draw callback.
    if (dialog.Document().name != documentName) {
        PrintDocument document = dialog.Document();
        document.name = documentName;
        dialog.SetDocument(std::move(document));
    }
}

CDlgPrintDaily::CDlgPrintDaily(const ViewerSettingsValues* settings, const CBmpCtrl* form, QWidget* parent)
    : PrintPreviewDialog(parent), m_settings(settings), m_form(form)
{
    MakeReportWindow(*this, QStringLiteral("DlgPrintDaily"),
                     [this](QPainter& painter, QSize target) { DrawPage(painter, target); });
    setTexts();
}

void CDlgPrintDaily::setTexts()
{
    SetReportWindowTexts(*this, GetLangText(u"GUI", u"PRINTDAILY", QStringLiteral("PRINTDAILY")),
                         DailyReportDocumentName());
}

void CDlgPrintDaily::SetAnalysisResult(const EDAResult& result, DailyChartData chart)
{
    // Later changes in the database do not reach the page, as both parts are held here by value.
    m_result = result;
    m_chart = std::move(chart);
    m_filled = true;
}

void CDlgPrintDaily::SetAnalysisResult(const CEDADatabase& db)
{
    SetAnalysisResult(db.result, TakeDailyChart(db));
}

void CDlgPrintDaily::ShowReport(const QRect& monitor)
{
    // The texts are taken again at each showing, before the window appears.
    setTexts();
    PlaceReportWindow(*this, monitor);
    show();
    raise();
    activateWindow();
    // show() does nothing on a window already visible, so a new result needs this update to be
    // painted.
    Page(0)->update();
}

void CDlgPrintDaily::LanguageChanged()
{
    setTexts();
    Page(0)->update();
}

void CDlgPrintDaily::DrawPage(QPainter& painter, QSize target) const
{
    static const ViewerSettingsValues defaults;
    const ViewerSettingsValues& s = m_settings ? *m_settings : defaults;
    const QImage form = m_form ? m_form->bitmap : QImage();
    // Until a result has been set the chart is passed as null, while m_result is passed in its
    // initial state.
    DrawDailyReport(painter, target, form, m_result, m_filled ? &m_chart : nullptr, s.edr, s.useMile,
                    s.speedDisplay);
}

}  // namespace tl
