/*
 * Runs the password coding over its whole range in both directions: 1000 to 9999 must survive
 * encoding and decoding, and 0 stands for no password.
 */
#include "player/core/RecordingPassword.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordingPassword, EveryPasswordRoundTrips)
{
    for (int p = 1000; p <= 9999; ++p) {
        const auto encoded = tl::EncodeRecordingPassword(p);
        ASSERT_NE(encoded, 0) << p;
        ASSERT_EQ(tl::DecodeRecordingPassword(encoded), p);
    }
}

TEST(RecordingPassword, NoneAndOutOfRange)
{
    EXPECT_EQ(tl::DecodeRecordingPassword(0), 0);  // stored 0 is no password, not decoded
    EXPECT_EQ(tl::EncodeRecordingPassword(999), 0);
    EXPECT_EQ(tl::EncodeRecordingPassword(10000), 0);
    int valid = 0;
    // Tries each nonzero 16-bit value; 9000 of the 65535 may decode to a password.
    for (int s = 1; s <= 0xFFFF; ++s) {
        const int p = tl::DecodeRecordingPassword(std::uint16_t(s));
        ASSERT_TRUE(p == 0 || (p >= 1000 && p <= 9999));
        valid += p != 0;
    }
    EXPECT_EQ(valid, 9000);  // the map is one to one
}

}  // namespace
