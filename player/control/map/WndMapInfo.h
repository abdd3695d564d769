// The GPS strip along the bottom of the map window: GPS state, speed,
// heading, altitude, date and time, latitude and longitude of one frame
// record.
#pragma once

#include "player/core/FrameRecordStore.h"

#include <QString>
#include <QWidget>

#include <vector>

namespace tl {

struct MapInfoText {
    int x;
    bool rightAligned;  // the text ends at x; otherwise it starts there
    QString text;
};

// The strip's texts for a record, left to right (all drawn at y = 3); none
// for the empty record the strip holds before the first frame.
// useMile: speeds in miles per hour and altitudes in yards; dateFormat and
// timeFormat as the viewer settings hold them.
std::vector<MapInfoText> MapInfoTexts(const FrameIndexRecord& record, bool useMile, int dateFormat,
                                      int timeFormat);

class CWndMapInfo : public QWidget {
public:
    static constexpr int kHeight = 20;

    explicit CWndMapInfo(QWidget* parent = nullptr);

    void SetRecord(const FrameIndexRecord& record);
    void ClearRecord();
    const FrameIndexRecord& record() const { return m_record; }
    // The display choices the texts follow.
    void SetFormats(bool useMile, int dateFormat, int timeFormat);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // Asks for a repaint only when the texts differ from those last drawn:
    // the player hands over every frame, most of them saying the same.
    void refresh();

    std::vector<MapInfoText> m_drawn;
    FrameIndexRecord m_record{};
    bool m_useMile = false;
    int m_dateFormat = 0;
    int m_timeFormat = 0;
};

}  // namespace tl
