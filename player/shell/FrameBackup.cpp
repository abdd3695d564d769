/*
 * Both commands run a modal dialog on the stack and return once it closes. The backup needs loaded
 * data, so it gathers its source from the navigator's index first; the viewer drops the loaded
 * data and refills the player through a callback.
 */
#include "player/shell/FrameBackup.h"

#include "player/export/backup/DlgBackup.h"
#include "player/export/backup/DlgBackupView.h"
#include "player/shell/FrameExport.h"
#include "player/shell/MainFrame.h"
#include "player/shell/PlayerEngines.h"
#include "player/shell/TracklensApp.h"

namespace tl {

void RunBackup(CMainFrame& frame, CTracklensApp& app)
{
    frame.BeforeDialog(true, true);
    auto* engines = dynamic_cast<PlayerEngines*>(&frame.PanelSearch().Engines());
    // The cast gives null for any other engine type, so the index is touched only after this test.
    if (!engines || engines->Navigator().Index().Count() == 0)
        return;
    const CInfoFrameIdx& index = engines->Navigator().Index();
    BackupSource source;
    source.recording = index.GetFilePath();
    source.start = frame.PanelSearch().Engines().Current();
    source.vehicleId = index.GetVehicleId();
    source.driverId = index.GetDriverId();
    source.channels = BackupCameraCount(index);
    source.indexSettings = SpanIndexSettings(frame);
    // Must be declared before the guard, whose callback refers to it: locals are destroyed in
    // reverse order, so the guard goes first.
    CDlgBackup dlg(app.Settings(), source, &frame);
    // A card pulled out meanwhile: the backup stops (its set removed) before
    // the data closes, and the window goes with the data.
    DataWorkers::Guard guard(frame.Workers(), [&dlg] {
        dlg.StopBackup();
        dlg.reject();
    });
    dlg.DoModal();
}

void RunBackupView(CMainFrame& frame, CTracklensApp& app)
{
    frame.BeforeDialog(true, true);
    frame.CloseData();
    CDlgBackupView dlg(app.Settings(), &frame);
    // The source kind is set and the change announced before the list opens the sets; the list's
    // result goes back to the dialog.
    dlg.openSets = [&frame](const QStringList& media, const QStringList& memos) {
        frame.PanelSearch().Engines().SetSourceKind(2);
        frame.SendDataChanged(0, 2);
        return frame.RecordingList().OpenBackupSets(media, memos);
    };
    // The callback switches the source kind before the outcome is known, so every result but
    // Accepted closes the data.
    if (dlg.DoModal() != QDialog::Accepted)
        frame.CloseData();
}

}  // namespace tl
