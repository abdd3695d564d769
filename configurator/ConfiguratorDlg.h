// The configurator's main window: a tab frame over the recorder setting
// pages, the Open, Save, Settings, About, Init SD and Eject SD buttons, and
// the loading and saving of setting.ini through the pages. Runs on the
// user-interface thread only.
#pragma once

#include "FolderPicker.h"
#include "SettingPage.h"
#include "TabFrame.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QPushButton;
class QTabBar;

namespace tl {

class CConfiguratorApp;
class CDlgSelectMedia;
class CDlgWelcome;
class VolumeProvider;

class CConfiguratorDlg : public QDialog {
    Q_OBJECT
public:
    // Builds the frame only: no text is read and no page is made until
    // InitDialog (the language is loaded in between).
    explicit CConfiguratorDlg(CConfiguratorApp& app, SettingPageFactory factory = DefaultSettingPageFactory(),
                              QWidget* parent = nullptr);
    ~CConfiguratorDlg() override;

    // Texts, tabs, the pages (with the splash counting them), the working
    // copy loaded, the device page shown. False when the dialog must not run
    // (the password prompt of the load was refused).
    bool InitDialog();

    // Loads setting.ini through the pages: flag 0 LoadSource/config/setting.ini,
    // flag 1 LoadSource itself. 1 when taken over, 0 when the password prompt
    // was refused (the pages are then reloaded from LoadSource/config).
    int LoadSettings(int flag);

    // Removes tab items 6 and 5 and puts in those of a service type (the
    // connectivity page calls it on loading and on a change of its list).
    // When the shown page loses its tab, the page of the selected tab is shown.
    void SetServiceTabs(int serviceType);

    // The button handlers.
    void OnOpen();
    void OnSave();
    // Save with its password check: 1 saved, 0 cancelled, refused or failed.
    int SaveChecked();
    // Loads a setting.ini as Open does after its chooser.
    void OpenFile(const QString& file);
    void OnSetup();
    void OnAbout();
    void OnInitSD();
    void OnEjectSD();
    void OnTabSelChange(int tab);

    // Saves through the pages into <root>/config/setting.ini, root chosen
    // with the save chooser: 1 saved, 0 cancelled, refused or failed (each
    // said in a message). The card's file is replaced only by a complete one.
    int SaveSettings();
    // Runs the pages' savers, in their fixed order, over one setting.ini.
    // Returns why a file could not be written (empty when all were).
    QString SavePages(const QString& path);

    ISettingPage* page(int index) const { return m_pages[std::size_t(index)]; }
    QTabBar* tabBar() const { return m_tab; }
    CDlgWelcome* splash() const { return m_welcome; }
    int serviceType() const;
    QString configPassword() const;
    bool selfAdjChecked() const;

    // The chooser of Open (tests replace it); returns the chosen file or "".
    void setOpenFileChooser(std::function<QString()> chooser) { m_openFileChooser = std::move(chooser); }
    // The folder picker behind the save chooser's folder button.
    void setFolderPicker(std::unique_ptr<IFolderPicker> picker);
    // Where the save chooser and the write-protection check find volumes.
    void setVolumeProvider(std::unique_ptr<VolumeProvider> volumes);
    // Replaces the save chooser (tests): returns the chosen root or "".
    void setMediaChooser(std::function<QString()> chooser) { m_mediaChooser = std::move(chooser); }
    CDlgSelectMedia* selectMedia();
    // The file the pages were last loaded from.
    QString loadedFile() const { return m_loadedFile; }
    // Whether the user changed a page's value since the last load or save.
    bool hasUnsavedEdits() const { return m_unsavedEdits; }
    void setUnsavedEdits(bool unsaved) { m_unsavedEdits = unsaved; }
    // Runs the password prompt for a stored number; true when it was answered.
    void setPasswordPrompt(std::function<bool(int stored)> prompt) { m_passwordPrompt = std::move(prompt); }

    QString LoadSource;
    QString SaveTarget;
    QString EjectPath;
    int CurrentPage = 0;
    int ClosingFlag = 0;

signals:
    // Card initialisation and eject are handled by the card preparation.
    void initSDRequested();
    void ejectSDRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setSplashStep(int step);
    void showPage(int index, bool visible);
    bool askPassword(int stored);
    void removeServiceTabs();
    void reselectShownPage(int serviceType, int previousTab);
    void watchEdits(QWidget* page);

    CConfiguratorApp& m_app;
    SettingPageFactory m_factory;
    QTabBar* m_tab = nullptr;
    QWidget* m_pageArea = nullptr;
    CDlgWelcome* m_welcome = nullptr;
    std::array<ISettingPage*, PAGE_COUNT> m_pages{};
    QPushButton* m_open = nullptr;
    QPushButton* m_setup = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_about = nullptr;
    QPushButton* m_initSD = nullptr;
    QPushButton* m_ejectSD = nullptr;
    std::function<QString()> m_openFileChooser;
    std::unique_ptr<IFolderPicker> m_folderPicker;
    std::unique_ptr<VolumeProvider> m_volumes;
    CDlgSelectMedia* m_selectMedia = nullptr;
    std::function<QString()> m_mediaChooser;
    QString m_loadedFile;
    std::function<bool(int)> m_passwordPrompt;
    int m_tabBeforeLoad = -1;  // the tab selected when a load began
    bool m_loading = false;
    bool m_unsavedEdits = false;
};

}  // namespace tl
