/*
 * Joins the navigator, the playback clock and a camera feed to the frame's windows. Panel calls go
 * down to the engines, which answer through the private shell and pane interfaces with frames,
 * records and stops. The navigator feeds panes by number through DecodeFrame and ShowFrame, while
 * a selected pane on a channel other than 0 gets its pictures from m_camera in FollowCamera, at
 * the navigator's current time. Whatever resets, skips or blanks pane 0 is repeated on that pane
 * and ends in Forget, so the feed starts afresh with the decoder.
 */
#include "player/shell/PlayerEngines.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/UserMessage.h"
#include "player/core/gui/PanelPane.h"
#include "player/shell/MainFrame.h"
#include "player/shell/ShellRules.h"

#include <algorithm>

namespace tl {

namespace {

// The camera feed's frames to a video pane.
class FeedToPane final : public CameraFeedPane {
public:
    explicit FeedToPane(CPaneVideo& pane) : m_pane(pane) {}
    void DecodeFrame(const std::uint8_t* data, const FrameIndexRecord& rec) override { m_pane.DecodeFrame(data, rec); }
    void ShowFrame(const std::uint8_t* data, const FrameIndexRecord& rec) override { m_pane.ShowFrame(data, rec); }
    void ClearPicture() override { m_pane.ClearPicture(); }

private:
    CPaneVideo& m_pane;
};

}  // namespace

PlayerEngines::PlayerEngines(CMainFrame& frame, std::unique_ptr<PlaybackAudio> audio) : m_frame(frame)
{
    // The navigator is made first because the clock takes a reference to it. Both are made in the
    // body, when the camera feed and range fields they can reach through callbacks are already
    // constructed.
    m_nav = std::make_unique<CMgrLocalSearch>(static_cast<NavigatorShell&>(*this),
                                              static_cast<NavigatorPanes&>(*this), &frame.IndexShell());
    m_clock = std::make_unique<CMgrPlayback>(*m_nav, static_cast<PlaybackShell&>(*this), std::move(audio));
}

PlayerEngines::~PlayerEngines()
{
    // The clock (and its sound feeder) goes before the navigator it reads.
    m_clock.reset();
    m_nav.reset();
}

int PlayerEngines::GotoVideo(SYSTEMTIME time, std::int64_t recordingKey, int)
{
    const bool loaded = m_nav->GotoVideo(recordingKey, false, time);
    // Runs after a failed load too; followRange itself keeps the old range when the index is
    // empty.
    followRange();
    return loaded ? 1 : 0;
}

void PlayerEngines::CloseVideo()
{
    // The clock stops first so that it does not run on over a navigator being closed. Zeroing the
    // range makes the next recording's range go to the panel even when the same recording is
    // opened again.
    m_clock->Stop();
    m_nav->CloseVideo();
    m_camera.Close();
    m_rangeStart = m_rangeEnd = 0;
}

int PlayerEngines::ChannelFrameCount(int channel) const
{
    // The feed's own count is used only for the channel it has loaded now; channel 0 and the
    // others are counted in the navigator's index.
    if (channel != 0 && channel == m_camera.Channel() && m_camera.Loaded())
        return m_camera.FrameCount();
    return int(m_nav->Index().VideoFrameCount(channel));
}

int PlayerEngines::RecordingChannels() const
{
    if (!m_nav->Loaded() || m_nav->Index().Count() == 0)
        return 0;
    // A header that gives 0 channels still counts as one camera, because 0 is the answer for
    // nothing loaded.
    return std::max(1, int(m_nav->Index().StreamHeader().channelCount));
}

CPaneVideo* PlayerEngines::cameraPane() const
{
    CPanelPane& panel = m_frame.PanelPane();
    CPaneVideo* pane = panel.PaneAt(panel.SelectedPosition());
    return pane && pane->Engine().Channel() != 0 ? pane : nullptr;
}

void PlayerEngines::FollowCamera()
{
    CPaneVideo* pane = cameraPane();
    // This comes before the early return, so moving to a channel 0 pane (null here) also drops the
    // feed's state, and coming back starts anew. The QPointer turns null when its pane is
    // destroyed, so a new pane at the same address is not taken for the old one.
    if (pane != m_cameraPane.data()) {
        // Another pane: its decoder holds nothing of this camera's run.
        m_camera.Forget();
        m_cameraPane = pane;
    }
    if (!pane || !m_nav->Loaded() || m_nav->Index().Count() == 0)
        return;
    const CInfoFrameIdx& index = m_nav->Index();
    // Set for backward play at any speed and for forward play above 2.0: forward at 2.0 still
    // takes the frames between key frames, at 4.0 it does not.
    const bool keyFramesOnly = m_clock->GetMode() == playback_rules::kBackward || m_clock->GetSpeed() > 2.0f;
    FeedToPane feed(*pane);
    m_camera.Follow(index.GetFilePath(), index.SettingsSnapshot(), pane->Engine().Channel(), m_nav->CurrentFrameMs(),
                    keyFramesOnly, feed);
}

void PlayerEngines::followRange()
{
    const CInfoFrameIdx& index = m_nav->Index();
    if (index.Count() == 0)
        return;
    // Called on each panel frame change, so the panel hears of a range only when its start or end
    // differs from the last one sent.
    if (index.StartMs() != m_rangeStart || index.EndMs() != m_rangeEnd) {
        m_rangeStart = index.StartMs();
        m_rangeEnd = index.EndMs();
        m_frame.PanelSearch().SetTimeRange(m_rangeStart, m_rangeEnd);
    }
}

void PlayerEngines::PanelFrameChanged(const FrameIndexRecord& rec)
{
    // A step into the next recording brings a new range.
    followRange();
    // The record follows the range, so the panel does not get a record of a new recording while it
    // still holds the old range. The camera comes last.
    m_frame.PanelSearch().SetFrameRecord(rec);
    FollowCamera();
}

void PlayerEngines::InfoBarFrameChanged(const FrameIndexRecord& rec)
{
    CHXInfobar& bar = m_frame.PanelSearch().InfoBar();
    bar.SetFrameRecord(rec);
    // The bar has its record before the message is queued, so the handler finds this record or a
    // later one.
    PostUserMessage(&bar, msg::WM_USER_FRAME_CHANGED, 0, 0);
}

void PlayerEngines::SensorFrameChanged(const FrameIndexRecord& rec, std::int64_t frameTimeMs)
{
    // The hook may be unset, and the frame is then dropped for that window.
    if (m_frame.ToolWindows().sensorFrameChanged)
        m_frame.ToolWindows().sensorFrameChanged(rec, frameTimeMs);
}

void PlayerEngines::MapFrameChanged(const FrameIndexRecord& rec)
{
    if (m_frame.ToolWindows().mapFrameChanged)
        m_frame.ToolWindows().mapFrameChanged(rec);
}

void PlayerEngines::ExternalRecordChanged(std::uint8_t type, const std::array<std::uint8_t, kExternalBytes>& data)
{
    if (m_frame.ToolWindows().externalRecordChanged)
        m_frame.ToolWindows().externalRecordChanged(type, data);
}

void PlayerEngines::ShowLoadingProgress(bool show, const QString& text)
{
    m_frame.ShowLoadingProgress(show, text);
}

void PlayerEngines::ShowDataError()
{
    ShowMessage(GetLangText(u"Message", u"DATAERROR", QStringLiteral("DATAERROR")), {}, MB_OK, &m_frame);
}

void PlayerEngines::SetVehicleDriverIds(const QString& vehicle, const QString& driver)
{
    m_frame.SetCurrentFiles(vehicle, driver);
}

void PlayerEngines::ClearSearchResults()
{
    m_frame.ClearSearchResults();
}

int PlayerEngines::PaneCount() const
{
    return kPanelPaneCount;
}

// What the navigator does to channel 0's pane (a reset before a jump, the
// blanking of a stale picture) the selected camera's pane follows.
void PlayerEngines::ResetPane(int pane)
{
    if (CPaneVideo* p = m_frame.PanelPane().Pane(pane))
        p->Reset();
    // Only pane 0 carries the selected camera along; a reset of another pane leaves the feed's
    // state as it is.
    if (CPaneVideo* camera = pane == 0 ? cameraPane() : nullptr) {
        camera->Reset();
        m_camera.Forget();
    }
}

void PlayerEngines::SkipPane(int pane)
{
    if (CPaneVideo* p = m_frame.PanelPane().Pane(pane))
        p->Engine().OnPaneSkip(0);
    if (CPaneVideo* camera = pane == 0 ? cameraPane() : nullptr) {
        camera->Engine().OnPaneSkip(0);
        m_camera.Forget();
    }
}

void PlayerEngines::ShowFrame(int pane, const std::uint8_t* data, const FrameIndexRecord& rec)
{
    if (CPaneVideo* p = m_frame.PanelPane().Pane(pane))
        p->ShowFrame(data, rec);
}

void PlayerEngines::DecodeFrame(int pane, const std::uint8_t* data, const FrameIndexRecord& rec)
{
    if (CPaneVideo* p = m_frame.PanelPane().Pane(pane))
        p->DecodeFrame(data, rec);
}

void PlayerEngines::ClearPicture(int pane)
{
    if (CPaneVideo* p = m_frame.PanelPane().Pane(pane))
        p->ClearPicture();
    if (CPaneVideo* camera = pane == 0 ? cameraPane() : nullptr) {
        camera->ClearPicture();
        m_camera.Forget();
    }
}

int PlayerEngines::PlayAdjacentFile(int next)
{
    return m_frame.RecordingList().PlayAdjacentFile(next);
}

void PlayerEngines::ResetPlayControls()
{
    m_frame.PanelSearch().ResetPlayControls();
}

void PlayerEngines::ShowSpeedLabel(float speed)
{
    m_frame.PanelSearch().ShowSpeed(speed);
}

// A picture a pane dropped while playing waited for the next frame to
// replace it; stopped, none comes: the pane takes its newest one now, so the
// paused picture is the one at the clock's time.
void PlayerEngines::PlaybackStopped()
{
    for (int pane = 0; pane < kPanelPaneCount; ++pane)
        if (CPaneVideo* p = m_frame.PanelPane().Pane(pane))
            p->Engine().RetakeDropped();
}

}  // namespace tl
