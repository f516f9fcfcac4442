#pragma once
// A colour with float channels from 0 to 255, for sums of area-weighted pixels.
#include <cstdint>

namespace varok::geometry {

struct FloatColour {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float alpha = 0.0f;

  // From packed 0xAARRGGBB.
  static FloatColour from_argb(uint32_t argb);
  // Each channel truncated toward zero. Channels are held to 0..255 first (NaN gives 0): an
  // out-of-range channel would otherwise spill into its neighbours' bits.
  uint32_t to_argb() const;

  void zero() { *this = FloatColour{}; }
  // Each channel at most 255; there is no lower cap.
  void cap();

  FloatColour& operator+=(const FloatColour& other);
  FloatColour& operator*=(float s);
  FloatColour& operator/=(float s);
  friend FloatColour operator+(FloatColour a, const FloatColour& b) { return a += b; }
  friend FloatColour operator*(FloatColour c, float s) { return c *= s; }
  friend FloatColour operator/(FloatColour c, float s) { return c /= s; }
  friend bool operator==(const FloatColour&, const FloatColour&) = default;
};

}  // namespace varok::geometry
