// What follows the day graph's selected second: the zoom graph window's
// read-out (only while the window shows, which is then repainted) and the
// analysis map's GPS strip. The analysis window hands this to its day graph
// page. GUI thread only.
#pragma once

#include "WndGraph.h"

namespace tl {

class CDlgMapInfo;
class CDlgZoomGraph;

class AnalysisFollowers : public GraphCursorFollowers {
public:
    // Either may be null.
    AnalysisFollowers(CDlgZoomGraph* zoom, CDlgMapInfo* map) : m_zoom(zoom), m_map(map) {}

    bool ZoomGraphVisible() const override;
    void SetZoomRecord(const DB_DRV_FrameInfo* record) override;
    void SetMapRecord(const DB_DRV_FrameInfo* record) override;

private:
    CDlgZoomGraph* m_zoom;
    CDlgMapInfo* m_map;
};

}  // namespace tl
