// Configurator: the editor of the recorder's setting.ini and the preparation
// of its SD cards. The command line is not interpreted.
#include "ConfiguratorApp.h"

#include "common/WidgetMessageSink.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Configurator"));
    tl::InstallWidgetMessageSink();
    tl::CConfiguratorApp app(tl::CConfiguratorApp::DefaultEnv());
    const int result = app.InitInstance();
    app.ExitInstance();
    return result;
}
