/*
 * Checks how Color converts between four channels and one packed number with alpha in the top
 * byte, then red, green and blue. It also covers the opaque defaults, overflow between channels
 * and equality.
 */
#include "framework/graphics/Color.h"

#include <gtest/gtest.h>

using Gleam::Color;

TEST(Color, PackedValueGivesChannels) {
  struct Case {
    uint32_t argb;
    Color expected;
  } cases[] = {
      {0x80FF0000u, Color(255, 0, 0, 128)},
      {0x00FFFFFFu, Color(255, 255, 255, 0)},
      {0xFF000000u, Color(0, 0, 0, 255)},
      {0x00000000u, Color(0, 0, 0, 0)},
      {0x12345678u, Color(0x34, 0x56, 0x78, 0x12)},
  };
  for (const Case& c : cases) {
    // 0x12345678 has four different bytes, so two swapped channels would show: alpha 0x12, red
    // 0x34, green 0x56, blue 0x78.
    EXPECT_EQ(Color(c.argb), c.expected) << std::hex << c.argb;
    EXPECT_EQ(Color(c.argb).ToArgb(), c.argb) << std::hex << c.argb;
  }
}

TEST(Color, DefaultsAreOpaque) {
  EXPECT_EQ(Color(), Color(0, 0, 0, 255));
  EXPECT_EQ(Color(1, 2, 3), Color(1, 2, 3, 255));
  EXPECT_EQ(Color::Black.ToArgb(), 0xFF000000u);
  EXPECT_EQ(Color::White.ToArgb(), 0xFFFFFFFFu);
}

TEST(Color, WithFullAlphaKeepsTheColour) {
  EXPECT_EQ(Color::WithFullAlpha(Color(10, 20, 30, 0)), Color(10, 20, 30, 255));
}

TEST(Color, ChannelsOutOfRangeSpillIntoTheirNeighbours) {
  // Callers keep channels in range; the packing does not clamp.
  EXPECT_EQ(Color(256, 0, 0, 0).ToArgb(), 0x01000000u);
  // Blue 0x1FF fills its own byte with 0xFF and carries its ninth bit into green, which becomes 1.
  EXPECT_EQ(Color(0, 0, 0x1FF, 0).ToArgb(), 0x000001FFu);
}

TEST(Color, EqualityLooksAtAllFourChannels) {
  EXPECT_NE(Color(1, 2, 3, 4), Color(1, 2, 3, 5));
  EXPECT_NE(Color(1, 2, 3, 4), Color(0, 2, 3, 4));
  EXPECT_EQ(Color(1, 2, 3, 4), Color(1, 2, 3, 4));
}
