// The zoom graph window's content: the zoomed speed graph over the zoomed G
// graph, the read-out row of one driving record under them (the second
// under the mouse in either graph, or the selected second) and the PRINT
// button, which takes a picture of the graphs and the read-out for the
// zoom-graph report. GUI thread only.
#pragma once

#include "WndZoomGraphGSensor.h"
#include "WndZoomGraphSpeed.h"

#include "player/EDR/DrvFile.h"

#include <QImage>
#include <QWidget>

class QPushButton;

namespace tl {

class CWndZoomGraph : public QWidget {
    Q_OBJECT
public:
    static constexpr int ID_ZOOM_PRINT = 2079;
    static constexpr int kBottomRows = 50;  // the read-out row (20) and the button row (30)

    // settings may be null (the defaults); both must outlive the window.
    CWndZoomGraph(CEDADatabase& db, const ViewerSettingsValues* settings, QWidget* parent = nullptr);

    CWndZoomGraphSpeed& SpeedGraph() { return m_speed; }
    CWndZoomGraphGSensor& GGraph() { return m_gsensor; }
    QPushButton* PrintButton() const { return m_print; }

    // The record shown in the read-out row: a copy of the record (null
    // clears it). The caller repaints.
    void SetSelectedRecord(const DB_DRV_FrameInfo* record);
    const DB_DRV_FrameInfo& ReadoutRecord() const { return m_readout; }
    // The read-out row's texts in the current settings.
    std::vector<ReadoutText> ReadoutTexts() const;

    void LayoutChildren();
    // Everything painted again at the next paint: the graphs follow the
    // selected second, the read-out its record.
    void Refresh();
    // PRINT in the language loaded now; the graphs, which read their words
    // at each paint, painted again.
    void LoadTexts();
    // PRINT: the picture of the graphs and the read-out row (the window
    // without its button row), handed on by PrintCaptured.
    QImage OnPrint();

signals:
    void PrintCaptured(const QImage& capture);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CEDADatabase& m_db;
    const ViewerSettingsValues* m_settings;
    DB_DRV_FrameInfo m_readout{};
    CWndZoomGraphSpeed m_speed;
    CWndZoomGraphGSensor m_gsensor;
    QPushButton* m_print = nullptr;
};

}  // namespace tl
