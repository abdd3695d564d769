// The Settings dialog: the configurator's language (a change restarts the
// program in the same folder, asking first what becomes of unsaved edits,
// and the new program opens the setting file this one had open) and "Save
// Default", which stores the values the pages show as the working copy of
// setting.ini.
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace tl {

class CConfiguratorApp;
class CConfiguratorDlg;

class CDlgSetting : public QDialog {
    Q_OBJECT
public:
    CDlgSetting(CConfiguratorApp& app, CConfiguratorDlg& dlg, QWidget* parent = nullptr);

    void OnApplyLanguage();
    void OnSaveDefault();

    QComboBox* languageList() const { return m_language; }
    // Starts the program again with arguments; false when it could not be
    // started. Tests replace it.
    void setRestarter(std::function<bool(const QStringList& args)> restarter) { m_restart = std::move(restarter); }

    // The arguments that make the new program open the file the pages show
    // (none for the working copy, which every start loads).
    QStringList RestartArguments(const QString& shownFile) const;

private:
    CConfiguratorApp& m_app;
    CConfiguratorDlg& m_dlg;
    QComboBox* m_language;
    QLabel* m_languageLabel;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_saveDefault;
    QPushButton* m_factory;
    std::function<bool(const QStringList&)> m_restart;
};

}  // namespace tl
