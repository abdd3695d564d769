// The day speed graph: the loaded drive's speed and engine RPM over the
// whole span of the drive, with three strips under the curves (driving or
// idling; over the economy speed or over speed; engine running or over RPM)
// and the blue line of the selected second. The frame (CWndGraphSpeed)
// draws the hour and scale labels around its grid (CWndGraphSpeedGrid),
// which draws the rest and takes the clicks. GUI thread only.
#pragma once

#include "DayGraphBase.h"

#include <array>

namespace tl {

class CWndGraphSpeedGrid : public DayGridBase {
    Q_OBJECT
public:
    // cursorTarget receives WM_USER_EDA_GRAPH_CURSOR with the x of a left click.
    CWndGraphSpeedGrid(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* cursorTarget,
                       QWidget* parent = nullptr);

    // The legend's captions in the language loaded now; the picture is drawn anew.
    void LoadTexts();

protected:
    void CompleteKey(graphpaint::DataPictureKey& key) const override;
    // Curves, strips and legends.
    void DrawData(QImage& picture, const graphpaint::DataPictureKey& key, int plotHeight) override;

private:
    void drawLegends(QPainter& p, int width);

    // The legend's captions, in the language of the last LoadTexts.
    std::array<QString, 3> m_bandCaptions;
    QString m_rpmCaption;
    QString m_speedCaption;
};

class CWndGraphSpeed : public DayFrameBase {
    Q_OBJECT
public:
    CWndGraphSpeed(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* cursorTarget,
                   QWidget* parent = nullptr);

    CWndGraphSpeedGrid& Grid() { return m_grid; }

protected:
    CWndGraphSpeedGrid& GridWidget() override { return m_grid; }
    void DrawScale(QPainter& p, QRect grid, QSize size) override;

private:
    CWndGraphSpeedGrid m_grid;
};

}  // namespace tl
