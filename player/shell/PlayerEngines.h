// The play engines of the player: the navigator and the playback clock of the
// player core, wired to the main frame's panes, the play-control panel, the
// info bar and the hooks of the information windows.
//
// Threads: user-interface thread; the clock's sound feeder is the clock's.
#pragma once

#include "player/core/CameraFeed.h"
#include "player/core/MgrLocalSearch.h"
#include "player/core/MgrPlayback.h"
#include "player/shell/PlayEngines.h"

#include <QPointer>

#include <memory>

namespace tl {

class CMainFrame;
class CPaneVideo;
class CPanelPane;
class CPanelSearch;
class CG711Codec;

class PlayerEngines final : public IPlayEngines,
                            private NavigatorShell,
                            private NavigatorPanes,
                            private PlaybackShell {
public:
    // audio may be null (no sound).
    PlayerEngines(CMainFrame& frame, std::unique_ptr<PlaybackAudio> audio);
    ~PlayerEngines() override;

    int Mode() const override { return m_clock->GetMode(); }
    float Speed() const override { return m_clock->GetSpeed(); }
    SYSTEMTIME Current() const override { return m_clock->GetCurrentTime(); }
    void Pause() override { m_clock->Pause(); }
    void PlayForward() override { m_clock->PlayForward(); }
    void PlayBackward() override { m_clock->PlayBackward(); }
    void SetSpeed(float speed) override { m_clock->SetSpeed(speed); }
    void StepSeconds(int seconds) override { m_clock->StepSeconds(seconds); }
    int SourceKind() const override { return m_nav->SourceKind(); }
    void SetSourceKind(int kind) override { m_nav->SetSourceKind(kind); }
    void SetRequestedFile(const QString& path) override { m_nav->SetFilePath(path); }
    int GotoVideo(SYSTEMTIME time, std::int64_t recordingKey, int flags) override;
    std::int64_t LastRecordingKey() const override { return m_nav->Sequence(); }
    void CloseVideo() override;
    void NextVideo() override { m_nav->NextVideo(); }
    void PrevVideo() override { m_nav->PrevVideo(); }
    int RecordCount() const override { return int(m_nav->Index().Count()); }
    int ChannelFrameCount(int channel) const override;
    int RecordingChannels() const override;
    void FollowCamera() override;

    CMgrLocalSearch& Navigator() { return *m_nav; }
    CMgrPlayback& Clock() { return *m_clock; }

private:
    // FrameChangeSink / NavigatorShell
    void PanelFrameChanged(const FrameIndexRecord& rec) override;
    void InfoBarFrameChanged(const FrameIndexRecord& rec) override;
    void SensorFrameChanged(const FrameIndexRecord& rec, std::int64_t frameTimeMs) override;
    void MapFrameChanged(const FrameIndexRecord& rec) override;
    void ShowLoadingProgress(bool show, const QString& text) override;
    void ShowDataError() override;
    void SetVehicleDriverIds(const QString& vehicle, const QString& driver) override;
    void ClearSearchResults() override;
    void ExternalRecordChanged(std::uint8_t type, const std::array<std::uint8_t, kExternalBytes>& data) override;

    // NavigatorPanes
    int PaneCount() const override;
    void ResetPane(int pane) override;
    void SkipPane(int pane) override;
    void ShowFrame(int pane, const std::uint8_t* data, const FrameIndexRecord& rec) override;
    void DecodeFrame(int pane, const std::uint8_t* data, const FrameIndexRecord& rec) override;
    void ClearPicture(int pane) override;

    // PlaybackShell
    int PlayAdjacentFile(int next) override;
    void ResetPlayControls() override;
    void ShowSpeedLabel(float speed) override;
    void PlaybackStopped() override;

    void followRange();
    // The pane at the selected position when it shows another camera than
    // channel 0 (the navigator feeds channel 0's pane itself).
    CPaneVideo* cameraPane() const;

    CMainFrame& m_frame;
    std::unique_ptr<CMgrLocalSearch> m_nav;
    std::unique_ptr<CMgrPlayback> m_clock;
    // The selected pane's camera at the navigator's time.
    CCameraFeed m_camera;
    QPointer<CPaneVideo> m_cameraPane;
    std::int64_t m_rangeStart = 0;
    std::int64_t m_rangeEnd = 0;
};

}  // namespace tl
