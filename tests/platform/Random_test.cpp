#include "platform/Random.h"

#include <gtest/gtest.h>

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
