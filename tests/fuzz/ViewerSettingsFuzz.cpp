// libFuzzer target for the viewer settings: the input is the live settings
// file, which is loaded and saved again; what was loaded must read back.
#include "common/Folders.h"
#include "player/core/ViewerSettings.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QLocale>

// Runs a load, save and reload of the settings through files, and traps when a second
// CViewerSettings reads back another audio gain or backup folder than the first one loaded. The
// folder overrides come before any settings object is made, because settingsFile is taken from the
// object straight after construction.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool once = [] {
        const QString root = tl::fuzz::Folder().path();
        tl::SetFolderOverride(tl::Folder::Documents, root + QStringLiteral("/Documents"));
        tl::SetFolderOverride(tl::Folder::UserConfig, root + QStringLiteral("/config"));
        tl::SetFolderOverride(tl::Folder::Program, root + QStringLiteral("/program"));
        QDir().mkpath(root + QStringLiteral("/program"));
        return true;
    }();
    (void)once;
    tl::CViewerSettings settings;
    QFile live(settings.settingsFile);
    if (live.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        live.write(reinterpret_cast<const char*>(data), qint64(size));
        live.close();
    }
    settings.Load(QLocale::c());
    // Copied before saving, so the reload is compared with what was loaded. When either save
    // reports failure, nothing is compared.
    const int gain = settings.audioGain;
    const QString backup = settings.backupFolder;
    if (settings.SaveOptions() && settings.SaveBackupFolder(backup)) {
        tl::CViewerSettings again;
        again.Load(QLocale::c());
        if (again.audioGain != gain || again.backupFolder != backup)
            __builtin_trap();
    }
    return 0;
}
