// What the two day graphs share: a grid that keeps a picture of its data
// while what the picture shows stays the same, draws the blue line of the
// selected second over it and sends the x of a left click to the page; and
// a frame that takes the hours of the loaded drive and draws the hour
// labels under its grid. GUI thread only.
#pragma once

#include "GraphFrameBase.h"
#include "GraphPaint.h"

#include "common/SystemTime.h"

#include <QImage>
#include <QWidget>

namespace tl {

class CEDADatabase;
struct ViewerSettingsValues;

class DayGridBase : public QWidget {
    Q_OBJECT
public:
    int HourCount() const { return m_hourCount; }
    void SetHourCount(int hours) { m_hourCount = hours; }
    SYSTEMTIME FirstRecordTime() const { return m_firstRecordTime; }
    void SetFirstRecordTime(SYSTEMTIME t) { m_firstRecordTime = t; }
    // The data changed (a load): the next paint draws the picture anew.
    void InvalidatePicture() { ++m_generation; }

    // The picture of the data at the given size, drawn anew when what it
    // shows changed, and the blue line of the selected second over it.
    void DrawGraph(QPainter& painter, QSize size);

protected:
    // cursorTarget receives WM_USER_EDA_GRAPH_CURSOR with the x of a left
    // click. The grid has `bandRows` rows of 10 pixels under its plot; with
    // zeroLine its middle level line is the zero line.
    DayGridBase(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* cursorTarget, int bandRows,
                bool zeroLine, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

    // What else the graph's picture depends on, added to the key.
    virtual void CompleteKey(graphpaint::DataPictureKey& key) const = 0;
    // Over the grid's lines in the picture (of the key's size): the curves
    // over the plot (plotHeight high), the strips under it and the legends.
    virtual void DrawData(QImage& picture, const graphpaint::DataPictureKey& key, int plotHeight) = 0;

    CEDADatabase& m_db;
    const ViewerSettingsValues* m_settings;

private:
    QObject* m_cursorTarget;
    const int m_bandRows;
    const bool m_zeroLine;
    int m_hourCount = 24;
    SYSTEMTIME m_firstRecordTime;
    // The picture of the data, kept while what it shows stays the same; the
    // cursor is drawn over it at each paint.
    QImage m_buffer;
    graphpaint::DataPictureKey m_pictureKey;
    unsigned m_generation = 0;
};

class DayFrameBase : public GraphFrameBase {
    Q_OBJECT
public:
    int HourCount() const { return m_hourCount; }
    int FirstHour() const { return m_firstHour; }

    // After an analysis: the hours of the loaded drive (24 from 0 without
    // records), passed on to the grid; then a repaint.
    void UpdateRange();

protected:
    DayFrameBase(CEDADatabase& db, const ViewerSettingsValues* settings, QWidget* parent);

    DayGridBase& GridWidget() override = 0;
    // The hour labels.
    void DrawTimeLabels(QPainter& p, QRect grid, QSize size) override;

private:
    int m_hourCount = 24;
    int m_firstHour = 0;
};

namespace graphpaint {
// The day grids' frame and lines: the outlined plot over `rows` band rows
// of 10 pixels, the hour lines (every fifth solid) and 21 level lines
// (every fifth solid; with zeroLine the middle one black, 2 pixels wide).
void DrawDayGridLines(QImage& image, int rows, int hours, bool zeroLine);
}  // namespace graphpaint

}  // namespace tl
