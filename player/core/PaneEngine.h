// The video pane's picture path without the window: frame hand-over and
// decoding (user-interface thread), the picture buffer, the render states
// and the render thread that composes the pane into a picture.
//
// Threads: every public call but the composition belongs to the
// user-interface thread. The render thread started by Start() composes.
// m_lock guards the render state, the picture buffer, the composition job,
// the client size and the newest composed picture. The user-interface thread
// changes the buffer only while the state is not "drawing"; a decoded picture
// that finds the renderer drawing is dropped and counted, never waited for.
#pragma once

#include "player/core/InfoFrameIdx.h"
#include "player/core/PaneCompose.h"
#include "player/core/ViewerSettings.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tl {

// The decoder a pane drives (the H.264 decoder, or a fake in tests).
class IPaneDecoder {
public:
    virtual ~IPaneDecoder() = default;
    // False when the frame was refused or the decode failed.
    virtual bool Decode(int width, int height, const std::uint8_t* data, std::size_t size) = 0;
    // width x height x 3 bytes of BGR of the last decoded picture, or nullptr.
    virtual const std::uint8_t* GetPicture(bool mirror, int deinterlaceSetting, bool playing) = 0;
    virtual void Close() = 0;
    // Forgets the decoded pictures and returns brightness and contrast to
    // neutral, as Close does, but may keep what it has set up, so that the
    // next key frame decodes without a new decoder (a jump).
    virtual void Flush() { Close(); }
    virtual int GetBrightness() const = 0;
    virtual int GetContrast() const = 0;
    virtual void SetBrightness(int value) = 0;
    virtual void SetContrast(int value) = 0;
};

// What a pane reads from its owners (the pane panel, the playback clock, the
// navigator and the viewer settings), all on the user-interface thread.
class PaneHost {
public:
    virtual ~PaneHost() = default;
    virtual const ViewerSettingsValues& Settings() const = 0;
    virtual int DisplayMode() const { return kDisplayOwnAspect; }
    virtual double PlaybackSpeed() const { return 1.0; }
    virtual bool PlaybackPlaying() const { return false; }
    virtual std::int64_t PlaybackTimeMs() const { return 0; }
    virtual int ChannelFrameCount(int /*channel*/) const { return 0; }
    virtual QString CameraTitle(int channel) const { return QStringLiteral("CAM%1").arg(channel + 1); }
    // The cameras the pane's camera menu offers: those of the loaded
    // recording, or all eight.
    virtual int CameraCount() const { return MosaicRegions::kChannels; }
    // The camera menu's choice: WM_USER_CAMERA_POSITION (0x46F) sent to the
    // main frame with 100 x the chosen camera + the camera the pane shows.
    virtual void ChooseCamera(int /*chosen*/, int /*shown*/) {}
    // Opens the pane layout picker with its top left at a screen point.
    virtual void OpenLayoutPicker(QPoint /*screenPoint*/) {}
    virtual bool DebugMode() const { return false; }
    virtual bool BackupMaskLoaded() const { return false; }
    virtual QFont TitleFont() const { return {}; }
    virtual QFont TextFont() const { return {}; }
    // Stores the pane's zoom record (ZOOM%d) and a channel's mirror state.
    virtual void SaveZoom(int /*channel*/, const PaneZoom& /*zoom*/) {}
    virtual void SaveMirror(int /*channel*/, bool /*on*/) {}
    // The mosaic switches of the menu: the owner stores MOSAICPCSETTING or
    // MOSAICBACKUP and writes the option group.
    virtual void SetMosaicSwitch(bool /*backup*/, int /*value*/) {}
    // WM_USER_PANES_REDRAW to the pane panel: display mode for all panes.
    virtual void PanesRedraw(int /*displayMode*/) {}
    // A file drop: the recording list's lists are emptied, then the
    // collected recordings are opened (nothing to open: an empty list).
    virtual void ClearRecordingLists() {}
    virtual void OpenRecordings(const QStringList& /*paths*/) {}
    // A pane has drawn a picture of a recording (every time it paints one).
    virtual void PictureShown() {}
};

// The shell's closing of the loaded recording: the opened backup set's
// privacy mask is no longer in force (the mask-given and mask-found flags
// cleared) and its rows are forgotten, so no pane, overlay or export applies
// it afterwards.
void CloseBackupMask(ViewerSettingsValues& settings, int& maskGiven, int& maskFound);

// Picture sides a frame record may ask for before a buffer is made.
inline constexpr int kMaxPanePictureSide = 4096;

enum class PaneRenderState { Idle = 0, Drawing = 1, Ready = 2 };

class PaneEngine {
public:
    PaneEngine(int channel, PaneHost& host, std::unique_ptr<IPaneDecoder> decoder);
    ~PaneEngine();
    PaneEngine(const PaneEngine&) = delete;
    PaneEngine& operator=(const PaneEngine&) = delete;

    // Render thread. onComposed is called on the render thread after each
    // composed picture (the window queues a repaint from it).
    void Start(std::function<void()> onComposed);
    void Stop();
    bool Running() const { return m_thread.joinable(); }

    // The navigator's hand-over of one frame of the pane's channel.
    void ShowFrame(const std::uint8_t* data, const FrameIndexRecord& record);
    // A frame on the way to the one to be shown (decoding forward from a key
    // frame): the decoder takes it, its picture is not taken.
    void DecodeFrame(const std::uint8_t* data, const FrameIndexRecord& record);
    // Takes the decoder's current picture again (its brightness or contrast
    // changed, or the pane is shown again) and composes it. False, changing
    // nothing, when the pane is idle or the decoder holds no picture.
    bool RetakePicture();
    // After a pass: a picture dropped because the renderer was drawing is
    // taken now when playback is stopped (no next frame would replace it:
    // a frame step's picture must not be lost).
    void RetakeDropped();
    // wParam 0 resets; 1 or 2 (the frame type) takes the decoded picture.
    int OnPaneSkip(int wParam);
    void Reset();
    void ClearPicture();
    // Composes the current picture again (after the pass that runs, if any).
    void RequestRedraw();

    // The client size; a change resets the zoom and composes again.
    void SetClientSize(QSize size);
    QSize ClientSize() const;

    // Menu commands.
    bool ZoomTo(int factor);  // false when the click is outside the zoomable area
    void ResetZoom();
    void SetClickPoint(QPoint p);
    void SetMirror(bool on) { m_mirror = on && m_channel < MosaicRegions::kChannels; }
    bool Mirror() const { return m_mirror; }
    bool ToggleMirror();  // the new state; channels from 8 on have no mirror
    int StepBrightness(int step);
    int StepContrast(int step);
    int Brightness() const { return m_decoder->GetBrightness(); }
    int Contrast() const { return m_decoder->GetContrast(); }

    // The newest composed picture; null while idle or before the first pass.
    QImage ShownPicture() const;
    // A copy of the picture buffer (the decoded picture, top row first, as
    // BGR888), taken under the lock once no pass is drawing into it; null
    // while the pane is idle or has no picture. User-interface thread.
    QImage CopyPicture();

    // The render pass in two halves, as the render thread runs it (tests
    // drive them directly to hold the renderer in the drawing state).
    std::optional<PaneComposeJob> BeginPass();
    void EndPass(QImage composed);

    // State for the window and for tests.
    int Channel() const { return m_channel; }
    bool Idle() const { return m_idle; }
    bool WaitingForKeyFrame() const { return m_waitKeyFrame; }
    int SkipCount() const;
    // A decoded picture was dropped while the renderer drew and none was
    // taken since (RetakeDropped or the next frame takes one).
    bool PictureDropped() const;
    PaneRenderState RenderState() const;
    QSize PictureSize() const { return {m_pictureWidth, m_pictureHeight}; }
    const FrameIndexRecord& Record() const { return m_record; }
    const PaneZoom& Zoom() const { return m_zoom; }
    QString ResolutionName() const { return m_resolutionText; }

private:
    void run();
    // ShowFrame's steps up to the decode; true when the frame was decoded.
    bool decode(const std::uint8_t* data, const FrameIndexRecord& record);
    void waitNotDrawing(std::unique_lock<std::mutex>& lock);
    PaneComposeJob makeJobLocked();
    static QFont privateCopy(const QFont& font);
    // A private copy of `source` in `copy` when it differs from `kept`, the
    // font the copy was made from (or there is no copy yet).
    static void refreshFontCopy(const QFont& source, QFont& kept, QFont& copy);
    void readyLocked();
    // The decoder's latest picture into the buffer (m_lock held, no pass
    // drawing); false when the decoder has none.
    bool takeDecodedLocked();
    // Waits for a pass to end and empties the picture and what was shown of it.
    void dropPicture();
    // Brightness or contrast moved by `step` in the decoder, shown on the
    // picture while it is not neutral.
    int stepColour(int (IPaneDecoder::*get)() const, void (IPaneDecoder::*set)(int), bool& shown, int step);
    void saveZoom();

    const int m_channel;
    PaneHost& m_host;
    std::unique_ptr<IPaneDecoder> m_decoder;
    PaneTexts m_texts;
    unsigned m_textsGeneration = 0;  // the language load m_texts come from

    // User-interface thread only.
    FrameIndexRecord m_record{};
    int m_channelFrames = 0;
    bool m_idle = true;
    bool m_inEvent = false;
    bool m_waitKeyFrame = true;
    bool m_mirror = false;
    bool m_brightnessShown = false;
    bool m_contrastShown = false;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    QString m_resolutionText;
    PaneZoom m_zoom;
    // Fonts of the render thread: copies that share nothing with the fonts
    // the user-interface thread draws with.
    QFont m_titleFontSource, m_textFontSource, m_titleFont, m_textFont;

    // Guarded by m_lock.
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    PaneRenderState m_state = PaneRenderState::Idle;
    bool m_redrawAfterPass = false;
    bool m_running = false;
    int m_skipCount = 0;
    bool m_dropped = false;  // a decoded picture was dropped and none taken since
    std::vector<std::uint8_t> m_picture;
    PaneComposeJob m_job;
    QSize m_clientSize;
    QImage m_shown;

    // Render thread only.
    PaneScaler m_scaler;
    std::function<void()> m_onComposed;
    std::thread m_thread;
};

}  // namespace tl
