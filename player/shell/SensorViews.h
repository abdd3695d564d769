// The sensor graph, the external device window and the event list join the
// main frame: they are made once, hang on the frame's tool-window slots and
// hooks, and go with the frame. GUI thread only.
#pragma once

namespace tl {

class CMainFrame;
class CTracklensApp;

// Makes the three windows (hidden) and sets the frame's slots and hooks for
// them: the G-sensor samples and their clearing, the check mask, the
// throttled frame hand-over, the external device record and the loaded
// track (the sensor graph's part of it).
void JoinSensorViews(CMainFrame& frame, CTracklensApp& app);

}  // namespace tl
