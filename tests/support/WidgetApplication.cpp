// Test programs that need widgets add this file: their tests then run in a
// QApplication (drawing offscreen unless told otherwise).
#include <QApplication>

namespace tl::test {

QCoreApplication* MakeApplication(int& argc, char** argv)
{
    // Also when the test list is gathered outside the test presets.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
}

}  // namespace tl::test
