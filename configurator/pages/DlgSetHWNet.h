// The connectivity page (tab 4): the 3G/LTE modem settings (section 3G/LTE
// of setting.ini) and the service type, which decides whether the
// server-service tab is present (NET_ENABLE of section FNQ4). Runs on the
// user-interface thread.
#pragma once

#include "configurator/SettingPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tl {

class CConfiguratorDlg;

class CDlgSetHWNet : public CSettingPage, public IServiceTypeSource {
    Q_OBJECT
public:
    CDlgSetHWNet(CConfiguratorDlg* dlg, QWidget* parent = nullptr);

    void LoadFromProfile(const ProfileFile& ini, const QString& path) override;
    void SaveToProfile(ProfileFile& ini, const QString& path) override;

    int ServiceTypeData() const override;

    void EnableModemControls(bool enable);
    // Puts in the tabs of the selected service (list change, ENABLE click).
    void UpdateServiceTabs();
    void ShowSystemPageFields(bool show);
    void OnEnable();

    // The NET_3G_ATWS46 value of the last load, which no control shows.
    QString keptAtws46() const { return m_atws46; }

    // Sections 3G/LTE and FNQ4 in the order they are written.
    static const PageKey* Keys(std::size_t* count);

protected:
    void LoadCustomKey(const ProfileFile& ini, const PageKey& key) override;
    void SaveCustomKey(ProfileFile& ini, const PageKey& key) override;

private:
    void CreateControls();

    CConfiguratorDlg* m_dlg;
    QCheckBox* m_enable = nullptr;
    QComboBox* m_service = nullptr;
    std::vector<QWidget*> m_modem;  // labels, edits and lists the box enables
    QString m_atws46 = QStringLiteral("0");
};

}  // namespace tl
