// The navigator's hand-over of the current frame to the sensor graph and
// the external device window (at most every 200 ms, on the GUI thread):
// the legend shows its values, the graph moves to the frame time and the
// external window gets the record in effect then. Null windows or index
// are skipped.
#pragma once

#include <cstdint>

namespace tl {

class CDlgExternal;
class CDlgGsensor;
class CInfoFrameIdx;

void FeedSensorViews(CInfoFrameIdx* index, std::int64_t frameTimeMs, CDlgGsensor* graph, CDlgExternal* external);

}  // namespace tl
