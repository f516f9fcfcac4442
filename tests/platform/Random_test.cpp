/*
 * Checks the seeded generator, whose numbers must repeat exactly for a given seed, and the
 * system's random bytes, which must differ between calls.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <array>

TEST(Random, SeedOneGivesTheRuntimeSequence) {
  platform::srand(1);
  EXPECT_EQ(platform::rand(), 41);
  EXPECT_EQ(platform::rand(), 18467);
  EXPECT_EQ(platform::rand(), 6334);
  EXPECT_EQ(platform::rand(), 26500);
}

TEST(Random, ReseedingRepeatsTheSequence) {
  platform::srand(12345);
  int a = platform::rand(), b = platform::rand();
  platform::srand(12345);
  EXPECT_EQ(platform::rand(), a);
  EXPECT_EQ(platform::rand(), b);
  EXPECT_LE(a, platform::kRandMax);
}

TEST(Random, SystemBytesFillTheBufferAndDifferFromCallToCall) {
  std::array<unsigned char, 16> a{}, b{};
  ASSERT_TRUE(platform::random_bytes(a.data(), a.size()));
  ASSERT_TRUE(platform::random_bytes(b.data(), b.size()));
  // Two draws of 16 bytes agree by chance once in 2^128.
  EXPECT_NE(a, b);
  // An empty request succeeds without a buffer.
  EXPECT_TRUE(platform::random_bytes(nullptr, 0));
}
