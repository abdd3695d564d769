/*
 * Holds the pane panel's layout and naming rules and records grabbed pictures into AVI parts on a
 * worker thread. The user-interface thread calls Start, then PushFrame whenever FrameDue says so,
 * and finally Stop and Join. PushFrame leaves one picture in m_pending under m_lock and wakes run,
 * which takes it, has writeFrame encode it and opens a new part once the size limit is reached.
 * Frame numbers come from elapsed time, so late or replaced pictures become skipped positions
 * instead of speeding up the film.
 */
#include "player/core/PanelRecorder.h"

#include <QFileInfo>
#include <QPainter>

#include <chrono>
#include <set>

namespace tl {

std::optional<std::array<bool, kPanelPaneCount>> ShownPanePositions(int layoutType, int selectedPosition)
{
    static constexpr std::array<int, 9> kShown{1, 2, 3, 4, 5, 5, 6, 8, 9};
    // A negative type, or for type 0 a selected position outside 0 to 8, also gives nullopt.
    if (layoutType < 0 || layoutType > 8)
        return std::nullopt;
    std::array<bool, kPanelPaneCount> shown{};
    if (layoutType == 0) {
        if (selectedPosition < 0 || selectedPosition >= kPanelPaneCount)
            return std::nullopt;
        shown[std::size_t(selectedPosition)] = true;
        return shown;
    }
    for (int p = 0; p < kShown[std::size_t(layoutType)]; ++p)
        shown[std::size_t(p)] = true;
    return shown;
}

std::array<int, kPanelPaneCount> PanePositionTable(const std::array<int, kPanelPaneCount>& paneChannel)
{
    std::array<int, kPanelPaneCount> byPosition{};
    std::set<int> seen;
    for (int channel = 0; channel < kPanelPaneCount; ++channel) {
        const int position = paneChannel[std::size_t(channel)];
        // Nine different values within 0 to 8 must fill every position, so range and duplicate
        // checks are enough. One bad value discards the whole table, including entries already
        // set.
        if (position < 0 || position >= kPanelPaneCount || !seen.insert(position).second) {
            for (int i = 0; i < kPanelPaneCount; ++i)
                byPosition[std::size_t(i)] = i;
            return byPosition;
        }
        byPosition[std::size_t(position)] = channel;
    }
    return byPosition;
}

QString CaptureFileName(const QString& folder, const QDateTime& time, const QString& suffix)
{
    return folder + u'/' + time.toString(QStringLiteral("yyyyMMdd_HHmmss")) + suffix;
}

QString RecordingPartName(const QString& firstName, int part)
{
    // A dot before the last slash belongs to a folder, so "a.b/rec" becomes "a.b/rec-1.avi".
    const int slash = int(firstName.lastIndexOf(u'/'));
    int dot = int(firstName.lastIndexOf(u'.'));
    if (dot <= slash)
        dot = int(firstName.size());
    return QStringLiteral("%1-%2.avi").arg(firstName.left(dot)).arg(part);
}

PanelRecorder::PanelRecorder(PanelRecorderOptions options)
    : m_options(std::move(options)), m_sound(m_options.soundSource)
{
    // A steady clock keeps the frame numbers from jumping when the system time is changed.
    if (!m_options.clockMs) {
        m_options.clockMs = [] {
            return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
        };
    }
}

PanelRecorder::~PanelRecorder()
{
    // Destroying a std::thread that is still joinable would terminate the program.
    Stop();
    Join();
}

void PanelRecorder::Start()
{
    // A recorder runs once: until Join the thread is joinable, and afterwards m_finished blocks a
    // restart.
    if (m_thread.joinable() || m_finished)
        return;
    // The start time and running flag are set before the thread exists, so the worker sees them
    // from its first step.
    m_startMs = m_options.clockMs();
    m_running = true;
    m_thread = std::thread([this] { run(); });
}

std::int64_t PanelRecorder::frameNumberNow() const
{
    // Unsigned difference, as a tick counter that wrapped would give.
    const std::uint64_t elapsed = m_options.clockMs() - m_startMs;
    // One number lasts 50 ms: 1234 ms gives 24.68, so frame 24. The first picture is due at 50 ms,
    // as number 0 counts as handed over.
    return std::int64_t(double(elapsed) * kFramesPerSecond * 0.001);
}

bool PanelRecorder::FrameDue() const
{
    return m_running && frameNumberNow() > m_lastHanded;
}

void PanelRecorder::PushFrame(QImage picture)
{
    const std::int64_t n = frameNumberNow();
    if (!m_running || n <= m_lastHanded)
        return;
    m_lastHanded = n;
    {
        std::lock_guard lock(m_lock);
        m_pending = Pending{std::move(picture), n};
    }
    m_wake.notify_one();
}

void PanelRecorder::Stop()
{
    {
        // Clearing the flag under the lock keeps the worker from missing the wake-up between
        // testing its condition and going to sleep.
        std::lock_guard lock(m_lock);
        m_running = false;
    }
    m_wake.notify_all();
}

void PanelRecorder::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

QStringList PanelRecorder::Parts() const
{
    std::lock_guard lock(m_lock);
    return m_parts;
}

bool PanelRecorder::openPart(const QString& name)
{
    const QString fileName = UniqueFileName(name);
    if (!m_writer.Open(fileName, kAviCodecMjpeg, true, false, m_options.width, m_options.height,
                       float(kFramesPerSecond)))
        return false;
    {
        // A part is listed only once it is open, under the name UniqueFileName actually gave.
        std::lock_guard lock(m_lock);
        m_parts.append(fileName);
    }
    // Without an input device the recording goes on without sound.
    m_soundOpened = m_sound.Open(m_writer);
    m_sound.StartCapture();
    return true;
}

void PanelRecorder::writeFrame(const Pending& frame)
{
    QImage picture = frame.picture;
    // The picture is not scaled: a larger one is cut off at the right and bottom, a smaller one
    // leaves black there.
    if (picture.size() != QSize(m_options.width, m_options.height)) {
        // The recording keeps the size it started with.
        QImage fixed(m_options.width, m_options.height, QImage::Format_RGB32);
        fixed.fill(Qt::black);
        QPainter painter(&fixed);
        painter.drawImage(0, 0, picture);
        painter.end();
        picture = fixed;
    }
    const QByteArray jpeg = m_jpeg.EncodeToMemory(picture);
    if (!jpeg.isEmpty() && m_writer.IsOpen() && m_writer.Width() == m_options.width &&
        m_writer.Height() == m_options.height) {
        if (m_writer.WriteVideoFrame(reinterpret_cast<const std::uint8_t*>(jpeg.constData()),
                                     std::size_t(jpeg.size())))
            ++m_framesWritten;
    } else {
        // The position stays taken, so the pictures keep their time.
        m_writer.SkipFrames(1);
    }
    ++m_lastFrame;
    // With m_lastFrame at 2 and picture 5 arriving, the counter goes to 3 and the gap is 5 - 3 - 1
    // = 1, so one position is skipped after the picture and the counter ends at 4.
    const std::int64_t gap = frame.frameNumber - m_lastFrame - 1;
    if (gap > 0) {
        m_writer.SkipFrames(int(gap));
        m_skipped += int(gap);
        m_lastFrame += gap;
    }
}

void PanelRecorder::run()
{
    if (!openPart(m_options.fileName))
        m_running = false;
    for (;;) {
        Pending frame;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return !m_running || m_pending.has_value(); });
            // Stopping takes precedence over a picture still waiting, which is not written.
            if (!m_running)
                break;
            frame = std::move(*m_pending);
            m_pending.reset();
        }
        if (frame.frameNumber > m_lastFrame)
            writeFrame(frame);
        // Checked after each picture, so a part may run somewhat past the limit. Sound is closed
        // before the writer it was opened on. m_lastFrame carries on across parts, so the time
        // lost in the pause shows up as a gap in the new one.
        if (m_writer.BytesWritten() >= m_options.splitBytes) {
            m_sound.StopCapture();
            m_sound.Close();
            m_writer.Close();
            std::this_thread::sleep_for(std::chrono::milliseconds(m_options.partPauseMs));
            ++m_part;
            // Built from the first name each time, giving "-1", "-2" and not "-1-2".
            if (!openPart(RecordingPartName(m_options.fileName, m_part)))
                m_running = false;
        }
    }
    m_sound.StopCapture();
    m_sound.Close();
    m_writer.Close();
    // Set last, so Finished() means that the file is closed.
    m_finished = true;
}

}  // namespace tl
