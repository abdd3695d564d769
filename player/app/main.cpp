// Tracklens: the player. Arguments: an optional recording (.mdt, or its
// .mdd/.mdx name) and "/debug".
#include "MapWindowLink.h"
#include "common/WidgetMessageSink.h"
#include "player/shell/TracklensApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The map page's browser shares the widgets' OpenGL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
        result = QApplication::exec();
        player.ExitInstance();
    }
    return result;
}
