// The zoom-graph report window: the report page (the zoom graph's picture
// taken at its PRINT and the drive's figures) over the client area, the
// printer settings button at the bottom left and PRINT at the bottom right;
// the shared print preview in its report form, as the daily report window.
// The figures are the database's at each drawing. Made hidden once and
// kept; closing hides it. GUI thread only.
#pragma once

#include "player/export/print/PrintPreview.h"

#include <QImage>

namespace tl {

class CBmpCtrl;
class CEDADatabase;
struct ViewerSettingsValues;

class CDlgPrintZoom : public PrintPreviewDialog {
    Q_OBJECT
public:
    enum : int { IDC_REPORT_PRINT = 1337, IDC_REPORT_SETTING = 1338 };

    // settings may be null (the defaults), form null (a white page); the
    // database, settings and form must outlive the window.
    CDlgPrintZoom(const CEDADatabase& db, const ViewerSettingsValues* settings, const CBmpCtrl* form,
                  QWidget* parent = nullptr);

    // The zoom graph's picture, kept until the next PRINT of the zoom window.
    void SetCapture(const QImage& capture);
    const QImage& Capture() const { return m_capture; }

    // The zoom window's PRINT: the picture kept, the window placed on the
    // monitor, shown and made the active window.
    void ShowReport(const QImage& capture, const QRect& monitor);

    void DrawPage(QPainter& painter, QSize target) const;

    // The language changed: the title, the buttons and the page again.
    void LanguageChanged();

private:
    void setTexts();

    const CEDADatabase& m_db;
    const ViewerSettingsValues* m_settings;
    const CBmpCtrl* m_form;
    QImage m_capture;
};

}  // namespace tl
