// The pane panel's rules without the window: which panes a layout shows, the
// position table, the names of snapshots and recordings, and the screen
// recording's worker (encoding, frame numbering, AVI parts, sound).
//
// Threads: a PanelRecorder is owned by the user-interface thread, which
// starts it, hands it grabbed pictures and asks it to stop; its worker thread
// opens, writes and closes the AVI parts and the sound capture. m_lock guards
// the waiting picture and the list of parts; the running flag is atomic.
// The destructor asks the worker to stop and joins it.
#pragma once

#include "common/FileIo.h"
#include "player/core/AviWriter.h"
#include "player/core/JpegImage.h"
#include "player/core/SoundCapture.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace tl {

inline constexpr int kPanelPaneCount = 9;

// The panes a layout type shows, by display position: type 0 shows the
// selected position only, types 1 to 8 the first 2, 3, 4, 5, 5, 6, 8 or 9
// positions. nullopt for a type above 8 (nothing changes on screen).
std::optional<std::array<bool, kPanelPaneCount>> ShownPanePositions(int layoutType, int selectedPosition);

// Display position -> channel from the POSCHANNEL values (channel i is shown
// at position paneChannel[i]); values that are not a permutation of 0 to 8
// give the identity.
std::array<int, kPanelPaneCount> PanePositionTable(const std::array<int, kPanelPaneCount>& paneChannel);

// folder/YYYYMMDD_HHMMSS<suffix>, e.g. "20240305_090407_Cap.jpg".
QString CaptureFileName(const QString& folder, const QDateTime& time, const QString& suffix);
// (UniqueFileName, the free "base-N.ext" of a name, is in common/FileIo.h.)
// The name of part n (1, 2, ...) of a recording: "X_rec.avi" -> "X_rec-1.avi".
QString RecordingPartName(const QString& firstName, int part);

struct PanelRecorderOptions {
    QString fileName;  // the first part; must not exist
    int width = 0;
    int height = 0;
    static constexpr std::uint64_t kDefaultSplitBytes = 1800000000;
    std::uint64_t splitBytes = kDefaultSplitBytes;
    std::function<std::uint64_t()> clockMs;  // a steady millisecond clock; null: the system's
    SoundSourceFactory soundSource;          // null: the system's default input
    int partPauseMs = 100;
};

class PanelRecorder {
public:
    static constexpr double kFramesPerSecond = 20.0;

    explicit PanelRecorder(PanelRecorderOptions options);
    ~PanelRecorder();
    PanelRecorder(const PanelRecorder&) = delete;
    PanelRecorder& operator=(const PanelRecorder&) = delete;

    // Notes the start time and starts the worker, which opens the first part.
    void Start();
    // User-interface thread: whether a picture is due now (the frame number
    // from the elapsed time has passed the last one handed over).
    bool FrameDue() const;
    // Hands over the picture grabbed now; a picture still waiting is replaced.
    void PushFrame(QImage picture);
    // Asks the worker to end the recording; does not wait.
    void Stop();
    // Waits for the worker (after Stop, or after a failed open).
    void Join();

    bool Running() const { return m_running.load(); }
    bool Finished() const { return m_finished.load(); }
    QStringList Parts() const;
    int FramesWritten() const { return m_framesWritten.load(); }
    int PositionsSkipped() const { return m_skipped.load(); }
    bool SoundOpened() const { return m_soundOpened.load(); }
    std::uint64_t SoundBytesWritten() const { return m_sound.WrittenBytes(); }

private:
    struct Pending {
        QImage picture;
        std::int64_t frameNumber = 0;
    };
    std::int64_t frameNumberNow() const;
    void run();
    void writeFrame(const Pending& frame);
    bool openPart(const QString& name);

    PanelRecorderOptions m_options;
    CAviWriter m_writer;
    CDSoundCapture m_sound;
    CJpegImage m_jpeg;
    std::uint64_t m_startMs = 0;
    std::int64_t m_lastFrame = 0;             // worker
    std::atomic<std::int64_t> m_lastHanded{0};  // user-interface thread's view
    int m_part = 0;

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_soundOpened{false};
    std::atomic<int> m_framesWritten{0};
    std::atomic<int> m_skipped{0};
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::optional<Pending> m_pending;
    QStringList m_parts;
    std::thread m_thread;
};

}  // namespace tl
