// The shared fonts with a running QGuiApplication: the faces resolve to
// installed fonts and each font's line fits its cell.
#include "player/core/SharedFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace tl::test {
QCoreApplication* MakeApplication(int& argc, char** argv)
{
    // Listing the tests at build time runs this too, without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
}
}  // namespace tl::test

namespace {

TEST(SharedFontsGui, HangulFaceIsInstalledAndFontsFitTheirCells)
{
    tl::SharedFonts fonts;
    fonts.Create();
    // scripts/deps installs fonts-nanum.
    EXPECT_EQ(fonts.displayFace(), "NanumGothic");
    EXPECT_TRUE(QFontInfo(fonts.font(1)).family().startsWith("Nanum")) << qPrintable(QFontInfo(fonts.font(1)).family());
    // Code that asks for the old face by name gets the installed one.
    EXPECT_TRUE(QFontInfo(QFont("HCR Dotum")).family().startsWith("Nanum"));
    EXPECT_FALSE(fonts.dialogFace().isEmpty());
    // The status fonts take a Hangul face too: the desktop's may be far wider.
    EXPECT_EQ(fonts.statusFace(), "NanumBarunGothic");

    const auto& table = tl::SharedFontTable();
    for (int n = 1; n <= tl::SharedFonts::kCount; ++n) {
        const QFont& f = fonts.font(n);
        const int cell = table[std::size_t(n - 1)].cellHeight;
        EXPECT_LE(QFontMetrics(f).height(), cell) << n;
        EXPECT_GE(f.pixelSize(), cell * 2 / 3) << n;
    }
}

}  // namespace
