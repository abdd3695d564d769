// libFuzzer target for backup sets: the input is split into a memo file, a
// frame index (.mdx) and a media data file (.mdt) of one set in a category
// folder. The browser lists the category (memo reading, names, the index's
// start time), then the set is backed up again, as a player of the set does,
// and its copy is saved as the browser's Save As does. A backup is whole or
// absent: when it is done, its index holds exactly the records it copied,
// each pointing just past itself at data inside the new media data file;
// when it is not, no file of it is left.
#include "common/Folders.h"
#include "player/core/RecordingFiles.h"
#include "player/export/backup/BackupSet.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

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
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Removes the files of a folder (the sets write no subfolders).
void EmptyFolder(const QString& path)
{
    const QDir dir(path);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QDir root(WorkFolder().path());
    static const bool once = [&root] {
        tl::SetFolderOverride(tl::Folder::Temp, root.filePath(QStringLiteral("private")));
        return true;
    }();
    (void)once;
    QByteArray memo, rest, mdx, mdt;
    tl::fuzz::SplitInput(data, size, &memo, &rest);
    tl::fuzz::SplitInput(reinterpret_cast<const std::uint8_t*>(rest.constData()), std::size_t(rest.size()), &mdx,
                         &mdt);

    // A fresh backup folder each time: the set of one category, and a
    // category for the backups made of it.
    // The folders stay from run to run; only the files of the last run are
    // removed, and the backups' category, which the backup makes.
    const QString backup = root.filePath(QStringLiteral("backup"));
    const QString category = backup + QStringLiteral("/crash");
    static const bool made = QDir().mkpath(category);
    (void)made;
    EmptyFolder(category);
    EmptyFolder(root.filePath(QStringLiteral("private")));
    EmptyFolder(root.filePath(QStringLiteral("export/crash")));
    EmptyFolder(backup + QStringLiteral("/again"));
    QDir(backup).rmdir(QStringLiteral("again"));
    const QString base = QStringLiteral("0000000007_20240315_095910_001");
    // The ids in the memo's name come from the input too.
    const QString vehicle = tl::BackupNamePart(QString::fromLatin1(memo.left(6)));
    const tl::BackupSetPaths set = tl::MakeBackupSetPaths(category, base, vehicle, QStringLiteral("KIM"));
    Write(set.mdt, mdt);
    Write(set.mdx, mdx);
    Write(set.txt, memo);

    for (const bool pcZone : {false, true}) {
        const std::vector<tl::BackupSetRow> rows = tl::ListBackupSets(category, pcZone);
        if (rows.size() != 1 || rows[0].mediaPath != set.mdt || rows[0].memoPath != set.txt)
            __builtin_trap();
        if (rows[0].memoTitle.contains(u'\n') || !rows[0].memoText.startsWith(rows[0].memoTitle))
            __builtin_trap();
        if (rows[0].vehicleId != vehicle || rows[0].driverId != QStringLiteral("KIM"))
            __builtin_trap();
    }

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
    job.backupFolder = backup;
    job.accidentType = QStringLiteral("again");
    job.vehicleId = vehicle;
    job.memoTitle = QStringLiteral("again");
    const std::atomic<bool> cancel{false};
    const tl::BackupOutcome o = tl::RunBackup(job, cancel);
    const QString again = backup + QStringLiteral("/again");
    const QStringList left = QDir(again).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (o.Done()) {
        if (left.size() != 4 || !SetIsWhole(o))
            __builtin_trap();
    } else if (!left.isEmpty()) {
        __builtin_trap();
    }

    // Save As of the set: all four files, or none.
    const QString exportFolder = root.filePath(QStringLiteral("export"));
    QString error;
    const bool copied = tl::CopyBackupSet(set, exportFolder, &error);
    const QStringList copies =
        QDir(exportFolder + QStringLiteral("/crash")).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (copied ? copies.size() != 3 || ReadAll(exportFolder + QStringLiteral("/crash/") + base + QStringLiteral(".mdt")) != mdt
               : !copies.isEmpty())
        __builtin_trap();
    return 0;
}
