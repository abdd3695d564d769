// Configurator: the editor of the recorder's setting.ini and the preparation
// of its SD cards. The command line is not interpreted, except for
// "--open FILE", with which a language restart hands over the file it had
// open.
#include "ConfiguratorApp.h"

#include "common/WidgetMessageSink.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Configurator"));
    tl::InstallWidgetMessageSink();
    const QStringList args = QApplication::arguments();
    const qsizetype open = args.indexOf(QStringLiteral("--open"));
    const QString openFile = open > 0 && open + 1 < args.size() ? args[open + 1] : QString();
    tl::CConfiguratorApp app(tl::CConfiguratorApp::DefaultEnv());
    const int result = app.InitInstance(openFile);
    app.ExitInstance();
    return result;
}
