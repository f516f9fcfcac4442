#pragma once
// The display's pixel format as the display device publishes it after each initialisation:
// for red, green and blue the mask, the width of the field in bits and the position of its
// lowest bit. Memory images build their display-format copies and additive run lengths from it.
#include <cstdint>

namespace Gleam {

class NativeDisplay {
 public:
  NativeDisplay() = default;
  NativeDisplay(const NativeDisplay&) = default;
  NativeDisplay& operator=(const NativeDisplay&) = default;
  virtual ~NativeDisplay();

  // Bits per pixel: 16 or 32 once a display is set up, 0 before.
  uint32_t rgbBits = 0;
  uint32_t redMask = 0;
  uint32_t greenMask = 0;
  uint32_t blueMask = 0;
  uint32_t redBits = 0;
  uint32_t greenBits = 0;
  uint32_t blueBits = 0;
  uint32_t redShift = 0;
  uint32_t greenShift = 0;
  uint32_t blueShift = 0;
};

}  // namespace Gleam
