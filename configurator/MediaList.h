// What the save chooser lists: the recorder cards that are in the computer
// (removable volumes labelled exactly TRKVL, at most four, in the order of
// their mount points), each with its free and total space and a star for a
// master card, and the path a folder choice stands for.
#pragma once

#include "common/Volumes.h"

#include <QString>

#include <functional>
#include <vector>

namespace tl {

inline constexpr int kMaxListedCards = 4;

struct MediaEntry {
    QString root;  // the card's mount point, ending in a separator
    QString text;  // the button's text
};

// Bytes in units of 2^30, cut (never rounded up) to two decimals.
float FlooredGB(qint64 bytes);

// Whether a card or folder holds config/master.ini (names matched without
// regard to case, as a card written by the recorder may spell them).
bool HasMasterIni(const QString& root);

// The button text of one card: "<root>  <label> (<free>GB/<total>GB) <mark>",
// the mark a black star for a master card and a blank filler otherwise.
QString MediaButtonText(const VolumeInfo& volume, bool master);

// The cards to show, at most four.
std::vector<MediaEntry> ListRecorderCards(const std::vector<VolumeInfo>& volumes,
                                          const std::function<bool(const QString& root)>& hasMaster = HasMasterIni);

// The selected path for a folder picked with the folder button: the folder
// with a trailing separator; empty for no choice.
QString FolderSelection(const QString& picked);

}  // namespace tl
