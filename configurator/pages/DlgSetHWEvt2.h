// The event page (tab 2): what each event trigger does, the alarm inputs and
// output, section EVENT of setting.ini. Speed limits are stored in km/h and
// shown in the system page's unit. Runs on the user-interface thread.
#pragma once

#include "configurator/SettingPage.h"
#include "configurator/pages/PageRules.h"

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tl {

class CConfiguratorDlg;
class CHXEdit;

class CDlgSetHWEvt2 : public CSettingPage, public ISpeedUnitTarget, public IPowerTypeTarget {
    Q_OBJECT
public:
    CDlgSetHWEvt2(CConfiguratorDlg* dlg, QWidget* parent = nullptr);

    void LoadFromProfile(const ProfileFile& ini, const QString& path) override;
    void SaveToProfile(ProfileFile& ini, const QString& path) override;

    void UpdateSpeedUnit(int unit) override;
    void ApplyPowerType(int powerType) override;
    void UpdateAlarmInputControls();

    // The titles the server-service page shows (input 0 or 1).
    QString AlarmInputTitle(int input) const;
    QString AlarmOutputTitle() const;

    int speedUnit() const { return m_unit; }
    int powerType() const { return m_powerType; }

    // Section EVENT in the order it is read and written.
    static const PageKey* Keys(std::size_t* count);

protected:
    void LoadCustomKey(const ProfileFile& ini, const PageKey& key) override;
    void SaveCustomKey(ProfileFile& ini, const PageKey& key) override;

private:
    void CreateControls();
    QComboBox* addAlarmOutList(const QString& name, int x, int y);
    QString unitLabelText() const;

    CConfiguratorDlg* m_dlg;
    int m_unit = SPEED_KMPH;
    int m_powerType = -1;

    // Per speed limit: its edit, unit label, the km/h value loaded and
    // whether the user has typed in the edit since (an untouched limit is
    // written back exactly as loaded, whatever the unit shown).
    struct SpeedField {
        CHXEdit* edit = nullptr;
        QLabel* unitLabel = nullptr;
        int storedKmh = 0;
        bool typed = false;
    };
    std::array<SpeedField, 2> m_speeds;

    QLabel* m_alarmOutHeader = nullptr;
    std::array<QComboBox*, 4> m_triggerAlarmLists{};
    QWidget* m_alarmGroup = nullptr;
    std::vector<QWidget*> m_alarmWidgets;   // shown for power types 3 and 4
    std::vector<QWidget*> m_wakeupWidgets;  // shown for power type 4
    struct AlarmInputRow {
        QCheckBox* enable = nullptr;
        QLineEdit* title = nullptr;
        QComboBox* type = nullptr;
        QCheckBox* record = nullptr;
        QCheckBox* beep = nullptr;
        QComboBox* alarmOut = nullptr;
        QCheckBox* wakeup = nullptr;
    };
    std::array<AlarmInputRow, 2> m_inputs;
    QLineEdit* m_alarmOutTitle = nullptr;
};

}  // namespace tl
