// The sensor graph: a scrolling time graph around the current playback
// position (-15 to +5 seconds) with the G axes, GPS speed, pulse speed and
// engine speed as curves and the selected events, alarm inputs and signals
// as bars in rows under them. GUI thread only: the samples, the current
// time and the track selection are set and painted there.
#pragma once

#include "SensorGraphGeometry.h"

#include <QFont>
#include <QWidget>

#include <array>

namespace tl {

struct ViewerSettingsValues;

class CWndSensorInfo : public QWidget {
    Q_OBJECT
public:
    explicit CWndSensorInfo(QWidget* parent = nullptr);

    // The settings the graph reads at every painting (scales, miles, row
    // names); must outlive the graph. Null uses the defaults.
    void SetSettings(const ViewerSettingsValues* settings) { m_settings = settings; }

    SensorSamples& Samples() { return m_samples; }
    const SensorSamples& Samples() const { return m_samples; }

    void SetCurrentTime(std::int64_t ms) { m_currentTime = ms; }
    std::int64_t CurrentTime() const { return m_currentTime; }
    void SetSelection(const TrackSelection& selection) { m_selection = selection; }
    const TrackSelection& Selection() const { return m_selection; }

    // Picks the current sample for the current time; its index or -1.
    int UpdateCurrentSample();
    int CurrentIndex() const { return m_currentIndex; }
    const HX_SensorInfo& CurrentSample() const { return m_currentSample; }

    // Draws the graph into any painter (the window, or a picture of the
    // main frame's own) at the given size.
    void DrawToDC(QPainter& painter, QSize size);

    static constexpr std::int64_t kEarliestTimeMs = 946652400000LL;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Draw(QPainter& painter, QSize size);

    const ViewerSettingsValues* m_settings = nullptr;
    SensorSamples m_samples;
    std::int64_t m_currentTime = 0;
    int m_currentIndex = -1;
    HX_SensorInfo m_currentSample{};
    TrackSelection m_selection;
};

// The fonts the graph draws its scales and its event-row names in.
QFont GraphLabelFont();
QFont GraphRowFont();

// The names of the twelve event rows: signals 1-4, event sources 1-4,
// alarm inputs 1-4 of the viewer settings.
std::array<QString, 12> EventRowNames(const ViewerSettingsValues* settings);

}  // namespace tl
