// The day speed graph: the loaded drive's speed and engine RPM over the
// whole span of the drive, with three strips under the curves (driving or
// idling; over the economy speed or over speed; engine running or over RPM)
// and the blue line of the selected second. The frame (CWndGraphSpeed)
// draws the hour and scale labels around its grid (CWndGraphSpeedGrid),
// which draws the rest and takes the clicks. GUI thread only.
#pragma once

#include "GraphPaint.h"

#include "common/SystemTime.h"

#include <QImage>
#include <QWidget>

#include <cstddef>

namespace tl {

class CEDADatabase;
struct ViewerSettingsValues;

class CWndGraphSpeedGrid : public QWidget {
    Q_OBJECT
public:
    // cursorTarget receives WM_USER_EDA_GRAPH_CURSOR with the x of a left click.
    CWndGraphSpeedGrid(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* cursorTarget,
                       QWidget* parent = nullptr);

    int HourCount() const { return m_hourCount; }
    void SetHourCount(int hours) { m_hourCount = hours; }
    SYSTEMTIME FirstRecordTime() const { return m_firstRecordTime; }
    void SetFirstRecordTime(SYSTEMTIME t) { m_firstRecordTime = t; }
    // The data changed (a load): the next paint draws the picture anew.
    void InvalidatePicture() { ++m_generation; }
    // The legend's captions in the language loaded now; the picture is drawn anew.
    void LoadTexts();

    // Grid, legends, cursor, curves and strips at the given size.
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
    // The legend's captions, in the language of the last LoadTexts.
    QString m_driveCaption;
    QString m_overCaption;
    QString m_engineCaption;
    QString m_rpmCaption;
    QString m_speedCaption;
    // The picture of grid, curves, strips and legends, kept while what it
    // shows stays the same; the cursor is drawn over it at each paint.
    QImage m_buffer;
    graphpaint::DataPictureKey m_pictureKey;
    unsigned m_generation = 0;
};

class CWndGraphSpeed : public QWidget {
    Q_OBJECT
public:
    CWndGraphSpeed(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* cursorTarget,
                   QWidget* parent = nullptr);

    CWndGraphSpeedGrid& Grid() { return m_grid; }
    // Where the grid goes in a frame of that size (the G graph's frame places
    // its grid the same way).
    static QRect GridRect(QSize frame);
    int HourCount() const { return m_hourCount; }
    int FirstHour() const { return m_firstHour; }

    // After an analysis: the hours of the loaded drive (24 from 0 without
    // records), passed on to the grid; then a repaint.
    void UpdateRange();

    // The frame's hour and scale labels at the given size.
    void DrawAxes(QPainter& painter, QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CEDADatabase& m_db;
    const ViewerSettingsValues* m_settings;
    CWndGraphSpeedGrid m_grid;
    int m_hourCount = 24;
    int m_firstHour = 0;
};

}  // namespace tl
