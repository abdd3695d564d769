// The day G graph: the G sensor's three axes over the whole span of the
// loaded drive, a strip that marks the columns whose longitudinal G derived
// from the speed exceeds the check group's threshold, one shaded band per
// driver with the driver's id, and the blue line of the selected second.
// The frame (CWndGraphGSensor) draws the hour and G labels around its grid
// (CWndGraphGSensorGrid), which draws the rest and takes the clicks. GUI
// thread only.
#pragma once

#include "DayGraphBase.h"

namespace tl {

class CWndGraphGSensorGrid : public DayGridBase {
    Q_OBJECT
public:
    // cursorTarget receives WM_USER_EDA_GRAPH_CURSOR with the x of a left click.
    CWndGraphGSensorGrid(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* cursorTarget,
                         QWidget* parent = nullptr);

    // The legend's captions in the language loaded now; the picture is drawn anew.
    void LoadTexts();

protected:
    void CompleteKey(graphpaint::DataPictureKey& key) const override;
    // Curves, event strip, legends and driver bands.
    void DrawData(QImage& picture, const graphpaint::DataPictureKey& key, int plotHeight) override;

private:
    void drawLegends(QPainter& p, int width);

    QString m_legend;  // in the language of the last LoadTexts
};

class CWndGraphGSensor : public DayFrameBase {
    Q_OBJECT
public:
    CWndGraphGSensor(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* cursorTarget,
                     QWidget* parent = nullptr);

    CWndGraphGSensorGrid& Grid() { return m_grid; }

protected:
    CWndGraphGSensorGrid& GridWidget() override { return m_grid; }
    void DrawScale(QPainter& p, QRect grid, QSize size) override;

private:
    CWndGraphGSensorGrid m_grid;
};

}  // namespace tl
