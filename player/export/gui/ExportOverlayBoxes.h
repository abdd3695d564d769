// The thirteen overlay check boxes of the video and still exports, each
// carrying its bit of OverlayItems, and the stamp's texts and formats from
// the viewer settings.
#pragma once

#include "player/core/FrameInfoOverlay.h"

#include <QWidget>

#include <vector>

class QCheckBox;

namespace tl {

struct ViewerSettingsValues;

class ExportOverlayBoxes : public QWidget {
    Q_OBJECT
public:
    explicit ExportOverlayBoxes(QWidget* parent = nullptr);

    // Ticks the boxes whose bits are set.
    void SetItems(OverlayItems items);
    // The bits of the ticked boxes.
    OverlayItems Items() const;
    // The box of a bit (its object name is "ctl<id>"); null for others.
    QCheckBox* Box(OverlayItem bit) const;

private:
    struct Entry {
        OverlayItem bit;
        QCheckBox* box;
    };
    std::vector<Entry> m_boxes;
};

// The titles, units and formats of the overlay as the viewer settings give
// them (no masks: the caller points them at its own copies).
FrameInfoContext ExportStampContext(const ViewerSettingsValues& settings);

}  // namespace tl
