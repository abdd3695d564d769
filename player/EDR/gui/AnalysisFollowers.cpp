/*
 * Forwards a selected record to both windows; the zoom graphs get it before their refresh, so the
 * repaint shows the new second, and a null window is skipped.
 */
#include "AnalysisFollowers.h"

#include "DlgMapInfo.h"
#include "DlgZoomGraph.h"

namespace tl {

bool AnalysisFollowers::ZoomGraphVisible() const
{
    return m_zoom && m_zoom->isVisible();
}

void AnalysisFollowers::SetZoomRecord(const DB_DRV_FrameInfo* record)
{
    if (!m_zoom)
        return;
    m_zoom->Graph().SetSelectedRecord(record);
    // The graphs follow the new second too.
    m_zoom->Graph().Refresh();
}

void AnalysisFollowers::SetMapRecord(const DB_DRV_FrameInfo* record)
{
    if (m_map)
        m_map->Strip()->SetRecord(record);
}

}  // namespace tl
