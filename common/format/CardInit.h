// Init SD and Eject SD of both programs: turning a removable card into a
// recorder card (backup of its configuration and identity files, format,
// folder tree, configuration restored or copied, marker files, setup
// copies), and ejecting a card. What each program backs up, creates and
// writes is its CardInitPlan; the backup is kept, and the user told where,
// until every file was read back from the card.
//
// Everything outside is reached through CardInitEnv, so tests run the whole
// flow on a temporary folder with a fake backend and a fake format dialog.
#pragma once

#include "CardBackend.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tl::format {

// What the format dialog hands back (its boxes as they were when the
// format ended). `started` says whether a format ran at all, so the card may
// already be wiped even when the dialog did not end with IDOK.
struct FormatDialogOutcome {
    int result = 2;  // IDOK (1) only after a successful format
    bool started = false;
    bool backupConfig = false;
    bool noConfig = false;
    bool copyPlayer = false;
    bool copyTool = false;
};

struct CardInitEnv;

// One file kept aside during a format: its name in the backup folder, the
// places on the card it is taken from (the first that exists; relative to
// the card's root) and the place it is put back.
struct CardFile {
    QString name;
    QStringList from;
    QString to;
};

// What a program's card initialisation does around the format: the two
// programs back up, create and write different things.
struct CardInitPlan {
    QString caption;  // title of the message boxes; empty: the program's name
    std::vector<CardFile> files;
    QStringList folders;  // created after the format, in this order
    // Writes the program's configuration when the card's own is not put
    // back; returns the destinations that could not be written.
    std::function<QStringList(const CardInitEnv& env, const QString& root)> writeDefaults;
    QStringList emptyFiles;   // created after the configuration
    QStringList markerFiles;  // created last
};

// The configurator's: five files from device_info or config, the folders
// with program, its working copies, selfadj.ini and clear_format_info.
CardInitPlan ConfiguratorCardPlan();
// The player's: six files of config and the root, the recorder's folders,
// setting.ini from the program folder when the card's own is not put back.
CardInitPlan PlayerCardPlan(const QString& caption);

struct CardInitEnv {
    CardInitPlan plan = ConfiguratorCardPlan();
    ICardBackend* backend = nullptr;
    // The folder picker; nullopt when the user cancels.
    std::function<std::optional<QString>()> pickFolder;
    std::function<FormatDialogOutcome(const CardVolume&)> runFormatDialog;
    QString backupDir;    // each run keeps the card's files in a new folder below it
    QString settingsDir;  // the configurator's working copy: <settingsDir>/config/setting.ini
    QString moduleDir;    // the program's folder: setup.exe and tunekit(*).exe
    QObject* owner = nullptr;  // owner of the message boxes
    // Called after the backup, right before the format dialog (the player
    // closes its data once more); optional.
    std::function<void()> beforeFormat;
    // Log lines of the flow (the player's log); optional.
    std::function<void(const QString&)> log;
};

// The backup folder inside the user's documents folder.
QString DefaultCardBackupDir();

// The names of the files the configurator keeps aside during a format.
const QStringList& BackupFileNames();

enum class InitSdResult {
    Cancelled,      // picker cancelled: nothing changed
    NotSdDrive,     // a folder or a fixed drive was chosen
    NotSupported,   // the card is below 3000 MB
    BackupFailed,   // a file of the card could not be kept aside: not formatted
    FormatNotDone,  // the format dialog did not end with IDOK
    CardNotFound,   // formatted, but the card could not be mounted again
    Done,           // INITSDCARDOK
    WriteFailed,    // some file could not be written to the card; backup kept
};

InitSdResult OnInitSD(CardInitEnv& env);

// Copies the working setting.ini and selfadj.ini into root/config,
// overwriting; a missing source is skipped. Returns the destinations that
// could not be written.
QStringList CopyWorkingConfig(const QString& settingsDir, const QString& root);

// Looks a card file up without regard to case (the recorder may write names
// in either case); returns the path as it exists, or empty.
QString FindOnCard(const QString& root, const QString& relativePath);

// The main dialog's paths the eject reads and clears.
struct EjectState {
    QString loadSource;
    QString saveTarget;
    QString ejectPath;
    std::function<void()> forgetSaveChoice;  // empties the save chooser's remembered choice
};

void OnEjectSD(EjectState& state, ICardBackend& backend, QObject* owner = nullptr);
// Ejects the card holding `path` (its file systems unmounted first) and
// shows "<path> <REMOVEOK|REMOVEFAIL> ", followed by ": <the system's
// reason>" when it failed with one; the box's title is `caption`, or the
// program's name. Returns true when the card can be pulled out.
bool EjectDrive(const QString& path, ICardBackend& backend, QObject* owner = nullptr, const QString& caption = {});

}  // namespace tl::format
