// The pane tests need widgets: their test program runs in a QApplication.
#include <QApplication>

namespace tl::test {

QCoreApplication* MakeApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
}

}  // namespace tl::test
