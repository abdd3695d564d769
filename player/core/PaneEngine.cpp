/*
 * Runs one video pane: frames handed over on the user-interface thread are decoded, the picture is
 * copied into a buffer, and a render thread composes that buffer into the image to be shown. The
 * threads meet in m_state: readyLocked stores a job and sets Ready, BeginPass turns Ready into
 * Drawing, and EndPass goes to Idle, or back to Ready when a redraw was asked for meanwhile.
 * During Drawing the render thread uses the buffer without m_lock, so code that changes the buffer
 * first waits or drops its picture. After a reset nothing is decoded until a frame of type 2
 * arrives.
 */
#include "player/core/PaneEngine.h"

#include "common/LangText.h"
#include "common/Text.h"
#include "player/core/DrawHelpers.h"
#include "player/core/Log.h"
#include "player/core/TextHelpers.h"
#include "player/core/TimeHelpers.h"

#include <algorithm>
#include <cstring>

namespace tl {

void CloseBackupMask(ViewerSettingsValues& settings, int& maskGiven, int& maskFound)
{
    maskGiven = 0;
    maskFound = 0;
    settings.backupMosaic = MosaicRegions{};
}

PaneEngine::PaneEngine(int channel, PaneHost& host, std::unique_ptr<IPaneDecoder> decoder)
    : m_channel(channel), m_host(host), m_decoder(std::move(decoder)), m_texts(PaneTexts::Load()),
      m_textsGeneration(LanguageGeneration())
{
}

PaneEngine::~PaneEngine()
{
    // The thread must be joined before the members it uses go away; destroying a joinable
    // std::thread would also end the program.
    Stop();
    m_decoder->Close();
}

void PaneEngine::Start(std::function<void()> onComposed)
{
    // A second Start while the thread exists does nothing, and its callback is not taken over.
    if (m_thread.joinable())
        return;
    // Set before the thread exists, so the render thread can read it without the lock.
    m_onComposed = std::move(onComposed);
    {
        std::lock_guard lock(m_lock);
        // Must be true before the thread starts, or run() would return at its first check.
        m_running = true;
    }
    m_thread = std::thread([this] { run(); });
}

// Can be called twice or without Start. A pass under way is finished first, because run() looks at
// m_running only between passes.
void PaneEngine::Stop()
{
    {
        std::lock_guard lock(m_lock);
        m_running = false;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void PaneEngine::run()
{
    for (;;) {
        {
            std::unique_lock lock(m_lock);
            // The condition is tested before sleeping, so a job made ready before the thread got
            // here is not missed.
            m_changed.wait(lock, [this] { return !m_running || m_state == PaneRenderState::Ready; });
            if (!m_running)
                return;
        }
        // The lock was released after the wait, so dropPicture may have withdrawn the job by now;
        // BeginPass tests the state again and then returns nothing.
        std::optional<PaneComposeJob> job = BeginPass();
        if (!job)
            continue;
        QImage back;
        const QSize size = ClientSize();
        // With no client area or no usable picture the pass still runs through EndPass with a null
        // image. Leaving early would keep the state at Drawing and block waitNotDrawing for good.
        if (size.width() > 0 && size.height() > 0 && job->picture) {
            back = QImage(size, QImage::Format_RGB32);
            ComposePane(back, *job, m_scaler);
        }
        const bool composed = !back.isNull();
        EndPass(std::move(back));
        // Called after EndPass and without the lock, so the callback may itself call ShownPicture.
        if (composed && m_onComposed)
            m_onComposed();
    }
}

std::optional<PaneComposeJob> PaneEngine::BeginPass()
{
    std::lock_guard lock(m_lock);
    if (m_state != PaneRenderState::Ready)
        return std::nullopt;
    m_state = PaneRenderState::Drawing;
    // The pass works on its own copy, because RequestRedraw may replace m_job while the pass is
    // drawing.
    PaneComposeJob job = m_job;
    job.picture = m_picture.empty() ? nullptr : m_picture.data();
    // The buffer can be remade for another picture size after the job was made. A job for 1280 x
    // 720 needs 2,764,800 bytes; if the buffer now holds 640 x 480 (921,600 bytes), the picture is
    // left out rather than read past its end.
    if (job.picture && m_picture.size() < std::size_t(job.pictureWidth) * std::size_t(job.pictureHeight) * 3)
        job.picture = nullptr;
    return job;
}

void PaneEngine::EndPass(QImage composed)
{
    {
        std::lock_guard lock(m_lock);
        // A picture composed for another size is not kept: the pass asked
        // for after the resize follows.
        if (!composed.isNull() && composed.size() == m_clientSize)
            m_shown = std::move(composed);
        m_state = PaneRenderState::Idle;
        if (m_redrawAfterPass) {
            m_redrawAfterPass = false;
            m_state = PaneRenderState::Ready;
        }
    }
    // Two kinds of waiter share this condition: the render thread waiting for Ready and the
    // user-interface thread waiting for the end of Drawing. Hence notify_all.
    m_changed.notify_all();
}

// Called with m_lock held. The wait releases the lock so that EndPass can take it, and holds it
// again on return; the buffer may be changed only until the caller lets go of it.
void PaneEngine::waitNotDrawing(std::unique_lock<std::mutex>& lock)
{
    // Without a render thread nobody would end the pass: the caller holds it.
    if (!m_thread.joinable())
        return;
    m_changed.wait(lock, [this] { return m_state != PaneRenderState::Drawing; });
}

// QFont copies share their data implicitly, so a plain assignment would not separate the two
// fonts. Going through the text form builds the copy from its own data.
QFont PaneEngine::privateCopy(const QFont& font)
{
    QFont copy;
    copy.fromString(font.toString());
    return copy;
}

void PaneEngine::refreshFontCopy(const QFont& source, QFont& kept, QFont& copy)
{
    if (!(source == kept) || copy.family().isEmpty()) {
        kept = source;
        copy = privateCopy(source);
    }
}

// Gathers on the user-interface thread what a pass needs, so that the render thread asks neither
// the host nor the decoder. The picture pointer stays null until BeginPass sets it. m_lock is held
// and is not recursive: a host getter called here must not call back into a method that locks it,
// such as ClientSize.
PaneComposeJob PaneEngine::makeJobLocked()
{
    const ViewerSettingsValues& s = m_host.Settings();
    PaneComposeJob job;
    job.pictureWidth = m_pictureWidth;
    job.pictureHeight = m_pictureHeight;
    job.displayMode = m_host.DisplayMode();
    job.zoom = m_zoom;
    job.imageSoften = s.imageSoften != 0;
    // The masks hold channels 0 to 7 only.
    if (const std::uint32_t* rows = MosaicRowsOf(s.mosaic, m_channel); rows && s.mosaicPcSetting != 0) {
        job.applyMask = true;
        std::copy(rows, rows + 32, job.mask.begin());
    }
    if (const std::uint32_t* rows = MosaicRowsOf(s.backupMosaic, m_channel);
        rows && m_host.BackupMaskLoaded() && s.mosaicBackup != 0) {
        job.applyBackupMask = true;
        std::copy(rows, rows + 32, job.backupMask.begin());
    }
    PaneOverlayInput& o = job.overlay;
    o.debugMode = m_host.DebugMode();
    o.cameraTitle = m_host.CameraTitle(m_channel);
    o.resolutionText = m_resolutionText;
    o.record = m_record.info;
    o.frameNumber = m_record.frameNumber;
    o.channelFrames = m_channelFrames;
    o.clockTime = MsToSystemTime(m_host.PlaybackTimeMs());
    o.speedDisplay = s.speedDisplay;
    o.useMile = s.useMile;
    o.dateFormat = s.dateFormat;
    o.timeFormat = s.timeFormat;
    o.brightnessShown = m_brightnessShown;
    o.brightness = m_decoder->GetBrightness();
    o.contrastShown = m_contrastShown;
    o.contrast = m_decoder->GetContrast();
    // The overlay's words follow a language change at the next picture.
    if (const unsigned generation = LanguageGeneration(); generation != m_textsGeneration) {
        m_texts = PaneTexts::Load();
        m_textsGeneration = generation;
    }
    job.texts = m_texts;
    refreshFontCopy(m_host.TitleFont(), m_titleFontSource, m_titleFont);
    refreshFontCopy(m_host.TextFont(), m_textFontSource, m_textFont);
    job.titleFont = m_titleFont;
    job.textFont = m_textFont;
    return job;
}

// Replaces a job that has not been started yet, so only the newest is composed. Callers notify
// m_changed themselves once the lock is released.
void PaneEngine::readyLocked()
{
    m_job = makeJobLocked();
    m_state = PaneRenderState::Ready;
}

bool PaneEngine::takeDecodedLocked()
{
    const ViewerSettingsValues& s = m_host.Settings();
    const std::uint8_t* picture = m_decoder->GetPicture(m_mirror, s.deinterlace, m_host.PlaybackPlaying());
    if (!picture)
        return false;
    // Copies as many bytes as the buffer holds, so the decoder's picture must have the size the
    // buffer was made for; decode() passes the same width and height to Decode.
    std::memcpy(m_picture.data(), picture, m_picture.size());
    return true;
}

void PaneEngine::ShowFrame(const std::uint8_t* data, const FrameIndexRecord& record)
{
    if (decode(data, record))
        OnPaneSkip(record.info.frameType);
}

void PaneEngine::DecodeFrame(const std::uint8_t* data, const FrameIndexRecord& record)
{
    decode(data, record);
}

bool PaneEngine::decode(const std::uint8_t* data, const FrameIndexRecord& record)
{
    if (!data)
        return false;
    // Stored before the checks below, so a frame that is then skipped still supplies the record
    // data for the next job.
    m_record = record;
    const MediaFrameInfo& info = record.info;
    m_channelFrames = m_host.ChannelFrameCount(info.channel);
    // Fast playback shows key frames only.
    if (m_host.PlaybackSpeed() > 2.0 && info.frameType != 2)
        return false;
    // The switch between normal and event recording restarts at a key frame.
    const bool event = info.orderFlag != 0;
    if (event != m_inEvent)
        m_waitKeyFrame = true;
    m_inEvent = event;
    m_idle = false;
    if (info.width != m_pictureWidth || info.height != m_pictureHeight) {
        if (info.width == 0 || info.height == 0 || info.width > kMaxPanePictureSide ||
            info.height > kMaxPanePictureSide) {
            TL_WRITE_LOG("*******Bad picture size ch: %d size: %d x %d", m_channel, int(info.width),
                         int(info.height));
            // Back to idle with sizes of 0, so the next frame with a valid size makes a new
            // buffer.
            Reset();
            return false;
        }
        std::unique_lock lock(m_lock);
        // assign() may move the buffer, while a running pass holds a plain pointer into it.
        waitNotDrawing(lock);
        m_pictureWidth = info.width;
        m_pictureHeight = info.height;
        m_picture.assign(std::size_t(m_pictureWidth) * std::size_t(m_pictureHeight) * 3, 0);
        m_resolutionText = ResolutionText(m_pictureWidth, m_pictureHeight, m_host.DebugMode());
    }
    if (m_waitKeyFrame) {
        if (info.frameType != 2)
            return false;
        m_waitKeyFrame = false;
    }
    // Runs without m_lock, so a pass can go on composing the previous picture meanwhile.
    if (!m_decoder->Decode(m_pictureWidth, m_pictureHeight, data, info.dataSize)) {
        const SYSTEMTIME st = MsToSystemTime(RecordTimeMs(info));
        const QString when = FormatDateText(st.wYear, st.wMonth, st.wDay, m_host.Settings().dateFormat) +
                             FormatC("%.2d:%.2d:%.2d.%.2d", st.wHour, st.wMinute, st.wSecond,
                                     st.wMilliseconds / 10);
        TL_WRITE_LOG("*******Decode Error!!(FATAL) ch: %d time: %s ", m_channel, qUtf8Printable(when));
        // A decoder that failed starts again from nothing.
        m_decoder->Close();
        Reset();
        return false;
    }
    return true;
}

bool PaneEngine::RetakePicture()
{
    if (m_idle)
        return false;
    {
        std::unique_lock lock(m_lock);
        if (m_picture.empty() || m_clientSize.isEmpty())
            return false;
        // Waits for the pass, where OnPaneSkip would drop the picture: no later frame may come to
        // bring the change to the screen.
        waitNotDrawing(lock);
        if (!takeDecodedLocked())
            return false;
        m_redrawAfterPass = false;
        m_dropped = false;
        readyLocked();
    }
    m_changed.notify_all();
    return true;
}

void PaneEngine::RetakeDropped()
{
    {
        // The lock ends with this block because RetakePicture takes it again.
        std::lock_guard lock(m_lock);
        if (!m_dropped)
            return;
    }
    if (!m_host.PlaybackPlaying())
        RetakePicture();
}

int PaneEngine::OnPaneSkip(int wParam)
{
    // Handled before locking, since Reset locks m_lock itself.
    if (wParam == 0) {
        Reset();
        return 1;
    }
    std::unique_lock lock(m_lock);
    // Counts pictures dropped since the last frame of type 2. After 101 drops without one, the
    // next call logs 101 and starts again from 0.
    if (m_skipCount > 100) {
        TL_WRITE_LOG("FATAL ERROR SKIPCOUNT MAX !!!!! CH:%d SKIP:%d", m_channel, m_skipCount);
        m_skipCount = 0;
    }
    if (m_clientSize.width() <= 0 || m_clientSize.height() <= 0)
        return 1;
    // Only a running pass causes a drop. In the Ready state the waiting job and its picture are
    // simply replaced, and nothing is counted.
    if (m_state == PaneRenderState::Drawing) {
        if (wParam == 2)
            m_skipCount = 0;
        ++m_skipCount;
        m_dropped = true;
        return 1;
    }
    m_dropped = false;
    if (!m_picture.empty())
        takeDecodedLocked();
    readyLocked();
    if (wParam == 2)
        m_skipCount = 0;
    lock.unlock();
    m_changed.notify_all();
    return 1;
}

void PaneEngine::dropPicture()
{
    std::unique_lock lock(m_lock);
    waitNotDrawing(lock);
    // Also withdraws a job that is Ready but not started.
    m_state = PaneRenderState::Idle;
    m_redrawAfterPass = false;
    m_dropped = false;
    std::fill(m_picture.begin(), m_picture.end(), std::uint8_t(0));
    m_shown = QImage();
}

void PaneEngine::Reset()
{
    m_inEvent = false;
    // Returns brightness and contrast to neutral; the decoder itself is kept
    // for the next key frame (a jump makes no new one).
    m_decoder->Flush();
    dropPicture();
    m_pictureWidth = 0;
    m_pictureHeight = 0;
    // Set before ResetZoom, whose redraw request then finds the pane idle and does nothing.
    m_idle = true;
    m_waitKeyFrame = true;
    m_brightnessShown = false;
    m_contrastShown = false;
    ResetZoom();
}

// Unlike Reset, keeps the picture size, the zoom and the decoder with its brightness and contrast.
void PaneEngine::ClearPicture()
{
    dropPicture();
    m_idle = true;
    m_waitKeyFrame = true;
    m_inEvent = false;
}

void PaneEngine::RequestRedraw()
{
    {
        std::lock_guard lock(m_lock);
        if (m_idle || m_picture.empty() || m_clientSize.isEmpty())
            return;
        if (m_state == PaneRenderState::Drawing) {
            // The pass after this one composes with what holds now (a mask
            // switched on, a title read): its job is made here.
            m_job = makeJobLocked();
            // The state must stay Drawing here. Setting Ready now would let waitNotDrawing return
            // while the pass still works on the buffer; EndPass makes the change instead.
            m_redrawAfterPass = true;
            return;
        }
        readyLocked();
    }
    m_changed.notify_all();
}

void PaneEngine::SetClientSize(QSize size)
{
    {
        std::lock_guard lock(m_lock);
        if (size == m_clientSize)
            return;
        m_clientSize = size;
    }
    // The zoom rectangle was calculated for the old client size. This runs after the lock is
    // released, because ResetZoom locks it through RequestRedraw.
    if (m_zoom.factor() > 1)
        ResetZoom();
    RequestRedraw();
}

QSize PaneEngine::ClientSize() const
{
    std::lock_guard lock(m_lock);
    return m_clientSize;
}

void PaneEngine::SetClickPoint(QPoint p)
{
    m_zoom.setClick(p);
}

bool PaneEngine::ZoomTo(int factor)
{
    PaneGeometry g;
    g.displayMode = m_host.DisplayMode();
    g.pictureWidth = m_pictureWidth;
    g.pictureHeight = m_pictureHeight;
    const QSize client = ClientSize();
    g.clientWidth = client.width();
    g.clientHeight = client.height();
    if (!CanZoomAt(g, m_zoom, factor, m_idle))
        return false;
    CalcZoomRect(g, m_zoom, factor);
    saveZoom();
    RequestRedraw();
    return true;
}

// Reset and SetClientSize come through here too, so the zoom stored by the host is overwritten
// then as well.
void PaneEngine::ResetZoom()
{
    m_zoom.reset();
    saveZoom();
    RequestRedraw();
}

void PaneEngine::saveZoom()
{
    m_host.SaveZoom(m_channel, m_zoom);
}

bool PaneEngine::ToggleMirror()
{
    if (m_channel >= MosaicRegions::kChannels)
        return false;
    m_mirror = !m_mirror;
    m_host.SaveMirror(m_channel, m_mirror);
    // The buffer is turned in place, so the change shows without a new frame; later pictures get
    // m_mirror through GetPicture.
    if (!m_idle) {
        {
            std::unique_lock lock(m_lock);
            waitNotDrawing(lock);
            const int w = m_pictureWidth;
            if (m_picture.size() >= std::size_t(w) * std::size_t(m_pictureHeight) * 3) {
                for (int y = 0; y < m_pictureHeight; ++y) {
                    std::uint8_t* row = m_picture.data() + std::size_t(y) * std::size_t(w) * 3;
                    // Swaps whole 3-byte pixels from both ends. With w = 5, pixels 0 and 4 and
                    // then 1 and 3 change places, and pixel 2 stays.
                    for (int i = 0; i < w / 2; ++i)
                        std::swap_ranges(row + i * 3, row + i * 3 + 3, row + (w - 1 - i) * 3);
                }
            }
        }
        RequestRedraw();
    }
    return m_mirror;
}

// The converter's new value shows at once: the current picture is converted
// again (a paused picture changes too).
int PaneEngine::StepBrightness(int step)
{
    return stepColour(&IPaneDecoder::GetBrightness, &IPaneDecoder::SetBrightness, m_brightnessShown, step);
}

int PaneEngine::StepContrast(int step)
{
    return stepColour(&IPaneDecoder::GetContrast, &IPaneDecoder::SetContrast, m_contrastShown, step);
}

int PaneEngine::stepColour(int (IPaneDecoder::*get)() const, void (IPaneDecoder::*set)(int), bool& shown, int step)
{
    IPaneDecoder& decoder = *m_decoder;
    const int value = StepColorValue((decoder.*get)(), step);
    (decoder.*set)(value);
    shown = value != 0;
    // Without a picture to convert again, a redraw still brings the new value into the overlay,
    // provided the pane is not idle.
    if (!RetakePicture())
        RequestRedraw();
    return value;
}

QImage PaneEngine::ShownPicture() const
{
    std::lock_guard lock(m_lock);
    // The returned image shares its data with m_shown. EndPass puts a new image in place and does
    // not draw into the old one, so the caller's stays unchanged.
    return m_shown;
}

QImage PaneEngine::CopyPicture()
{
    if (m_idle || m_pictureWidth <= 0 || m_pictureHeight <= 0)
        return {};
    std::unique_lock lock(m_lock);
    // A pass applies the privacy mosaic to the buffer in place: wait for it.
    waitNotDrawing(lock);
    const std::size_t stride = std::size_t(m_pictureWidth) * 3;
    if (m_picture.size() < stride * std::size_t(m_pictureHeight))
        return {};
    QImage copy(m_pictureWidth, m_pictureHeight, QImage::Format_BGR888);
    if (copy.isNull())
        return {};
    // Copied row by row because QImage pads its rows to 4 bytes: at a width of 354 the buffer has
    // 1062 bytes per row and the image 1064.
    for (int y = 0; y < m_pictureHeight; ++y)
        std::memcpy(copy.scanLine(y), m_picture.data() + std::size_t(y) * stride, stride);
    return copy;
}

int PaneEngine::SkipCount() const
{
    std::lock_guard lock(m_lock);
    return m_skipCount;
}

bool PaneEngine::PictureDropped() const
{
    std::lock_guard lock(m_lock);
    return m_dropped;
}

// A snapshot: the render thread may change the state as soon as the lock is released.
PaneRenderState PaneEngine::RenderState() const
{
    std::lock_guard lock(m_lock);
    return m_state;
}

}  // namespace tl
