// Tracklens: the player. Arguments: an optional recording (.mdt, or its
// .mdd/.mdx name) and "/debug".
#include "MapWindowLink.h"
#include "common/WidgetMessageSink.h"
#include "player/shell/MainFrame.h"
#include "player/shell/TracklensApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tracklens"));
    QApplication::setDesktopFileName(QStringLiteral("tracklens"));
    tl::InstallWidgetMessageSink();

    int result = 0;
    {
        tl::CTracklensApp player;
        if (!player.InitInstance(app.arguments().mid(1)))
            return 0;
        tl::AttachMapWindow(player);
        // Start-up benchmarks only: the program ends once its first picture is shown.
        if (qEnvironmentVariableIsSet("TRACKLENS_BENCH_FIRST_PICTURE"))
            QObject::connect(player.MainFrame(), &tl::CMainFrame::firstPictureShown, &app, [] {
                QCoreApplication::exit(0);
            });
        result = QApplication::exec();
        player.ExitInstance();
    }
    return result;
}
