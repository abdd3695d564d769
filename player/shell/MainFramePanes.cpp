// The main frame as the panes' host: the settings, playback state, titles
// and fonts the panes read, what they store, the layout picker they open,
// and the work of the frame's pane commands: cameras swapped between panes,
// the picture's brightness and contrast, the panes redrawn.
#include "player/shell/MainFrame.h"

#include "common/UserMessage.h"
#include "player/core/Log.h"
#include "player/core/TimeHelpers.h"
#include "player/core/gui/PanelPane.h"
#include "player/shell/DlgPaneType.h"
#include "player/shell/TracklensApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace tl {

// Answers what the video panes ask of the frame and carries out the pane commands. Settings come
// from the application object and playback state from the engines behind the search panel; while
// that panel or the pane panel does not exist, a resting value such as speed 0 or time 0 comes
// back. Zoom, mirror and mosaic changes go straight to the settings to be saved. Camera choices,
// pane redraws and file opening travel as user messages, while the commands at the end work
// directly on the panes.
const ViewerSettingsValues& CMainFrame::Settings() const
{
    return m_app.Settings();
}

int CMainFrame::DisplayMode() const
{
    return m_panelPane ? m_panelPane->DisplayMode() : kDisplayOwnAspect;
}

double CMainFrame::PlaybackSpeed() const
{
    return m_panelSearch ? m_panelSearch->Engines().Speed() : 0.0;
}

// Any mode but kStopped counts as playing.
bool CMainFrame::PlaybackPlaying() const
{
    return m_panelSearch && m_panelSearch->Engines().Mode() != IPlayEngines::kStopped;
}

std::int64_t CMainFrame::PlaybackTimeMs() const
{
    return m_panelSearch ? SystemTimeToMs(m_panelSearch->Engines().Current()) : 0;
}

int CMainFrame::ChannelFrameCount(int channel) const
{
    return m_panelSearch ? m_panelSearch->Engines().ChannelFrameCount(channel) : 0;
}

// A channel outside the stored names, or one whose stored name is empty, gets the base class's
// title.
QString CMainFrame::CameraTitle(int channel) const
{
    const auto& names = m_app.Settings().cameraNames;
    if (channel >= 0 && channel < int(names.size()) && !names[std::size_t(channel)].isEmpty())
        return names[std::size_t(channel)];
    return PaneHost::CameraTitle(channel);
}

// With no search panel or no recorded channels the full channel count is given; a larger recording
// is cut to that count.
int CMainFrame::CameraCount() const
{
    const int channels = m_panelSearch ? m_panelSearch->Engines().RecordingChannels() : 0;
    return channels > 0 ? std::min(channels, MosaicRegions::kChannels) : MosaicRegions::kChannels;
}

void CMainFrame::ChooseCamera(int chosen, int shown)
{
    // Both channels travel in one number, which swapCameras takes apart with / 100 and % 100:
    // chosen 3 and shown 1 give 301. The shown channel must therefore stay within 0 to 99.
    SendUserMessage(this, msg::WM_USER_CAMERA_POSITION, std::uintptr_t(chosen * 100 + shown), 0);
}

void CMainFrame::OpenLayoutPicker(QPoint screenPoint)
{
    HidePopups();
    m_paneType->SetSelection(shell::CellOfLayoutType(m_app.Settings().viewMode));
    // Kept on the screen the point lies on.
    QRect r(screenPoint, m_paneType->size());
    if (const QScreen* screen = QGuiApplication::screenAt(screenPoint)) {
        const QRect area = screen->availableGeometry();
        // QRect's right() is the last pixel inside, hence the + 1: on an area from 0 to 1919 a
        // picker 300 wide can start at 1620 at most. The inner max keeps the upper limit from
        // falling below the lower one, which std::clamp does not allow; a picker wider than the
        // screen starts at its left edge.
        r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - r.width() + 1)));
        r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - r.height() + 1)));
    }
    m_paneType->move(r.topLeft());
    m_paneType->show();
    m_paneType->raise();
    m_paneType->activateWindow();
}

bool CMainFrame::DebugMode() const
{
    return m_app.DebugMode != 0;
}

QFont CMainFrame::TitleFont() const
{
    return m_app.Fonts().font(8);
}

QFont CMainFrame::TextFont() const
{
    return m_app.Fonts().font(18);
}

void CMainFrame::SaveZoom(int channel, const PaneZoom& zoom)
{
    if (channel < 0 || channel >= int(m_app.Settings().zoom.size()))
        return;
    m_app.Settings().zoom[std::size_t(channel)] = zoom.v;
    m_app.Settings().SaveZoom(channel);
}

void CMainFrame::SaveMirror(int channel, bool on)
{
    m_app.Settings().SaveMirror(channel, on ? 1 : 0);
}

void CMainFrame::SetMosaicSwitch(bool backup, int value)
{
    CViewerSettings& s = m_app.Settings();
    (backup ? s.mosaicBackup : s.mosaicPcSetting) = value;
    s.SaveOptions();
}

void CMainFrame::PanesRedraw(int displayMode)
{
    PostUserMessage(m_panelPane, msg::WM_USER_PANES_REDRAW, std::uintptr_t(displayMode), 0);
}

void CMainFrame::ClearRecordingLists()
{
    m_recordingList->ClearLists();
}

void CMainFrame::OpenRecordings(const QStringList& paths)
{
    // The paths are stored before the message is posted, so they are in the list when it is
    // handled. An empty list still replaces the old one but opens nothing.
    m_recordingList->SetFilePaths(paths);
    if (!paths.isEmpty())
        PostUserMessage(this, msg::WM_USER_OPEN_FILE, std::uintptr_t(paths.size()), 0);
}

void CMainFrame::PictureShown()
{
    if (m_firstPictureSeen)
        return;
    // Set before the timer runs, so further pictures arriving in the meantime do not queue a
    // second signal; m_firstPictureShown follows only when the signal is due.
    m_firstPictureSeen = true;
    // The paint that drew it has ended, and with it the copy to the screen.
    QTimer::singleShot(0, this, [this] {
        m_firstPictureShown = true;
        TL_WRITE_LOG("[PictureShown()] the first picture is on the screen");
        emit firstPictureShown();
    });
}

void CMainFrame::adjustPicture(bool brightness, int step)
{
    // The engines take steps, not values, so the target is turned into a difference from the
    // pane's own current value.
    auto apply = [brightness](CPaneVideo* pane, int value) {
        PaneEngine& e = pane->Engine();
        const int current = brightness ? e.Brightness() : e.Contrast();
        const int delta = value - current;
        if (brightness)
            e.StepBrightness(delta);
        else
            e.StepContrast(delta);
    };
    // Layout type 0 changes the selected pane alone; the other types change panes 0 and 1
    // together.
    if (m_panelPane->LayoutType() == 0) {
        CPaneVideo* pane = m_panelPane->PaneAt(m_panelPane->SelectedPosition());
        if (!pane)
            return;
        PaneEngine& e = pane->Engine();
        apply(pane, shell::AdjustPicture(brightness ? e.Brightness() : e.Contrast(), step));
        return;
    }
    CPaneVideo* first = m_panelPane->Pane(0);
    CPaneVideo* second = m_panelPane->Pane(1);
    if (!first || !second)
        return;
    PaneEngine& e = first->Engine();
    // The first pane decides the value for both, so they end up equal even if they differed. With
    // the first at 50, the second at 40 and a new value of 55, the steps are 5 and 15.
    const int value = shell::AdjustPicture(brightness ? e.Brightness() : e.Contrast(), step);
    apply(first, value);
    apply(second, value);
}

void CMainFrame::swapCameras(std::uintptr_t wParam)
{
    const int a = int(wParam / 100);
    const int b = int(wParam % 100);
    // A reference: the swap below must change the panel's own order of panes.
    auto& bySlot = m_panelPane->PanesByPosition();
    std::size_t slotA = 0, slotB = 0;
    for (std::size_t i = 0; i < bySlot.size(); ++i) {
        if (bySlot[i] && bySlot[i]->Engine().Channel() == a)
            slotA = i;
        if (bySlot[i] && bySlot[i]->Engine().Channel() == b)
            slotB = i;
    }
    std::swap(bySlot[slotA], bySlot[slotB]);
    m_app.Settings().SavePaneChannel(a, b);
    // Laying out again with the same type and selection puts the swapped panes in their new
    // places, so it has to follow the swap.
    m_panelPane->SetLayout(m_panelPane->LayoutType(), m_panelPane->SelectedPosition());
    // The pane now shown takes its camera's picture at the navigator's time.
    m_panelSearch->Engines().FollowCamera();
}

void CMainFrame::RedrawPanes()
{
    for (int channel = 0; channel < kPanelPaneCount; ++channel) {
        if (CPaneVideo* pane = m_panelPane->Pane(channel))
            pane->Engine().RequestRedraw();
    }
}

}  // namespace tl
