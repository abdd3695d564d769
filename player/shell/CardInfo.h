// What the player reads of a recorder card besides its recordings: the
// recorder cards among the mounted volumes (the card and drive choosers),
// their sizes and master mark, the recorder's firmware version and the
// channel, alarm and signal titles with the pre-event time from setting.ini.
#pragma once

#include "common/Volumes.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace tl {

class CViewerSettings;
struct ViewerSettingsValues;

// The volume label that marks a recorder card (exact, case-sensitive).
inline constexpr char kRecorderCardLabel[] = "TRKVL";
// The choosers list at most this many cards.
inline constexpr int kMaxListedCards = 4;

// Free and total size in units of 2^30 bytes, each cut (not rounded) to two
// decimals: 7.999 gives 7.99.
struct DiskSizeGB {
    float free = 0;
    float total = 0;
};
float BytesToCutGB(qint64 bytes);
DiskSizeGB GetDiskSizeGB(const VolumeInfo& volume);

// True when root/config/master.ini exists (names found in any case).
bool IsMasterCard(const QString& root);

struct RecorderCard {
    QString root;   // the mount point
    QString label;
    DiskSizeGB size;
    bool master = false;
};

// The first kMaxListedCards removable, readable volumes labelled exactly
// kRecorderCardLabel, in the provider's order.
std::vector<RecorderCard> ListRecorderCards(const VolumeProvider& provider);

// The card chooser's box text: "ROOT - LABEL (1.00GB/7.40GB) " and, for a
// master card, a black star after the blank.
QString CardBoxText(const RecorderCard& card);
// The drive chooser's button text: "ROOT - LABEL (1.00GB/7.40GB)".
QString DriveButtonText(const RecorderCard& card);

// The firmware version of the card's device_info/version.ini: everything
// after the first "=" (the whole text without one), at most 255 bytes read,
// every "RB7700_" removed. Empty when the file is missing.
QString ParseRecorderVersion(const QByteArray& bytes);
QString ReadRecorderVersion(const QString& cardRoot);

// The titles and the pre-event time a card's config/setting.ini gives.
struct CardTitles {
    // CH0_TITLE to CH7_TITLE: the recorder names its first camera; cards
    // that name the others too have them shown as well.
    std::array<QString, 8> cameras{QStringLiteral("CAM1"), QStringLiteral("CAM2"), QStringLiteral("CAM3"),
                                   QStringLiteral("CAM4"), QStringLiteral("CAM5"), QStringLiteral("CAM6"),
                                   QStringLiteral("CAM7"), QStringLiteral("CAM8")};
    std::array<QString, 4> alarmIn{QStringLiteral("Alarm1"), QStringLiteral("Alarm2"), QStringLiteral("Alarm3"),
                                   QStringLiteral("Alarm4")};
    std::array<QString, 2> alarmOut{QStringLiteral("AlarmOut1"), QStringLiteral("AlarmOut2")};
    bool alarmOutRead = true;  // false: the alarm output titles are left as they are
    std::array<QString, 4> signal{QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Brake"),
                                  QStringLiteral("Reverse")};
    std::int64_t preEventSeconds = 20;
    bool preEventRead = true;  // false: the folder reading leaves the pre-event time alone

    bool operator==(const CardTitles&) const = default;
};

// The path of a card's (or card copy's) config/setting.ini, names found in
// any case.
QString CardSettingPath(const QString& root);

// The titles of the card at root (cut to their kept lengths). An empty root
// gives the default titles and leaves the alarm output titles alone.
CardTitles ReadCardTitles(const QString& root);
// The titles of a folder opened for the calendar search: none cut, no
// POWERTYPE, no pre-event time.
CardTitles ReadFolderTitles(const QString& root);

// Stores the titles in the viewer settings the windows read.
void ApplyCardTitles(ViewerSettingsValues& settings, const CardTitles& titles);

}  // namespace tl
