// The pane's picture scaler: exact at the same size, linear in between, and
// only inside the target.
#include "player/core/PaneCompose.h"

#include <gtest/gtest.h>

#include <vector>

namespace tl {
namespace {

std::vector<std::uint8_t> picture(int w, int h)
{
    std::vector<std::uint8_t> p(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* q = &p[(std::size_t(y) * w + x) * 3];
            q[0] = std::uint8_t(x * 4);  // blue across
            q[1] = std::uint8_t(y * 4);  // green down
            q[2] = std::uint8_t(200);
        }
    return p;
}

TEST(PaneScaler, SameSizeIsExactAndTargetIsKept)
{
    const auto p = picture(40, 30);
    QImage into(60, 50, QImage::Format_RGB32);
    into.fill(Qt::black);
    PaneScaler scaler;
    ASSERT_TRUE(scaler.Scale(p.data(), 40, 30, into, QRect(10, 5, 40, 30), false));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(into.pixel(10 + x, 5 + y), qRgb(200, y * 4, x * 4)) << x << "," << y;
    EXPECT_EQ(into.pixel(9, 5), qRgb(0, 0, 0));
    EXPECT_EQ(into.pixel(50, 34), qRgb(0, 0, 0));
    EXPECT_EQ(into.pixel(10, 35), qRgb(0, 0, 0));
    // A target outside the picture, or no picture, is refused.
    EXPECT_FALSE(scaler.Scale(p.data(), 40, 30, into, QRect(30, 30, 40, 30), false));
    EXPECT_FALSE(scaler.Scale(nullptr, 40, 30, into, QRect(0, 0, 40, 30), false));
}

TEST(PaneScaler, ScalingInterpolatesLinearly)
{
    const auto p = picture(64, 64);
    QImage into(32, 128, QImage::Format_RGB32);
    PaneScaler scaler;
    ASSERT_TRUE(scaler.Scale(p.data(), 64, 64, into, into.rect(), true));
    // Half as wide: target x takes source 2x + 0.5, blue 8x + 2. Twice as
    // high: target y takes source y / 2 - 0.25, clamped at the top.
    for (int x = 0; x < 31; ++x)
        EXPECT_NEAR(qBlue(into.pixel(x, 40)), 8 * x + 2, 1) << x;
    EXPECT_EQ(qGreen(into.pixel(5, 0)), 0);
    EXPECT_NEAR(qGreen(into.pixel(5, 41)), (41 * 0.5 - 0.25) * 4, 1);
    EXPECT_EQ(qGreen(into.pixel(5, 127)), 63 * 4);
    EXPECT_EQ(qRed(into.pixel(31, 127)), 200);
}

}  // namespace
}  // namespace tl
