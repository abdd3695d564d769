#include "player/export/backup/BackupSet.h"

#include "common/FileIo.h"
#include "common/Folders.h"
#include "common/Profile.h"
#include "player/core/FileNameKeys.h"
#include "player/core/IndexFileReader.h"
#include "player/core/Log.h"
#include "player/core/RebuiltIndexCache.h"
#include "player/core/RecordingFiles.h"
#include "player/core/RecordingLookup.h"
#include "player/core/TimeHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <memory>
#include <unistd.h>

namespace tl {

namespace {

constexpr std::size_t kBlock = std::size_t(4) << 20;
constexpr std::size_t kHeadersSize = sizeof(MediaFileHeader) + sizeof(MediaStreamHeader);

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray NativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// Reads frame data from the source in large blocks: the frames of a span lie
// one after the other, so most reads are served from the block in memory.
class SourceReader {
public:
    ~SourceReader() { Close(); }

    bool Open(const QString& path, QString* error)
    {
        Close();
        m_fd = OpenRegularFileForReading(path, error);
        if (m_fd < 0)
            return false;
        const off_t end = ::lseek(m_fd, 0, SEEK_END);
        m_size = end < 0 ? 0 : std::uint64_t(end);
        m_blockStart = m_blockEnd = 0;
        m_path = path;
        return true;
    }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    std::uint64_t Size() const { return m_size; }

    // Whether a frame's data lies in the file's data area (a record pointing
    // into the headers is damage, as one pointing past the end); checked
    // before anything is allocated for it.
    bool HoldsFrame(std::uint64_t offset, std::size_t size, QString* error) const
    {
        if (offset < kFirstFrameDataOffset) {
            *error = QStringLiteral("%1: frame data at %2 lies in the file's headers").arg(m_path).arg(offset);
            return false;
        }
        return Holds(offset, size, error);
    }

    // size bytes at offset into dest; false (with the reason) when the file
    // does not hold them all.
    bool Read(std::uint64_t offset, std::size_t size, char* dest, QString* error)
    {
        if (!Holds(offset, size, error))
            return false;
        if (size > kBlock / 2)
            return ReadFully(offset, size, dest, error);
        if (offset < m_blockStart || offset + size > m_blockEnd) {
            const std::size_t want = std::size_t(std::min<std::uint64_t>(kBlock, m_size - offset));
            // As large as the files need, up to a block.
            if (m_block.size() < want)
                m_block.resize(want);
            if (!ReadFully(offset, want, m_block.data(), error))
                return false;
            m_blockStart = offset;
            m_blockEnd = offset + want;
        }
        std::memcpy(dest, m_block.data() + (offset - m_blockStart), size);
        return true;
    }

private:
    bool Holds(std::uint64_t offset, std::size_t size, QString* error) const
    {
        if (offset > m_size || size > m_size - offset) {
            *error = QStringLiteral("%1: frame data at %2 (%3 bytes) lies past the end of the file (%4 bytes)")
                         .arg(m_path).arg(offset).arg(size).arg(m_size);
            return false;
        }
        return true;
    }
    bool ReadFully(std::uint64_t offset, std::size_t size, char* dest, QString* error)
    {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(m_fd, dest + done, size - done, off_t(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                *error = QStringLiteral("%1: read failed at %2: %3")
                             .arg(m_path)
                             .arg(offset + done)
                             .arg(n < 0 ? ErrnoText(errno) : QStringLiteral("the file ended"));
                return false;
            }
            done += std::size_t(n);
        }
        return true;
    }

    int m_fd = -1;
    QString m_path;
    std::uint64_t m_size = 0;
    std::vector<char> m_block;
    std::uint64_t m_blockStart = 0;
    std::uint64_t m_blockEnd = 0;
};

// A new file of the set, written in large blocks; the first failure sticks.
class SetFileWriter {
public:
    ~SetFileWriter() { Close(); }
    void Adopt(int fd, const QString& path)
    {
        m_fd = fd;
        m_path = path;
    }
    std::uint64_t Position() const { return m_written + m_buffer.size(); }
    bool Write(const void* data, std::size_t size)
    {
        if (!m_error.isEmpty())
            return false;
        const char* bytes = static_cast<const char*>(data);
        if (m_buffer.size() + size > kBlock && !Flush())
            return false;
        if (size >= kBlock)
            return WriteOut(bytes, size);
        m_buffer.insert(m_buffer.end(), bytes, bytes + size);
        return true;
    }
    // Writes data straight out after what is buffered: for data already in
    // a block of the caller's (a copy), which buffering would only copy again.
    bool WriteThrough(const void* data, std::size_t size)
    {
        return Flush() && WriteOut(static_cast<const char*>(data), size);
    }
    bool Flush()
    {
        if (m_buffer.empty())
            return m_error.isEmpty();
        const bool ok = WriteOut(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return ok;
    }
    // Flushes and syncs: a card pulled or a disk gone full shows here at the
    // latest.
    bool Finish()
    {
        if (!Flush())
            return false;
        if (::fdatasync(m_fd) != 0)
            return Fail(errno);
        return true;
    }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    QString Error() const { return m_error; }

private:
    bool WriteOut(const char* data, std::size_t size)
    {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return Fail(n < 0 ? errno : ENOSPC);
            done += std::size_t(n);
        }
        m_written += size;
        return true;
    }
    bool Fail(int error)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1: %2").arg(m_path, ErrnoText(error));
        return false;
    }

    int m_fd = -1;
    QString m_path;
    std::vector<char> m_buffer;
    std::uint64_t m_written = 0;
    QString m_error;
};

// The files of a set made so far; removed unless kept.
class SetFiles {
public:
    ~SetFiles()
    {
        if (!m_keep)
            RemoveAll();
    }
    void Add(const QString& path) { m_paths.append(path); }
    void Keep() { m_keep = true; }
    void RemoveAll()
    {
        for (const QString& path : std::as_const(m_paths))
            ::unlink(NativePath(path).constData());
        m_paths.clear();
    }

private:
    QStringList m_paths;
    bool m_keep = false;
};

int CreateExclusive(const QString& path)
{
    int fd;
    do
        fd = ::open(NativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Creates the four files of a new set, each new (never one that exists): the
// first free "~n" from the highest in use on. The files are handed back open
// (fds: the media data file, the index, the memo, the mask).
bool ReserveSet(const QString& folder, const QString& base, const QString& vehicle, const QString& driver,
                BackupSetPaths& paths, int (&fds)[4], SetFiles& made, QString* error)
{
    const QString first = NextBackupBaseName(folder, base);
    int n = first == base ? 0 : first.mid(base.size() + 1).toInt();
    for (int attempt = 0; attempt < 1000 && n <= 99999; ++attempt, ++n) {
        const QString name = n == 0 ? base : base + QString::asprintf("~%05d", n);
        paths = MakeBackupSetPaths(folder, name, vehicle, driver);
        const QStringList all = paths.All();
        bool taken = false;
        for (int i = 0; i < 4; ++i) {
            fds[i] = CreateExclusive(all[i]);
            if (fds[i] < 0) {
                const int e = errno;
                for (int j = 0; j < i; ++j) {
                    ::close(fds[j]);
                    ::unlink(NativePath(all[j]).constData());
                }
                if (e == EEXIST) {
                    taken = true;
                    break;
                }
                *error = QStringLiteral("%1: %2").arg(all[i], ErrnoText(e));
                return false;
            }
        }
        if (taken)
            continue;
        for (const QString& p : all)
            made.Add(p);
        return true;
    }
    *error = QStringLiteral("%1: no free name for %2").arg(folder, base);
    return false;
}

// The stored records of a recording: its index file beside it, else one
// rebuilt from the media data file (as the frame index loads it).
bool ReadStoredRecords(const QString& mediaPath, std::vector<MediaFrameInfo>& records, QString* error)
{
    records.clear();
    IndexFileReader reader;
    reader.Open(ExistingFileNoCase(ReplaceMediaExtension(mediaPath, QStringLiteral(".mdx"))));
    if (reader.GetState() == IndexFileReader::State::Missing || reader.GetState() == IndexFileReader::State::Empty) {
        const RebuiltIndexCache cache(StandardFolder(Folder::Temp), std::size_t(kMaxIndexRecords));
        RebuiltIndexCache::Entry entry = cache.Obtain(mediaPath);
        if (entry.bytes.isEmpty()) {
            *error = QStringLiteral("%1: %2").arg(mediaPath, entry.error);
            return false;
        }
        reader.UseBytes(std::move(entry.bytes));
    }
    if (!reader.Usable() || reader.Magic() != kIndexFileMagic) {
        *error = QStringLiteral("%1: %2").arg(mediaPath, reader.Problem());
        return false;
    }
    records.resize(std::size_t(reader.RecordCount()));
    std::size_t i = 0;
    const bool complete = reader.ForEach([&](const char* raw) { IndexFileReader::Copy(records[i++], raw); });
    if (!complete) {
        *error = QStringLiteral("%1: the index could not be read whole").arg(mediaPath);
        return false;
    }
    return true;
}

// Whether a folder's entry is listed as QDir lists with QDir::Files |
// QDir::Hidden, and QDir::System when withSystem: any entry but a folder or
// a link to one; without system files, neither a named pipe, socket or
// device nor a broken link.
bool ListedAsFile(const FolderListing& entries, const char* name, unsigned char type, bool withSystem)
{
    struct stat st {};
    if (type == DT_UNKNOWN) {
        if (::fstatat(entries.fd(), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false;  // gone meanwhile
        type = IFTODT(st.st_mode);
    }
    if (type == DT_DIR)
        return false;
    if (type == DT_REG)
        return true;
    if (type != DT_LNK)
        return withSystem;
    if (::fstatat(entries.fd(), name, &st, 0) != 0)
        return withSystem;
    return !S_ISDIR(st.st_mode);
}

// The names a listing of a folder's files (as ListedAsFile) gives that end
// in suffix, in any case; unsorted. Only the entries of such names are
// looked at more closely.
QStringList FileNamesEndingIn(const QString& folder, QLatin1StringView suffix, bool withSystem)
{
    QStringList names;
    FolderListing entries(folder);
    const std::size_t n = std::size_t(suffix.size());
    const char* name = nullptr;
    unsigned char type = 0;
    while (entries.next(&name, &type)) {
        const std::size_t length = std::strlen(name);
        if (length < n || ::strncasecmp(name + length - n, suffix.data(), n) != 0
            || !ListedAsFile(entries, name, type, withSystem))
            continue;
        names.append(QFile::decodeName(name));
    }
    return names;
}

QString MediaFileOf(const QString& path)
{
    QString found = ExistingFileNoCase(path);
    if (found.isEmpty())
        found = ExistingFileNoCase(ReplaceMediaExtension(path, QStringLiteral(".mdd")));
    return found;
}

// A record's card time in seconds: the stored time moved by its own zone, or
// by the PC's zone at that time (DISPLAYTIME 1), as the frame index does.
class CardTime {
public:
    explicit CardTime(bool pcZone) : m_pcZone(pcZone) {}
    std::int64_t operator()(const MediaFrameInfo& info)
    {
        const std::int64_t stored = std::int64_t(info.time);
        if (!m_pcZone)
            return stored + std::int64_t(info.zoneMinutes) * 60;
        const std::int64_t ms = stored * 1000 + info.milliseconds;
        constexpr std::int64_t kQuarterMs = 900000;
        const std::int64_t quarter = ms >= 0 ? ms / kQuarterMs : -1 - (-ms - 1) / kQuarterMs;
        if (!m_cached || quarter != m_quarter) {
            m_quarter = quarter;
            m_minutes = GetTimeZoneOffset(MsToSystemTime(ms));
            m_cached = true;
        }
        return stored + std::int64_t(m_minutes) * 60;
    }

private:
    bool m_pcZone;
    bool m_cached = false;
    std::int64_t m_quarter = 0;
    int m_minutes = 0;
};

}  // namespace

int BackupCameraCount(const CInfoFrameIdx& index)
{
    const int named = int(std::max<std::uint32_t>(index.StreamHeader().channelCount, index.ChannelCount()));
    return std::clamp(named, 1, 8);
}

std::uint32_t BackupCameraMask(int cameras)
{
    return (1u << std::clamp(cameras, 1, 8)) - 1u;
}

std::int64_t BackupSpanSeconds(const SYSTEMTIME& start, const SYSTEMTIME& end)
{
    return SystemTimeToTime(end) - SystemTimeToTime(start) + 1;
}

QString BackupNamePart(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c == u'/' || c == u'\\' || c == u'@' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    }
    return out;
}

bool ValidCategoryName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
}

QString BackupBaseName(std::int64_t sequence, const SYSTEMTIME& t)
{
    return QString::asprintf("%010lld_%04d%02d%02d_%02d%02d%02d_001", static_cast<long long>(sequence), t.wYear,
                             t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

QString NextBackupBaseName(const QString& folder, const QString& base)
{
    const QDir dir(folder);
    const QFileInfo plain(dir.filePath(base + QStringLiteral(".mdt")));
    // Numbered sets are named base~n.mdt, n of one to nine digits.
    const QString prefix = base + u'~';
    const QLatin1String suffix(".mdt");
    int highest = 0;
    bool any = plain.exists() || plain.isSymLink();
    const QStringList names = FileNamesEndingIn(folder, suffix, true);
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || !name.endsWith(suffix))
            continue;
        const QStringView digits = QStringView(name).sliced(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (digits.isEmpty() || digits.size() > 9
            || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
            continue;
        highest = std::max(highest, digits.toInt());
        any = true;
    }
    return any ? base + QString::asprintf("~%05d", highest + 1) : base;
}

BackupSetPaths MakeBackupSetPaths(const QString& folder, const QString& base, const QString& vehicleId,
                                  const QString& driverId)
{
    const QDir dir(folder);
    BackupSetPaths p;
    p.mdt = dir.filePath(base + QStringLiteral(".mdt"));
    p.mdx = dir.filePath(base + QStringLiteral(".mdx"));
    const QString side = QStringLiteral("%1@%2@%3").arg(base, vehicleId, driverId);
    p.txt = dir.filePath(side + QStringLiteral(".txt"));
    p.ini = dir.filePath(side + QStringLiteral(".ini"));
    return p;
}

QByteArray BackupMemoBytes(const QString& title, const QString& memo)
{
    QString body = memo;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(u'\n', QStringLiteral("\r\n"));
    const QString text = title + QStringLiteral("\r\n") + body + QStringLiteral("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

BackupOutcome RunBackup(const BackupJob& job, const std::atomic<bool>& cancel,
                        const std::function<void(int position)>& progress,
                        const std::function<void(const QString& category)>& categoryMade)
{
    BackupOutcome outcome;
    const std::int64_t tStart = SystemTimeToTime(job.spanStart);
    const std::int64_t tEnd = SystemTimeToTime(job.spanEnd);
    if (tEnd < tStart) {
        outcome.error = QStringLiteral("the span ends before it starts");
        return outcome;
    }

    // The category folder, one level below the backup folder.
    const QString category = BackupNamePart(job.accidentType);
    if (!ValidCategoryName(category)) {
        outcome.error = QStringLiteral("\"%1\" cannot name a folder").arg(job.accidentType);
        return outcome;
    }
    const QString categoryFolder = QDir(job.backupFolder).filePath(category);
    if (!QFileInfo(categoryFolder).isDir()) {
        if (!QFileInfo(job.backupFolder).isDir() || !QDir(job.backupFolder).mkdir(category)) {
            outcome.error = QStringLiteral("%1: the folder could not be made").arg(categoryFolder);
            return outcome;
        }
        outcome.categoryCreated = true;
        if (categoryMade)
            categoryMade(category);
    }

    // The source's headers.
    QString current = MediaFileOf(job.recording);
    SourceReader source;
    if (current.isEmpty() || !source.Open(current, &outcome.error)) {
        if (outcome.error.isEmpty())
            outcome.error = QStringLiteral("%1: no media data file").arg(job.recording);
        return outcome;
    }
    char headers[kHeadersSize];
    if (!source.Read(0, kHeadersSize, headers, &outcome.error))
        return outcome;
    MediaFileHeader fileHeader;
    std::memcpy(&fileHeader, headers, sizeof fileHeader);
    std::vector<MediaFrameInfo> records;
    if (!ReadStoredRecords(current, records, &outcome.error))
        return outcome;
    outcome.recordings = 1;

    // The header's time in the stored form; the name's in the form shown.
    const bool pcZone = job.indexSettings.displayTimeInPcZone;
    const int zone = pcZone ? GetTimeZoneOffset(job.spanStart) : fileHeader.zoneMinutes;
    const std::int64_t headerTime = tStart - 60 * std::int64_t(zone);
    const SYSTEMTIME nameTime =
        pcZone ? MsToSystemTime(1000 * (headerTime + 60 * std::int64_t(fileHeader.zoneMinutes))) : job.spanStart;
    fileHeader.time = std::uint32_t(headerTime);
    MediaFileHeader indexHeader = fileHeader;
    indexHeader.magic = kIndexFileMagic;
    std::memcpy(indexHeader.kindLetters, "mdx", 3);
    std::memcpy(headers, &fileHeader, sizeof fileHeader);

    const auto sequence = static_cast<std::int64_t>(GetFileSequenceNumber(current));
    const QString base = BackupBaseName(sequence, nameTime);
    const QString vehicle = BackupNamePart(job.vehicleId);
    const QString driver = BackupNamePart(job.driverId);
    SetFiles made;
    int fds[4] = {-1, -1, -1, -1};
    if (!ReserveSet(categoryFolder, base, vehicle, driver, outcome.paths, fds, made, &outcome.error))
        return outcome;
    SetFileWriter mdt, mdx, txt, ini;
    mdt.Adopt(fds[0], outcome.paths.mdt);
    mdx.Adopt(fds[1], outcome.paths.mdx);
    txt.Adopt(fds[2], outcome.paths.txt);
    ini.Adopt(fds[3], outcome.paths.ini);
    mdt.Write(headers, kHeadersSize);
    mdx.Write(&indexHeader, sizeof indexHeader);

    // One frame buffer for the run (not cleared: every byte used is read
    // first): 500,000 bytes, or the source's size when smaller, made for the
    // first frame; replaced by a larger one for a larger frame.
    std::size_t dataSize = 0;
    std::unique_ptr<char[]> data;
    CardTime cardTime(pcZone);
    const CInfoFrameIdx list(job.indexSettings);
    int lastPosition = -1;
    bool cancelled = false;
    QString failure;
    for (;;) {
        bool passedEnd = false;
        for (const MediaFrameInfo& stored : records) {
            if (cancel.load(std::memory_order_relaxed)) {
                cancelled = true;
                break;
            }
            const std::int64_t t = cardTime(stored);
            if (t > tEnd) {
                passedEnd = true;
                continue;
            }
            if (t < tStart)
                continue;
            const int position = int(t - tStart + 1);
            if (progress && position != lastPosition)
                progress(lastPosition = position);
            if (stored.kind == kFrameVideo
                && (stored.channel >= 32 || ((job.cameraMask >> stored.channel) & 1u) == 0))
                continue;
            const std::uint32_t size = stored.dataSize;
            if (size > CInfoFrameIdx::kMaxReadSize) {
                failure = QStringLiteral("%1: a frame of %2 bytes is damage").arg(current).arg(size);
                break;
            }
            const std::uint64_t offset = mdt.Position() + sizeof(MediaFrameInfo);
            if (offset + size > std::min<std::uint64_t>(job.maxSetBytes, 0xFFFFFFFFull)) {
                failure = QStringLiteral("the set would pass 4 GiB, the most a media data file can address");
                break;
            }
            if (!source.HoldsFrame(stored.dataOffset, size, &failure))
                break;
            if (!data || dataSize < size) {
                dataSize = data ? std::size_t(size) + 10000
                                : std::max<std::size_t>(std::size_t(std::min<std::uint64_t>(500000, source.Size())),
                                                        std::size_t(size) + 10000);
                data.reset(new char[dataSize]);
            }
            if (!source.Read(stored.dataOffset, size, data.get(), &failure))
                break;
            MediaFrameInfo copy = stored;
            copy.dataOffset = std::uint32_t(offset);
            if (!mdt.Write(&copy, sizeof copy) || !mdt.Write(data.get(), size) || !mdx.Write(&copy, sizeof copy))
                break;
            ++outcome.records;
        }
        if (cancelled || !failure.isEmpty() || !mdt.Error().isEmpty() || !mdx.Error().isEmpty() || passedEnd)
            break;
        // The span goes on in the next recording of the list; it ends where
        // the list has none. A listed recording that cannot be read (a card
        // pulled, a folder moved away, a damaged file) fails the backup: the
        // set would silently lack the rest of the span.
        const QString next = list.GetNextFileName(current);
        if (next.isEmpty())
            break;
        const QString nextMedia = MediaFileOf(next);
        std::vector<MediaFrameInfo> nextRecords;
        if (nextMedia.isEmpty()) {
            failure = QStringLiteral("%1: the recording cannot be found").arg(next);
            break;
        }
        if (!ReadStoredRecords(nextMedia, nextRecords, &failure) || !source.Open(nextMedia, &failure))
            break;
        TL_WRITE_LOG("Load Next MDX File...");
        current = next;
        records = std::move(nextRecords);
        ++outcome.recordings;
    }
    source.Close();
    cancelled = cancelled || cancel.load();

    if (cancelled) {
        outcome.code = kBackupCancelled;
        return outcome;  // made removes the set
    }
    if (failure.isEmpty() && !mdt.Finish())
        failure = mdt.Error();
    if (failure.isEmpty() && !mdx.Finish())
        failure = mdx.Error();
    const QByteArray memo = BackupMemoBytes(job.memoTitle, job.memo);
    if (failure.isEmpty() && !(txt.Write(memo.constData(), std::size_t(memo.size())) && txt.Finish()))
        failure = txt.Error();
    // The mask file as the profile layer writes it into an empty file; the
    // file is new, so it is written in place like the others.
    if (failure.isEmpty()) {
        ProfileFile mask;
        mask.loadBytes({});
        const QByteArray bytes = mask.writeStruct(u"GUI", u"MOSAIC", &job.mosaic, sizeof job.mosaic)
                                     ? mask.toBytes()
                                     : QByteArray();
        if (bytes.isEmpty() || !ini.Write(bytes.constData(), std::size_t(bytes.size())) || !ini.Finish())
            failure = QStringLiteral("%1: the privacy mask could not be written").arg(outcome.paths.ini);
    }
    mdt.Close();
    mdx.Close();
    txt.Close();
    ini.Close();
    if (!failure.isEmpty()) {
        outcome.error = failure;
        return outcome;
    }
    outcome.bytes = QFileInfo(outcome.paths.mdt).size();
    made.Keep();
    outcome.code = kBackupDone;
    return outcome;
}

// ---- Reading sets ----

QStringList BackupCategories(const QString& backupFolder)
{
    if (backupFolder.isEmpty())
        return {};
    return QDir(backupFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

namespace {

// The first 64 KiB of a memo (all of any memo the dialog writes), read
// straight from the descriptor; false when it cannot be opened.
bool ReadMemoBytes(const QString& path, QByteArray& bytes)
{
    qint64 size = 0;
    const int fd = OpenRegularFileForReading(path, nullptr, &size, true);
    if (fd < 0)
        return false;
    bytes.resize(qsizetype(std::clamp<qint64>(size, 0, 64 * 1024)));
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    return true;
}

}  // namespace

std::vector<BackupSetRow> ListBackupSets(const QString& categoryFolder, bool displayTimeInPcZone)
{
    std::vector<BackupSetRow> rows;
    if (categoryFolder.isEmpty())
        return rows;
    const QDir dir(categoryFolder);
    // The memos: names ending in ".txt" in any case (as a "*.txt" filter
    // matches, without building a pattern for each listing), by name.
    QStringList names = FileNamesEndingIn(categoryFolder, QLatin1StringView(".txt"), false);
    names.sort(Qt::CaseSensitive);
    for (const QString& name : names) {
        const QStringList fields = name.split(u'@');
        const QString base = fields.value(0);
        const QString media = dir.filePath(base + QStringLiteral(".mdt"));
        if (!QFileInfo(media).isFile())
            continue;
        BackupSetRow row;
        row.memoPath = dir.filePath(name);
        row.mediaPath = media;
        if (fields.size() > 1)
            row.vehicleId = fields.at(1);
        if (fields.size() > 2) {
            row.driverId = fields.at(2);
            if (row.driverId.endsWith(QLatin1String(".txt")))
                row.driverId.chop(4);
        }
        row.start = displayTimeInPcZone ? NormalizeSystemTime(ReadIndexStartTime(media)) : GetFileTimeFromName(media);
        QByteArray bytes;
        if (ReadMemoBytes(row.memoPath, bytes)) {
            // The memo's bytes but the last two (its final line feed), as
            // UTF-16LE without the byte-order mark.
            qsizetype n = std::max<qsizetype>(0, bytes.size() - 2) / 2;
            QString text;
            text.reserve(n);
            for (qsizetype i = 0; i < n; ++i)
                text.append(QChar(char16_t(std::uint8_t(bytes[2 * i]) | (std::uint8_t(bytes[2 * i + 1]) << 8))));
            if (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
            row.memoText = text;
            row.memoTitle = text.section(u'\n', 0, 0);
            if (row.memoTitle.endsWith(u'\r'))
                row.memoTitle.chop(1);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QString BackupRowTimeText(const SYSTEMTIME& t)
{
    return QString::asprintf("%02d.%02d.%d %02d:%02d:%02d", t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute, t.wSecond);
}

BackupSetPaths BackupSetFiles(const QString& mediaPath, const QString& memoPath)
{
    BackupSetPaths p;
    p.mdt = mediaPath;
    p.mdx = ReplaceMediaExtension(mediaPath, QStringLiteral(".mdx"));
    p.txt = memoPath;
    p.ini = memoPath;
    if (p.ini.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        p.ini.chop(4);
    p.ini += QStringLiteral(".ini");
    return p;
}

QString BackupExportFolderName(const SYSTEMTIME& t)
{
    return QString::asprintf("EXPORT_%d%02d%02d_%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                             t.wSecond);
}

namespace {

// Copies from into a new file at temp, synced; false with the reason. Read
// straight from the descriptor, in one block for a file of up to a block.
bool CopyToTemp(const QString& from, const QString& temp, QString* why)
{
    qint64 size = 0;
    // Left non-blocking (a regular file's reads do not heed it); cleared
    // should a read say otherwise.
    const int in = OpenRegularFileForReading(from, why, &size, true);
    if (in < 0)
        return false;
    struct CloseIn {
        int fd;
        ~CloseIn() { ::close(fd); }
    } closeIn{in};
    int fd;
    do
        fd = ::open(NativePath(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *why = QStringLiteral("%1: %2").arg(temp, ErrnoText(errno));
        return false;
    }
    SetFileWriter out;
    out.Adopt(fd, temp);
    // Every byte written is read first: the buffer is not cleared.
    const std::size_t bufferSize = std::size_t(std::clamp<qint64>(size, 1, qint64(kBlock)));
    const std::unique_ptr<char[]> buffer(new char[bufferSize]);
    for (;;) {
        const ssize_t n = ::read(in, buffer.get(), bufferSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && fcntl(in, F_SETFL, fcntl(in, F_GETFL) & ~O_NONBLOCK) == 0)
            continue;
        if (n < 0) {
            *why = QStringLiteral("%1: %2").arg(from, ErrnoText(errno));
            return false;
        }
        if (n == 0)
            break;
        if (!out.WriteThrough(buffer.get(), std::size_t(n))) {
            *why = out.Error();
            return false;
        }
    }
    if (!out.Finish()) {
        *why = out.Error();
        return false;
    }
    return true;
}

}  // namespace

bool CopyBackupSet(const BackupSetPaths& set, const QString& targetFolder, QString* error)
{
    const QString category = QFileInfo(set.mdt).dir().dirName();
    const QDir folder(QDir(targetFolder).filePath(category));
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QDir().mkpath(folder.path()))
        return fail(QStringLiteral("%1: the folder could not be made").arg(folder.path()));

    // The whole set is written beside its place under temporary names and
    // synced; only then does it replace a set of the same name, file by
    // file. A failure (a full disk, a source gone) removes what was written
    // and leaves the folder as it was.
    struct Copy {
        QString target;
        QString temp;
    };
    std::vector<Copy> copies;
    auto removeTemps = [&copies] {
        for (const Copy& c : copies)
            ::unlink(NativePath(c.temp).constData());
    };
    const QStringList files = set.All();
    QStringList sources, targets, stale;
    for (int i = 0; i < files.size(); ++i) {
        const QString& from = files[i];
        const QString target = folder.filePath(QFileInfo(from).fileName());
        // A set without a mask plays without one: a mask left by a set of
        // the same name is not this set's.
        if (i == 3 && !QFileInfo::exists(from)) {
            stale << target;
            continue;
        }
        sources << from;
        targets << target;
    }
    const QStringList temps = AtomicTempPaths(targets);
    for (qsizetype i = 0; i < sources.size(); ++i) {
        copies.push_back({targets[i], temps[i]});
        QString why;
        if (!CopyToTemp(sources[i], temps[i], &why)) {
            removeTemps();
            return fail(why);
        }
    }
    for (std::size_t i = 0; i < copies.size(); ++i) {
        QString why;
        if (!CommitAtomicTemp(copies[i].temp, copies[i].target, &why)) {
            for (std::size_t j = i + 1; j < copies.size(); ++j)
                ::unlink(NativePath(copies[j].temp).constData());
            return fail(why);
        }
    }
    for (const QString& path : std::as_const(stale))
        QFile::remove(path);
    return true;
}

bool DeleteBackupSet(const BackupSetPaths& set)
{
    bool ok = true;
    for (const QString& path : set.All()) {
        if (path.isEmpty())
            continue;
        QFile::remove(path);
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            ok = false;
    }
    return ok;
}

}  // namespace tl
