/*
 * Carries a report from the title dialog to the preview: the dialog's texts and flags, the masks
 * in the settings and the chosen panes' pictures are gathered into one content object. Playback is
 * paused before the gathering, and the preview receives the finished content before it runs. A
 * cancelled title dialog ends the command before anything is gathered.
 */
#include "player/shell/FramePrint.h"

#include "common/MessageBox.h"
#include "player/core/gui/PanelPane.h"
#include "player/export/print/DlgPrintPreview.h"
#include "player/export/print/DlgPrintTitle.h"
#include "player/shell/MainFrame.h"
#include "player/shell/TracklensApp.h"

namespace tl {

void RunPrint(CMainFrame& frame, CTracklensApp& app)
{
    frame.BeforeDialog(true, true);
    CDlgPrintTitle title(&frame);
    if (title.DoModal() != IDOK)
        return;
    // The report pictures each chosen camera as its pane shows it now, with
    // the pane's title and the masks the title dialog asked for.
    const ViewerSettingsValues& settings = app.Settings();
    ReportContent content;
    content.title = title.title;
    content.comment = title.comment;
    content.secondComment = title.secondComment;
    content.cameraMask = title.cameraMask;
    content.mosaic = title.mosaic != 0;
    content.backupMosaic = title.backupMosaic != 0;
    content.backupMaskInForce = frame.BackupMaskLoaded();
    content.mask = settings.mosaic;
    content.backupMask = settings.backupMosaic;
    content.mapPage = title.mapFlag != 0;
    content.graphPage = title.graphFlag != 0;
    content.overlayFont = frame.TitleFont();
    for (int camera = 0; camera < 8; ++camera) {
        // Bit n stands for camera n: a mask of 5 (binary 101) takes cameras 0 and 2, and the other
        // slots keep their defaults.
        if (!(content.cameraMask & (1u << camera)))
            continue;
        content.cameraTitles[std::size_t(camera)] = frame.CameraTitle(camera);
        // A chosen camera without a pane keeps its title but gets no picture.
        if (CPaneVideo* pane = frame.PanelPane().Pane(camera))
            content.pictures[std::size_t(camera)] = pane->Engine().CopyPicture();
    }
    CDlgPrintPreview preview(&frame);
    preview.SetContent(content);
    preview.DoModal(frame.geometry());
}

}  // namespace tl
