/*
 * Feeds two views independently: a null index holds back only the external window, while the graph
 * still gets its frame time.
 */
#include "InfoViewsFeed.h"

#include "DlgExternal.h"
#include "DlgGsensor.h"

namespace tl {

void FeedSensorViews(CInfoFrameIdx* index, std::int64_t frameTimeMs, CDlgGsensor* graph, CDlgExternal* external)
{
    if (graph) {
        graph->Legend().RedrawLegend();
        graph->OnSensorFrame(frameTimeMs);
    }
    if (index && external)
        FeedExternalWindow(*index, frameTimeMs, *external);
}

}  // namespace tl
