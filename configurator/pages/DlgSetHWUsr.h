// The user page: five receivers of a notification service (address, SMS
// number, password, daily report, requests and per-event notices). No
// connectivity choice brings its tab up and nothing loads or saves it; the
// five records live in memory for the page's life.
#pragma once

#include "configurator/SettingPage.h"

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tl {

class CConfiguratorDlg;
class CHXEdit;

struct UserNotifyRecord {
    QString email;
    QString sms;
    QString password;
    std::array<int, 31> checks{};  // fields 4 to 34, all 0 at first
};

class CDlgSetHWUsr : public CSettingPage {
    Q_OBJECT
public:
    CDlgSetHWUsr(CConfiguratorDlg* dlg, QWidget* parent = nullptr);

    void LoadSetting(QString) override {}
    void SaveSetting(QString) override {}
    void LoadFromProfile(const ProfileFile&, const QString&) override {}
    void SaveToProfile(ProfileFile&, const QString&) override {}

    void OnUserChange();
    void StoreUserRecord(int index);
    void ShowUserRecord(int index);
    int currentIndex() const { return m_index; }
    const UserNotifyRecord& record(int index) const { return m_records[std::size_t(index)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();

    CConfiguratorDlg* m_dlg;
    std::array<UserNotifyRecord, 5> m_records;
    int m_index = 0;
    QComboBox* m_user = nullptr;
    CHXEdit* m_email = nullptr;
    CHXEdit* m_sms = nullptr;
    QLineEdit* m_password = nullptr;
    std::array<QCheckBox*, 31> m_boxes{};  // by field, 4 to 34
    bool m_rejecting = false;
};

}  // namespace tl
