// What the frames of the four graphs (day and zoom, speed and G) share: the
// background and labels drawn around a grid child, which the frame places
// with the day graphs' margins. The time labels under the grid and the scale
// labels beside it are each graph's own. GUI thread only.
#pragma once

#include <QRect>
#include <QWidget>

namespace tl {

class CEDADatabase;
struct ViewerSettingsValues;

class GraphFrameBase : public QWidget {
    Q_OBJECT
public:
    // Where the grid goes in a frame of that size (every graph's frame
    // places its grid the same way).
    static QRect GridRect(QSize frame);

    // The frame's time and scale labels at the given size.
    void DrawAxes(QPainter& painter, QSize size);

protected:
    GraphFrameBase(CEDADatabase& db, const ViewerSettingsValues* settings, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    virtual QWidget& GridWidget() = 0;
    // The time labels under the grid, in the labels' font and pen.
    virtual void DrawTimeLabels(QPainter& p, QRect grid, QSize size) = 0;
    // The scale labels of the graph beside its grid.
    virtual void DrawScale(QPainter& p, QRect grid, QSize size) = 0;
    // The G frames' scale labels beside the grid.
    void DrawGScale(QPainter& p, QRect grid) const;

    CEDADatabase& m_db;
    const ViewerSettingsValues* m_settings;
};

}  // namespace tl
