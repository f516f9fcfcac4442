#include "platform/PixelSurface.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Each pixel its own value, so that any pixel copied from the wrong place shows.
void Number(platform::PixelSurface& s) {
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) s.set_pixel(x, y, static_cast<uint32_t>(y * 1000 + x));
}

}  // namespace

// A plain copy between two surfaces and one within a surface onto an overlapping place (a
// scroll by one pixel, both ways): the result is the source as it was before the copy.
TEST(PixelSurface, PlainCopiesBetweenAndWithinSurfacesKeepEveryPixel) {
  platform::PixelSurface source(13, 5, platform::kLayout888);
  Number(source);
  platform::PixelSurface target(13, 5, platform::kLayout888);
  ASSERT_TRUE(target.blit({2, 1, 12, 4}, source, {0, 0, 10, 3}, false));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) {
      const bool inside = x >= 2 && x < 12 && y >= 1 && y < 4;
      EXPECT_EQ(target.pixel(x, y), inside ? static_cast<uint32_t>((y - 1) * 1000 + (x - 2)) : 0u) << x << "," << y;
    }

  for (int shift : {1, -1}) {
    platform::PixelSurface s(13, 5, platform::kLayout888);
    Number(s);
    ASSERT_TRUE(s.blit({1 + shift, 0, 12 + shift, 5}, s, {1, 0, 12, 5}, false));
    for (int y = 0; y < 5; ++y)
      for (int x = 1 + shift; x < 12 + shift; ++x)
        EXPECT_EQ(s.pixel(x, y), static_cast<uint32_t>(y * 1000 + x - shift)) << shift << ": " << x << "," << y;
  }
}

// Stretched and keyed copies, within one layout and between two, against the nearest-pixel rule
// worked out here pixel by pixel: each target pixel inside the cut target rectangle takes the
// source pixel at s + (x - d) * source size / target size (converted to the target's layout), a
// key-coloured one leaves the target pixel as it was, and nothing outside the rectangle changes.
TEST(PixelSurface, StretchedAndKeyedCopiesTakeTheNearestSourcePixel) {
  struct Case {
    platform::PixelLayout layout;
    platform::PixelLayout target_layout;
    platform::PixelRect dest;
    platform::PixelRect source;
    bool key;
  };
  const Case cases[] = {
      {platform::kLayout888, platform::kLayout888, {1, 2, 17, 9}, {0, 0, 5, 3}, false},   // enlarged
      {platform::kLayout888, platform::kLayout888, {0, 0, 4, 3}, {1, 1, 12, 8}, false},   // shrunk
      {platform::kLayout888, platform::kLayout888, {-3, -2, 9, 11}, {2, 0, 7, 6}, true},  // cut at the top left, keyed
      {platform::kLayout888, platform::kLayout888, {5, 4, 25, 15}, {0, 0, 12, 8}, true},  // cut at the bottom right
      {platform::kLayout888, platform::kLayout888, {2, 2, 10, 6}, {2, 1, 10, 5}, true},   // same size, keyed only
      {platform::kLayout565, platform::kLayout565, {1, 2, 17, 9}, {0, 0, 5, 3}, true},
      {platform::kLayout565, platform::kLayout565, {-1, 0, 7, 5}, {3, 2, 12, 8}, false},
      {platform::kLayout565, platform::kLayout888, {-2, 1, 15, 9}, {1, 0, 6, 4}, true},   // converted
      {platform::kLayout888, platform::kLayout565, {0, 0, 5, 3}, {1, 1, 12, 8}, false},
  };
  for (const Case& c : cases) {
    platform::PixelSurface source(12, 8, c.layout);
    const uint32_t mask = c.layout.bits == 16 ? 0xFFFFu : 0xFFFFFFu;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 12; ++x) source.set_pixel(x, y, static_cast<uint32_t>(y * 100 + x * 7) & mask);
    source.set_colour_key(300, 410);  // rows 3 and 4 (some of them)
    platform::PixelSurface target(16, 12, c.target_layout);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) target.set_pixel(x, y, 0xABCDu);
    ASSERT_TRUE(target.blit(c.dest, source, c.source, c.key));
    const int64_t dw = c.dest.right - c.dest.left, dh = c.dest.bottom - c.dest.top;
    const int64_t sw = c.source.right - c.source.left, sh = c.source.bottom - c.source.top;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        uint32_t expected = 0xABCDu;
        if (x >= c.dest.left && x < c.dest.right && y >= c.dest.top && y < c.dest.bottom) {
          const auto sx = static_cast<int>(c.source.left + (x - c.dest.left) * sw / dw);
          const auto sy = static_cast<int>(c.source.top + (y - c.dest.top) * sh / dh);
          const uint32_t value = source.pixel(sx, sy);
          if (!c.key || value < 300 || value > 410) expected = platform::convert_pixel(value, c.layout, c.target_layout);
        }
        EXPECT_EQ(target.pixel(x, y), expected)
            << c.layout.bits << " to " << c.target_layout.bits << " bits, to " << c.dest.left << "," << c.dest.top << ": " << x << "," << y;
      }
  }
}
