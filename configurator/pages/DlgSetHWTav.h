// The network service page: a notification service's server, timing, image
// seconds and transfer limits. No connectivity choice brings its tab up and
// nothing loads or saves it; it holds its controls and three range checks.
#pragma once

#include "configurator/SettingPage.h"
#include "configurator/pages/LatentRules.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tl {

class CConfiguratorDlg;
class CHXEdit;

class CDlgSetHWTav : public CSettingPage {
    Q_OBJECT
public:
    CDlgSetHWTav(CConfiguratorDlg* dlg, QWidget* parent = nullptr);

    void LoadSetting(QString) override {}
    void SaveSetting(QString) override {}
    void LoadFromProfile(const ProfileFile&, const QString&) override {}
    void SaveToProfile(ProfileFile&, const QString&) override {}

    void UpdateImageCount();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    CHXEdit* addDigitsEdit(const QString& name, int x, int y, int maxLength);
    void checkOnChange(QLineEdit* edit, NetRange range);
    void reject(QLineEdit* edit);

    CConfiguratorDlg* m_dlg;
    CHXEdit* m_interval = nullptr;
    CHXEdit* m_healthRetry = nullptr;
    CHXEdit* m_port = nullptr;  // never placed
    QLabel* m_imageCount = nullptr;
    std::array<QCheckBox*, 20> m_imageBoxes{};
    // A rejection's message box takes the focus from the edit; the focus
    // check must not run again for that (or for the focus coming back).
    bool m_rejecting = false;
};

}  // namespace tl
