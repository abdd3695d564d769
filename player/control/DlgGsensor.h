// The sensor graph window: the legend strip over the graph, the samples of
// the loaded recording, the track selection (GSENSORCHECK) and the update
// on each current-frame hand-over. Everything runs on the GUI thread: an
// update reads the check boxes, sets the graph's time and selection and
// the legend's values, and schedules a repaint.
#pragma once

#include "WndInfo.h"
#include "WndSensorInfo.h"

#include "player/core/ViewerSettings.h"

#include <QWidget>

#include <functional>

namespace tl {

// What the window asks of the player; the main frame implements it.
class GsensorHost {
public:
    virtual ~GsensorHost() = default;
    // The viewer settings (GSENSORCHECK, scales, miles, names, LAYOUTINTERLOCK).
    virtual const ViewerSettingsValues& Settings() const = 0;
    // Stores the check mask and the window's screen rectangle
    // (CViewerSettings::SaveGsensorWindow); false when the file could not be written.
    virtual bool SaveGsensorWindow(int checkMask, const ProfileRect& rect) = 0;
    // DebugMode of the player: the legend shows the sample's time.
    virtual bool DebugMode() const { return false; }
    // Moves the main window and the map window beside this one (only called
    // when LAYOUTINTERLOCK is on); PlanInterlock says where.
    virtual void InterlockWindows(const QRect& /*sensorScreenRect*/) {}
};

// The host over the player's settings object: stores through
// SaveGsensorWindow; the rectangle only while the main window is normal.
class ViewerSettingsGsensorHost : public GsensorHost {
public:
    ViewerSettingsGsensorHost(CViewerSettings& settings, std::function<bool()> mainWindowNormal = {})
        : m_settings(settings), m_mainNormal(std::move(mainWindowNormal)) {}
    const ViewerSettingsValues& Settings() const override { return m_settings; }
    bool SaveGsensorWindow(int checkMask, const ProfileRect& rect) override;

private:
    CViewerSettings& m_settings;
    std::function<bool()> m_mainNormal;
};

class CDlgGsensor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 306;
    static constexpr int kMinHeight = 435;

    // The host must outlive the window.
    explicit CDlgGsensor(GsensorHost& host, QWidget* parent = nullptr);
    ~CDlgGsensor() override;

    // The track hand-off: empty, add, then filter once.
    void ClearSensorInfo() { m_graph.Samples().clear(); }
    void AddSensorInfo(const FrameIndexRecord& record);
    void RemoveSpikes();

    // The mask of the legend's check boxes.
    int GetTrackMask() const { return m_legend.CheckedMask(); }
    // Applies GSENSORCHECK to the legend once (on the first activation).
    void ApplyStoredChecks();
    bool ChecksApplied() const { return m_checksApplied; }
    // Stores the mask (only while it is applied, so that a window never
    // shown keeps the user's choice) and the rectangle.
    bool SaveState();

    // WM_USER_SENSOR_FRAME: one update for the current frame time; dropped
    // (false) while the window is hidden or an update is running.
    bool OnSensorFrame(std::int64_t frameTimeMs);
    // WM_USER_LANGUAGE_CHANGED.
    void LanguageChanged();

    CWndSensorInfo& Graph() { return m_graph; }
    CWndInfo& Legend() { return m_legend; }

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    GsensorHost& m_host;
    CWndSensorInfo m_graph;
    CWndInfo m_legend;
    bool m_checksApplied = false;
    bool m_busy = false;
    bool m_inInterlock = false;
};

}  // namespace tl
