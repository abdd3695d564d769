// The shell's test program runs in a QApplication drawing offscreen on one
// screen of 1600 x 1000, the size on which the player's windows are checked
// not to cover one another's controls.
#include <QApplication>
#include <QDir>
#include <QFile>

namespace tl::test {

QCoreApplication* MakeApplication(int& argc, char** argv)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        // The test main has made HOME a temporary folder of the run.
        const QString file = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("offscreen-screen.json"));
        QFile json(file);
        if (json.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && json.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1600, "height": 1000,
                              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   > 0) {
            json.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file));
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    return new QApplication(argc, argv);
}

}  // namespace tl::test
