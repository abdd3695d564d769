// The device page (tab 0): the first camera's title, the warning sound, the
// vehicle power type with its timers, and the G-sensor (preset levels or
// custom thresholds, harsh driving, e-call levels), section DEVICE of
// setting.ini and the flag file selfadj.ini beside it. Its power type also
// lays out the event page and the server-service page. Runs on the
// user-interface thread.
#pragma once

#include "configurator/SettingPage.h"

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tl {

class CConfiguratorDlg;
class CHXEdit;

class CDlgSetHWDev : public CSettingPage, public ISelfAdjSource, public IPowerOffDelaySource {
    Q_OBJECT
public:
    CDlgSetHWDev(CConfiguratorDlg* dlg, QWidget* parent = nullptr);

    void LoadFromProfile(const ProfileFile& ini, const QString& path) override;
    void SaveToProfile(ProfileFile& ini, const QString& path) override;

    bool SelfAdjChecked() const override;
    bool PowerOffDelayIsZero() const override;

    // Lays out the power and e-call groups for a power type and passes it
    // on to the event and server-service pages.
    void ApplyPowerType(int powerType);
    void EnableSensitivityControls(bool simple);
    void ApplyCustomMode(int custom);
    void RefillPowerOffMinutes();
    void RefillRegisterMinutes();

    // The handlers (the controls call them; tests may too).
    void OnSimpleMode();
    void OnSensitivityChange();
    void OnZAxis();
    void OnPreset();
    void OnCustom();
    void OnHighImpactOnly();
    void OnPowerTypeChange();
    void OnPowerOffDelayChange();
    void OnRegisterIntervalChange();

    int LoadedThresholdZ = 700;
    int LoadedHzZ = 10;

    // Section DEVICE in the order it is written.
    static const PageKey* Keys(std::size_t* count);

protected:
    void LoadCustomKey(const ProfileFile& ini, const PageKey& key) override;
    void SaveCustomKey(ProfileFile& ini, const PageKey& key) override;

private:
    void CreateControls();
    QComboBox* addLevelList(const QString& name, int x, int y);
    void fillMinutes(QComboBox* hours, QComboBox* minutes);
    int savedNumber(const QString& key);
    void passPowerType(int powerType);

    CConfiguratorDlg* m_dlg;
    int m_venderCode = 0;

    QCheckBox* m_camEnable = nullptr;
    QLineEdit* m_title = nullptr;
    QComboBox* m_powerType = nullptr;
    QGroupBox* m_powerGroup = nullptr;
    QGroupBox* m_ecallGroup = nullptr;
    QComboBox* m_offHours = nullptr;
    QComboBox* m_offMinutes = nullptr;
    QComboBox* m_wakeup = nullptr;
    QComboBox* m_regHours = nullptr;
    QComboBox* m_regMinutes = nullptr;
    std::vector<QWidget*> m_offRow, m_wakeRow, m_regRow;
    struct EcallRow {
        QLabel* label = nullptr;
        CHXEdit* edit = nullptr;
        QLabel* unit = nullptr;
    };
    std::array<EcallRow, 3> m_ecall;
    QLabel* m_ecallIcon = nullptr;

    QRadioButton* m_preset = nullptr;
    QRadioButton* m_custom = nullptr;
    QCheckBox* m_simple = nullptr;
    QLabel* m_sensLabel = nullptr;
    QComboBox* m_common = nullptr;
    std::vector<QWidget*> m_axisRows;  // axis labels and level lists
    std::array<QComboBox*, 3> m_levels{};
    std::vector<QWidget*> m_customXY;  // labels, headings and X, Y edits
    std::vector<QWidget*> m_customZ;   // "Z" heading, Z edits
    std::vector<QWidget*> m_harsh;     // harsh rows: labels, headings, edits
    QCheckBox* m_speedGs = nullptr;
    QCheckBox* m_zAxis = nullptr;
    QCheckBox* m_highImpactOnly = nullptr;
    QCheckBox* m_selfAdj = nullptr;
    int m_loadedPowerType = 4;
};

}  // namespace tl
