// The event search window joins the main frame: made once, hidden, as the
// frame's tool window; it reaches the recording list window, the navigator
// and the card's titles through the frame. GUI thread only.
#pragma once

namespace tl {

class CMainFrame;
class CTracklensApp;
class CDlgSearchEvent;

// Makes the window and sets the frame's slot and hooks for it (showing it
// for ID_EVENT_SEARCH, clearing it when the data closes, its range from the
// opened data).
void JoinEventSearch(CMainFrame& frame, CTracklensApp& app);

}  // namespace tl
