// The graph display settings: the top of the speed scale, the G scale, the
// top of the RPM scale and the zoom window's length. OK stores the four
// values and saves the analysis settings; a speed or RPM scale of 0 or less
// is refused (the graphs divide by it) and fields the user did not change
// keep their stored values. GUI thread only.
#pragma once

#include "player/EDR/EDRSetupRules.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace tl {

class CViewerSettings;

class CDlgSetDisplay : public QDialog {
    Q_OBJECT
public:
    enum : int { kSpeedId = 1305, kGScaleId = 1165, kRpmId = 1330, kZoomId = 1329, kSpeedUnitId = 1339 };

    explicit CDlgSetDisplay(CViewerSettings& settings, QWidget* parent = nullptr);

    // False when a scale was refused (its message shown, the dialog open).
    bool OnClickOk();

    DisplayForm Form() const;
    QLineEdit* EditOf(int id) const;
    QComboBox* ListOf(int id) const;

private:
    CViewerSettings& m_settings;
    DisplayForm m_shown;
    QLineEdit* m_speed;
    QLineEdit* m_rpm;
    QComboBox* m_gScale;
    QComboBox* m_zoom;
};

}  // namespace tl
