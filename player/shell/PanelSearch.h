// The play-control panel under the video panes: the play, step and pause
// buttons, the speed button with the frame's speed picker, snapshot and
// screen-recording buttons, the volume bar with its sound box, the position
// slider, the gauge bar and the time-line bar. It owns the engines of
// playback (behind IPlayEngines) and drives them; the main frame pauses
// through it before its dialogs.
//
// Threads: user-interface thread only.
#pragma once

#include "player/control/HXButton.h"
#include "player/control/HXCheckBox.h"
#include "player/control/HXInfobar.h"
#include "player/control/HXSlideBar.h"
#include "player/control/MacSliderCtrl.h"
#include "player/core/FrameRecordStore.h"
#include "player/shell/PanelSearchInfo.h"
#include "player/shell/PlayEngines.h"

#include <QWidget>

#include <chrono>
#include <memory>

namespace tl {

class CSkinStore;
class IVolume;

// What the panel asks of the main frame.
class PanelSearchHost {
public:
    virtual ~PanelSearchHost() = default;
    // Shows the speed picker at a screen point, or hides it when it shows.
    virtual void ToggleSpeedPicker(const QPoint& /*screenTopLeft*/) {}
    // WM_USER_PANE_CAPTURE to the pane panel (0 snapshot, 1 recording on/off).
    virtual void PaneCapture(unsigned /*wParam*/) {}
    // The master volume, or null when there is none.
    virtual IVolume* Volume() { return nullptr; }
    // A left press on the panel, in the frame's client coordinates.
    virtual void PanelPressed(const QPoint& /*framePoint*/, Qt::MouseButtons /*buttons*/,
                              Qt::KeyboardModifiers /*mods*/) {}
    virtual void HideAudioChooser() {}
};

class CPanelSearch : public QWidget {
    Q_OBJECT
public:
    // Control identifiers.
    enum Id : int {
        kStepBack = 1028,
        kPlayBackward = 1021,
        kPause = 1025,
        kPlayForward = 1026,
        kStepForward = 1024,
        kSpeed = 1262,
        kSnapshot = 1023,
        kRecordStart = 1022,
        kRecordStop = 1271,
        kPlayOption = 1027,
        kPositionSlider = 1204,
        kSecondSlider = 1205,
    };

    CPanelSearch(const CSkinStore& skins, PanelSearchHost& host, QWidget* parent = nullptr);
    ~CPanelSearch() override;

    // The engines of playback; the panel keeps them for its whole life.
    void SetEngines(std::unique_ptr<IPlayEngines> engines);
    IPlayEngines& Engines() { return *m_engines; }
    const IPlayEngines& Engines() const { return *m_engines; }

    void PausePlayback();
    void ResetPlayControls();
    // The clock went on at a speed: the speed button shows it and works.
    void ShowSpeed(float speed);
    void SetFrameRecord(const FrameIndexRecord& record);
    void SetTimeRange(std::int64_t startMs, std::int64_t endMs);
    void ClearDayTables();
    // WM_USER_DATA_CHANGED: 0 nothing loaded, 2 a recording or source.
    void OnDataChanged(int state);
    void EnablePlayButtons(bool enable);

    // The commands of the buttons (also reached by the frame's keys).
    void OnCommand(int id);
    void OnSpeedPick(int cell);
    void OnPlayForward() { OnCommand(kPlayForward); }
    void OnPlayBackward() { OnCommand(kPlayBackward); }
    void OnStepForward() { OnCommand(kStepForward); }
    void OnStepBack() { OnCommand(kStepBack); }

    // Slider notifications: down and release pause first; move does not.
    enum class SeekKind { Down, Move, Release };
    void OnSeek(SeekKind kind);

    // The master volume changed elsewhere / the mute state.
    void ShowVolume(int percent);
    void ShowSoundOn(bool on);
    void DisableVolume();

    // The longest PausePlayback waits for the clock to report its stop
    // (100 ms; tests 0). A clock that has stopped ends the wait at once.
    void SetPauseWait(std::chrono::milliseconds wait) { m_pauseWait = wait; }

    int DataState() const { return m_dataState; }
    std::int64_t RangeStart() const { return m_rangeStart; }
    std::int64_t RangeEnd() const { return m_rangeEnd; }
    // The clock's time as the frame's exports take it.
    SYSTEMTIME CurrentTime() const { return m_engines->Current(); }

    CHXButton& Button(int id);
    CHXCheckBox& SoundCheckBox() { return m_soundCheckBox; }
    CHXSlideBar& VolumeBar() { return m_volumeBar; }
    CMacSliderCtrl& PositionSlider() { return m_positionSlider; }
    CMacSliderCtrl& SecondSlider() { return m_secondSlider; }
    CHXInfobar& InfoBar() { return m_infoBar; }
    CPanelSearchInfo& TimeLine() { return m_timeLine; }
    const FrameIndexRecord& FrameRecord() const { return m_frameRecord; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    void createControls(const CSkinStore& skins);
    void setSpeedCaption(const QString& text);
    void disableSpeedButton();
    void enableSpeedButton();
    void playCommand(bool forward);
    // Returns once the clock reports that it has stopped, or after m_pauseWait.
    void waitForStop();

    PanelSearchHost& m_host;
    std::unique_ptr<IPlayEngines> m_engines;

    CHXSlideBar m_volumeBar;
    CMacSliderCtrl m_secondSlider;
    CMacSliderCtrl m_positionSlider;
    CHXInfobar m_infoBar;
    std::int64_t m_rangeStart = 0;
    std::int64_t m_rangeEnd = 0;
    CHXButton m_recordStartButton;
    CHXButton m_recordStopButton;
    CHXButton m_snapshotButton;
    CHXButton m_speedButton;
    CHXCheckBox m_soundCheckBox;
    CPanelSearchInfo m_timeLine;
    CHXButton m_pauseButton;
    CHXButton m_forwardButton;
    CHXButton m_backwardButton;
    CHXButton m_stepBackButton;
    CHXButton m_stepForwardButton;
    CHXButton m_unknown;  // answers Button() for an identifier the panel lacks
    int m_dataState = 0;
    FrameIndexRecord m_frameRecord{};
    std::chrono::milliseconds m_pauseWait{100};
    // The slider position the last seek jumped to, while the picture still
    // shows that jump (no frame has come from elsewhere since); -1: none.
    int m_seekedPosition = -1;
    bool m_inSeek = false;
};

}  // namespace tl
