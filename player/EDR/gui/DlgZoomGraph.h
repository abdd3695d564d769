// The zoom graph window: a dialog whose whole client area is the zoom graph
// (CWndZoomGraph). Made hidden once and kept; closing hides it. GUI thread
// only.
#pragma once

#include "WndZoomGraph.h"

#include <QDialog>

#include <cstdint>

namespace tl {

class CDlgZoomGraph : public QDialog {
    Q_OBJECT
public:
    // The template's 436 x 285 dialog units in the interface font.
    static constexpr int kWidth = 654;
    static constexpr int kHeight = 463;

    CDlgZoomGraph(CEDADatabase& db, const ViewerSettingsValues* settings, QWidget* parent = nullptr);

    CWndZoomGraph& Graph() { return m_graph; }
    // ID_EDA_ZOOM: shows the window and makes it the active one; nothing else.
    void ShowZoom();
    // The language changed: the title and the graph window's texts again.
    void LanguageChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CWndZoomGraph m_graph;
};

// The selected second of the analysis set as the day graph page sets it: the
// time and the offset from the first record's clock hour.
void SelectAnalysisSecond(CEDADatabase& db, std::int64_t seconds);

// Opens the zoom window around a second of the loaded drive: selects it,
// gives the read-out its record (none when no record has that second) and
// shows the window.
void OpenZoomGraphAt(CDlgZoomGraph& dialog, CEDADatabase& db, std::int64_t seconds);

}  // namespace tl
