// The e-mail notification page: the account, servers, SSL mode,
// authentication, administrator password and POP3 interval of a notification
// service. No connectivity choice brings its tab up and nothing loads or
// saves it; it holds its controls and two input checks.
#pragma once

#include "configurator/SettingPage.h"

class QLineEdit;

namespace tl {

class CConfiguratorDlg;
class CHXEdit;

class CDlgSetHWKva : public CSettingPage {
    Q_OBJECT
public:
    CDlgSetHWKva(CConfiguratorDlg* dlg, QWidget* parent = nullptr);

    void LoadSetting(QString) override {}
    void SaveSetting(QString) override {}
    void LoadFromProfile(const ProfileFile&, const QString&) override {}
    void SaveToProfile(ProfileFile&, const QString&) override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();

    CConfiguratorDlg* m_dlg;
    CHXEdit* m_email = nullptr;
    QLineEdit* m_adminPassword = nullptr;
    bool m_rejecting = false;
};

}  // namespace tl
