/*
 * Checks the checksum of a short text against its hex digits.
 */
#include "Frame.h"

#include <gtest/gtest.h>

TEST(Checksum, Abc) {
    EXPECT_EQ(dravlin::checksum("abc"), "9F");
}
