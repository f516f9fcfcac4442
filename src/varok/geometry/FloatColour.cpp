/*
 * Converts between packed pixels and float channels, and does the per-channel arithmetic, whose
 * sums may run past 255 until they are capped or packed.
 */
#include "src/varok/geometry/FloatColour.h"

namespace varok::geometry {
namespace {

uint32_t channel(float v) {
  // The test is negated so that NaN, which fails the comparison, leaves here and never reaches the
  // integer cast.
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint32_t>(v);
}

// NaN and negative values pass through unchanged, as neither compares greater than 255.
float capped(float v) { return v > 255.0f ? 255.0f : v; }

}  // namespace

FloatColour FloatColour::from_argb(uint32_t argb) {
  return {static_cast<float>((argb >> 16) & 0xFF), static_cast<float>((argb >> 8) & 0xFF),
          static_cast<float>(argb & 0xFF), static_cast<float>(argb >> 24)};
}

uint32_t FloatColour::to_argb() const {
  return (channel(alpha) << 24) | (channel(red) << 16) | (channel(green) << 8) | channel(blue);
}

void FloatColour::cap() {
  red = capped(red);
  green = capped(green);
  blue = capped(blue);
  alpha = capped(alpha);
}

FloatColour& FloatColour::operator+=(const FloatColour& other) {
  red += other.red;
  green += other.green;
  blue += other.blue;
  alpha += other.alpha;
  return *this;
}

FloatColour& FloatColour::operator*=(float s) {
  red *= s;
  green *= s;
  blue *= s;
  alpha *= s;
  return *this;
}

FloatColour& FloatColour::operator/=(float s) {
  red /= s;
  green /= s;
  blue /= s;
  alpha /= s;
  return *this;
}

}  // namespace varok::geometry
