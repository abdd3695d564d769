#include "InfoFrameIdx.h"

#include "common/FileIo.h"
#include "common/Folders.h"
#include "common/LangText.h"
#include "player/core/Log.h"
#include "player/core/MediaWalker.h"
#include "player/core/RecordingLookup.h"
#include "player/core/RecordingPassword.h"
#include "player/core/TimeHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <numeric>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl {

namespace {

FrameIndexShell g_quietShell;

constexpr qint64 kIndexHeaderSize = sizeof(MediaFileHeader);
constexpr qint64 kRecordSize = sizeof(MediaFrameInfo);
// The largest index file worth reading: the header, the most records we
// accept and a trailing partial record.
constexpr qint64 kMaxIndexFileSize = kIndexHeaderSize + kRecordSize * CInfoFrameIdx::kMaxRecords + kRecordSize - 1;
constexpr int kLoadAttempts = 3;

enum class ImageState { Missing, Empty, TooBig, Ok };

}  // namespace

namespace detail {

// An index file read in one pass: the header first, then the records a chunk
// at a time, so that only the record array itself is ever held whole. A
// rebuilt index already in memory is read the same way.
class IndexReader {
public:
    IndexReader() = default;
    ~IndexReader()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    IndexReader(const IndexReader&) = delete;
    IndexReader& operator=(const IndexReader&) = delete;

    void Open(const QString& path)
    {
        if (path.isEmpty())
            return;
        m_fd = OpenRegularFileForReading(path);
        if (m_fd < 0)
            return;
        struct stat st {};
        if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
            return;
        m_size = st.st_size;
        if (m_size == 0) {
            m_state = ImageState::Empty;
            return;
        }
        if (m_size > kMaxIndexFileSize) {
            m_state = ImageState::TooBig;
            return;
        }
        char head[kIndexHeaderSize + 5] = {};
        const qint64 want = std::min<qint64>(m_size, sizeof head);
        if (ReadAt(head, want, 0) != want)
            return;  // unreadable: treated as missing
        std::memcpy(&m_header, head, sizeof m_header);
        m_recorderType = std::uint8_t(head[kIndexHeaderSize + 4]);
        m_state = ImageState::Ok;
    }

    void UseBytes(QByteArray bytes)
    {
        m_bytes = std::move(bytes);
        m_size = m_bytes.size();
        m_state = m_size == 0 ? ImageState::Empty : ImageState::Ok;
        std::memset(&m_header, 0, sizeof m_header);
        std::memcpy(&m_header, m_bytes.constData(), std::size_t(std::min<qint64>(m_size, sizeof m_header)));
        if (m_size > kIndexHeaderSize + 4)
            m_recorderType = std::uint8_t(m_bytes.at(kIndexHeaderSize + 4));
    }

    ImageState State() const { return m_state; }
    const MediaFileHeader& Header() const { return m_header; }
    std::uint32_t Magic() const { return m_size >= 4 ? m_header.magic : 0; }
    std::uint8_t FirstRecorderType() const { return m_recorderType; }
    // Whole records in the file; a trailing partial record is ignored.
    qint64 RecordCount() const { return m_size < kIndexHeaderSize ? 0 : (m_size - kIndexHeaderSize) / kRecordSize; }
    // The index magic and 1 to 500,000 records.
    bool Usable() const
    {
        const qint64 n = RecordCount();
        return m_state == ImageState::Ok && Magic() == kIndexFileMagic && n >= 1 && n <= CInfoFrameIdx::kMaxRecords;
    }

    // Calls fn with the raw bytes of each record in file order. False when
    // the file could not be read whole.
    template <typename Fn>
    bool ForEach(Fn&& fn)
    {
        const qint64 n = RecordCount();
        if (!m_bytes.isEmpty()) {
            for (qint64 i = 0; i < n; ++i)
                fn(m_bytes.constData() + kIndexHeaderSize + i * kRecordSize);
            return true;
        }
        if (m_fd < 0)
            return false;
        constexpr qint64 kChunk = 8192;
        std::vector<char> buffer(std::size_t(kChunk * kRecordSize));
        for (qint64 first = 0; first < n; first += kChunk) {
            const qint64 count = std::min(kChunk, n - first);
            if (ReadAt(buffer.data(), count * kRecordSize, kIndexHeaderSize + first * kRecordSize) != count * kRecordSize)
                return false;
            for (qint64 i = 0; i < count; ++i)
                fn(buffer.data() + i * kRecordSize);
        }
        return true;
    }

private:
    qint64 ReadAt(char* to, qint64 size, qint64 offset)
    {
        qint64 done = 0;
        while (done < size) {
            const ssize_t got = ::pread(m_fd, to + done, std::size_t(size - done), off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
        }
        return done;
    }

    int m_fd = -1;
    qint64 m_size = 0;
    ImageState m_state = ImageState::Missing;
    MediaFileHeader m_header{};
    std::uint8_t m_recorderType = 0;
    QByteArray m_bytes;
};

}  // namespace detail

using detail::IndexReader;

namespace {

// The channel and kind of a raw file record.
inline std::uint8_t RawChannel(const char* raw)
{
    return std::uint8_t(raw[offsetof(MediaFrameInfo, channel)]);
}
inline std::uint8_t RawKind(const char* raw)
{
    return std::uint8_t(raw[offsetof(MediaFrameInfo, kind)]);
}

inline void CopyInfo(MediaFrameInfo& to, const char* raw)
{
    std::memcpy(&to, raw, sizeof to);
}

QString TextField(const char16_t* field, int capacity)
{
    int n = 0;
    while (n < capacity && field[n] != 0)
        ++n;
    return QString::fromUtf16(field, n);
}

// The media data file of a recording: the path itself or, when it cannot be
// found, the same recording with ".mdd".
QString ResolveMediaPath(const QString& path)
{
    QString found = ExistingFileNoCase(path);
    if (found.isEmpty())
        found = ExistingFileNoCase(ReplaceMediaExtension(path, QStringLiteral(".mdd")));
    return found;
}

std::int64_t FloorDiv1000(std::int64_t v)
{
    return v >= 0 ? v / 1000 : -((-v + 999) / 1000);
}

// The time order of two records, in 64 bits so that records far apart
// compare consistently.
inline std::int64_t SortKey(const MediaFrameInfo& info)
{
    return std::int64_t(info.time) * 1000 + info.milliseconds;
}

template <typename Records, typename Key>
void SortByTime(Records& records, Key key)
{
    using Record = typename Records::value_type;
    const bool sorted = std::is_sorted(records.begin(), records.end(),
                                       [&](const Record& a, const Record& b) { return key(a) < key(b); });
    if (sorted)
        return;
    // Sort keys with positions, then move each record once.
    std::vector<std::pair<std::int64_t, std::uint32_t>> order(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        order[i] = {key(records[i]), std::uint32_t(i)};
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Records out;
    out.reserve(records.size());
    for (const auto& [k, i] : order)
        out.push_back(records[i]);
    records.swap(out);
}

// Progress shown for the rest of a scope, hidden on every way out.
class ProgressScope {
public:
    explicit ProgressScope(FrameIndexShell& shell) : m_shell(shell)
    {
        m_shell.ShowLoadingProgress(true, GetLangText(u"GUI", u"LOADING", QStringLiteral("LOADING")));
    }
    ~ProgressScope() { m_shell.ShowLoadingProgress(false, QString()); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    FrameIndexShell& m_shell;
};

}  // namespace

int FrameIndexShell::PcZoneMinutes(std::int64_t wallMs) const
{
    return GetTimeZoneOffset(MsToSystemTime(wallMs));
}

void FrameIndexShell::WriteLog(const QString& text)
{
    TL_WRITE_LOG("%s", qUtf8Printable(text));
}

// ---------------------------------------------------------------------------
// Construction and state

CInfoFrameIdx::CInfoFrameIdx(FrameIndexShell* shell) : m_shell(shell ? shell : &g_quietShell)
{
    m_tempFolder = StandardFolder(Folder::Temp);
    ResetPositions(1);
    DeleteTempIndexes(m_tempFolder);
}

CInfoFrameIdx::~CInfoFrameIdx()
{
    Reset();
    DeleteTempIndexes(m_tempFolder);
}

CInfoFrameIdx& CInfoFrameIdx::operator=(const CInfoFrameIdx& other)
{
    if (this == &other)
        return *this;
    m_count = other.m_count;
    m_compact = other.m_compact;
    if (m_compact) {
        m_compactRecords = other.m_compactRecords;
        m_records.clear();
    } else {
        m_records = other.m_records;
        m_compactRecords.clear();
    }
    m_startMs = other.m_startMs;
    m_endMs = other.m_endMs;
    m_channelCount = other.m_channelCount;
    m_password = other.m_password;
    m_vehicleId = other.m_vehicleId;
    m_driverId = other.m_driverId;
    m_videoPos = other.m_videoPos;
    m_audioPos = other.m_audioPos;
    m_videoFrameCount.assign(m_channelCount, 0);
    if (!other.m_videoFrameCount.empty())
        m_videoFrameCount[0] = other.m_videoFrameCount[0];
    m_frameBuffers.resize(m_channelCount);
    m_audioBuffers.resize(m_channelCount);
    m_sensorPos = other.m_sensorPos;
    m_externalPos = other.m_externalPos;
    m_mediaPath = other.m_mediaPath;
    return *this;
}

void CInfoFrameIdx::ResetPositions(std::uint32_t channels)
{
    m_channelCount = std::max<std::uint32_t>(channels, 1);
    m_videoPos.assign(m_channelCount, -1);
    m_audioPos.assign(m_channelCount, -1);
    m_videoFrameCount.assign(m_channelCount, 0);
    m_frameBuffers.clear();
    m_audioBuffers.clear();
    m_frameBuffers.resize(m_channelCount);
    m_audioBuffers.resize(m_channelCount);
    m_sensorPos = -1;
    m_externalPos = -1;
}

int CInfoFrameIdx::Reset()
{
    CloseMedia();
    m_mediaPath.clear();
    m_vehicleId.clear();
    m_driverId.clear();
    m_startMs = 0;
    m_endMs = 0;
    m_endTimeMs = 0;
    m_sensorAligned = false;
    m_password = 0;
    m_count = 0;
    m_records = {};
    m_compactRecords = {};
    m_externalBuffer = {};
    ResetPositions(1);
    return 1;
}

const FrameIndexRecord* CInfoFrameIdx::Record(int index) const
{
    return !m_compact && ValidIndex(index) ? &m_records[std::size_t(index)] : nullptr;
}

FrameIndexRecord* CInfoFrameIdx::Record(int index)
{
    return !m_compact && ValidIndex(index) ? &m_records[std::size_t(index)] : nullptr;
}

const CompactFrameRecord* CInfoFrameIdx::CompactRecord(int index) const
{
    return m_compact && ValidIndex(index) ? &m_compactRecords[std::size_t(index)] : nullptr;
}

std::uint32_t CInfoFrameIdx::VideoFrameCount(int channel) const
{
    return ValidChannel(channel) ? m_videoFrameCount[std::size_t(channel)] : 0;
}

int CInfoFrameIdx::VideoPos(int channel) const
{
    return ValidChannel(channel) ? m_videoPos[std::size_t(channel)] : -1;
}

int CInfoFrameIdx::AudioPos(int channel) const
{
    return ValidChannel(channel) ? m_audioPos[std::size_t(channel)] : -1;
}

void CInfoFrameIdx::SetVideoPos(int channel, int index)
{
    if (ValidChannel(channel))
        m_videoPos[std::size_t(channel)] = index;
}

void CInfoFrameIdx::SetAudioPos(int channel, int index)
{
    if (ValidChannel(channel))
        m_audioPos[std::size_t(channel)] = index;
}

// ---------------------------------------------------------------------------
// Loading

void CInfoFrameIdx::BeginLoad(bool compact)
{
    // One form at a time: records of the other form go before the load starts.
    if (m_compact != compact) {
        m_records = {};
        m_compactRecords = {};
        m_count = 0;
    }
    m_compact = compact;
}

int CInfoFrameIdx::ZoneMinutes(const MediaFrameInfo& info, ZoneCache& cache) const
{
    if (!cache.pcZone)
        return info.zoneMinutes;
    // The PC's offset changes only at quarter hours (daylight saving and zone
    // changes happen there), so one lookup serves every record of a quarter.
    const std::int64_t ms = RecordMs(info);
    const std::int64_t quarter = ms >= 0 ? ms / 900000 : -1 - (-ms - 1) / 900000;
    if (quarter != cache.quarter) {
        cache.quarter = quarter;
        cache.minutes = m_shell->PcZoneMinutes(ms);
    }
    return cache.minutes;
}

void CInfoFrameIdx::ApplyZone(MediaFrameInfo& info, ZoneCache& cache) const
{
    info.time = std::uint32_t(std::int64_t(info.time) + std::int64_t(ZoneMinutes(info, cache)) * 60);
}

// The start is the first key frame's time, the end the last video frame's.
void CInfoFrameIdx::FindStartAndEnd()
{
    for (const FrameIndexRecord& r : m_records) {
        if (r.info.kind == kFrameVideo && r.info.frameType == 2) {
            m_startMs = RecordMs(r.info);
            break;
        }
    }
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
        if (it->info.kind == kFrameVideo) {
            m_endMs = RecordMs(it->info);
            break;
        }
    }
}

void CInfoFrameIdx::SortRecords()
{
    SortByTime(m_records, [](const FrameIndexRecord& r) { return SortKey(r.info); });
}

int CInfoFrameIdx::LoadFile(const QString& path, bool useIndexFile, bool compactForm)
{
    if (compactForm)
        return LoadCompact(path);
    return useIndexFile ? LoadIndexFile(path) : LoadIndexOrScan(path);
}

QString CInfoFrameIdx::TempIndexName(const QString& mediaPath)
{
    // The title alone is not enough: recordings of the same name in other
    // folders (another card, a backup set) must not share a rebuilt index.
    const QString absolute = QFileInfo(mediaPath).absoluteFilePath();
    const QByteArray tag = QCryptographicHash::hash(QFile::encodeName(absolute), QCryptographicHash::Sha1).toHex().left(12);
    return QFileInfo(mediaPath).completeBaseName() + u'-' + QString::fromLatin1(tag) + QStringLiteral(".mdx");
}

QByteArray CInfoFrameIdx::ObtainTempIndex(const QString& path)
{
    const QString media = ResolveMediaPath(path);
    if (media.isEmpty())
        return {};
    const QString destination = QDir(m_tempFolder).filePath(TempIndexName(media));

    // Reuse an earlier rebuild when it belongs to this very media file: a
    // plain file of ours, not older than the media file, whose header carries
    // the media file's start time.
    const QFileInfo existing(destination);
    if (existing.isFile() && !existing.isSymLink() && existing.lastModified() >= QFileInfo(media).lastModified()) {
        QFile indexFile(destination);
        QFile mediaFile(media);
        MediaFileHeader indexHeader{};
        MediaFileHeader mediaHeader{};
        if (existing.size() <= kMaxIndexFileSize && indexFile.open(QIODevice::ReadOnly) && OpenRegularFile(mediaFile, media)
            && mediaFile.read(reinterpret_cast<char*>(&mediaHeader), sizeof mediaHeader) == qint64(sizeof mediaHeader)) {
            QByteArray bytes = indexFile.readAll();
            if (bytes.size() >= kIndexHeaderSize) {
                std::memcpy(&indexHeader, bytes.constData(), sizeof indexHeader);
                if (indexHeader.time == mediaHeader.time && indexHeader.zoneMinutes == mediaHeader.zoneMinutes
                    && indexHeader.milliseconds == mediaHeader.milliseconds) {
                    m_tempIndexPath = destination;
                    return bytes;
                }
            }
        }
    }
    QByteArray image;
    if (!RebuildIndex(media, destination, &image))
        return {};
    m_tempIndexPath = destination;
    return image;
}

bool CInfoFrameIdx::RebuildIndex(const QString& mediaPath, const QString& destination, QByteArray* image)
{
    if (QFileInfo(mediaPath).size() <= 0)
        return false;
    WalkOptions options;
    options.followSegments = true;
    options.maxRecords = std::size_t(kMaxRecords);
    const WalkResult walk = WalkMediaFile(mediaPath, options);
    // The first headers are copied without testing their magics; only a file
    // that yields no records at all gives no index.
    if (!walk.usable && walk.records.empty())
        return false;
    MediaFileHeader header = walk.fileHeader;
    header.magic = kIndexFileMagic;
    std::memcpy(header.kindLetters, "mdx", 3);

    QByteArray bytes;
    bytes.reserve(qsizetype(kIndexHeaderSize + kRecordSize * qint64(walk.records.size())));
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    for (const WalkedRecord& record : walk.records)
        bytes.append(reinterpret_cast<const char*>(&record.info), sizeof record.info);

    // Written beside its final name and renamed into place, so that no
    // reader ever sees half an index. A rebuilt index is a cache: no sync.
    QDir().mkpath(QFileInfo(destination).absolutePath());
    QTemporaryFile out(destination + QStringLiteral(".XXXXXX"));
    if (!out.open() || out.write(bytes) != bytes.size() || !out.flush())
        return false;
    QFile::remove(destination);
    if (!out.rename(destination))
        return false;
    out.setAutoRemove(false);
    if (image)
        *image = std::move(bytes);
    return true;
}

bool CInfoFrameIdx::ReadMediaHeaders(const QString& path)
{
    m_channelCount = 1;
    m_videoPos.resize(1);
    m_audioPos.resize(1);
    m_videoFrameCount.resize(1);
    m_frameBuffers.resize(1);
    m_audioBuffers.resize(1);
    m_password = 0;
    m_vehicleId.clear();
    m_driverId.clear();
    const QString media = ResolveMediaPath(path);
    QFile file(media);
    if (!OpenRegularFile(file, media))
        return false;
    MediaFileHeader fileHeader;
    MediaStreamHeader streamHeader;
    if (file.read(reinterpret_cast<char*>(&fileHeader), sizeof fileHeader) != qint64(sizeof fileHeader)
        || fileHeader.magic != kMediaFileMagic)
        return false;
    if (file.read(reinterpret_cast<char*>(&streamHeader), sizeof streamHeader) != qint64(sizeof streamHeader)
        || streamHeader.magic != kStreamHeaderMagic)
        return false;
    m_streamHeader = streamHeader;
    m_password = streamHeader.password ? std::uint32_t(DecodeRecordingPassword(streamHeader.password)) : 0;
    m_vehicleId = TextField(streamHeader.vehicleId, 30);
    m_driverId = TextField(streamHeader.driverId, 30);
    return true;
}

bool CInfoFrameIdx::OpenIndexFile(const QString& path, bool rebuild, IndexReader& reader)
{
    reader.Open(ExistingFileNoCase(ReplaceMediaExtension(path, QStringLiteral(".mdx"))));
    if (rebuild && (reader.State() == ImageState::Missing || reader.State() == ImageState::Empty)) {
        QByteArray bytes = ObtainTempIndex(path);
        if (bytes.isEmpty())
            return false;
        reader.UseBytes(std::move(bytes));
    }
    return true;
}

int CInfoFrameIdx::LoadIndexFile(const QString& path)
{
    BeginLoad(false);
    m_startMs = 0;
    m_endMs = 0;

    // The index beside the media data file, else a rebuilt one of ours.
    IndexReader reader;
    if (!OpenIndexFile(path, true, reader) || !reader.Usable())
        return 0;
    const qint64 n = reader.RecordCount();

    ProgressScope progress(*m_shell);
    m_shell->SetRecorderType(reader.FirstRecorderType());

    // Channel 0 only, in one pass: zone, frame numbers, calibration, events.
    const bool calibrate = m_shell->SmartCalibration();
    ZoneCache zoneCache{m_shell->DisplayTimeInPcZone()};
    FrameRecords records;
    records.reserve(std::size_t(n));
    std::uint32_t videoFrames = 0;
    MediaFrameInfo previousVideo{};
    MediaFrameInfo previousSensor{};
    bool seenVideo = false;
    bool seenSensor = false;
    bool sorted = true;
    std::int64_t lastKey = std::numeric_limits<std::int64_t>::min();
    const bool complete = reader.ForEach([&](const char* raw) {
        if (RawChannel(raw) != 0)
            return;
        FrameIndexRecord& slot = records.emplace_back();
        MediaFrameInfo& info = slot.info;
        CopyInfo(info, raw);
        ApplyZone(info, zoneCache);
        if (info.kind == kFrameVideo)
            slot.frameNumber = ++videoFrames;
        if (calibrate && (info.kind == kFrameVideo || info.kind == kFrameSensor)) {
            MediaFrameInfo stored;
            CopyInfo(stored, raw);
            MediaFrameInfo& previous = info.kind == kFrameVideo ? previousVideo : previousSensor;
            bool& seen = info.kind == kFrameVideo ? seenVideo : seenSensor;
            if (!seen) {
                info.gX = 0;
                info.gY = 0;
                info.gZ = 1000;
            } else {
                info.gX = std::int16_t(stored.gX - previous.gX);
                info.gY = std::int16_t(stored.gY - previous.gY);
                info.gZ = std::int16_t(stored.gZ - previous.gZ + 1000);
            }
            previous = stored;
            seen = true;
        }
        info.eventBits |= info.eventBits2;
        const std::int64_t key = SortKey(info);
        sorted = sorted && key >= lastKey;
        lastKey = key;
    });
    if (!complete)
        return 0;
    const std::uint32_t count = std::uint32_t(records.size());
    m_records = std::move(records);
    m_count = count;
    m_videoFrameCount[0] = videoFrames;
    if (count == 0) {
        m_mediaPath = path;
        return 0;
    }
    if (!sorted)
        SortRecords();

    FindStartAndEnd();
    m_sensorAligned = false;
    for (const FrameIndexRecord& r : m_records) {
        if (r.info.kind == kFrameSensor) {
            const std::int64_t gap = RecordMs(r.info) - m_startMs;
            m_sensorAligned = gap >= -1500 && gap <= 1500;
            break;
        }
    }
    m_endTimeMs = m_endMs;

    m_mediaPath = path;
    ReadMediaHeaders(path);

    if (m_password != 0) {
        if (m_password != m_shell->AcceptedPassword()) {
            if (!m_shell->AskRecordingPassword(m_password))
                return 0;
            m_shell->SetAcceptedPassword(m_password);
        }
    } else {
        m_shell->SetAcceptedPassword(0);
    }
    m_shell->SetVehicleDriverIds(m_vehicleId, m_driverId);

    IndexChannelFrames(1);
    m_mediaPath = path;
    if (m_mediaFd >= 0) {
        m_shell->WriteLog(QStringLiteral("MDT DATA IS NOT CLOSED"));
        CloseMedia();
    }
    OpenMedia(m_mediaPath, true);
    if (m_mediaFd < 0)
        m_shell->WriteLog(QStringLiteral("MDT DATA IS NOT CLOSED"));

    m_shell->FeedInfoViews(*this);
    return 1;
}

int CInfoFrameIdx::LoadIndexOrScan(const QString& path)
{
    BeginLoad(false);
    for (int attempt = 0; attempt < kLoadAttempts; ++attempt) {
        m_startMs = 0;
        m_endMs = 0;
        IndexReader reader;
        OpenIndexFile(path, false, reader);
        if (reader.State() != ImageState::Ok || reader.Magic() != kIndexFileMagic || reader.RecordCount() > kMaxRecords)
            return ScanMediaFile(path);
        const qint64 n = reader.RecordCount();
        if (n == 0)
            return 0;
        FrameRecords records;
        records.reserve(std::size_t(n));
        bool ordered = false;
        const bool complete = reader.ForEach([&](const char* raw) {
            MediaFrameInfo& info = records.emplace_back().info;
            CopyInfo(info, raw);
            info.eventBits |= info.eventBits2;
            ordered = ordered || info.orderFlag != 0;
        });
        if (!complete)
            continue;  // read again from the start
        m_records = std::move(records);
        m_count = std::uint32_t(n);
        if (ordered)
            SortRecords();
        FindStartAndEnd();
        m_mediaPath = path;
        return 1;
    }
    return 0;
}

int CInfoFrameIdx::ScanMediaFile(const QString& path)
{
    BeginLoad(false);
    ResetPositions(1);
    WalkOptions options;
    options.followSegments = false;
    options.maxRecords = std::size_t(kMaxRecords);
    const WalkResult walk = WalkMediaFile(path, options);
    if (!walk.usable)
        return 0;
    const MediaStreamHeader& header = walk.streamHeader;
    m_password = header.password ? std::uint32_t(DecodeRecordingPassword(header.password)) : 0;
    m_vehicleId = TextField(header.vehicleId, 30);
    m_driverId = TextField(header.driverId, 30);
    if (walk.records.empty())
        return 0;

    FrameRecords records;
    records.reserve(walk.records.size());
    bool ordered = false;
    int highestChannel = -1;
    for (const WalkedRecord& walked : walk.records) {
        ordered = ordered || walked.info.orderFlag != 0;
        if (walked.info.channel > 1)
            continue;
        FrameIndexRecord slot{};
        slot.info = walked.info;
        slot.info.eventBits |= slot.info.eventBits2;
        highestChannel = std::max<int>(highestChannel, slot.info.channel);
        records.push_back(slot);
    }
    // The per-channel state covers every channel kept, whatever the header says.
    ResetPositions(std::max<std::uint32_t>(header.channelCount, std::uint32_t(highestChannel + 1)));
    for (FrameIndexRecord& r : records) {
        if (r.info.kind == kFrameVideo)
            r.frameNumber = ++m_videoFrameCount[r.info.channel];
    }
    m_mediaPath = path;
    if (records.empty())
        return 0;
    m_records = std::move(records);
    m_count = std::uint32_t(m_records.size());
    if (ordered)
        SortRecords();
    m_startMs = RecordMs(m_records.front().info);
    m_endMs = RecordMs(m_records.back().info);
    return 1;
}

int CInfoFrameIdx::LoadCompact(const QString& path)
{
    BeginLoad(true);
    m_startMs = 0;
    m_endMs = 0;
    IndexReader reader;
    OpenIndexFile(path, false, reader);
    if (!reader.Usable())
        return 0;
    CompactRecords compact;
    compact.reserve(std::size_t(reader.RecordCount()));
    ZoneCache zoneCache{m_shell->DisplayTimeInPcZone()};
    const bool complete = reader.ForEach([&](const char* raw) {
        if (RawChannel(raw) != 0 || RawKind(raw) != kFrameVideo)
            return;
        MediaFrameInfo info;
        CopyInfo(info, raw);
        ApplyZone(info, zoneCache);
        CompactFrameRecord& c = compact.emplace_back();
        c.time = info.time;
        c.milliseconds = info.milliseconds;
        std::memcpy(c.gpsBlock, raw + offsetof(MediaFrameInfo, gpsStatus), sizeof c.gpsBlock);
        c.events = std::uint16_t(info.eventBits | info.eventBits2);
        c.events2 = info.eventBits2;
        c.word92 = info.reserved6;
        c.word103 = info.reserved8;
        c.signalBits = info.signalBits;
        c.speed = info.speed;
        c.alarms = info.alarmBits;
    });
    if (!complete)
        return 0;
    SortByTime(compact, [](const CompactFrameRecord& c) { return std::int64_t(c.time) * 1000 + c.milliseconds; });
    if (compact.empty())
        return 0;
    m_compactRecords = std::move(compact);
    m_records.clear();
    m_count = std::uint32_t(m_compactRecords.size());
    m_startMs = std::int64_t(m_compactRecords.front().time) * 1000 + m_compactRecords.front().milliseconds;
    m_endMs = std::int64_t(m_compactRecords.back().time) * 1000 + m_compactRecords.back().milliseconds;
    m_mediaPath = path;
    return 1;
}

int CInfoFrameIdx::OpenIndex(const QString& path)
{
    BeginLoad(false);
    m_tempIndexPath = ReplaceMediaExtension(path, QStringLiteral(".mdx"));
    m_startMs = 0;
    m_endMs = 0;
    IndexReader reader;
    if (!OpenIndexFile(path, true, reader) || !reader.Usable())
        return 0;
    FrameRecords records;
    records.reserve(std::size_t(reader.RecordCount()));
    ZoneCache zoneCache{m_shell->DisplayTimeInPcZone()};
    bool firstVideo = true;
    const bool complete = reader.ForEach([&](const char* raw) {
        const std::uint8_t kind = RawKind(raw);
        if (kind != kFrameVideo && kind != kFrameAudio)
            return;
        MediaFrameInfo& info = records.emplace_back().info;
        CopyInfo(info, raw);
        info.eventBits |= info.eventBits2;
        ApplyZone(info, zoneCache);
        if (kind == kFrameVideo) {
            if (firstVideo)
                m_startMs = RecordMs(info);
            firstVideo = false;
            m_endMs = RecordMs(info);
        }
    });
    if (!complete || records.empty())
        return 0;
    m_records = std::move(records);
    m_count = std::uint32_t(m_records.size());
    ReadMediaHeaders(path);
    m_mediaPath = path;
    CloseMedia();
    OpenMedia(path, true);
    return 1;
}

// ---------------------------------------------------------------------------
// The media data file

void CInfoFrameIdx::OpenMedia(const QString& path, bool mddFallback)
{
    CloseMedia();
    QString media = ExistingFileNoCase(path);
    if (media.isEmpty() && mddFallback) {
        media = ExistingFileNoCase(ReplaceMediaExtension(path, QStringLiteral(".mdd")));
        if (!media.isEmpty())
            m_mediaPath = media;
    }
    if (media.isEmpty())
        return;
    const int fd = OpenRegularFileForReading(media);
    if (fd < 0)
        return;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    std::lock_guard lock(m_lock);
    m_mediaFd = fd;
    m_mediaSize = std::uint64_t(st.st_size);
}

void CInfoFrameIdx::CloseMedia()
{
    std::lock_guard lock(m_lock);
    if (m_mediaFd >= 0)
        ::close(m_mediaFd);
    m_mediaFd = -1;
    m_mediaSize = 0;
}

const std::uint8_t* CInfoFrameIdx::ReadData(int index, ReadBuffer& buffer)
{
    const MediaFrameInfo& info = m_records[std::size_t(index)].info;
    const std::uint32_t size = info.dataSize;
    const std::uint64_t offset = info.dataOffset;
    std::lock_guard lock(m_lock);
    // Sizes come from the file: data that would run past the end of the
    // media data file is damage, never a reason to allocate.
    if (m_mediaFd < 0 || size > kMaxReadSize || offset + size > m_mediaSize)
        return nullptr;
    if (buffer.bytes.size() < size || buffer.bytes.empty())
        buffer.bytes = std::vector<std::uint8_t>(std::size_t(size) + 10000);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(m_mediaFd, buffer.bytes.data() + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return nullptr;
        done += std::size_t(n);
    }
    return buffer.bytes.data();
}

const std::uint8_t* CInfoFrameIdx::ReadFrameData(int index, int channel)
{
    if (m_compact || !ValidChannel(channel))
        return nullptr;
    if (index == -1)
        index = m_videoPos[std::size_t(channel)];
    if (!ValidIndex(index))
        return nullptr;
    return ReadData(index, m_frameBuffers[std::size_t(channel)]);
}

const std::uint8_t* CInfoFrameIdx::ReadAudioData(int index, int channel)
{
    if (m_compact || !ValidChannel(channel))
        return nullptr;
    if (index == -1)
        index = m_audioPos[std::size_t(channel)];
    if (!ValidIndex(index))
        return nullptr;
    return ReadData(index, m_audioBuffers[std::size_t(channel)]);
}

const std::uint8_t* CInfoFrameIdx::ReadKind3Data(int index)
{
    if (m_compact)
        return nullptr;
    if (index == -1)
        index = m_externalPos;
    if (!ValidIndex(index))
        return nullptr;
    return ReadData(index, m_externalBuffer);
}

int CInfoFrameIdx::GetNextAudioFrame(std::uint8_t* dest, std::size_t capacity, std::size_t* copied)
{
    if (copied)
        *copied = 0;
    const int c = m_shell->AudioChannel();
    const int from = ValidChannel(c) ? m_audioPos[std::size_t(c)] : -1;
    const int j = NextAudioWithin(from, c);
    if (j < 0)
        return 0;
    const std::uint8_t* data = ReadAudioData(j, c);
    m_audioPos[std::size_t(c)] = j;
    const std::uint32_t size = m_records[std::size_t(j)].info.dataSize;
    if (!data || !dest || size > capacity)
        return 0;
    std::memcpy(dest, data, size);
    if (copied)
        *copied = size;
    return 1;
}

std::size_t CInfoFrameIdx::GetAudioBlock(int channel, std::uint8_t* dest, std::size_t capacity)
{
    if (!ValidChannel(channel) || !dest)
        return 0;
    std::size_t length = 0;
    int i = NextAudioWithin(m_audioPos[std::size_t(channel)], channel);
    for (int gathered = 0; i >= 0 && gathered < 10; ++gathered) {
        const std::uint32_t size = m_records[std::size_t(i)].info.dataSize;
        if (size > capacity - length)
            break;
        const std::uint8_t* data = ReadAudioData(i, channel);
        if (!data)
            break;
        std::memcpy(dest + length, data, size);
        length += size;
        m_audioPos[std::size_t(channel)] = i;
        i = NextRecordOfKind(i, kFrameAudio, channel);
    }
    return length;
}

// ---------------------------------------------------------------------------
// Positions and searches

bool CInfoFrameIdx::IsPlayableVideo(int i, int channel) const
{
    const MediaFrameInfo& info = m_records[std::size_t(i)].info;
    return info.kind == kFrameVideo && info.channel == channel && (info.frameType == 1 || info.frameType == 2);
}

void CInfoFrameIdx::IndexChannelFrames(int mode)
{
    if (m_compact || (mode != 1 && mode != 2))
        return;
    const int n = int(m_count);
    auto find = [&](auto match) {
        if (mode == 1) {
            for (int i = 0; i < n; ++i)
                if (match(m_records[std::size_t(i)].info))
                    return i;
        } else {
            for (int i = n - 1; i >= 0; --i)
                if (match(m_records[std::size_t(i)].info))
                    return i;
        }
        return -1;
    };
    auto set = [](int& pos, int found) {
        if (found >= 0)
            pos = found;
    };
    for (std::uint32_t c = 0; c < m_channelCount; ++c) {
        set(m_videoPos[c], find([c](const MediaFrameInfo& r) { return r.kind == kFrameVideo && r.channel == c; }));
        set(m_audioPos[c], find([c](const MediaFrameInfo& r) { return r.kind == kFrameAudio && r.channel == c; }));
    }
    set(m_sensorPos, find([](const MediaFrameInfo& r) { return r.kind == kFrameSensor; }));
    set(m_externalPos, find([](const MediaFrameInfo& r) { return r.kind == kFrameExternal; }));
}

// The walk shared by audio, sensor and external records: among the records of
// the stream that have a later one, the last whose successor is not after t,
// stopping at a record whose second is after t's. -1 when none was chosen.
int CInfoFrameIdx::SeekStream(std::int64_t t, int kind, int channel) const
{
    const bool byChannel = kind == kFrameVideo || kind == kFrameAudio;
    const std::int64_t tSecond = FloorDiv1000(t);
    int chosen = -1;
    int previous = -1;
    for (int j = 0; j < int(m_count); ++j) {
        const MediaFrameInfo& info = m_records[std::size_t(j)].info;
        if (info.kind != kind || (byChannel && info.channel != channel))
            continue;
        if (previous >= 0) {
            const std::int64_t ti = RecordMs(m_records[std::size_t(previous)].info);
            if (tSecond < FloorDiv1000(ti))
                break;
            chosen = previous;
            if (t < RecordMs(info))
                break;
        }
        previous = j;
    }
    return chosen;
}

int CInfoFrameIdx::SeekToTime(std::int64_t t, std::int64_t& stMs)
{
    if (m_compact)
        return 1;
    m_videoPos[0] = -1;
    m_audioPos[0] = -1;
    m_sensorPos = -1;
    m_externalPos = -1;
    std::int64_t best = kNoFrameTime;
    for (std::uint32_t c = 0; c < m_channelCount; ++c) {
        for (int i = 0; i < int(m_count); ++i) {
            if (!IsPlayableVideo(i, int(c)))
                continue;
            const std::int64_t ti = RecordMs(m_records[std::size_t(i)].info);
            m_videoPos[c] = i;
            if (ti + 1000 <= t)
                continue;
            if (ti <= t)
                best = std::min(best, ti);
            break;
        }
    }
    if (best != kNoFrameTime)
        stMs = best;
    for (std::uint32_t c = 0; c < m_channelCount; ++c) {
        const int found = SeekStream(t, kFrameAudio, int(c));
        if (found >= 0)
            m_audioPos[c] = found;
    }
    const int sensor = SeekStream(t, kFrameSensor, 0);
    if (sensor >= 0)
        m_sensorPos = sensor;
    const int external = SeekStream(t, kFrameExternal, 0);
    if (external >= 0)
        m_externalPos = external;
    return 1;
}

int CInfoFrameIdx::NextRecordOfKind(int from, int kind, int channel) const
{
    if (m_compact || from < -1 || from >= int(m_count) - 1 || !ValidChannel(channel))
        return -1;
    const bool byChannel = kind == kFrameVideo || kind == kFrameAudio;
    for (int i = from + 1; i < int(m_count); ++i) {
        const MediaFrameInfo& info = m_records[std::size_t(i)].info;
        if (info.kind == kind && (!byChannel || info.channel == channel))
            return i;
    }
    return -1;
}

int CInfoFrameIdx::NextKeyFrameNear(int from, int channel, std::int64_t t, bool takeFirst) const
{
    if (m_compact || from < -1 || from >= int(m_count) || !ValidChannel(channel))
        return -1;
    for (int i = from + 1; i < int(m_count); ++i) {
        const MediaFrameInfo& info = m_records[std::size_t(i)].info;
        if (info.kind != kFrameVideo || info.channel != channel || info.frameType != 2)
            continue;
        if (takeFirst)
            return i;
        const std::int64_t d = t - RecordMs(info);
        if (d >= 0 && d <= 1000)
            return i;
    }
    return -1;
}

int CInfoFrameIdx::PrevVideoRecord(int from, int channel) const
{
    if (m_compact || from <= 0 || from > int(m_count) || !ValidChannel(channel))
        return -1;
    for (int i = from - 1; i >= 0; --i) {
        if (IsPlayableVideo(i, channel))
            return i;
    }
    return -1;
}

int CInfoFrameIdx::PrevVideoNear(int channel, int from, std::int64_t t) const
{
    if (m_compact || from <= 0 || from > int(m_count) || !ValidChannel(channel))
        return -1;
    for (int i = from - 1; i >= 0; --i) {
        if (!IsPlayableVideo(i, channel))
            continue;
        const std::int64_t d = RecordMs(m_records[std::size_t(i)].info) - t;
        if (d >= 0 && d <= 1000)
            return i;
    }
    return -1;
}

int CInfoFrameIdx::NextAudioWithin(int from, int channel) const
{
    const int j = NextRecordOfKind(from, kFrameAudio, channel);
    if (from >= 0 && j >= 0
        && RecordMs(m_records[std::size_t(j)].info) - RecordMs(m_records[std::size_t(from)].info) > 1000)
        return -1;
    return j;
}

bool CInfoFrameIdx::FindAudioForTime(int channel, std::int64_t t)
{
    if (m_compact || !ValidChannel(channel))
        return false;
    m_audioPos[std::size_t(channel)] = -1;
    int previous = -1;
    for (int j = 0; j < int(m_count); ++j) {
        const MediaFrameInfo& info = m_records[std::size_t(j)].info;
        if (info.kind != kFrameAudio || info.channel != channel)
            continue;
        if (previous >= 0) {
            const std::int64_t tj = RecordMs(info);
            if (tj - 100 <= t && t < tj) {
                m_audioPos[std::size_t(channel)] = previous;
                return true;
            }
        }
        previous = j;
    }
    return false;
}

int CInfoFrameIdx::FindKind3Record(std::int64_t seconds)
{
    if (m_compact)
        return m_externalPos;
    int previous = -1;
    for (int j = 0; j < int(m_count); ++j) {
        const MediaFrameInfo& info = m_records[std::size_t(j)].info;
        if (info.kind != kFrameExternal)
            continue;
        if (previous >= 0) {
            if (std::int64_t(m_records[std::size_t(previous)].info.time) > seconds)
                break;
            m_externalPos = previous;
        }
        previous = j;
    }
    return m_externalPos;
}

// ---------------------------------------------------------------------------
// Loading at a time, the next recording

int CInfoFrameIdx::LoadFileAtTime(const QString& path, std::int64_t& stMs, bool force)
{
    std::int64_t t = stMs;
    auto inside = [this](std::int64_t ms) {
        const std::int64_t s = FloorDiv1000(ms);
        return FloorDiv1000(m_startMs) <= s && s <= FloorDiv1000(m_endMs);
    };
    auto seek = [&] {
        SeekToTime(t, stMs);
        if (VideoPos(0) < 0)
            m_shell->ClearChannel0Picture();
        return 1;
    };
    // The loaded recording stays when the time lies in it. Only the same
    // recording counts: another one may cover the same time (an event
    // recording beside a continuous one).
    const bool sameRecording = m_count > 0 && !m_compact
        && (m_mediaPath == path || m_mediaPath == ReplaceMediaExtension(path, QStringLiteral(".mdd")));
    if (t > 0 && !force && sameRecording && inside(t))
        return seek();

    Reset();
    if (!LoadFile(path, true, false))
        return 0;
    if (t <= 0)
        t = FloorDiv1000(m_startMs) * 1000;
    if (t <= m_startMs) {
        t = FloorDiv1000(m_startMs) * 1000 + 999;
        stMs = t;
    }
    if (inside(t))
        return seek();
    return 0;
}

int CInfoFrameIdx::LoadFileAtTime(const QString& path, SYSTEMTIME& st, bool force)
{
    const std::int64_t given = SystemTimeToMs(st);
    std::int64_t ms = given;
    const int result = LoadFileAtTime(path, ms, force);
    if (ms != given)
        st = MsToSystemTime(ms);
    return result;
}

int CInfoFrameIdx::SeekToTime(std::int64_t t, SYSTEMTIME& st)
{
    constexpr std::int64_t kUnset = std::numeric_limits<std::int64_t>::min();
    std::int64_t found = kUnset;
    SeekToTime(t, found);
    if (found != kUnset) {
        const SYSTEMTIME best = MsToSystemTime(found);
        if (best.wYear != 0)
            st = best;
    }
    return 1;
}

bool CInfoFrameIdx::FindAudioForTime(int channel, SYSTEMTIME st)
{
    return FindAudioForTime(channel, SystemTimeToMs(st));
}

SYSTEMTIME CInfoFrameIdx::EndTime() const
{
    return m_endTimeMs ? MsToSystemTime(m_endTimeMs) : SYSTEMTIME{};
}

QString CInfoFrameIdx::GetNextFileName(const QString& current) const
{
    const QStringList list = m_shell->ActiveRecordingList();
    const qsizetype i = list.indexOf(current);
    if (i < 0 || i + 1 >= list.size())
        return {};
    return list.at(i + 1);
}

}  // namespace tl
