// libFuzzer target for the configurator's setting pages: the input is a
// card's setting.ini, loaded into the real pages and saved back over itself,
// as a save to the card does. Loading and saving that again must give the
// same bytes (setting.ini and the files saved beside it). A title the
// reader keeps only the first 256 characters of (42 characters once
// escaped) loses its tail on the second load by design: such inputs are
// left out.
#include "configurator/ConfiguratorApp.h"
#include "configurator/ConfiguratorDlg.h"

#include "common/MessageBox.h"
#include "common/Profile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QApplication>
#include <QDir>
#include <QMap>

#include <memory>

namespace {

struct Pages {
    std::unique_ptr<tl::CConfiguratorApp> app;
    std::unique_ptr<tl::CConfiguratorDlg> dlg;
    QString config;  // the card's config folder
};

Pages& TheDialog()
{
    static Pages* pages = [] {
        static int argc = 1;
        static char name[] = "configurator_pages_fuzz";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
        tl::SetMessageSink([](const tl::MessageRequest&) { return tl::IDOK; });
        const QString root = tl::fuzz::Folder().path();
        for (const char* sub : {"/cwd", "/home/.config", "/module", "/card/config"})
            QDir().mkpath(root + QLatin1String(sub));
        QFile appIni(root + QStringLiteral("/cwd/App.ini"));
        if (appIni.open(QIODevice::WriteOnly))
            appIni.write("[GUI]\r\nVender=0\r\n");
        appIni.close();
        tl::ConfiguratorStartupEnv env;
        env.currentDir = root + QStringLiteral("/cwd");
        env.configBase = root + QStringLiteral("/home/.config");
        env.homeDir = root + QStringLiteral("/home");
        env.moduleDir = root + QStringLiteral("/module");
        auto* p = new Pages;
        p->app = std::make_unique<tl::CConfiguratorApp>(env);
        tl::g_pConfiguratorApp = p->app.get();
        p->app->LoadLanguage();
        p->dlg = std::make_unique<tl::CConfiguratorDlg>(*p->app);
        tl::g_pConfiguratorDlg = p->dlg.get();
        p->dlg->setPasswordPrompt([](int) { return true; });
        if (!p->dlg->InitDialog())
            __builtin_trap();
        p->config = root + QStringLiteral("/card/config");
        return p;
    }();
    return *pages;
}

// Every file of the config folder by name.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        QFile f(folder + u'/' + name);
        if (f.open(QIODevice::ReadOnly))
            files.insert(name, f.readAll());
    }
    return files;
}

void LoadAndSave(Pages& p, const QString& setting)
{
    p.dlg->LoadSource = setting;
    p.dlg->LoadSettings(1);
    p.dlg->SavePages(setting);
}

bool HasOverlongTitle(const QByteArray& setting)
{
    tl::ProfileFile ini;
    ini.loadBytes(setting);
    for (const QString& section : ini.sectionNames()) {
        for (const auto& [key, value] : ini.readSection(section)) {
            if (key.contains(QLatin1String("TITLE"), Qt::CaseInsensitive) && value.size() > 42 * 6)
                return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Pages& p = TheDialog();
    QDir config(p.config);
    for (const QString& name : config.entryList(QDir::Files | QDir::Hidden))
        config.remove(name);
    const QString setting = p.config + QStringLiteral("/setting.ini");
    QFile input(setting);
    if (!input.open(QIODevice::WriteOnly))
        return 0;
    input.write(reinterpret_cast<const char*>(data), qint64(size));
    input.close();

    LoadAndSave(p, setting);
    const QMap<QString, QByteArray> first = Snapshot(p.config);
    if (HasOverlongTitle(first.value(QStringLiteral("setting.ini"))))
        return 0;
    LoadAndSave(p, setting);
    if (Snapshot(p.config) != first)
        __builtin_trap();
    return 0;
}
