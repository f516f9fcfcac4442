#pragma once
// A colour as four plain channels. Nothing clamps them: callers keep each in 0..255, and a packed
// value takes the channels as they stand.
#include <cstdint>

namespace Gleam {

class Color {
 public:
  constexpr Color() = default;
  constexpr Color(int32_t r, int32_t g, int32_t b) : red(r), green(g), blue(b) {}
  constexpr Color(int32_t r, int32_t g, int32_t b, int32_t a) : red(r), green(g), blue(b), alpha(a) {}
  // 0xAARRGGBB; a zero top byte is fully transparent, never "opaque by default".
  constexpr explicit Color(uint32_t argb)
      : red((argb >> 16) & 0xFF), green((argb >> 8) & 0xFF), blue(argb & 0xFF), alpha((argb >> 24) & 0xFF) {}

  static constexpr Color WithFullAlpha(const Color& other) { return {other.red, other.green, other.blue, 255}; }

  // The channels are not masked: one outside 0..255 spills into its neighbour.
  constexpr uint32_t ToArgb() const {
    return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
           static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue);
  }

  constexpr bool operator==(const Color&) const = default;

  static const Color Black;
  // The tint that leaves an image as it is.
  static const Color White;

  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
  int32_t alpha = 255;
};

// Constant-initialised, so they exist before any static constructor can ask for them.
inline constexpr Color Color::Black{0, 0, 0, 255};
inline constexpr Color Color::White{255, 255, 255, 255};

}  // namespace Gleam
