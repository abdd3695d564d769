// Joins the map window to the player's main frame: the frame shows, hides and
// places it, the navigator's frames reach it, and each loaded recording's
// route goes to its map page.
#pragma once

namespace tl {

class CTracklensApp;

// Creates the map window for the application's main frame (after
// InitInstance made the frame). The window lives as long as the frame.
void AttachMapWindow(CTracklensApp& app);

}  // namespace tl
