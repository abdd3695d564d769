// The daily report window: the report page over the whole client area, the
// printer settings button at the bottom left and PRINT at the bottom right.
// It is the shared print preview in its report form (PrintPreview.h): the
// same print job (A4 portrait, PRINTOK or PRINTERROR, a PDF file when no
// printer is installed) and the same printer settings. Made hidden once with
// the main frame and kept; closing hides it. GUI thread only.
#pragma once

#include "player/EDR/EDAResult.h"
#include "player/EDR/report/DailyReport.h"
#include "player/export/print/PrintPreview.h"

#include <QRect>

#include <functional>

namespace tl {

class CBmpCtrl;
class CEDADatabase;
struct ViewerSettingsValues;

// Where a report window goes on a monitor's work area m: x = m.left + 10,
// y = m.top + 10, height = (m.bottom - 50) - y, width = 20 x (height / 29) - x
// (the outer rectangle, a sheet's proportion).
QRect ReportWindowRect(const QRect& monitor);
// Moves a report window's frame to that rectangle.
void PlaceReportWindow(QWidget& dialog, const QRect& monitor);

// Makes a preview a report window: its name, the report layout, the
// buttons' control ids 1337 and 1338, a one-page document drawn by draw, and
// the size of a report window on a 1600 x 1000 screen until it is placed.
void MakeReportWindow(PrintPreviewDialog& dialog, const QString& objectName,
                      std::function<void(QPainter&, QSize)> draw);
// A report window's texts in the language loaded now: its title, its
// message boxes' caption (PRINT), its buttons and its document's name. A
// report window takes them at its creation and again each time it is shown,
// so a language chosen meanwhile reaches it as it reaches its page.
void SetReportWindowTexts(PrintPreviewDialog& dialog, const QString& title, const QString& documentName);

class CDlgPrintDaily : public PrintPreviewDialog {
    Q_OBJECT
public:
    enum : int { IDC_REPORT_PRINT = 1337, IDC_REPORT_SETTING = 1338 };

    // settings may be null (the defaults); form the holder of the report
    // form (skin picture 52), null for a plain white page. Both must
    // outlive the window.
    CDlgPrintDaily(const ViewerSettingsValues* settings, const CBmpCtrl* form, QWidget* parent = nullptr);

    // A copy of the result, and the chart's snapshot of the database taken
    // with it; the page shows them until the next call.
    void SetAnalysisResult(const EDAResult& result, DailyChartData chart);
    // The result and chart of a database as they are now.
    void SetAnalysisResult(const CEDADatabase& db);
    const EDAResult& Result() const { return m_result; }
    bool Filled() const { return m_filled; }

    // ID_EDA_PRINT: placed on the monitor, shown and made the active window.
    void ShowReport(const QRect& monitor);

    // Draws the page onto a target showing the whole sheet.
    void DrawPage(QPainter& painter, QSize target) const;

    // The language changed: the title, the buttons and the page again.
    void LanguageChanged();

private:
    void setTexts();

    const ViewerSettingsValues* m_settings;
    const CBmpCtrl* m_form;
    EDAResult m_result;
    DailyChartData m_chart;
    bool m_filled = false;
};

}  // namespace tl
