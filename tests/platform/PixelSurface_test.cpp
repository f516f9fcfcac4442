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
