/*
 * Puts the zoom graph in a window of fixed size and keeps it stretched over the whole of it.
 * Opening at a second first writes the selection to the analysis set, then gives the graph its
 * record, shows the window and refreshes the graph.
 */
#include "DlgZoomGraph.h"

#include "common/LangText.h"
#include "player/EDR/EDADatabase.h"
#include "player/core/TimeHelpers.h"

namespace tl {

CDlgZoomGraph::CDlgZoomGraph(CEDADatabase& db, const ViewerSettingsValues* settings, QWidget* parent)
    : QDialog(parent), m_graph(db, settings, this)
{
    setObjectName(QStringLiteral("DlgZoomGraph"));
    setWindowTitle(GetLangText(u"ToolTip", u"ZOOM", QStringLiteral("ZOOM")));
    // A fixed frame, as the recorder's software has it.
    setFixedSize(kWidth, kHeight);
    m_graph.setGeometry(rect());
}

void CDlgZoomGraph::LanguageChanged()
{
    setWindowTitle(GetLangText(u"ToolTip", u"ZOOM", QStringLiteral("ZOOM")));
    m_graph.LoadTexts();
}

void CDlgZoomGraph::ShowZoom()
{
    show();
    raise();
    activateWindow();
}

void CDlgZoomGraph::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_graph.setGeometry(rect());
}

void SelectAnalysisSecond(CEDADatabase& db, std::int64_t seconds)
{
    db.selectedTime = MsToSystemTime(seconds * 1000);
    // If the first record is at 09:20:00, its clock hour starts at 09:00:00 and a selected
    // 09:25:30 gives 1530. Without records there is no first time to count from, so the offset is
    // 0.
    db.selectedOffset = db.result.recordCount > 0 ? seconds - DayHourStart(db.result.firstTime) : 0;
}

void OpenZoomGraphAt(CDlgZoomGraph& dialog, CEDADatabase& db, std::int64_t seconds)
{
    SelectAnalysisSecond(db, seconds);
    dialog.Graph().SetSelectedRecord(db.FindRecordByTime(seconds));
    dialog.ShowZoom();
    dialog.Graph().Refresh();
}

}  // namespace tl
