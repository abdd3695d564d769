// Init SD and Eject SD: turning a removable card into a recorder card
// (backup of its configuration and identity files, format, folder tree,
// configuration restored or copied, marker files, setup copies), and ejecting
// the card last opened or saved.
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

struct CardInitEnv {
    ICardBackend* backend = nullptr;
    // The folder picker; nullopt when the user cancels.
    std::function<std::optional<QString>()> pickFolder;
    std::function<FormatDialogOutcome(const CardVolume&)> runFormatDialog;
    QString backupDir;    // each run keeps the card's files in a new folder below it
    QString settingsDir;  // the configurator's working copy: <settingsDir>/config/setting.ini
    QString moduleDir;    // the program's folder: setup.exe and tunekit(*).exe
    QObject* owner = nullptr;  // owner of the message boxes
};

// The backup folder inside the user's documents folder.
QString DefaultCardBackupDir();

// The five files kept aside during a format.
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
// Ejects the card holding `path` and shows "<path> <REMOVEOK|REMOVEFAIL> ";
// returns true when the card can be pulled out.
bool EjectDrive(const QString& path, ICardBackend& backend, QObject* owner = nullptr);

}  // namespace tl::format
