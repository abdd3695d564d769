// The map tests' application: widgets offscreen, and a browser that needs no
// sandbox, GPU or network.
#include <QApplication>

#include <cstdlib>

namespace tl::test {

QCoreApplication* MakeApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-proxy-server");
    return new QApplication(argc, argv);
}

}  // namespace tl::test

// The browser library frees some of its own objects through a base of
// another size when a page goes away; AddressSanitizer's size check would
// stop every page test there. Everything else it checks stays on.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
