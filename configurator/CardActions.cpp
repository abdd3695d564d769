/*
 * Ties the dialog's two card signals to the card code, which does the work. Init packs the
 * backend, two callbacks and the folders into an environment for OnInitSD; eject lends the
 * dialog's path fields to OnEjectSD and takes them back. The app is captured by reference and must
 * outlive the dialog.
 */
#include "CardActions.h"

#include "ConfiguratorApp.h"
#include "ConfiguratorDlg.h"
#include "FolderPicker.h"

#include "common/format/CardBackend.h"
#include "common/format/CardInit.h"
#include "common/format/DlgFormatSD.h"
#include "common/format/FormatRunner.h"

#include <QObject>

#include <memory>

namespace tl {

void ConnectCardActions(CConfiguratorDlg& dlg, CConfiguratorApp& app)
{
    // One backend for the dialog's life; it keeps no state between calls.
    auto backend = std::make_shared<format::SystemCardBackend>();

    QObject::connect(&dlg, &CConfiguratorDlg::initSDRequested, &dlg, [&dlg, &app, backend] {
        // The environment holds a raw backend pointer and a reference to this local runner, so
        // neither it nor its callbacks may be used after this handler returns.
        format::HelperFormatRunner runner;
        format::CardInitEnv env;
        env.backend = backend.get();
        env.pickFolder = [&dlg]() -> std::optional<QString> {
            const QString title = CConfiguratorApp::Text(u"GUI", QStringLiteral("SELECTSDINITFOLDER"));
            const QString chosen = MakeDefaultFolderPicker()->PickFolder(&dlg, title, {}, 0);
            // An empty path becomes nullopt, so the card code never receives one as a folder.
            if (chosen.isEmpty())
                return std::nullopt;
            return chosen;
        };
        env.runFormatDialog = [&dlg, &app, &runner](const format::CardVolume& card) {
            return format::RunFormatDialog(card, runner, app.VenderCode, &dlg);
        };
        env.backupDir = format::DefaultCardBackupDir();
        env.settingsDir = app.SettingsDir;
        env.moduleDir = app.ModuleDir;
        env.owner = &dlg;
        format::OnInitSD(env);
    });

    QObject::connect(&dlg, &CConfiguratorDlg::ejectSDRequested, &dlg, [&dlg, backend] {
        format::EjectState state;
        state.loadSource = dlg.LoadSource;
        state.saveTarget = dlg.SaveTarget;
        state.ejectPath = dlg.EjectPath;
        format::OnEjectSD(state, *backend, &dlg);
        // Copied back whatever the outcome, overwriting changes made to these fields meanwhile.
        dlg.LoadSource = state.loadSource;
        dlg.SaveTarget = state.saveTarget;
        dlg.EjectPath = state.ejectPath;
    });
}

}  // namespace tl
