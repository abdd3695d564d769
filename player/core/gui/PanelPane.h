// The panel that holds the nine video panes: the position table, the layout
// types, the display mode, snapshots of what it shows and the screen
// recording of its area into AVI files.
//
// Threads: the panel lives on the user-interface thread; a 40 ms timer
// there grabs the panel's pictures while a recording runs (widgets can be
// grabbed on that thread only) and hands them to the recorder's worker,
// which encodes and writes them (PanelRecorder says what crosses).
#pragma once

#include "player/core/JpegImage.h"
#include "player/core/PanelRecorder.h"
#include "player/core/gui/PaneVideo.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace tl {

class CViewerSettings;

class CPanelPane : public QWidget {
    Q_OBJECT
public:
    using DecoderFactory = std::function<std::unique_ptr<IPaneDecoder>(int channel)>;

    // Creates the nine panes (pane i shows channel i) at the positions the
    // settings' POSCHANNEL values give, and lays them out by VIEWMODE. The
    // host is what the panes read (its DisplayMode should answer with
    // DisplayMode() of this panel). A null factory gives every pane its own
    // H.264 decoder.
    CPanelPane(CViewerSettings& settings, PaneHost& host, QImage idlePicture, QWidget* parent = nullptr,
               DecoderFactory decoders = {});
    ~CPanelPane() override;

    // Shows the panes of a layout type and fills the panel with the pane at
    // the selected position. False, changing nothing, for a selected
    // position outside 0 to 8 with type 0 or for a negative type.
    bool SetLayout(int layoutType, int selectedPosition);
    // Fills the panel with the pane at the selected position; the other
    // panes keep no size. Sets the stored layout type to 0.
    void DrawPaneFrames();

    int LayoutType() const { return m_layoutType; }
    int SavedLayoutType() const { return m_savedLayoutType; }
    int SelectedPosition() const { return m_selected; }
    int DisplayMode() const { return m_displayMode; }
    CPaneVideo* Pane(int channel) const;
    CPaneVideo* PaneAt(int position) const;
    // The position table the main frame reorders before SetLayout.
    std::array<CPaneVideo*, kPanelPaneCount>& PanesByPosition() { return m_byPosition; }

    // The snapshot or recording request of WM_USER_PANE_CAPTURE.
    void OnPaneCapture(unsigned wParam);
    // Whether a recording is running (the main frame stops it before some of
    // its commands, e.g. the video export).
    bool Recording() const { return m_recorder && m_recorder->Running(); }
    // Asks a running recording to end; does not wait for it.
    void StopRecording();
    // Waits until the last recording, asked to stop, has closed its files
    // (tests, shutdown). False, without waiting, while one still runs.
    bool WaitRecordingClosed();

    // The last snapshot written (empty when it failed).
    QString LastSnapshot() const { return m_lastSnapshot; }
    const PanelRecorder* Recorder() const { return m_recorder.get(); }

    // Settings of the recording for tests: threshold of a new part, clock,
    // sound source; and the clock of the file names.
    void SetRecordingOptions(std::function<void(PanelRecorderOptions&)> adjust) { m_adjust = std::move(adjust); }
    void SetNameClock(std::function<QDateTime()> now) { m_nameClock = std::move(now); }

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void createPanes(QImage idlePicture, const DecoderFactory& decoders);
    void checkOutputFolders();
    bool takeSnapshot();
    void startRecording();
    void onRecordTick();
    QDateTime now() const;

    CViewerSettings& m_settings;
    PaneHost& m_host;
    CJpegImage m_jpeg;
    int m_selected = -1;
    bool m_panesCreated = false;
    int m_layoutType = 0;
    int m_savedLayoutType = 0;
    int m_displayMode = 0;
    std::vector<std::unique_ptr<CPaneVideo>> m_panes;
    std::array<CPaneVideo*, kPanelPaneCount> m_byPosition{};

    std::unique_ptr<PanelRecorder> m_recorder;
    QTimer m_recordTimer;
    QSize m_recordSize;
    QString m_lastSnapshot;
    std::function<void(PanelRecorderOptions&)> m_adjust;
    std::function<QDateTime()> m_nameClock;
};

}  // namespace tl
