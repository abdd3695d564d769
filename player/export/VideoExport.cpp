/*
 * Copies a time span of recorded video, with sound on request, into one file. RunVideoExport walks
 * the index of one recording after another, opens the writer at the first usable key frame, and
 * evens out the number of pictures between key frames as it goes. Before a frame is read,
 * AudioGatherer collects the sound for each new second from the same index, by its own position in
 * it. The loop only sets flags (cancelled, ended, failed); the code after it turns them into a
 * result code and decides whether the file is closed or discarded.
 */
#include "player/export/VideoExport.h"

#include "common/FileIo.h"
#include "player/core/TimeHelpers.h"
#include "player/export/Mp4Writer.h"

#include <algorithm>
#include <vector>

namespace tl {

namespace {

constexpr int kExportChannel = 0;

// The sound of one second: from the first block of the channel at or after
// a time, up to ten blocks and at most the index's audio block size.
class AudioGatherer {
public:
    explicit AudioGatherer(int channel) : m_channel(channel), m_buffer(CInfoFrameIdx::kAudioBlockSize) {}

    // A new recording: its records are read from the start.
    void Restart() { m_next = 0; }

    // The bytes gathered (0 when no block lies at or after ms).
    std::size_t Gather(CInfoFrameIdx& index, std::int64_t ms)
    {
        const int n = int(index.Count());
        // Blocks already written are not written again.
        int i = m_next;
        // Blocks older than ms are passed over for good, because m_next moves on with i. When no
        // block is left, i ends at n and further calls gather nothing until Restart.
        while (i < n && !isAudio(index, i, ms))
            ++i;
        std::size_t length = 0;
        for (int gathered = 0; i < n && gathered < 10; ++i) {
            const MediaFrameInfo& info = index.Record(i)->info;
            if (info.kind != kFrameAudio || info.channel != m_channel)
                continue;
            // length never exceeds the buffer's size, so the subtraction cannot wrap. A block that
            // does not fit is left whole: m_next stays on it, and the next call starts looking
            // there.
            if (info.dataSize > m_buffer.size() - length)
                break;
            const std::uint8_t* data = index.ReadAudioData(i, m_channel);
            if (data && info.dataSize) {
                std::copy_n(data, info.dataSize, m_buffer.data() + length);
                length += info.dataSize;
            }
            // An unreadable or empty block counts towards the ten as well.
            ++gathered;
        }
        m_next = i;
        return length;
    }

    const std::uint8_t* Data() const { return m_buffer.data(); }

private:
    bool isAudio(CInfoFrameIdx& index, int i, std::int64_t ms) const
    {
        const MediaFrameInfo& info = index.Record(i)->info;
        return info.kind == kFrameAudio && info.channel == m_channel && CInfoFrameIdx::RecordMs(info) >= ms;
    }

    int m_channel;
    int m_next = 0;
    std::vector<std::uint8_t> m_buffer;
};

bool HasAudio(const CInfoFrameIdx& index, int channel)
{
    for (const FrameIndexRecord& r : index.Records())
        if (r.info.kind == kFrameAudio && r.info.channel == channel)
            return true;
    return false;
}

}  // namespace

std::int64_t VideoSpanSeconds(const SYSTEMTIME& start, const SYSTEMTIME& end)
{
    // Both end seconds count: 10:00:00 to 10:00:09 gives 10, and equal times give 1.
    return SystemTimeToTime(end) - SystemTimeToTime(start) + 1;
}

VideoExportOutcome RunVideoExport(const VideoExportJob& job, const std::atomic<bool>& cancel,
                                  const std::function<void(int seconds)>& progress)
{
    VideoExportOutcome outcome;
    const std::int64_t S = SystemTimeToTime(job.spanStart);
    const std::int64_t E = SystemTimeToTime(job.spanEnd);
    const std::int64_t spanSeconds = E - S + 1;
    if (spanSeconds <= 0) {
        outcome.error = QStringLiteral("the span ends before it starts");
        return outcome;
    }

    CInfoFrameIdx index(job.indexSettings);
    if (index.OpenIndex(job.recording) != 1) {
        outcome.error = QStringLiteral("%1: %2").arg(job.recording, index.LastLoad().error);
        return outcome;
    }
    outcome.recordings = 1;
    // Sound only when the recording on screen has some.
    const bool audio = job.audio && job.audioChannel >= 0 && HasAudio(index, job.audioChannel);
    // A negative channel switches audio off above; the 0 used here in its place is then never
    // gathered from.
    AudioGatherer sound(std::max(0, job.audioChannel));

    // The context is copied so that its mask pointers can be set to the job's own masks, which
    // stay valid as long as the caller's job does.
    FrameInfoContext context = job.context;
    context.mask = &job.mask;
    context.backupMask = &job.backupMask;
    CMp4Writer writer;
    writer.SetPipelinedDecode(true);
    int fps = 0;
    bool opened = false;
    // Opens the file at its first key frame. Picture size, frame rate and identity texts come from
    // that frame and the recording it lies in, and stay the same when later recordings follow.
    auto open = [&](const MediaFrameInfo& first) {
        fps = index.StreamHeader().channelTable[12 * kExportChannel];
        if (fps <= 0)
            fps = kDefaultExportFrameRate;
        outcome.path = UniqueFileName(job.outputPath);
        if (!writer.Open(outcome.path, first.width, first.height, fps, audio)) {
            outcome.error = writer.ErrorString();
            return false;
        }
        writer.SetStampContext(context);
        writer.SetOverlayInfo(job.items, index.GetVehicleId(), index.GetDriverId());
        outcome.frameRate = fps;
        outcome.width = writer.Width();
        outcome.height = writer.Height();
        outcome.firstFrameMs = CInfoFrameIdx::RecordMs(first);
        return opened = true;
    };

    int sinceKey = 0;  // frames written since the last key frame, the key frame counted
    std::int64_t lastAudioSecond = 0;
    int lastProgress = -1;
    bool cancelled = false;
    bool ended = false;   // a frame after the span's end came
    bool failed = false;  // the writer failed: nothing more is written
    // Null data with size 0 asks for a pacing repeat. A failure is kept in failed, which ends both
    // the pacing loop and the record loop.
    auto write = [&](const std::uint8_t* data, std::size_t size, const MediaFrameInfo& info) {
        writer.WriteVideoFrame(data, size, info);
        if (writer.HasFailed()) {
            failed = true;
            return false;
        }
        return true;
    };

    for (;;) {
        // Starts at 0 for each recording, so one without video of the channel does not count as
        // having reached the span's end.
        std::int64_t lastVideoSecond = 0;
        const int n = int(index.Count());
        for (int i = 0; i < n && !failed; ++i) {
            if (cancel.load(std::memory_order_relaxed)) {
                cancelled = true;
                break;
            }
            const MediaFrameInfo info = index.Record(i)->info;
            if (info.kind != kFrameVideo || info.channel != kExportChannel)
                continue;
            const std::int64_t t = info.time;
            lastVideoSecond = t;
            if (t > E) {
                ended = true;
                break;
            }
            // The file starts at a key frame inside the span.
            if (!opened) {
                if (t < S || info.frameType != 2)
                    continue;
                if (!open(info)) {
                    failed = true;
                    break;
                }
            }
            // A frame in the start second gives 1 and one in the end second gives spanSeconds.
            // Once the file is open, a frame timed before the start is still written, and the
            // clamp keeps its position at 0.
            const int seconds = int(std::clamp<std::int64_t>(t - S + 1, 0, spanSeconds));
            if (progress && seconds != lastProgress)
                progress(lastProgress = seconds);

            // Sound is gathered at the first video frame of each later second. Starting from 0
            // lets the first frame written bring sound at once; a frame whose time steps back
            // brings none.
            if (audio && t >= lastAudioSecond + 1) {
                lastAudioSecond = t;
                // Only the bytes gathered: padding would play as noise.
                if (const std::size_t length = sound.Gather(index, CInfoFrameIdx::RecordMs(info))) {
                    if (writer.WriteAudioFrame(sound.Data(), length)) {
                        ++outcome.audioBlocks;
                        outcome.audioBytes += std::int64_t(length);
                    }
                    if (writer.HasFailed()) {
                        failed = true;
                        break;
                    }
                }
            }

            // Pacing: exactly fps pictures from one key frame to the next.
            const bool key = info.frameType == 2;
            // With fps 10 and 7 frames since the last key frame, k runs 7, 8, 9 and three repeats
            // are written. They must go in before the new key frame, while the last picture is
            // still the old interval's. The first key frame has nothing to fill, hence the test
            // for 0.
            if (key && sinceKey != 0 && sinceKey < fps) {
                for (int k = sinceKey; k < fps && !failed; ++k)
                    if (write(nullptr, 0, info))
                        ++outcome.pacingRepeats;
                if (failed)
                    break;
            }
            const std::uint8_t* data = info.dataSize ? index.ReadFrameData(i, kExportChannel) : nullptr;
            if (!data)
                continue;  // unreadable: not counted
            if (key) {
                sinceKey = 1;
            } else if (sinceKey + 1 <= fps) {
                ++sinceKey;
            } else {
                // With fps 10, an interval of 13 frames loses its last three. sinceKey stays at
                // fps until the next key frame, so once one frame is dropped the rest of the
                // interval goes too, and no later frame is decoded across the gap.
                ++outcome.droppedFrames;
                continue;
            }
            write(data, info.dataSize, info);
        }
        // The file must open within the first recording: without a key frame there, the following
        // ones are not tried.
        if (!opened || cancelled || ended || failed || lastVideoSecond >= E)
            break;
        // The span goes on in the next recording.
        const QString next = index.GetNextFileName(index.GetFilePath());
        if (next.isEmpty() || cancel.load())
            break;
        // The next name was looked up from the current path, so that had to come before the index
        // is emptied for the new recording.
        index.Reset();
        if (index.OpenIndex(next) != 1) {
            // Listed but unreadable (the card went away?): a part of the
            // span is no export.
            outcome.unreadRecording = next;
            outcome.error = QStringLiteral("%1: %2").arg(next, index.LastLoad().error);
            break;
        }
        ++outcome.recordings;
        // Record numbers start again at 0 in the new index; the old position would skip its first
        // sound blocks.
        sound.Restart();
    }
    // Also catches a cancel that came after the last record was checked.
    cancelled = cancelled || cancel.load();

    // No file was opened, so there is nothing to discard. A full disk goes before a cancel;
    // otherwise the code stays kAviError, and a reason already set by open is kept.
    if (!opened) {
        outcome.path.clear();
        if (failed && writer.OutOfSpace()) {
            outcome.code = kAviOutOfSpace;
        } else if (cancelled) {
            outcome.code = kAviCancel;
        } else if (outcome.error.isEmpty()) {
            outcome.error = QStringLiteral("camera 1 has no key frame inside the span");
        }
        return outcome;
    }
    // Ends an export whose file is open. The writer's error text is taken before Discard, and a
    // cancel carries none.
    auto fail = [&](int code) {
        if (code != kAviCancel)
            outcome.error = writer.ErrorString();
        writer.Discard();
        outcome.path.clear();
        outcome.code = code;
        return outcome;
    };
    if (cancelled)
        return fail(kAviCancel);
    // The reason was stored when the recording could not be opened, so fail, which would replace
    // it with the writer's text, is not used.
    if (!outcome.unreadRecording.isEmpty()) {
        writer.Discard();
        outcome.path.clear();
        outcome.code = kAviError;
        return outcome;
    }
    if (!failed) {
        // The flush comes before the count and can itself fail, so HasFailed is asked again.
        writer.FlushVideo();
        failed = writer.HasFailed();
    }
    outcome.videoFrames = int(writer.VideoPictures());
    // The file opened at a key frame, but no frame data could be read after that.
    if (!failed && outcome.videoFrames == 0) {
        writer.Discard();
        outcome.path.clear();
        outcome.error = QStringLiteral("no picture of camera 1 could be read in the span");
        return outcome;
    }
    // Close is called only when nothing failed before it; if Close itself fails, the file is
    // discarded too.
    if (failed || !writer.Close())
        return fail(writer.OutOfSpace() ? kAviOutOfSpace : kAviError);
    outcome.code = kAviOk;
    return outcome;
}

}  // namespace tl
