#include "player/shell/FrameExport.h"

#include "player/control/HXRegionGrid.h"
#include "player/core/gui/PanelPane.h"
#include "player/export/gui/DlgSaveAVI.h"
#include "player/export/gui/DlgSaveJPG.h"
#include "player/export/gui/DlgSetPrivacy.h"
#include "player/export/meta/DlgExportMeta.h"
#include "player/shell/DlgSDList.h"
#include "player/shell/MainFrame.h"
#include "player/shell/PlayerEngines.h"
#include "player/shell/RecordingRows.h"
#include "player/shell/TracklensApp.h"

namespace tl {

void RunExportMeta(CMainFrame& frame, CTracklensApp& app)
{
    frame.BeforeDialog(true, true);
    auto* engines = dynamic_cast<PlayerEngines*>(&frame.PanelSearch().Engines());
    if (!engines || engines->Navigator().Index().Count() == 0)
        return;
    // The span starts at the frame on screen, in the recording being played;
    // the export reads with the navigator's settings and recording list.
    MetaExportSource source;
    source.recording = engines->Navigator().Index().GetFilePath();
    source.start = frame.PanelSearch().Engines().Current();
    source.indexSettings = SpanIndexSettings(frame);
    CDlgExportMeta dlg(app.Settings(), source, &frame);
    // A card pulled out meanwhile: the export stops before the data closes,
    // and the window goes with the data.
    DataWorkers::Guard guard(frame.Workers(), [&dlg] {
        dlg.StopExport();
        dlg.reject();
    });
    dlg.DoModal();
}

FrameIndexSettings SpanIndexSettings(CMainFrame& frame)
{
    // On a card the span goes on with the recording next in time, normal or
    // event: a span is not to lose the event recordings that lie inside it.
    FrameIndexSettings settings = frame.IndexShell().Settings();
    if (auto* list = qobject_cast<CDlgSDList*>(frame.RecordingList().Window());
        list && (list->CurrentTab() == kTabNormal || list->CurrentTab() == kTabEvent)) {
        settings.recordingList = list->normalPaths + list->eventPaths;
        MakeRecordingRows(settings.recordingList, RowOptions{});
    }
    return settings;
}

void RunSaveAvi(CMainFrame& frame, CTracklensApp& app)
{
    // A running screen recording stops first (none is started).
    if (frame.PanelPane().Recording())
        frame.PanelPane().StopRecording();
    frame.BeforeDialog(true, true);
    auto* engines = dynamic_cast<PlayerEngines*>(&frame.PanelSearch().Engines());
    if (!engines || engines->Navigator().Index().Count() == 0)
        return;
    const CInfoFrameIdx& index = engines->Navigator().Index();
    VideoExportSource source;
    source.recording = index.GetFilePath();
    source.start = frame.PanelSearch().Engines().Current();
    source.lastFrameMs = index.EndMs();
    source.indexSettings = SpanIndexSettings(frame);
    source.backupMaskInForce = frame.BackupMaskLoaded();
    CDlgSaveAVI dlg(app.Settings(), source, &frame);
    // A card pulled out meanwhile: the export stops before the data closes,
    // and the window goes with the data.
    DataWorkers::Guard guard(frame.Workers(), [&dlg] {
        dlg.StopExport();
        dlg.reject();
    });
    dlg.DoModal();
}

void RunSaveJpg(CMainFrame& frame, CTracklensApp& app)
{
    frame.BeforeDialog(true, true);
    StillExportSource source;
    if (CPaneVideo* pane = frame.PanelPane().Pane(0)) {
        source.picture = pane->Engine().CopyPicture();
        source.record = pane->Engine().Record().info;
    }
    source.time = frame.PanelSearch().Engines().Current();
    source.backupMaskInForce = frame.BackupMaskLoaded();
    // The identity lines show the loaded recording's ids, as the info bar does.
    if (auto* engines = dynamic_cast<PlayerEngines*>(&frame.PanelSearch().Engines())) {
        const CInfoFrameIdx& index = engines->Navigator().Index();
        source.vehicleId = index.GetVehicleId();
        source.driverId = index.GetDriverId();
    }
    CDlgSaveJPG dlg(app.Settings(), source, &frame);
    dlg.DoModal();
}

void RunSetPrivacy(CMainFrame& frame, CTracklensApp& app)
{
    frame.BeforeDialog(true, true);
    CPaneVideo* pane = frame.PanelPane().Pane(0);
    CPanePictureSource pictures({pane ? &pane->Engine() : nullptr});
    CDlgSetPrivacy dlg(app.Settings(), &pictures, &frame);
    if (dlg.DoModal() == QDialog::Accepted)
        frame.RedrawPanes();
}

}  // namespace tl
