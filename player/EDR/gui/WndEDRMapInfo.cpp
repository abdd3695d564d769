/*
 * Keeps its own copy of the chosen driving record, passes its position to the centre handler and
 * paints its texts as one row.
 */
#include "WndEDRMapInfo.h"

#include "GraphPaint.h"

#include "player/core/GpsHelpers.h"

#include <QPainter>

namespace tl {

CWndEDRMapInfo::CWndEDRMapInfo(const ViewerSettingsValues* settings, QWidget* parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("WndEDRMapInfo"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CWndEDRMapInfo::SetRecord(const DB_DRV_FrameInfo* record)
{
    if (record) {
        m_record = *record;
        m_hasRecord = true;
    } else {
        // m_hasRecord stays as it was, so after a first record the strip goes on showing the old
        // one, now without a fix.
        m_record.setGpsFix(0);
    }
    double latitude = m_record.latitude();
    double longitude = m_record.longitude();
    // The conversion works on local copies; m_record keeps its coordinates as recorded.
    NmeaToDegrees(latitude, longitude);
    if (m_centre)
        m_centre(latitude, longitude);
    update();
}

std::vector<ReadoutText> CWndEDRMapInfo::Texts() const
{
    return MapStripTexts(m_hasRecord ? &m_record : nullptr, graphpaint::UseMileOf(m_settings));
}

void CWndEDRMapInfo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(5, 18, 35));
    p.setFont(graphpaint::SmallFont());
    p.setPen(QColor(105, 210, 255));
    graphpaint::DrawReadoutRow(p, Texts(), 3);
}

}  // namespace tl
