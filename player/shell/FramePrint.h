// The main frame's print command: the title dialog, then the report's
// preview with each chosen camera pictured as its pane shows it now.
// User-interface thread only.
#pragma once

namespace tl {

class CMainFrame;
class CTracklensApp;

// ID_FILE_PRINT: hides the pop-ups and pauses the player first; nothing more
// happens when the title dialog is cancelled.
void RunPrint(CMainFrame& frame, CTracklensApp& app);

}  // namespace tl
