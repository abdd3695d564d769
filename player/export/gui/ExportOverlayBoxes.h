// The thirteen overlay check boxes of the video and still exports, each
// carrying its bit of OverlayItems, the group box the exports show them in,
// and the stamp's texts and formats from the viewer settings.
#pragma once

#include "player/core/FrameInfoOverlay.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QGroupBox;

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

// The group box of an export's options: first (the video's sound box; null
// for none) over the overlay boxes, these ticked as the saved choice says.
struct ExportOptionsGroup {
    QGroupBox* group = nullptr;
    ExportOverlayBoxes* overlays = nullptr;
};
ExportOptionsGroup MakeExportOptionsGroup(QWidget* parent, OverlayItems saved, QWidget* first = nullptr);

// The titles, units and formats of the overlay as the viewer settings give
// them (no masks: the caller points them at its own copies).
FrameInfoContext ExportStampContext(const ViewerSettingsValues& settings);

}  // namespace tl
