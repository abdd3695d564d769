// Rebuilt indexes: a recording without an index file gets one made from its
// media data file, kept in our private temporary folder and used again while
// it still belongs to that very file.
//
// Any thread may use its own cache object; files are written under a unique
// name and renamed into place, so caches of several threads (the player's,
// a search's, a backup's) share the folder safely. Nothing is deleted except
// by CleanAtStart, once, when the program starts.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>

namespace tl {

class RebuiltIndexCache {
public:
    using LogFn = std::function<void(const QString&)>;

    struct Entry {
        QByteArray bytes;   // the index image; empty when none could be made
        QString path;       // where it is kept; empty when it is not
        QString error;      // why there is no image, or why it is not kept
        bool complete = true;  // false: the rebuild stopped at the record limit
    };

    // folder is our private temporary folder; empty when there is none (the
    // images are then made but never kept). maxRecords bounds a rebuild.
    explicit RebuiltIndexCache(QString folder, std::size_t maxRecords = 500000);

    // The file name a rebuilt index of mediaPath gets in the folder.
    static QString Name(const QString& mediaPath);

    // An earlier rebuild of this media file, or a new one. A rebuild that
    // cannot be kept (a full or missing folder) or that stopped at the record
    // limit is still handed back, and the reason goes to log.
    Entry Obtain(const QString& mediaPath, const LogFn& log = {}) const;

    // Deletes the rebuilt indexes of our private temporary folder: called
    // once when the program starts. Refuses (false, with error) when there
    // is no private folder; never touches another folder.
    static bool CleanAtStart(QString* error = nullptr);
    // The same for a given folder (tests).
    static bool Clean(const QString& folder, QString* error = nullptr);

private:
    bool Reusable(const QString& indexPath, const QString& mediaPath, QByteArray& bytes) const;

    QString m_folder;
    std::size_t m_maxRecords;
};

}  // namespace tl
