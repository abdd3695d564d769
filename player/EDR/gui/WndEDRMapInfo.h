// The analysis map's GPS strip: one line under the map with the GPS state,
// speed, altitude and position of the driving record chosen on the day
// graph. Setting a record also centres the map on its position. GUI thread
// only.
#pragma once

#include "player/EDR/DrvFile.h"
#include "player/EDR/ZoomGraphRules.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace tl {

struct ViewerSettingsValues;

class CWndEDRMapInfo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 20;

    // settings may be null (kilometres).
    explicit CWndEDRMapInfo(const ViewerSettingsValues* settings, QWidget* parent = nullptr);

    // Where the map is centred (decimal degrees); unset: nowhere.
    void SetCentreHandler(std::function<void(double latitude, double longitude)> handler)
    {
        m_centre = std::move(handler);
    }

    // A record is copied whole; none keeps the last record but takes its
    // GPS fix away. Then the map is centred on the copy's position (the
    // last record's when none was given) and the strip repaints.
    void SetRecord(const DB_DRV_FrameInfo* record);
    const DB_DRV_FrameInfo& record() const { return m_record; }
    // The strip's texts (none before its first record).
    std::vector<ReadoutText> Texts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ViewerSettingsValues* m_settings;
    DB_DRV_FrameInfo m_record{};
    bool m_hasRecord = false;
    std::function<void(double, double)> m_centre;
};

}  // namespace tl
