// The main frame's export commands: a span of video saved as MP4 or AVI, the
// picture on the screen saved as a still, the span's metadata exported as
// KML or CSV, and the privacy mask the exports and the panes draw. Each
// hides the pop-ups and pauses the player first; the span exports start at
// the frame on the screen and read with the navigator's settings.
// User-interface thread only.
#pragma once

#include "player/core/InfoFrameIdx.h"

namespace tl {

class CMainFrame;
class CTracklensApp;

// ID_SAVE_META. Nothing happens while no recording is loaded.
void RunExportMeta(CMainFrame& frame, CTracklensApp& app);
// ID_SAVE_AVI: a running screen recording stops first. Nothing more happens
// while no recording is loaded.
void RunSaveAvi(CMainFrame& frame, CTracklensApp& app);
// ID_SAVE_JPG: channel 0's picture with its frame record and the loaded
// recording's ids.
void RunSaveJpg(CMainFrame& frame, CTracklensApp& app);
// ID_PRIVACY_SET: the panes redraw when the mask was changed.
void RunSetPrivacy(CMainFrame& frame, CTracklensApp& app);

// What a span export (or a backup) reads with: the navigator's settings and
// the recordings the span goes on through: on a card's normal or event tab
// the card's recordings in time order, normal and event alike, else the
// navigator's recording list.
FrameIndexSettings SpanIndexSettings(CMainFrame& frame);

}  // namespace tl
