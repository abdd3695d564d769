// The event thresholds of check group 0: G threshold, speed limit with its
// seconds, RPM limit with its seconds, economy speed with its seconds, idle
// time in minutes. OK stores the group (the other nine groups unchanged) and
// saves the analysis settings; fields the user did not change keep their
// stored values. GUI thread only.
#pragma once

#include "player/EDR/EDRSetupRules.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tl {

class CViewerSettings;

class CDlgSetAnalyze : public QDialog {
    Q_OBJECT
public:
    enum : int {
        kGxId = 1047,
        kSpeedId = 1305,
        kSpeedSecondsId = 1249,
        kRpmId = 1330,
        kRpmSecondsId = 1252,
        kEcoSpeedId = 1346,
        kEcoSpeedSecondsId = 1146,
        kIdleId = 1347,
        kSpeedUnitId = 1353,
        kEcoSpeedUnitId = 1354,
    };

    explicit CDlgSetAnalyze(CViewerSettings& settings, QWidget* parent = nullptr);

    // A working copy of the settings' check groups; only group 0 is edited.
    std::array<EDRCheckGroup, kEDRCheckGroups> groups;

    void FillFields();
    void ReadFields();
    void OnClickOk();

    // The form as the controls hold it now.
    AnalyzeForm Form() const;
    QLineEdit* EditOf(int id) const;
    QComboBox* ListOf(int id) const;

private:
    CViewerSettings& m_settings;
    AnalyzeForm m_shown;
    QComboBox* m_gx;
    QComboBox* m_speedSeconds;
    QComboBox* m_rpmSeconds;
    QComboBox* m_ecoSeconds;
    QLineEdit* m_speed;
    QLineEdit* m_rpm;
    QLineEdit* m_ecoSpeed;
    QLineEdit* m_idle;
};

}  // namespace tl
