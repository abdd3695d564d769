// The day G graph: the G sensor's three axes over the whole span of the
// loaded drive, a strip that marks the columns whose longitudinal G derived
// from the speed exceeds the check group's threshold, one shaded band per
// driver with the driver's id, and the blue line of the selected second.
// The frame (CWndGraphGSensor) draws the hour and G labels around its grid
// (CWndGraphGSensorGrid), which draws the rest and takes the clicks. GUI
// thread only.
#pragma once

#include "GraphPaint.h"

#include "common/SystemTime.h"

#include <QImage>
#include <QWidget>

#include <cstddef>

namespace tl {

class CEDADatabase;
struct ViewerSettingsValues;

class CWndGraphGSensorGrid : public QWidget {
    Q_OBJECT
public:
    // cursorTarget receives WM_USER_EDA_GRAPH_CURSOR with the x of a left click.
    CWndGraphGSensorGrid(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* cursorTarget,
                         QWidget* parent = nullptr);

    int HourCount() const { return m_hourCount; }
    void SetHourCount(int hours) { m_hourCount = hours; }
    SYSTEMTIME FirstRecordTime() const { return m_firstRecordTime; }
    void SetFirstRecordTime(SYSTEMTIME t) { m_firstRecordTime = t; }
    // The data changed (a load): the next paint draws the picture anew.
    void InvalidatePicture() { ++m_generation; }
    // The legend's captions in the language loaded now; the picture is drawn anew.
    void LoadTexts();

    // Grid, legends, cursor, curves, event strip and driver bands.
    void DrawGraph(QPainter& painter, QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void drawPicture(const graphpaint::DataPictureKey& key);
    void drawLegends(QPainter& p, int width);

    CEDADatabase& m_db;
    const ViewerSettingsValues* m_settings;
    QObject* m_cursorTarget;
    int m_hourCount = 24;
    SYSTEMTIME m_firstRecordTime;
    QString m_legend;  // in the language of the last LoadTexts
    // The picture of grid, curves, strip, legends and driver bands, kept
    // while what it shows stays the same; the cursor is drawn over it.
    QImage m_buffer;
    graphpaint::DataPictureKey m_pictureKey;
    unsigned m_generation = 0;
};

class CWndGraphGSensor : public QWidget {
    Q_OBJECT
public:
    CWndGraphGSensor(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* cursorTarget,
                     QWidget* parent = nullptr);

    CWndGraphGSensorGrid& Grid() { return m_grid; }
    int HourCount() const { return m_hourCount; }
    int FirstHour() const { return m_firstHour; }

    // After an analysis: the hours of the loaded drive (24 from 0 without
    // records), passed on to the grid; then a repaint.
    void UpdateRange();

    void DrawAxes(QPainter& painter, QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CEDADatabase& m_db;
    const ViewerSettingsValues* m_settings;
    CWndGraphGSensorGrid m_grid;
    int m_hourCount = 24;
    int m_firstHour = 0;
};

}  // namespace tl
