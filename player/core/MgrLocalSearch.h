// The navigator of the loaded recording: it owns the recording's frame index
// and moves through it to a time, by seconds, frame by frame, and in the
// timer steps of the playback clock. Every frame it settles on goes to the
// video pane of its channel and becomes the current frame record of the
// play-control panel and the information windows.
//
// Threads: the navigator lives on the user-interface thread; everything here
// runs there. The audio feeder of 1x play reads from the same index through
// the index's own lock. A load may read its records on a worker while this
// thread runs its events (the index shell's RunLoad); the navigator refuses
// to move meanwhile.
#pragma once

#include "player/core/FrameFanOut.h"
#include "player/core/InfoFrameIdx.h"
#include "player/core/RecordTimeTable.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace tl {

// The video panes the navigator feeds (the main frame's panes; only pane 0
// is ever fed).
class NavigatorPanes {
public:
    virtual ~NavigatorPanes() = default;
    virtual int PaneCount() const = 0;
    virtual void ResetPane(int pane) = 0;  // CPaneVideo::Reset
    virtual void SkipPane(int pane) = 0;   // WM_USER_PANE_SKIP (0x465, 0, 0)
    // CPaneVideo::ShowFrame; data is null when the frame could not be read.
    virtual void ShowFrame(int pane, const std::uint8_t* data, const FrameIndexRecord& rec) = 0;
    // CPaneVideo::DecodeFrame: a frame decoded on the way to the next one
    // shown, its picture not drawn.
    virtual void DecodeFrame(int /*pane*/, const std::uint8_t* /*data*/, const FrameIndexRecord& /*rec*/) {}
    virtual void ClearPicture(int pane) = 0;  // CPaneVideo::ClearPicture
};

// What the navigator tells the rest of the player. The frame-change calls of
// FrameChangeSink come with their throttles applied (every frame to the panel
// and the info bar, at most every 200 ms to the sensor views, at most every
// 1000 ms to the map).
class NavigatorShell : public FrameChangeSink {
public:
    static constexpr std::size_t kExternalBytes = 39;

    // CMainFrame::ShowLoadingProgress
    virtual void ShowLoadingProgress(bool /*show*/, const QString& /*text*/) {}
    // The DATAERROR message box: no recording holds the time asked for.
    virtual void ShowDataError() {}
    virtual void SetVehicleDriverIds(const QString& /*vehicle*/, const QString& /*driver*/) {}
    // CDlgSearchEvent::ClearResults
    virtual void ClearSearchResults() {}
    // The external-device window's record (WM_USER_FRAME_CHANGED to it), sent
    // just before SensorFrameChanged when the second has an external record.
    // data holds 39 bytes for type 4, else 32 (the rest zero).
    virtual void ExternalRecordChanged(std::uint8_t /*type*/, const std::array<std::uint8_t, kExternalBytes>& /*data*/) {}
};

// The navigator's view of the playback clock (CMgrPlayback implements it).
class NavigatorClock {
public:
    virtual ~NavigatorClock() = default;
    virtual std::int64_t CurrentTimeMs() const = 0;      // time of the current frame
    virtual void SetCurrentTimeMs(std::int64_t ms) = 0;
    virtual void SetClockMs(std::int64_t ms) = 0;        // pulls the running clock
    virtual float Speed() const = 0;
    // Stops the sound output and waits for its feeder, before the index's
    // positions are rewritten under it.
    virtual void StopAudio() = 0;
};

class CMgrLocalSearch {
public:
    using PcClock = std::function<std::int64_t()>;  // PC clock in ms, for the throttles
    enum SourceKind : int { kNothing = 0, kRecording = 2 };
    static constexpr std::int64_t kNoFrame = CInfoFrameIdx::kNoFrameTime;

    // shell and panes are borrowed and must outlive the navigator; indexShell
    // (may be null) is lent to the frame index. pcClock defaults to a
    // monotonic millisecond clock.
    CMgrLocalSearch(NavigatorShell& shell, NavigatorPanes& panes, FrameIndexShell* indexShell = nullptr,
                    PcClock pcClock = {});
    ~CMgrLocalSearch();
    CMgrLocalSearch(const CMgrLocalSearch&) = delete;
    CMgrLocalSearch& operator=(const CMgrLocalSearch&) = delete;

    // The playback clock; without one the navigator keeps its own current time.
    void SetClock(NavigatorClock* clock);

    // Set by the shell when it loads (kRecording + path) or closes (kNothing)
    // a recording, and when the user opens a card or folder (root).
    void SetSourceKind(int kind) { m_sourceKind = kind; }
    int SourceKind() const { return m_sourceKind; }
    void SetRoot(const QString& root) { m_root = root; }
    QString Root() const { return m_root; }
    void SetFilePath(const QString& path) { m_filePath = path; }
    QString FilePath() const { return m_filePath; }
    std::int64_t Sequence() const { return m_sequence; }

    // Loads the recording (source kind 2) at target and shows its frame there.
    // True when the recording loaded; false shows the DATAERROR box and sets
    // the clock's time to the target. A time outside the recording on show
    // (a jump past its end) shows the box and changes nothing else.
    bool GotoVideo(std::int64_t sequence, bool force, SYSTEMTIME target);
    bool GotoVideoOffset(SYSTEMTIME base, int seconds);

    // Frame steps while the clock is stopped: 1 a frame was shown, 0 none.
    int NextVideo();
    int PrevVideo();
    int NextVideoInCurFile();
    int PrevVideoInCurFile();

    // The playback clock's timer steps: 1 playing on, 0 no more data.
    int NextVideoByTimer(std::int64_t clockMs, float speed, SYSTEMTIME current);
    int PrevVideoByTimer(std::int64_t clockMs, float speed, SYSTEMTIME current);
    int NextVideoInCurFileByTimer(std::int64_t clockMs, float speed, SYSTEMTIME current);
    int PrevVideoInCurFileByTimer(std::int64_t clockMs, float speed, SYSTEMTIME current);

    void CloseVideo();

    // The recorded spans of the root's record-time table that hold st (at
    // most capacity, 10 by the callers); 0 when the table does not open.
    int LoadHourTable(SYSTEMTIME st, RttSpan* spans, int capacity = 10) const;

    // Hands a frame to pane c (when there is one) and remembers its time;
    // with checkStale the first pane is blanked first when the frame lies
    // too far from the one it showed last.
    void ShowChannelFrame(int c, const FrameIndexRecord* rec, const std::uint8_t* data, bool checkStale);
    void DropStaleChannel(std::int64_t frameMs);
    // Makes rec current and tells the receivers (nothing when rec is null).
    void NotifyFrameChanged(FrameIndexRecord* rec);

    CInfoFrameIdx& Index() { return m_index; }
    const CInfoFrameIdx& Index() const { return m_index; }
    bool Loaded() const { return m_loaded; }
    // True while GotoVideo waits for a load: the other steps do nothing then,
    // and CloseVideo takes effect when the load is done.
    bool Loading() const { return m_loading; }
    const FrameIndexRecord& CurrentRecord() const { return m_current; }
    std::int64_t CurrentFrameMs() const { return m_currentFrameMs; }
    std::int64_t LastShownMs(int channel) const;
    // The clock's current time (the navigator's own without a clock).
    std::int64_t CurrentTimeMs() const;

private:
    int Channels() const;
    const FrameIndexRecord* RecordAt(int index) const { return m_index.Record(index); }
    FrameIndexRecord* RecordAt(int index) { return m_index.Record(index); }
    std::int64_t TimeOf(int index) const;
    void ShowOnPane(int c, const std::uint8_t* data, const FrameIndexRecord& rec);
    // Before a predicted frame that does not follow the pane's picture (after
    // a jump or a step back): the frames from the key frame before it are
    // decoded, so that it can be drawn. False when there is nothing to
    // decode from (or at fast speeds, which show key frames only).
    bool DecodeUpTo(int c, int pos);
    // Moves channel c to its record j (one that exists) and shows it. With
    // decodeFromKey a predicted frame is decoded from the key frame before
    // it first (a step back: the decoder holds a later picture).
    FrameIndexRecord* StepChannel(int c, int j, bool decodeFromKey);
    // Moves every channel with a video position to the record step(pos, c)
    // gives when keep(record) holds, and shows it. Returns the first record
    // shown in the direction of travel (the earliest forward, the latest
    // back), or null.
    template <typename Step, typename Keep>
    FrameIndexRecord* StepChannels(bool forward, bool decodeFromKey, Step step, Keep keep);
    // Of the records step(pos, c) gives for the channels with a video
    // position, the nearest one beyond t in the direction of travel (later
    // forward, earlier back), as {channel, index}; {-1, -1} when none.
    template <typename Step>
    std::pair<int, int> NearestBeyond(std::int64_t t, bool forward, Step step) const;
    void SetCurrentTimeMs(std::int64_t ms);
    void PullClock(std::int64_t ms);
    float Speed() const;

    NavigatorShell& m_shell;
    NavigatorPanes& m_panes;
    NavigatorClock* m_clock = nullptr;
    PcClock m_pcClock;
    int m_sourceKind = kNothing;
    QString m_root;
    QString m_filePath;
    std::int64_t m_sequence = 0;
    std::int64_t m_currentFrameMs = 0;
    std::int64_t m_ownCurrentTimeMs = 0;  // used when no clock is set
    Throttle m_sensorThrottle{FrameFanOut::kSensorGapMs};
    Throttle m_mapThrottle{FrameFanOut::kMapGapMs};
    std::array<std::int64_t, 1> m_lastShownMs{};  // only channel 0 is navigated
    FrameIndexRecord m_current{};
    bool m_loaded = false;
    // While a load's records are read the interface thread may run timers
    // and queued calls (the loading window): they find the navigator busy.
    bool m_loading = false;
    bool m_closedWhileLoading = false;
    CInfoFrameIdx m_index;
};

}  // namespace tl
