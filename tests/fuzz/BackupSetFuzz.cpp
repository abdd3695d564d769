// libFuzzer target for backup sets: the input is split into a memo file, a
// frame index (.mdx) and a media data file (.mdt) of one set in a category
// folder. The browser lists the category (memo reading, names, the index's
// start time), then the set is backed up again, as a player of the set does,
// and its copy is saved as the browser's Save As does. A backup is whole or
// absent: when it is done, its index holds exactly the records it copied,
// each pointing just past itself at data inside the new media data file;
// when it is not, no file of it is left.
//
// The folders are made once. Each run ends by removing by name the files it
// made that the next would not replace (the set's memo, the backup's set, the
// Save As copies and the index the backup may have rebuilt and cached), and
// reads and writes its own files with plain system calls, so that a run's
// time goes to the code under test. Nothing a run allocates outlives it:
// libFuzzer runs an input again to look for a leak whenever more was
// allocated than freed.
#include "common/FileIo.h"
#include "common/Folders.h"
#include "player/core/RebuiltIndexCache.h"
#include "player/core/RecordingFiles.h"
#include "player/export/backup/BackupSet.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A run makes a few thousand small allocations (paths, names, listings);
// ten frames of each one's stack are enough for a report and cost far less
// than the default thirty.
extern "C" const char* __asan_default_options()
{
    return "malloc_context_size=10";
}

namespace {

// The sets are written many times a second: on a memory file system where
// there is one, so that syncs cost nothing.
const QTemporaryDir& WorkFolder()
{
    static QTemporaryDir dir = [] {
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            return QTemporaryDir(QStringLiteral("/dev/shm/tl-backup-fuzz-XXXXXX"));
        return QTemporaryDir();
    }();
    return dir;
}

void Write(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
}

QByteArray ReadAll(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    QByteArray bytes;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, std::size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        bytes.truncate(done);
    }
    ::close(fd);
    return bytes;
}

void Remove(const QString& path)
{
    ::unlink(QFile::encodeName(path).constData());
}

// The entries of a folder other than folders (what a listing of files,
// hidden and system ones included, counts); 0 when there is no folder.
int CountFiles(const QString& path)
{
    tl::FolderListing entries(path);
    int count = 0;
    const char* name = nullptr;
    unsigned char type = 0;
    while (entries.next(&name, &type))
        if (type != DT_DIR)
            ++count;
    return count;
}

// Whether a written set's index and media data file agree.
bool SetIsWhole(const tl::BackupOutcome& o)
{
    const QByteArray mdt = ReadAll(o.paths.mdt);
    const QByteArray mdx = ReadAll(o.paths.mdx);
    constexpr qsizetype kRecord = sizeof(tl::MediaFrameInfo);
    constexpr qsizetype kHeaders = sizeof(tl::MediaFileHeader) + sizeof(tl::MediaStreamHeader);
    if (mdt.size() < kHeaders || mdx.size() < qsizetype(sizeof(tl::MediaFileHeader)))
        return false;
    if ((mdx.size() - qsizetype(sizeof(tl::MediaFileHeader))) % kRecord != 0
        || (mdx.size() - qsizetype(sizeof(tl::MediaFileHeader))) / kRecord != o.records
        || std::uint64_t(mdt.size()) != o.bytes)
        return false;
    qsizetype at = kHeaders;
    for (qsizetype i = sizeof(tl::MediaFileHeader); i < mdx.size(); i += kRecord) {
        tl::MediaFrameInfo info;
        std::memcpy(&info, mdx.constData() + i, sizeof info);
        if (std::memcmp(mdt.constData() + at, mdx.constData() + i, sizeof info) != 0
            || info.dataOffset != std::uint64_t(at + kRecord)
            || !tl::FrameDataInFile(info.dataOffset, info.dataSize, std::uint64_t(mdt.size())))
            return false;
        at += kRecord + qsizetype(info.dataSize);
    }
    return at == mdt.size();
}

// The folders of the runs, made once.
struct Fixture {
    QString backup;          // the backup folder
    QString category;        // its category holding the input's set
    QString again;           // the category the backups of the set go to
    QString exportFolder;    // where Save As copies to
    QString exportCategory;  // the copies' category in it
    QString base = QStringLiteral("0000000007_20240315_095910_001");
    QString cachedIndex;     // the index a backup rebuilds of the set when it has none

    Fixture()
    {
        // The zone named once: unnamed, the C library reads the zone file
        // again at each local-time conversion.
        if (!qEnvironmentVariableIsSet("TZ"))
            qputenv("TZ", ":/etc/localtime");
        const QDir root(WorkFolder().path());
        const QString temp = root.filePath(QStringLiteral("private"));
        tl::SetFolderOverride(tl::Folder::Temp, temp);
        backup = root.filePath(QStringLiteral("backup"));
        category = backup + QStringLiteral("/crash");
        again = backup + QStringLiteral("/again");
        exportFolder = root.filePath(QStringLiteral("export"));
        exportCategory = exportFolder + QStringLiteral("/crash");
        QDir().mkpath(category);
        QDir().mkpath(temp);
        cachedIndex = QDir(temp).filePath(
            tl::RebuiltIndexCache::Name(QDir(category).filePath(base + QStringLiteral(".mdt"))));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Fixture fixture;
    // The parts stay in the input's bytes (not copied).
    QByteArray memo, rest, mdx, mdt;
    tl::fuzz::SplitInput(data, size, &memo, &rest, true);
    tl::fuzz::SplitInput(reinterpret_cast<const std::uint8_t*>(rest.constData()), std::size_t(rest.size()), &mdx,
                         &mdt, true);

    // The set of one category; the ids in the memo's name come from the
    // input too.
    const QString vehicle = tl::BackupNamePart(QString::fromLatin1(memo.left(6)));
    const tl::BackupSetPaths set =
        tl::MakeBackupSetPaths(fixture.category, fixture.base, vehicle, QStringLiteral("KIM"));
    Write(set.mdt, mdt);
    Write(set.mdx, mdx);
    Write(set.txt, memo);

    // The browser's row. Only its start time depends on the display-time
    // setting, and with it off that comes from the set's name, which is the
    // same in every run: the listing with it on reads the input's index.
    const std::vector<tl::BackupSetRow> rows = tl::ListBackupSets(fixture.category, true);
    if (rows.size() != 1 || rows[0].mediaPath != set.mdt || rows[0].memoPath != set.txt)
        __builtin_trap();
    if (rows[0].memoTitle.contains(u'\n') || !rows[0].memoText.startsWith(rows[0].memoTitle))
        __builtin_trap();
    if (rows[0].vehicleId != vehicle || rows[0].driverId != QStringLiteral("KIM"))
        __builtin_trap();

    // A backup of the set's first hour, as a player of the set makes it.
    tl::MediaFileHeader header{};
    if (mdt.size() >= qsizetype(sizeof header))
        std::memcpy(&header, mdt.constData(), sizeof header);
    const std::int64_t from = std::int64_t(header.time) + std::int64_t(header.zoneMinutes) * 60;
    tl::BackupJob job;
    job.recording = set.mdt;
    job.indexSettings.recordingList = {set.mdt};
    job.spanStart = tl::MsToSystemTime(from * 1000);
    job.spanEnd = tl::MsToSystemTime((from + 3600) * 1000 + 999);
    job.backupFolder = fixture.backup;
    job.accidentType = QStringLiteral("again");
    job.vehicleId = vehicle;
    job.memoTitle = QStringLiteral("again");
    const std::atomic<bool> cancel{false};
    const tl::BackupOutcome o = tl::RunBackup(job, cancel);
    const int left = CountFiles(fixture.again);
    if (o.Done()) {
        if (left != 4 || !SetIsWhole(o))
            __builtin_trap();
    } else if (left != 0) {
        __builtin_trap();
    }

    // Save As of the set: all its files, or none.
    QString error;
    const bool copied = tl::CopyBackupSet(set, fixture.exportFolder, &error);
    const QDir exportCategory(fixture.exportCategory);
    const QString copiedMdt = exportCategory.filePath(QFileInfo(set.mdt).fileName());
    const int copies = CountFiles(fixture.exportCategory);
    if (copied ? copies != 3 || ReadAll(copiedMdt) != mdt : copies != 0)
        __builtin_trap();

    // The folders as the next run needs them: the set's media data file and
    // index are written over, the rest goes.
    Remove(set.txt);
    if (mdx.isEmpty())
        Remove(fixture.cachedIndex);  // made only for a set without an index
    if (o.Done())
        for (const QString& path : o.paths.All())
            Remove(path);
    if (copied) {
        Remove(copiedMdt);
        Remove(exportCategory.filePath(QFileInfo(set.mdx).fileName()));
        Remove(exportCategory.filePath(QFileInfo(set.txt).fileName()));
    }
    return 0;
}
