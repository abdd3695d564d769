// The server-service page: what the recorder uploads to the server of the
// FNQ4 service and which event sources trigger an upload, section FNQ4 of
// setting.ini. Its tab is present only while the connectivity page's service
// is FNQ4; it is loaded and saved with the others in any case. Runs on the
// user-interface thread.
#pragma once

#include "configurator/SettingPage.h"

#include <array>

class QCheckBox;
class QComboBox;

namespace tl {

class CConfiguratorDlg;

class CDlgSetHWFnq4 : public CSettingPage, public IPowerTypeTarget, public IAlarmLabelTarget {
    Q_OBJECT
public:
    CDlgSetHWFnq4(CConfiguratorDlg* dlg, QWidget* parent = nullptr);

    void LoadFromProfile(const ProfileFile& ini, const QString& path) override;
    void SaveToProfile(ProfileFile& ini, const QString& path) override;

    void ApplyPowerType(int powerType) override;
    void UpdateAlarmLabels() override;

    int powerType() const { return m_powerType; }

    // Section FNQ4 in the order it is read and written.
    static const PageKey* Keys(std::size_t* count);

protected:
    void LoadCustomKey(const ProfileFile& ini, const PageKey& key) override;
    void SaveCustomKey(ProfileFile& ini, const PageKey& key) override;

private:
    void CreateControls();
    void updateImageBoxes();

    CConfiguratorDlg* m_dlg;
    int m_powerType = -1;
    int m_timeoutMdt = 0;
    // Event sources: panic, G-sensor, speed 1, speed 2, ignition, alarm 1, alarm 2.
    enum { SRC_PANIC, SRC_GSENSOR, SRC_SPEED1, SRC_SPEED2, SRC_IGNITION, SRC_ALARM1, SRC_ALARM2, SRC_COUNT };
    std::array<QCheckBox*, SRC_COUNT> m_sources{};
    std::array<QCheckBox*, SRC_COUNT> m_images{};
    std::array<QCheckBox*, 2> m_hiddenAlarms{};   // alarms 3 and 4
    std::array<QCheckBox*, 4> m_hiddenSignals{};
    QCheckBox* m_internal = nullptr;
    QCheckBox* m_external = nullptr;
};

}  // namespace tl
