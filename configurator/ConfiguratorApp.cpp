/*
 * Starts the configurator and keeps what the rest of it shares: the start-up folders, the language
 * choice and three fonts. The constructor copies the results of the start-up steps, and
 * InitInstance then works in a fixed order: fonts and style before the dialog is built, the
 * language before InitDialog reads its texts. The language index and SelfAdj are written to the
 * working App.ini; with an empty App.ini path the index loads as 0 and the writes are skipped.
 */
#include "ConfiguratorApp.h"

#include "CardActions.h"
#include "ConfigSave.h"
#include "ConfiguratorDlg.h"
#include "DialogStyle.h"

#include "common/Folders.h"
#include "common/LangText.h"
#include "common/Profile.h"

#include <QDir>
#include <QFileInfo>

namespace tl {

CConfiguratorApp* g_pConfiguratorApp = nullptr;
CConfiguratorDlg* g_pConfiguratorDlg = nullptr;

CConfiguratorApp::CConfiguratorApp(const ConfiguratorStartupEnv& env)
{
    const ConfiguratorStartup start = RunConfiguratorStartup(env);
    VenderCode = start.venderCode;
    SettingsDir = start.settingsDir;
    AppIniPath = start.appIniPath;
    ModuleDir = start.moduleDir;
    CurrentDir = env.currentDir.isEmpty() ? QDir::currentPath() : env.currentDir;
}

ConfiguratorStartupEnv CConfiguratorApp::DefaultEnv()
{
    ConfiguratorStartupEnv env;
    env.currentDir = QDir::currentPath();
    env.configBase = StandardFolder(Folder::UserConfig);
    env.homeDir = QDir::homePath();
    env.tempDir = StandardFolder(Folder::Temp);
    env.moduleDir = StandardFolder(Folder::Program);
    return env;
}

QString CConfiguratorApp::GetLangText(QStringView section, QStringView key, const QString& def) const
{
    return tl::GetLangText(section, key, def);
}

QString CConfiguratorApp::Text(QStringView section, const QString& key)
{
    return tl::GetLangText(section, key, key);
}

void CConfiguratorApp::LoadLanguageFile(int index)
{
    LangFilePath = tl::LoadLanguageFile(index, LangProgram::Configurator, ModuleDir);
}

int CConfiguratorApp::LoadLanguage()
{
    LanguageIndex = AppIniPath.isEmpty() ? 0 : GetPrivateProfileInt(u"GUI", u"Language", 0, AppIniPath);
    LoadLanguageFile(LanguageIndex);
    return 1;
}

int CConfiguratorApp::SaveLanguage()
{
    if (!AppIniPath.isEmpty())
        WritePrivateProfileString(u"GUI", u"Language", QString::number(LanguageIndex), AppIniPath,
                                  ValueQuoting::EdgeBlanks);
    return 1;
}

void CConfiguratorApp::SaveSelfAdj(int value)
{
    if (!AppIniPath.isEmpty())
        WritePrivateProfileString(u"GUI", u"SelfAdj", QString::number(value), AppIniPath, ValueQuoting::EdgeBlanks);
}

void CConfiguratorApp::CreateFonts()
{
    auto make = [](int pixels, bool underline) {
        // Each font starts from DialogFont, so faces, weight and hinting match the dialogs; just
        // the size and the underline differ.
        QFont font = DialogFont();
        font.setPixelSize(pixels);
        font.setUnderline(underline);
        return font;
    };
    Font14 = make(14, false);
    Font12 = make(12, false);
    Font14Underline = make(14, true);
}

int CConfiguratorApp::InitInstance(const QString& openFile)
{
    g_pConfiguratorApp = this;
    // Staging folders of saves killed on an earlier run go; nothing else cleans them.
    CleanConfigStagingAtStart();
    CreateFonts();
    ApplyDialogLook();
    CConfiguratorDlg dlg(*this);
    ConnectCardActions(dlg, *this);
    g_pConfiguratorDlg = &dlg;
    LoadLanguage();
    int result = 0;
    // When InitDialog reports a refused password prompt, the dialog is not run; the exit code
    // stays 0 either way.
    if (dlg.InitDialog()) {
        // An empty path or a folder fails isFile, and the dialog then keeps the working copy.
        // OpenFile has to follow InitDialog because it loads through the pages made there.
        if (QFileInfo(openFile).isFile())
            dlg.OpenFile(openFile);
        dlg.exec();
    }
    // The dialog is a local object, so the global pointer is cleared before it is destroyed.
    g_pConfiguratorDlg = nullptr;
    return result;
}

}  // namespace tl
