// A run of the configurator in temporary folders: its App.ini in a working
// folder, its settings under a private home, the main dialog with the real
// pages (or a test's own), and a card folder for setting.ini files.
#pragma once

#include "configurator/ConfiguratorApp.h"
#include "configurator/ConfiguratorDlg.h"

#include "common/Profile.h"
#include "tests/support/TempDir.h"

#include <QTabBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tl::test {

class ConfiguratorRun : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_dlg.reset();
        g_pConfiguratorDlg = nullptr;
        g_pConfiguratorApp = nullptr;
    }

    // The program of an edition, its language loaded (none in the test
    // folders, so every text shows its key unless a test adds one).
    void MakeApp(int vender = 0)
    {
        m_cwd.write("App.ini", QByteArray("[GUI]\r\nVender=") + QByteArray::number(vender) + "\r\n");
        ConfiguratorStartupEnv env;
        env.currentDir = m_cwd.path();
        env.configBase = m_home.path() + "/.config";
        env.homeDir = m_home.path();
        env.moduleDir = m_module.path();
        m_app = std::make_unique<CConfiguratorApp>(env);
        g_pConfiguratorApp = m_app.get();
        m_app->LoadLanguage();
    }

    // The main dialog over the program; its start must succeed.
    CConfiguratorDlg& MakeDialog(SettingPageFactory factory = DefaultSettingPageFactory())
    {
        m_dlg = std::make_unique<CConfiguratorDlg>(*m_app, std::move(factory));
        g_pConfiguratorDlg = m_dlg.get();
        EXPECT_TRUE(m_dlg->InitDialog());
        return *m_dlg;
    }

    void Start(int vender = 0)
    {
        MakeApp(vender);
        MakeDialog();
    }

    // A setting.ini of the given text in the card folder, loaded as Open does.
    QString LoadText(const QByteArray& text, const QString& at = "card/config/setting.ini")
    {
        const QString path = m_card.write(at, text);
        Load(path);
        return path;
    }
    void Load(const QString& path)
    {
        m_dlg->LoadSource = path;
        m_dlg->LoadSettings(1);
    }
    // Every page saves into one reading of the file, as a save does.
    void SaveAll(const QString& path) { m_dlg->SavePages(path); }

    static QString Saved(const QString& path, const char* section, const char* key)
    {
        return GetPrivateProfileString(QString::fromLatin1(section), QString::fromLatin1(key), "<none>", path);
    }
    static int SavedInt(const QString& path, const char* section, const char* key)
    {
        return GetPrivateProfileInt(QString::fromLatin1(section), QString::fromLatin1(key), -9999, path);
    }

    QStringList Tabs() const
    {
        QStringList out;
        for (int i = 0; i < m_dlg->tabBar()->count(); ++i)
            out << m_dlg->tabBar()->tabText(i).trimmed();
        return out;
    }

    template <class T>
    static T* Control(QWidget* page, const QString& name)
    {
        T* w = page->findChild<T*>(name);
        EXPECT_TRUE(w) << qPrintable(name);
        return w;
    }

    TempDir m_cwd, m_home, m_module, m_card;
    std::unique_ptr<CConfiguratorApp> m_app;
    std::unique_ptr<CConfiguratorDlg> m_dlg;
};

}  // namespace tl::test
