// Test main: a QCoreApplication (or QApplication when a test links widgets
// and asks for one) around the GoogleTest run, with the user's folders
// redirected into a temporary home.
#include "tests/support/TempDir.h"

#include "common/Folders.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tl::test {
// A test program that needs widgets defines this as a QApplication factory.
__attribute__((weak)) QCoreApplication* MakeApplication(int& argc, char** argv);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    static tl::test::TempDir home;
    setenv("HOME", qPrintable(home.path()), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(home.path() + "/.config"), 1);
    setenv("XDG_DOCUMENTS_DIR", qPrintable(home.path() + "/Documents"), 1);
    setenv("TZ", "UTC", 0);
    // Tests never need the desktop: widgets draw offscreen (also when the
    // build lists the tests on a machine without a display).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QCoreApplication* app = tl::test::MakeApplication ? tl::test::MakeApplication(argc, argv)
                                                      : new QCoreApplication(argc, argv);
    const int result = RUN_ALL_TESTS();
    delete app;
    return result;
}
