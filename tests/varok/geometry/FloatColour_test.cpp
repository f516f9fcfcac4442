/*
 * Checks a colour of four float channels on the 0 to 255 scale: unpacking from and packing into a
 * 32-bit ARGB word, capping and arithmetic.
 */
#include "src/varok/geometry/FloatColour.h"

#include <gtest/gtest.h>

#include <cmath>

using varok::geometry::FloatColour;

TEST(FloatColour, ChannelsComeFromTheirBytes) {
  const FloatColour c = FloatColour::from_argb(0x80FF4020u);
  EXPECT_EQ(c.red, 255.0f);
  EXPECT_EQ(c.green, 64.0f);
  EXPECT_EQ(c.blue, 32.0f);
  EXPECT_EQ(c.alpha, 128.0f);
  for (uint32_t argb : {0u, 0xFFFFFFFFu, 0x12345678u, 0xFF000001u}) EXPECT_EQ(FloatColour::from_argb(argb).to_argb(), argb);
}

TEST(FloatColour, PackingTruncatesTowardZero) {
  const FloatColour c{12.9f, 0.99f, 254.999f, 100.5f};
  // 100.5 becomes 0x64, 12.9 becomes 0x0C, 0.99 becomes 0 and 254.999 becomes 0xFE, in the order
  // alpha, red, green, blue.
  EXPECT_EQ(c.to_argb(), 0x640C00FEu);
}

TEST(FloatColour, OutOfRangeChannelsDoNotSpillIntoTheirNeighbours) {
  const FloatColour c{300.0f, -5.0f, NAN, 255.0f};
  // 300 is held to 255, while -5 and NaN become 0; a plain shift of 300 would carry into alpha.
  EXPECT_EQ(c.to_argb(), 0xFFFF0000u);
}

TEST(FloatColour, CapIsOnlyFromAbove) {
  FloatColour c{300.0f, -5.0f, 255.0f, 256.0f};
  c.cap();
  EXPECT_EQ(c, (FloatColour{255.0f, -5.0f, 255.0f, 255.0f}));
}

TEST(FloatColour, ArithmeticActsOnAllFourChannels) {
  const FloatColour a{10, 20, 30, 40};
  EXPECT_EQ(a + a, (FloatColour{20, 40, 60, 80}));
  EXPECT_EQ(a * 0.5f, (FloatColour{5, 10, 15, 20}));
  EXPECT_EQ(a / 10.0f, (FloatColour{1, 2, 3, 4}));
  FloatColour z = a;
  z.zero();
  EXPECT_EQ(z, FloatColour{});
}
