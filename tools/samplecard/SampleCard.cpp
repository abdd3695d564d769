/*
 * Writes a made-up recorder card: recordings with their indexes, copies of them in normal and
 * event folders, hour tables, settings and, if asked for, driving logs. WriteSampleCard checks the
 * options, lays out the recordings and hands their video slices to an EncodePipeline, whose
 * threads encode while the calling thread writes. For each recording a RecordingWriter takes the
 * slices in job order, merges them with audio, sensor and tachograph records by time, and releases
 * them. The job order made by AddChunks has to match the job numbers that RecordingWriter works
 * out. WrittenRecording carries the plan of a recording in and its counts out.
 */
#include "tools/samplecard/SampleCard.h"

#include "common/Profile.h"
#include "player/core/ExternalRecord.h"
#include "player/core/RecordTimeTable.h"
#include "player/core/RecordingFiles.h"
#include "player/core/RecordingPassword.h"
#include "tools/samplecard/DriveModel.h"
#include "tools/samplecard/DrivingLogs.h"
#include "tools/samplecard/MediaFileWriter.h"
#include "tools/samplecard/ToneAudio.h"
#include "tools/samplecard/VideoEncoder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace tl::samplecard {
namespace {

constexpr int kSliceSeconds = 5;  // video is encoded in independent slices of this length
// The division drops a remainder, so the step has to divide 1000 for the steps of one second to
// fill it.
constexpr int kSensorPerSecond = 1000 / kDriveStepMs;

QString Escape(const QString& text)
{
    QString out;
    for (const QChar c : text)
        out += QString::asprintf("\\u%04X", unsigned(c.unicode()));
    return out;
}

// Wall seconds here are local time counted as if it were UTC. Formatting them as UTC therefore
// prints the card's local date and hour, whatever zone this computer has.
QString WallText(std::int64_t wallSeconds, const char* format)
{
    return QDateTime::fromSecsSinceEpoch(wallSeconds, Qt::UTC).toString(QString::fromLatin1(format));
}

// Gives wall seconds for exactly one text format. The pattern alone would let 2024-02-30 through,
// so the date and time are checked as well.
std::optional<std::int64_t> ParseStart(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
}

// mkpath also succeeds for a folder that exists, so recordings of the same hour can each ask for
// it. error must not be null.
bool MakePath(const QString& path, QString* error)
{
    if (QDir().mkpath(path))
        return true;
    *error = QStringLiteral("cannot create folder %1").arg(path);
    return false;
}

// Encodes the video slices of the whole card on worker threads, at most a
// window of slices ahead of the writer, which takes them in order. Every
// slice has its own encoder, so the output does not depend on the threads.
class EncodePipeline {
public:
    // The writer takes jobsPerStep jobs at a time before it releases them.
    EncodePipeline(std::vector<VideoChunk> chunks, int threads, int jobsPerStep)
        : m_jobs(chunks.size())
    {
        for (std::size_t i = 0; i < chunks.size(); ++i)
            m_jobs[i].chunk = std::move(chunks[i]);
        // The window has to hold at least one whole step, or the writer would wait for a job that
        // no worker may start. With 4 threads and 8 channels it is the largest of 2, 12 and 16, so
        // 16 jobs.
        m_window = std::size_t(std::max({2, threads * 3, jobsPerStep * 2}));
        // No more threads than jobs, but at least one; with no jobs at all that one returns at
        // once.
        const int n = std::max(1, std::min(threads, int(m_jobs.size())));
        for (int i = 0; i < n; ++i)
            m_workers.emplace_back([this] { work(); });
    }
    // Each worker finishes the slice it is encoding and then ends. The join comes before the
    // members go away, also when the card is given up early after an error.
    ~EncodePipeline()
    {
        {
            // Set under the lock, so a worker that has just tested its condition cannot miss the
            // wake-up below.
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        for (auto& t : m_workers)
            t.join();
    }
    EncodePipeline(const EncodePipeline&) = delete;
    EncodePipeline& operator=(const EncodePipeline&) = delete;

    // Waits for job i; false with the reason when it failed.
    bool take(std::size_t i, const std::vector<EncodedFrame>** frames, QString* error)
    {
        // The frames handed out stay valid until release passes i. Workers do not touch a job
        // again once it is done, so the caller may read them without the lock.
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [&] { return m_jobs[i].done; });
        if (!m_jobs[i].error.isEmpty()) {
            *error = m_jobs[i].error;
            return false;
        }
        *frames = &m_jobs[i].frames;
        return true;
    }
    // The writer is done with every job before i.
    void release(std::size_t i)
    {
        {
            std::lock_guard lock(m_mutex);
            // The writer has taken these jobs, so no worker writes to them any more. Swapping with
            // an empty vector gives the memory back, which clear need not do.
            for (std::size_t j = m_released; j < i && j < m_jobs.size(); ++j)
                std::vector<EncodedFrame>().swap(m_jobs[j].frames);
            m_released = std::max(m_released, i);
        }
        m_cv.notify_all();
    }

private:
    // The worker that claimed a job fills frames and error and then sets done, all under the lock;
    // take reads them only after done.
    struct Job {
        VideoChunk chunk;
        std::vector<EncodedFrame> frames;
        QString error;
        bool done = false;
    };

    // Claims the next job number under the lock, encodes without it and posts the result under it
    // again, so slow encoding holds up nobody. Jobs start in number order but may finish in any
    // order.
    void work()
    {
        while (true) {
            std::size_t i;
            {
                std::unique_lock lock(m_mutex);
                // A worker sleeps while the next job lies beyond the window. With 8 jobs released
                // and a window of 16, jobs up to 23 may start and job 24 waits for the next
                // release.
                m_cv.wait(lock, [&] {
                    return m_stop || m_next >= m_jobs.size() || m_next < m_released + m_window;
                });
                if (m_stop || m_next >= m_jobs.size())
                    return;
                i = m_next++;
            }
            Job& job = m_jobs[i];
            std::vector<EncodedFrame> frames;
            QString error;
            // take recognises a failed job by its error text, so a failure without a text has to
            // be given one.
            if (!EncodeChunk(job.chunk, &frames, &error) && error.isEmpty())
                error = QStringLiteral("encoding failed");
            {
                std::lock_guard lock(m_mutex);
                job.frames = std::move(frames);
                job.error = error;
                job.done = true;
            }
            m_cv.notify_all();
        }
    }

    // Sized once in the constructor. work keeps a reference and take hands out pointers into it
    // outside the lock, which a later resize would break.
    std::vector<Job> m_jobs;
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    // Shared by workers waiting for the window and the writer waiting for a job. That is why
    // notify_all is used: notify_one could wake the wrong side.
    std::condition_variable m_cv;
    // The next job to claim; it only grows, so no job is encoded twice.
    std::size_t m_next = 0;
    // Jobs below this number are written and their frames freed.
    std::size_t m_released = 0;
    // How many jobs from m_released on may be claimed, which bounds the encoded video held in
    // memory.
    std::size_t m_window = 2;
    bool m_stop = false;
};

// What the recordings share: the card's start in wall seconds and a single drive timeline with one
// sample per kDriveStepMs, counted from that start.
struct CardPlan {
    std::int64_t startWall = 0;
    std::vector<DriveSample> drive;
    int threads = 1;
};

// Where each damaged case goes: the cut file is the last recording (as a
// power loss would leave it), the others the ones before it.
struct DamagePlan {
    // -1 matches no recording index, so the default values mean an undamaged card.
    int cut = -1, noIndex = -1, partialIndex = -1, twoSegments = -1;
};

// Ten recordings put the cases on indexes 9, 8, 7 and 6. With fewer than four, cases share a
// recording: of two, index 1 is cut and index 0 gets the other three, where the missing index
// rules out the partial one.
DamagePlan PlanDamage(int recordings)
{
    DamagePlan d;
    d.cut = recordings - 1;
    d.noIndex = std::max(0, recordings - 2);
    d.partialIndex = std::max(0, recordings - 3);
    d.twoSegments = std::max(0, recordings - 4);
    return d;
}

MediaStreamHeader MakeStreamHeader(const SampleCardOptions& o)
{
    MediaStreamHeader h{};
    h.magic = kStreamHeaderMagic;
    // 0 stands for no password and is stored as it is, without encoding.
    h.password = o.password ? EncodeRecordingPassword(o.password) : 0;
    const std::u16string vehicle = u"\uC11C\uC6B812\uAC003456";  // a Korean number plate
    const std::u16string driver = u"D-0001 KIM MINJUN";
    // At most 30 units are copied; the rest of both id fields stays zero from the initialisation
    // above.
    std::copy_n(vehicle.begin(), std::min<std::size_t>(vehicle.size(), 30), h.vehicleId);
    std::copy_n(driver.begin(), std::min<std::size_t>(driver.size(), 30), h.driverId);
    h.channelCount = std::uint8_t(o.channels);
    // Each channel's 12-byte entry opens with its frame rate.
    for (int c = 0; c < o.channels && 12 * c < int(sizeof h.channelTable); ++c)
        h.channelTable[12 * c] = std::uint8_t(o.fps);
    return h;
}

// Rounds up, so the last slice may be short: 62 seconds make 13 slices, the last one of 2 seconds.
int SliceCount(int seconds)
{
    return (seconds + kSliceSeconds - 1) / kSliceSeconds;
}

// The video slices of one recording, slice by slice, channel by channel.
void AddChunks(const SampleCardOptions& o, const WrittenRecording& rec, int firstSecond,
               std::vector<VideoChunk>* chunks)
{
    const int fps = o.fps;
    for (int slice = 0; slice < SliceCount(rec.seconds); ++slice) {
        for (int c = 0; c < o.channels; ++c) {
            VideoChunk chunk;
            chunk.channel = c;
            chunk.width = o.width;
            chunk.height = o.height;
            chunk.fps = fps;
            // The slice holds frames f0 up to but not including f1, counted from the recording's
            // start. At 15 fps slice 12 of a 62-second recording runs from 900 to 930, as its end
            // is held at the recording's end.
            const int f0 = slice * kSliceSeconds * fps;
            const int f1 = std::min(rec.seconds, (slice + 1) * kSliceSeconds) * fps;
            // Counted from the card's start, so the numbers run on from one recording to the next.
            chunk.firstFrameNumber = std::int64_t(firstSecond) * fps + f0;
            // Multiplying before dividing keeps rounding from adding up: at 30 fps frames 1, 2 and
            // 3 fall at 33, 66 and 100 ms. writeSlice times its records by the same formula, so
            // both must change together.
            for (int k = f0; k < f1; ++k)
                chunk.frameWallMs.push_back(rec.startWallSeconds * 1000 + std::int64_t(k) * 1000 / fps);
            chunks->push_back(std::move(chunk));
        }
    }
}

// One record waiting to be written, at ms from the recording's start. Rank 0 is video, 1 audio, 2
// sensor and 3 tachograph; writeSlice sorts by these fields and picks the kind of record by rank.
struct Entry {
    int ms;
    int rank;     // order of kinds at the same moment
    int channel;
    int index;    // frame number, block number or second
};

// Writes one recording's media file and index as planned in rec and puts the counts back into it.
// An object is good for one write call. It holds references to options, plan, recording and
// pipeline, so these have to outlive it.
class RecordingWriter {
public:
    RecordingWriter(const SampleCardOptions& o, const CardPlan& plan, WrittenRecording& rec,
                    int firstSecond, EncodePipeline& pipeline, std::size_t firstJob)
        : m_o(o), m_plan(plan), m_rec(rec), m_first(firstSecond), m_pipeline(pipeline),
          m_firstJob(firstJob)
    {
    }

    bool write(QString* error);

private:
    MediaFrameInfo baseInfo(int ms, FrameKind kind, int channel) const;
    const DriveSample& sampleAt(int ms) const;
    // The moment's fields (and the card's GPS outages) into a record.
    void fillMoment(MediaFrameInfo& info, int ms) const;
    bool writeSlice(int slice, QString* error);

    const SampleCardOptions& m_o;
    const CardPlan& m_plan;
    WrittenRecording& m_rec;
    int m_first;  // seconds from the card start
    EncodePipeline& m_pipeline;
    std::size_t m_firstJob;  // pipeline job of slice 0, channel 0
    MediaFileWriter m_writer;
    MediaStreamHeader m_stream{};
    // Where the second segment starts, in ms from the recording's start; -1 when there is just one
    // segment.
    int m_splitMs = -1;
    // Keeps the second segment's headers from being written twice, as both writeSlice and write
    // can add them.
    bool m_secondSegment = false;
};

// m_first moves the recording's own time onto the card's timeline. A step past the end gets the
// last sample, so the drive needs at least one.
const DriveSample& RecordingWriter::sampleAt(int ms) const
{
    const std::size_t step = std::size_t(m_first) * kSensorPerSecond + std::size_t(ms / kDriveStepMs);
    return m_plan.drive[std::min(step, m_plan.drive.size() - 1)];
}

void RecordingWriter::fillMoment(MediaFrameInfo& info, int ms) const
{
    FillMomentFields(info, sampleAt(ms));
    // Applied on top of the fields just filled, with the time counted from the card's start, not
    // the recording's.
    if (m_o.gpsOutages)
        ApplyGpsOutage(info, std::int64_t(m_first) * 1000 + ms);
}

MediaFrameInfo RecordingWriter::baseInfo(int ms, FrameKind kind, int channel) const
{
    MediaFrameInfo info{};
    const std::int64_t wallMs = m_rec.startWallSeconds * 1000 + ms;
    info.recorderType = 4;
    info.kind = kind;
    // Records carry UTC: with a zone of 540 minutes, 09:00:00 on the wall is stored as 00:00:00.
    // The rest of the second goes into milliseconds.
    info.time = std::uint32_t(wallMs / 1000 - std::int64_t(m_o.zoneMinutes) * 60);
    info.zoneMinutes = std::int16_t(m_o.zoneMinutes);
    info.milliseconds = std::uint16_t(wallMs % 1000);
    info.channel = std::uint8_t(channel);
    return info;
}

bool RecordingWriter::write(QString* error)
{
    m_stream = MakeStreamHeader(m_o);
    const auto headerTime = std::uint32_t(m_rec.startWallSeconds - std::int64_t(m_o.zoneMinutes) * 60);
    if (!m_writer.open(m_rec.mdtPath, MakeFileHeader(headerTime, std::int16_t(m_o.zoneMinutes), 0, false),
                       m_stream)) {
        *error = m_writer.error();
        return false;
    }
    // Half the length in whole seconds, but at least one: 60 seconds split at 30000 ms, 5 seconds
    // at 2000 ms.
    if (m_rec.segments == 2)
        m_splitMs = std::max(1, m_rec.seconds / 2) * 1000;

    for (int s = 0; s < SliceCount(m_rec.seconds); ++s) {
        if (!writeSlice(s, error))
            return false;
        // Comes after the slice is written, because writeSlice reads the frames in place. The
        // number is the first job of the next slice, so this frees one slice on all channels and
        // lets the workers go on.
        m_pipeline.release(m_firstJob + std::size_t((s + 1) * m_o.channels));
    }
    // This happens for a one-second recording: its split lies at 1000 ms, after its last record.
    // From two seconds on, the tachograph record at the split second triggers it in writeSlice.
    if (m_rec.segments == 2 && !m_secondSegment) {
        // A recording too short to reach the split still gets its second segment.
        const auto t = std::uint32_t(headerTime + std::uint32_t(m_splitMs / 1000));
        if (!m_writer.beginSegment(MakeFileHeader(t, std::int16_t(m_o.zoneMinutes), 0, false), m_stream)) {
            *error = m_writer.error();
            return false;
        }
    }
    // The file has to be closed before it is shortened by name below, or buffered bytes could
    // still be written after the cut.
    if (!m_writer.close()) {
        *error = m_writer.error();
        return false;
    }

    const auto& records = m_writer.records();
    // The number of leading records that go into the counts and the index; a cut lowers it.
    std::size_t keep = records.size();
    std::uint64_t cutAt = 0;
    if (m_rec.cutMidFrame) {
        // Cut inside the data of a video frame about two thirds into the file.
        for (std::size_t i = records.size() * 2 / 3; i < records.size(); ++i) {
            // More than 2 bytes of data make the halfway point fall strictly inside them.
            if (records[i].kind == kFrameVideo && records[i].dataSize > 2) {
                // The frame being cut still counts, so the index ends with a record whose data is
                // incomplete in the media file.
                keep = i + 1;
                // Data of 3000 bytes at offset 10000 leaves a file of 11500 bytes.
                cutAt = std::uint64_t(records[i].dataOffset) + records[i].dataSize / 2;
                break;
            }
        }
        if (cutAt == 0) {
            // No suitable frame was found and the file stays whole, so the flag is taken back to
            // report what was really written.
            m_rec.cutMidFrame = false;
        } else if (!QFile::resize(m_rec.mdtPath, qint64(cutAt))) {
            *error = QStringLiteral("cannot cut %1").arg(m_rec.mdtPath);
            return false;
        }
    }
    // Both the counts and the index are made from this list, so they agree with each other.
    std::vector<MediaFrameInfo> kept(records.begin(), records.begin() + std::ptrdiff_t(keep));

    RecordingCounts& c = m_rec.counts;
    c.videoPerChannel.assign(std::size_t(m_o.channels), 0);
    for (const MediaFrameInfo& r : kept) {
        switch (r.kind) {
        case kFrameVideo:
            ++c.videoPerChannel[r.channel];
            // 2 is the frame type that writeSlice gives to key frames.
            if (r.channel == 0 && r.frameType == 2)
                ++c.keyFramesChannel0;
            break;
        case kFrameAudio: ++c.audio; break;
        case kFrameSensor: ++c.sensor; break;
        case kFrameExternal: ++(r.externalType == kExternalType4 ? c.external4 : c.external3); break;
        default: break;
        }
    }

    // An empty path asks for a recording without an index. Its counts are already filled in at
    // this point.
    if (m_rec.mdxPath.isEmpty())
        return true;
    if (!WriteIndexFile(m_rec.mdxPath, MakeFileHeader(headerTime, std::int16_t(m_o.zoneMinutes), 0, true),
                        kept, error))
        return false;
    m_rec.indexRecords = int(kept.size());
    // Adds the first 50 bytes of the last record once more, like an entry whose writing was broken
    // off. indexRecords does not count this piece.
    if (m_rec.indexPartialTail && !kept.empty()) {
        QFile f(m_rec.mdxPath);
        if (!f.open(QIODevice::Append)
            || f.write(reinterpret_cast<const char*>(&kept.back()), 50) != 50) {
            *error = QStringLiteral("cannot write %1").arg(m_rec.mdxPath);
            return false;
        }
    }
    return true;
}

// Lists the records that fall into one slice, sorts them by time and writes them in that order.
// Slices follow each other without overlap, so sorting within each slice puts the whole recording
// in order while only one slice of video is needed at a time.
bool RecordingWriter::writeSlice(int slice, QString* error)
{
    const int fps = m_o.fps;
    const int channels = m_o.channels;
    const int sec0 = slice * kSliceSeconds;
    const int sec1 = std::min(m_rec.seconds, (slice + 1) * kSliceSeconds);
    // Points into the pipeline's jobs, one per channel, and stays valid until write releases the
    // slice.
    std::vector<const std::vector<EncodedFrame>*> encoded(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        // The same numbering as in AddChunks: with 4 channels, slice 2 of channel 3 is the
        // recording's job 11.
        const std::size_t job = m_firstJob + std::size_t(slice * channels + c);
        if (!m_pipeline.take(job, &encoded[std::size_t(c)], error))
            return false;
    }

    std::vector<Entry> entries;
    for (int ch = 0; ch < channels; ++ch)
        for (int k = sec0 * fps; k < sec1 * fps; ++k)
            entries.push_back({int(std::int64_t(k) * 1000 / fps), 0, ch, k});
    for (int b = sec0 * kSensorPerSecond; b < sec1 * kSensorPerSecond; ++b) {
        entries.push_back({b * kDriveStepMs, 1, 0, b});
        entries.push_back({b * kDriveStepMs, 2, 0, b});
    }
    for (int s = sec0; s < sec1; ++s)
        entries.push_back({s * 1000, 3, 0, s});
    // No two entries share time, rank and channel, so the order is fixed although std::sort is not
    // stable. At the same moment video comes first, channel by channel, then audio, sensor and
    // tachograph.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.ms, a.rank, a.channel) < std::tie(b.ms, b.rank, b.channel);
    });

    const auto headerTime = std::uint32_t(m_rec.startWallSeconds - std::int64_t(m_o.zoneMinutes) * 60);
    std::vector<char> buffer;
    for (const Entry& e : entries) {
        // Tested before each record, so the new headers stand ahead of the first record at or
        // after the split. Their time is the split itself, not that record's time.
        if (m_splitMs >= 0 && !m_secondSegment && e.ms >= m_splitMs) {
            const auto t = std::uint32_t(headerTime + std::uint32_t(m_splitMs / 1000));
            if (!m_writer.beginSegment(MakeFileHeader(t, std::int16_t(m_o.zoneMinutes), 0, false),
                                       m_stream)) {
                *error = m_writer.error();
                return false;
            }
            m_secondSegment = true;
        }
        bool ok = true;
        switch (e.rank) {
        case 0: {  // video
            // index counts from the recording's start, the encoded frames from the slice's start:
            // at 15 fps frame 80 is entry 5 of slice 1.
            const EncodedFrame& f = (*encoded[std::size_t(e.channel)])[std::size_t(e.index - sec0 * fps)];
            const auto total = std::uint32_t(sizeof(VideoFrameHeader) + std::size_t(f.data.size()));
            // The header has 20 bits for the size, which includes the header itself.
            if (total >= (1u << 20)) {
                *error = QStringLiteral("a video frame of %1 bytes does not fit its header").arg(total);
                return false;
            }
            MediaFrameInfo info = baseInfo(e.ms, kFrameVideo, e.channel);
            info.frameType = f.key ? 2 : 1;
            info.width = std::uint16_t(m_o.width);
            info.height = std::uint16_t(m_o.height);
            fillMoment(info, e.ms);
            const VideoFrameHeader vh = MakeVideoFrameHeader(total, f.key);
            // Header and picture go out as one block, because the record describes them by a
            // single offset and size.
            buffer.resize(total);
            std::memcpy(buffer.data(), &vh, sizeof vh);
            std::memcpy(buffer.data() + sizeof vh, f.data.constData(), std::size_t(f.data.size()));
            ok = m_writer.writeFrame(info, buffer.data(), total);
            break;
        }
        case 1: {  // audio
            std::uint8_t block[kAudioBlockBytes];
            // Samples are counted from the card's start, so the numbering runs on into the next
            // recording instead of starting again.
            const std::int64_t firstSample =
                (std::int64_t(m_first) * 1000 + e.ms) * kAudioRate / 1000;
            MakeToneBlock(firstSample, block);
            ok = m_writer.writeFrame(baseInfo(e.ms, kFrameAudio, 0), block, kAudioBlockBytes);
            break;
        }
        case 2: {  // sensor
            MediaFrameInfo info = baseInfo(e.ms, kFrameSensor, 0);
            fillMoment(info, e.ms);
            // A sensor record keeps its values in the record itself, so no data follows.
            ok = m_writer.writeFrame(info, nullptr, 0);
            break;
        }
        default: {  // tachograph: type 3 in odd-numbered recordings, type 4 in the others
            MediaFrameInfo info = baseInfo(e.ms, kFrameExternal, 0);
            const std::int64_t wall = m_rec.startWallSeconds + e.ms / 1000;
            // Sequence numbers start at 1, so the card's first recording gets type 3 and the
            // second type 4.
            if (m_rec.sequence % 2 == 1) {
                info.externalType = kExternalType3;
                const ExternalRecordType3 r = MakeExternalType3(sampleAt(e.ms), wall);
                ok = m_writer.writeFrame(info, &r, sizeof r);
            } else {
                info.externalType = kExternalType4;
                const ExternalRecordType4 r = MakeExternalType4(sampleAt(e.ms), wall);
                ok = m_writer.writeFrame(info, &r, sizeof r);
            }
            break;
        }
        }
        if (!ok) {
            *error = m_writer.error();
            return false;
        }
    }
    return true;
}

// The device_info folder must exist, since opening a file does not create its folder;
// WriteSampleCard makes it beforehand. Titles go through Escape, so the Korean one is stored as
// ASCII too.
bool WriteSettings(const SampleCardOptions& o, const QString& root, QString* error)
{
    ProfileFile ini(ValueQuoting::AsGiven);  // as the recorder writes it
    static const char16_t* kCameras[] = {u"FRONT", u"REAR", u"CABIN", u"CARGO"};
    for (int c = 0; c < o.channels; ++c) {
        // Only four cameras have names; the fifth channel becomes CAM5.
        const QString title = c < 4 ? QString::fromUtf16(kCameras[c]) : QStringLiteral("CAM%1").arg(c + 1);
        ini.writeString(u"DEVICE", QStringLiteral("CH%1_TITLE").arg(c), Escape(title));
    }
    ini.writeInt(u"DEVICE", u"POWERTYPE", 0);
    static const char16_t* kAlarms[] = {u"Door", u"\uBE44\uC0C1", u"Lift", u"Aux"};  // 2: "emergency"
    for (int i = 0; i < 4; ++i)
        ini.writeString(u"EVENT", QStringLiteral("ALARMIN%1_TITLE").arg(i),
                        Escape(QString::fromUtf16(kAlarms[i])));
    ini.writeString(u"EVENT", u"ALARMOUT0_TITLE", Escape(QStringLiteral("Siren")));
    ini.writeString(u"EVENT", u"ALARMOUT1_TITLE", Escape(QStringLiteral("Lamp")));
    static const char* kSignals[] = {"L-Turn", "R-Turn", "Brake", "Back"};
    for (int i = 0; i < 4; ++i)
        ini.writeString(u"EVENT", QStringLiteral("SIGNAL%1_TITLE").arg(i),
                        Escape(QString::fromLatin1(kSignals[i])));
    ini.writeInt(u"RECORD", u"EVTREC_PRE", 10);
    if (!ini.saveAs(root + QStringLiteral("/config/setting.ini"))) {
        *error = QStringLiteral("cannot write setting.ini: %1").arg(ini.errorString());
        return false;
    }
    QFile version(root + QStringLiteral("/device_info/version.ini"));
    const QByteArray text("[INFO]\r\nVERSION=RB7700_2.04.11\r\n");
    if (!version.open(QIODevice::WriteOnly | QIODevice::Truncate) || version.write(text) != text.size()) {
        *error = QStringLiteral("cannot write version.ini");
        return false;
    }
    // The recorder's identity (plain text) and its modem's number.
    auto writeFile = [&](const char* name, const QByteArray& bytes) {
        QFile file(root + QStringLiteral("/device_info/") + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            *error = QStringLiteral("cannot write %1").arg(QLatin1String(name));
            return false;
        }
        return true;
    };
    // An empty id or number leaves its file out altogether.
    if (!o.deviceId.isEmpty() && !writeFile("drid.ini", o.deviceId.toLocal8Bit()))
        return false;
    if (!o.imei.isEmpty() && !writeFile("dmi.ini", "[DMI]\r\nIMEI=" + o.imei.toLatin1() + "\r\n"))
        return false;
    return true;
}

// Writes one table for each clock hour that a recording touches: file header, data header, a row
// of minute flags per camera, then the recordings' spans. A recording that crosses the hour
// appears in both tables, each time with its full span.
bool WriteHourTables(const SampleCardOptions& o, const QString& root,
                     const std::vector<WrittenRecording>& recs, QStringList* files, QString* error)
{
    // The map keeps the hours sorted, so files are listed in time order. Its lists point into
    // recs, which must not change meanwhile.
    std::map<std::int64_t, std::vector<const WrittenRecording*>> hours;
    for (const WrittenRecording& r : recs) {
        const std::int64_t end = r.startWallSeconds + r.seconds;
        // Starts at the full hour before the recording: 10:50:00 to 11:10:00 goes under 10:00 and
        // 11:00. end is the first second after it, so a recording that stops at 11:00:00 stays out
        // of the 11:00 table.
        for (std::int64_t h = r.startWallSeconds / 3600 * 3600; h < end; h += 3600)
            hours[h].push_back(&r);
    }
    const int rows = std::min(o.channels, kRttMaxCameraRows);
    for (const auto& [hour, list] : hours) {
        std::uint8_t flags[kRttMinutesPerRow] = {};
        QByteArray spans;
        for (const WrittenRecording* r : list) {
            const std::uint8_t kind = r->event ? std::uint8_t(kRecEvent | kRecGsensor) : std::uint8_t(kRecNormal);
            // A span ends at the second of its last record: a minute-long
            // recording from 10:00:00 ends at 10:00:59, not in the next minute.
            const std::int64_t start = r->startWallSeconds, last = start + std::max(r->seconds, 1) - 1;
            for (int m = 0; m < kRttMinutesPerRow; ++m) {
                const std::int64_t m0 = hour + m * 60;
                // One second inside a minute is enough to mark it. The bits add up, so a minute
                // shared by a normal and an event recording carries both.
                if (start < m0 + 60 && last >= m0)
                    flags[m] |= kind;
            }
            const RttSpan span{r->sequence, std::uint64_t(start), std::uint64_t(last)};
            spans.append(reinterpret_cast<const char*>(&span), sizeof span);
        }
        RttFileHeader fh{};
        fh.magic = kRttFileMagic;
        RttDataHeader dh{};
        dh.magic = kRttDataMagic;
        dh.cameraRows = std::uint8_t(rows);
        QByteArray bytes(reinterpret_cast<const char*>(&fh), sizeof fh);
        bytes.append(reinterpret_cast<const char*>(&dh), sizeof dh);
        // All cameras get the same row, since the channels record together.
        for (int r = 0; r < rows; ++r)
            bytes.append(reinterpret_cast<const char*>(flags), sizeof flags);
        bytes.append(spans);
        const QString dayFolder = root + QStringLiteral("/media/") + WallText(hour, "yyyyMMdd");
        if (!MakePath(dayFolder, error))
            return false;
        const QString path = dayFolder + QLatin1Char('/') + WallText(hour, "yyyyMMdd_HH") + QStringLiteral(".rtt");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
            *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
        files->append(path);
    }
    return true;
}

// QFile::copy does not overwrite, so an older target is removed first. Should that fail, the copy
// fails too and reports it.
bool CopyFile(const QString& from, const QString& to, QString* error)
{
    QFile::remove(to);
    if (QFile::copy(from, to))
        return true;
    *error = QStringLiteral("cannot copy %1 to %2").arg(from, to);
    return false;
}

// Returns an empty text when the options can be used. Both the argument parser and WriteSampleCard
// call it, so options filled in by other code meet the same limits. The start text is not checked
// here.
QString Validate(const SampleCardOptions& o)
{
    if (o.outDir.isEmpty()) return QStringLiteral("no output folder (--out)");
    if (o.durationSeconds < 1 || o.durationSeconds > 24 * 3600)
        return QStringLiteral("the card must last 1 second to 24 hours");
    if (o.recordingSeconds < 1 || o.recordingSeconds > 3600)
        return QStringLiteral("a recording must last 1 to 3600 seconds");
    if (o.channels < 1 || o.channels > 8) return QStringLiteral("channels must be 1 to 8");
    if (o.fps < 1 || o.fps > 60) return QStringLiteral("fps must be 1 to 60");
    if (o.width < 32 || o.width > 1920 || o.height < 32 || o.height > 1088 || o.width % 2
        || o.height % 2)
        return QStringLiteral("size must be even, 32x32 to 1920x1088");
    if (o.zoneMinutes < -720 || o.zoneMinutes > 840)
        return QStringLiteral("zone must be -720 to 840 minutes");
    if (o.password != 0 && (o.password < 1000 || o.password > 9999))
        return QStringLiteral("password must be 1000 to 9999");
    if (o.segments != 1 && o.segments != 2) return QStringLiteral("segments must be 1 or 2");
    return {};
}

}  // namespace

// Where an index was written this equals indexRecords, as both come from the same kept records.
int RecordingCounts::total() const
{
    int n = audio + sensor + external3 + external4;
    for (int v : videoPerChannel)
        n += v;
    return n;
}

// Stops at the first failure with the reason in error. What has been written by then stays on
// disk, and the next run into the same folder is refused because it is not empty.
SampleCardResult WriteSampleCard(const SampleCardOptions& o)
{
    SampleCardResult result;
    if (QString why = Validate(o); !why.isEmpty()) {
        result.error = why;
        return result;
    }
    const auto start = ParseStart(o.start);
    if (!start) {
        result.error = QStringLiteral("start time must be \"YYYY-MM-DD HH:MM:SS\"");
        return result;
    }
    // The limits leave a day free at both ends, so times stay within these years after the zone,
    // at most 14 hours, is taken off.
    const std::int64_t minWall = ParseStart(QStringLiteral("2000-01-02 00:00:00")).value_or(0);
    const std::int64_t maxWall = ParseStart(QStringLiteral("2099-12-30 00:00:00")).value_or(0);
    if (*start < minWall || *start + o.durationSeconds > maxWall) {
        result.error = QStringLiteral("the card must lie between the years 2000 and 2099");
        return result;
    }
    const QDir out(o.outDir);
    // Hidden and system entries count too, so a folder that merely looks empty is refused.
    if (out.exists() && !out.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        result.error = QStringLiteral("%1 exists and is not empty").arg(o.outDir);
        return result;
    }
    const QString root = QDir::cleanPath(out.absolutePath());
    // The driving logs of the start's day, with the card or alone.
    auto writeDriving = [&] {
        DrivingDayOptions day;
        day.folder = root + QStringLiteral("/driving");
        day.date = WallText(*start, "yyyy-MM-dd");
        day.zoneMinutes = o.zoneMinutes;
        const DrivingDayResult written = WriteDrivingDay(day);
        // Passed on before the result is checked, so the caller gets the list even after a
        // failure.
        result.drivingFiles = written.files;
        if (!written.ok)
            result.error = written.error;
        return written.ok;
    };
    // Leaves before the drive is built or video encoded. WriteDrivingDay makes its folder itself,
    // as the folder loop below is not reached.
    if (o.drivingOnly) {
        result.ok = writeDriving();
        return result;
    }

    CardPlan plan;
    plan.startWall = *start;
    // One timeline for the whole card lets recordings follow on from each other. The extra sample
    // stands at the card's end.
    plan.drive = BuildDrive(o.durationSeconds * kSensorPerSecond + 1);
    // hardware_concurrency may return 0 when the number is unknown, hence the lower limit of 1.
    plan.threads = o.threads > 0 ? o.threads : int(std::max(1u, std::thread::hardware_concurrency()));

    // Lay the recordings out.
    std::vector<int> firstSeconds;
    // The last recording takes what is left: 150 seconds cut into recordings of 60 give 60, 60 and
    // 30.
    for (int s = 0; s < o.durationSeconds; s += o.recordingSeconds) {
        WrittenRecording r;
        r.sequence = std::uint64_t(result.recordings.size() + 1);
        r.startWallSeconds = plan.startWall + s;
        r.seconds = std::min(o.recordingSeconds, o.durationSeconds - s);
        r.segments = o.segments;
        // One step with a bit set in eventBits2 makes the whole recording an event, and the loop
        // stops there. The flag decides the copy folder and the minute flags of the hour tables.
        for (int i = s * kSensorPerSecond; i < (s + r.seconds) * kSensorPerSecond && !r.event; ++i)
            r.event = plan.drive[std::size_t(i)].eventBits2 != 0;
        // The number is padded to ten digits, so 12 becomes 0000000012 and names sort in recording
        // order.
        r.title = QStringLiteral("%1_%2_001")
                      .arg(r.sequence, 10, 10, QLatin1Char('0'))
                      .arg(WallText(r.startWallSeconds, "yyyyMMdd_HHmmss"));
        result.recordings.push_back(r);
        firstSeconds.push_back(s);
    }
    const int n = int(result.recordings.size());
    DamagePlan damage;
    if (o.damaged)
        damage = PlanDamage(n);

    std::vector<VideoChunk> chunks;
    std::vector<std::size_t> firstJobs;
    for (int i = 0; i < n; ++i) {
        // Noted before the recording's chunks are added, so it is the job number of its slice 0,
        // channel 0.
        firstJobs.push_back(chunks.size());
        AddChunks(o, result.recordings[std::size_t(i)], firstSeconds[std::size_t(i)], &chunks);
    }
    // Encoding starts here, before the folders exist. On the early returns below, the destructor
    // stops the workers.
    EncodePipeline pipeline(std::move(chunks), plan.threads, o.channels);

    for (const char* sub : {"config", "device_info", "driving", "media/normal", "media/event"}) {
        if (!MakePath(root + QLatin1Char('/') + QLatin1String(sub), &result.error))
            return result;
    }
    if (!WriteSettings(o, root, &result.error))
        return result;

    for (int i = 0; i < n; ++i) {
        // A reference, because the writer puts its counts and flags into the result.
        WrittenRecording& r = result.recordings[std::size_t(i)];
        const QString day = WallText(r.startWallSeconds, "yyyyMMdd");
        const QString hour = WallText(r.startWallSeconds, "HH");
        const QString folder = root + QStringLiteral("/media/%1/%2").arg(day, hour);
        if (!MakePath(folder, &result.error))
            return result;
        r.mdtPath = folder + QLatin1Char('/') + r.title + QStringLiteral(".mdt");
        r.mdxPath = i == damage.noIndex ? QString() : folder + QLatin1Char('/') + r.title + QStringLiteral(".mdx");
        r.cutMidFrame = i == damage.cut;
        r.indexPartialTail = i == damage.partialIndex && !r.mdxPath.isEmpty();
        if (i == damage.twoSegments)
            r.segments = 2;
        // Recordings have to be written in this order: a release frees all jobs below its number,
        // so going ahead would free frames not yet written.
        RecordingWriter writer(o, plan, r, firstSeconds[std::size_t(i)], pipeline,
                               firstJobs[std::size_t(i)]);
        if (!writer.write(&result.error))
            return result;

        r.copyFolder = root + QStringLiteral("/media/%1/%2/%3").arg(r.event ? "event" : "normal", day, hour);
        if (!MakePath(r.copyFolder, &result.error))
            return result;
        // Copied once the writer has finished, so the copies share any cut or partial index of the
        // originals.
        if (!CopyFile(r.mdtPath, r.copyFolder + QLatin1Char('/') + r.title + QStringLiteral(".mdt"), &result.error))
            return result;
        if (!r.mdxPath.isEmpty()
            && !CopyFile(r.mdxPath, r.copyFolder + QLatin1Char('/') + r.title + QStringLiteral(".mdx"), &result.error))
            return result;
    }
    // The tables use the planned lengths, so a recording that was cut keeps its full span in them.
    if (!WriteHourTables(o, root, result.recordings, &result.rttFiles, &result.error))
        return result;
    if (o.driving && !writeDriving())
        return result;
    result.ok = true;
    return result;
}

QString SampleCardUsage()
{
    return QStringLiteral(
        "usage: samplecard --out DIR [--start \"YYYY-MM-DD HH:MM:SS\"] [--minutes N]\n"
        "                  [--recording-seconds S] [--channels C] [--fps F] [--size WxH]\n"
        "                  [--zone MINUTES] [--password N] [--segments 2] [--damaged]\n"
        "                  [--device-id TEXT] [--imei NUMBER] [--driving | --driving-only]\n"
        "                  [--gps-outages]\n"
        "  --driving adds a day of driving logs (driving/*.drv) for the start's date;\n"
        "  --driving-only writes only those.\n");
}

// Gives no value both for a mistake and for --help, with the text to show in error. Later options
// overwrite earlier ones of the same name.
std::optional<SampleCardOptions> ParseSampleCardArguments(const QStringList& args, QString* error)
{
    SampleCardOptions o;
    auto number = [&](const QString& text, int* out) {
        bool ok = false;
        *out = text.toInt(&ok);
        return ok;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--damaged")) {
            o.damaged = true;
            continue;
        }
        if (a == QLatin1String("--driving") || a == QLatin1String("--driving-only")) {
            (a == QLatin1String("--driving") ? o.driving : o.drivingOnly) = true;
            continue;
        }
        if (a == QLatin1String("--gps-outages")) {
            o.gpsOutages = true;
            continue;
        }
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            *error = SampleCardUsage();
            return std::nullopt;
        }
        // Options without a value are dealt with above. An unknown option at the very end is
        // therefore reported as lacking a value.
        if (i + 1 >= args.size()) {
            *error = QStringLiteral("%1 needs a value\n%2").arg(a, SampleCardUsage());
            return std::nullopt;
        }
        const QString v = args[++i];
        bool ok = true;
        if (a == QLatin1String("--out")) {
            o.outDir = v;
        } else if (a == QLatin1String("--start")) {
            o.start = v;
        } else if (a == QLatin1String("--minutes")) {
            int m = 0;
            ok = number(v, &m) && m >= 1 && m <= 24 * 60;
            o.durationSeconds = m * 60;
        } else if (a == QLatin1String("--recording-seconds")) {
            ok = number(v, &o.recordingSeconds);
        } else if (a == QLatin1String("--channels")) {
            ok = number(v, &o.channels);
        } else if (a == QLatin1String("--fps")) {
            ok = number(v, &o.fps);
        } else if (a == QLatin1String("--size")) {
            // Lower case first, so 1280X720 works as well; a text with no x or more than one
            // fails.
            const QStringList parts = v.toLower().split(QLatin1Char('x'));
            ok = parts.size() == 2 && number(parts[0], &o.width) && number(parts[1], &o.height);
        } else if (a == QLatin1String("--zone")) {
            ok = number(v, &o.zoneMinutes);
        } else if (a == QLatin1String("--password")) {
            ok = number(v, &o.password);
        } else if (a == QLatin1String("--segments")) {
            ok = number(v, &o.segments);
        } else if (a == QLatin1String("--device-id")) {
            o.deviceId = v;
        } else if (a == QLatin1String("--imei")) {
            o.imei = v;
            // all_of is true for an empty text, so emptiness needs its own test.
            ok = !v.isEmpty() && std::all_of(v.begin(), v.end(), [](QChar c) { return c.isDigit(); });
        } else {
            *error = QStringLiteral("unknown option %1\n%2").arg(a, SampleCardUsage());
            return std::nullopt;
        }
        if (!ok) {
            *error = QStringLiteral("bad value for %1: %2").arg(a, v);
            return std::nullopt;
        }
    }
    if (o.outDir.isEmpty()) {
        *error = QStringLiteral("--out is required\n%1").arg(SampleCardUsage());
        return std::nullopt;
    }
    // Ranges are checked after the loop, so the order of the options does not matter. A malformed
    // start time is found only later, in WriteSampleCard.
    if (QString why = Validate(o); !why.isEmpty()) {
        *error = why;
        return std::nullopt;
    }
    return o;
}

}  // namespace tl::samplecard
