#pragma once
// The additive blend of one pixel written out from its formulas, which the blits' tests at every
// vector level and width hold the drawing to.
#include <algorithm>
#include <cstdint>

#include "framework/graphics/Color.h"

namespace testing_support {

// `d` the ground, `s` the source pixel; `weighted` where the source's alpha weighs its colour.
inline uint32_t ReferenceAdditive(uint32_t d, uint32_t s, const Gleam::Color& tint, bool weighted) {
  const uint32_t sa = s >> 24;
  const auto ca = static_cast<uint32_t>(tint.alpha);
  uint32_t result = d & 0xFF000000;
  const uint32_t channelTint[3] = {static_cast<uint32_t>(tint.red), static_cast<uint32_t>(tint.green),
                                   static_cast<uint32_t>(tint.blue)};
  for (int ch = 0; ch < 3; ++ch) {
    const int shift = 16 - 8 * ch;
    const uint32_t sc = (s >> shift) & 0xFF;
    const uint32_t k = ca * channelTint[ch] / 255;
    uint32_t add;
    if (tint == Gleam::Color::White) {
      add = weighted ? sc * sa / 256 : sc;
    } else if (weighted) {
      add = ch < 2 ? sc * k * sa / 65536 : (sc * k / 256) * sa / 256;
    } else {
      add = sc * k / 256;
    }
    result |= std::min<uint32_t>(((d >> shift) & 0xFF) + add, 255) << shift;
  }
  return result;
}

}  // namespace testing_support
