// cfgprobe: the configurator's loading and saving of setting.ini without a
// window (see Cfgprobe.h).
#include "tools/cfgprobe/Cfgprobe.h"

#include <QApplication>
#include <QTextStream>

namespace {

// Only the program's own reasons go to standard error: Qt's notes about the
// window-less platform are not for its users.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        QTextStream(stderr) << message << "\n";
}

}  // namespace

int main(int argc, char** argv)
{
    // The setting pages are widgets; they are made but never shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietQt);
    QApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const int result = tl::cfgprobe::RunCfgprobe(QApplication::arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return result;
}
