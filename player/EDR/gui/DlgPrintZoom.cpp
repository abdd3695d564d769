/*
 * Prints the picture of the zoom graph together with the drive's figures. Window set-up, texts and
 * placement come from the helpers declared in DlgPrintDaily.h. The picture is a stored copy that
 * changes only through SetCapture, whereas the figures are read through the database reference at
 * each drawing.
 */
#include "DlgPrintZoom.h"

#include "DlgPrintDaily.h"

#include "common/LangText.h"
#include "player/EDR/EDADatabase.h"
#include "player/EDR/report/ZoomReport.h"
#include "player/core/BmpCtrl.h"
#include "player/core/ViewerSettings.h"

namespace tl {

CDlgPrintZoom::CDlgPrintZoom(const CEDADatabase& db, const ViewerSettingsValues* settings, const CBmpCtrl* form,
                             QWidget* parent)
    : PrintPreviewDialog(parent), m_db(db), m_settings(settings), m_form(form)
{
    MakeReportWindow(*this, QStringLiteral("DlgPrintZoom"),
                     [this](QPainter& painter, QSize target) { DrawPage(painter, target); });
    setTexts();
}

void CDlgPrintZoom::setTexts()
{
    SetReportWindowTexts(*this, GetLangText(u"ToolTip", u"ZOOM", QStringLiteral("ZOOM")), ZoomReportDocumentName());
}

void CDlgPrintZoom::SetCapture(const QImage& capture)
{
    m_capture = capture;
    Page(0)->update();
}

void CDlgPrintZoom::ShowReport(const QImage& capture, const QRect& monitor)
{
    // The picture is stored before the window is shown, so the first painting already has it.
    SetCapture(capture);
    setTexts();
    PlaceReportWindow(*this, monitor);
    show();
    raise();
    activateWindow();
}

void CDlgPrintZoom::LanguageChanged()
{
    setTexts();
    Page(0)->update();
}

void CDlgPrintZoom::DrawPage(QPainter& painter, QSize target) const
{
    static const ViewerSettingsValues defaults;
    // Settings are read at each drawing, so a changed unit appears at the next repaint.
    const ViewerSettingsValues& s = m_settings ? *m_settings : defaults;
    const QImage form = m_form ? m_form->bitmap : QImage();
    DrawZoomReport(painter, target, form, m_db.result, m_capture, s.edr, s.useMile);
}

}  // namespace tl
