// Reading and replacing files safely.
//
// AtomicFile replaces a file only by a complete, flushed copy: the bytes go to
// a temporary file beside the target, which is synced and renamed over the
// target on commit. Any failure (a full disk, a file-size limit) keeps the old
// file and reports the system's reason as it was at the moment of failure. A
// temporary file left behind by a killed save is removed by the next save of
// the same file.
//
// CheckRegularFile refuses what a reader must never open: a named pipe or a
// device would block or never end.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QFile;

namespace tl {

class AtomicFile {
public:
    explicit AtomicFile(const QString& path);
    ~AtomicFile();  // cancels an open, uncommitted write
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // A symbolic link at the target is by default written through to the
    // file it names; with false the link itself is replaced by the new file.
    void setFollowSymlink(bool follow) { m_followSymlink = follow; }
    // Gives the new file these permission bits (0600 for a file holding a
    // secret) from its creation on, instead of the replaced file's.
    void setPermissions(int mode) { m_mode = mode; }

    bool open();
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Flushes, syncs and renames; false (old file kept) on any failure.
    bool commit();
    void cancel();

    QString errorString() const { return m_error; }
    // The file that commit() replaces (the link target when following links).
    QString targetPath() const { return m_target; }

private:
    bool fail(const QString& what, int error);

    QString m_path;
    QString m_target;
    QString m_tempPath;
    QString m_error;
    int m_fd = -1;
    bool m_followSymlink = true;
    int m_mode = -1;
};

// Replaces path with bytes through an AtomicFile. On failure the old file is
// kept and *error (when given) holds the reason. mode >= 0: the new file's
// permission bits (AtomicFile::setPermissions).
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr, int mode = -1);

// The same for a writer that must seek back in its file (a muxer) and so
// cannot write through AtomicFile: it writes to AtomicTempPath(target), a
// new name beside target (temporary files of ended processes there are
// removed first), and CommitAtomicTemp then syncs that file and renames it
// over target, which is kept until then. A link at target is replaced.
QString AtomicTempPath(const QString& target);
// AtomicTempPath of each target, in order; a folder holding several of them
// is searched for leftovers once.
QStringList AtomicTempPaths(const QStringList& targets);
bool CommitAtomicTemp(const QString& tempPath, const QString& target, QString* error = nullptr);

// Empty when path names a regular file (following links); otherwise the reason
// it must not be opened for reading ("... is a named pipe", "... does not exist").
QString CheckRegularFile(const QString& path);

// Opens path for reading only when it is a regular file, without ever
// blocking (a named pipe is refused, not waited on). Returns the descriptor,
// or -1 with the reason in *error; *size gets the file's size when asked.
// The descriptor blocks, unless keepNonBlocking: reads of a regular file do
// not heed O_NONBLOCK on local file systems, so a reader that handles EAGAIN
// (by clearing it then) saves the two calls that clear it.
int OpenRegularFileForReading(const QString& path, QString* error = nullptr, qint64* size = nullptr,
                              bool keepNonBlocking = false);
// The same for a file of the card that must be the card's own: a link in
// its place is refused too ("... is a link, not a file"), so that no file
// off the card is read through it.
int OpenCardFileForReading(const QString& path, QString* error = nullptr, qint64* size = nullptr);
// The same into a QFile (which then owns the descriptor).
bool OpenRegularFile(QFile& file, const QString& path, QString* error = nullptr, bool unbuffered = false);

// A folder's entries ("." and ".." among them) read straight from the
// system into a buffer inside the object: a listing that allocates nothing
// (opendir takes 32 KiB from the heap for each folder).
class FolderListing {
public:
    explicit FolderListing(const QString& folder);
    explicit FolderListing(const char* nativePath);  // the folder as the system names it
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // False when the folder could not be opened (it then has no entries).
    bool isOpen() const { return m_fd >= 0; }
    // The folder's descriptor, for calls relative to it (fstatat, unlinkat).
    int fd() const { return m_fd; }
    // The next entry's name and type (a DT_ value; DT_UNKNOWN where the file
    // system does not tell), or false after the last.
    bool next(const char** name, unsigned char* type);

private:
    int m_fd = -1;
    long m_size = 0;
    long m_at = 0;
    alignas(8) char m_buffer[4096];
};

// The name itself when no file has it, else the first free "base-N.ext"
// (output files never replace one the user may need).
QString UniqueFileName(const QString& fileName);

// The suffix of the temporary files of AtomicFile ("name.PID-N.tlsave").
inline constexpr char kAtomicTempSuffix[] = ".tlsave";

}  // namespace tl
