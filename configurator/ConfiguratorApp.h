// The configurator's application object: the edition and folders fixed at
// start, the language, the two values of the working App.ini, the shared
// fonts, and the run of the main dialog. Other code reaches it through
// g_pConfiguratorApp and the main dialog through g_pConfiguratorDlg; both are
// set once in InitInstance and stay valid until the program ends.
#pragma once

#include "Editions.h"

#include <QFont>
#include <QString>
#include <QStringView>

namespace tl {

class CConfiguratorDlg;

class CConfiguratorApp {
public:
    // Runs the start-up steps (edition, settings folder, working App.ini,
    // SelfAdj flag file).
    explicit CConfiguratorApp(const ConfiguratorStartupEnv& env);
    // The environment of a real run: the current folder, the per-user
    // configuration folder, home, our temporary folder and the program folder.
    static ConfiguratorStartupEnv DefaultEnv();

    // Loads the language and runs the main dialog; returns when it ends.
    // openFile: a setting.ini the dialog opens after its start (the one a
    // language restart hands over). Returns the process exit code.
    int InitInstance(const QString& openFile = {});
    void ExitInstance() {}

    // The text of (section, key) in the loaded language file; def when missing.
    QString GetLangText(QStringView section, QStringView key, const QString& def) const;
    // The text with the key itself as its default (what almost every caller wants).
    static QString Text(QStringView section, const QString& key);

    // LanguageIndex from the working App.ini (default 0), then the file.
    int LoadLanguage();
    // Writes LanguageIndex as GUI/Language of the working App.ini.
    int SaveLanguage();
    // Writes the value as GUI/SelfAdj of the working App.ini.
    void SaveSelfAdj(int value);
    // Chooses the language file of an index and makes it the one in use.
    void LoadLanguageFile(int index);

    // "HCR Dotum" 12 and 14 pixels, and 14 underlined (made on first use
    // of InitInstance or by CreateFonts).
    void CreateFonts();

    QString LangFilePath;
    QFont Font12;
    QFont Font14;
    QFont Font14Underline;
    int VenderCode = 0;
    int LanguageIndex = 0;
    QString ModuleDir;
    QString AppIniPath;
    QString SettingsDir;
    QString CurrentDir;  // where the program was started (a restart starts there again)
};

extern CConfiguratorApp* g_pConfiguratorApp;
extern CConfiguratorDlg* g_pConfiguratorDlg;

}  // namespace tl
