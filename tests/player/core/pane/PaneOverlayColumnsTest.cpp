// The G-sensor values of a pane stay clear of their labels in any face.
#include "player/core/PaneCompose.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace tl {
namespace {

TEST(PaneOverlayColumns, ValuesNeverRunIntoTheirLabels)
{
    for (int pixels : {6, 12, 16, 24}) {
        for (bool bold : {false, true}) {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(pixels);
            font.setBold(bold);
            const QFontMetrics m(font);
            const auto [first, second] = GValueColumns(font);
            const int value = m.horizontalAdvance(QStringLiteral("-0.000"));
            EXPECT_GE(first, 60) << pixels;
            EXPECT_GE(second, 104) << pixels;
            EXPECT_GE(first - value, 5 + m.horizontalAdvance(QStringLiteral("X :"))) << pixels << bold;
            EXPECT_GE(second - value, first) << pixels << bold;
        }
    }
    // A face as narrow as the layout was made for keeps its columns.
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(6);
    EXPECT_EQ(GValueColumns(small), (std::pair{60, 104}));
}

}  // namespace
}  // namespace tl
