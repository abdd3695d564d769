// The main frame's backup commands: a span of the loaded recordings copied
// into a backup set, and backup sets opened for playing. Each hides the
// pop-ups and pauses the player first.
// User-interface thread only.
#pragma once

namespace tl {

class CMainFrame;
class CTracklensApp;

// ID_BACKUP: the span starts at the frame on the screen and goes on through
// the recordings an export would. Nothing happens while no recording is
// loaded; a card pulled out meanwhile stops the backup, its set removed.
void RunBackup(CMainFrame& frame, CTracklensApp& app);
// ID_BACKUP_VIEW: the loaded data closes; the chosen sets are listed and
// played as files, and the data closes again when none was opened.
void RunBackupView(CMainFrame& frame, CTracklensApp& app);

}  // namespace tl
