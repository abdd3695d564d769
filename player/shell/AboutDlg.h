// The player's About box: the versions of the player and of the loaded
// recorder, the notices and credits, and, when the loaded card carries them,
// the recorder's identity and modem number from its device_info folder.
// User-interface thread only.
#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QTabWidget;

namespace tl {

// The player's version as "major.minor.patch.build".
QString PlayerVersion();

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    enum : int {
        kTabs = 1272,
        kIcon = 1276,
        kVersionLine = 1252,
        kRecorderLine = 1225,
        kMakerLine = 1212,
        kRightsLine = 1318,
        kRightsList = 1275,
        kDeviceIdLine = 1556,
        kImeiLine = 1557,
    };

    // vendor: the edition value; cardRoot: the loaded card's folder (empty
    // when none is loaded).
    CAboutDlg(int vendor, const QString& cardRoot, QWidget* parent = nullptr);

    void SetRecorderVersion(const QString& text) { m_strRecorderVersion = text; }
    void SetPlayerVersion(const QString& text) { m_playerVersion = text; }

    // Fills the dialog (once), then runs it.
    int DoModal();
    void OnInitDialog();
    // Reads the card's drid.ini and dmi.ini into the device tab's lines:
    // 1 when both could be opened, -1 otherwise.
    int LoadDeviceInfo();

    QTabWidget* Tabs() const { return m_tabs; }
    QLabel* Line(int id) const;
    QListWidget* RightsList() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_vendor;
    QString m_cardRoot;
    QString m_strRecorderVersion;
    QString m_playerVersion;
    bool m_initialized = false;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_versionPage = nullptr;
    QWidget* m_devicePage = nullptr;
    QListWidget* m_list = nullptr;
};

}  // namespace tl
