#pragma once
// What every surface loop shares: the locked surface of the destination with its rows and
// masks, and the spread form of 16-bit pixels in which one multiplication weights all three
// channels (each field gets room above it for the product).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"

namespace Gleam::surface {

inline constexpr uint32_t kSpread565 = 0x07E0F81F;
inline constexpr uint32_t kSpread555 = 0x03E07C1F;

inline uint32_t Spread(uint32_t pixel, uint32_t mask) {
  const uint32_t q = pixel & 0xFFFF;
  return (q | q << 16) & mask;
}

inline uint16_t Fold(uint32_t v) { return static_cast<uint16_t>((v >> 16) | v); }

// Builds and locks the destination's surface for the life of the object.
class LockedSurface {
 public:
  explicit LockedSurface(DDImage& image) : target(image) {
    target.GetSurface();
    locked = target.LockSurface();
    if (!locked) return;
    const DDSurfaceDesc& d = target.lockedDesc;
    bitsPerPixel = d.pixelFormat.rgbBitCount;
    red = d.pixelFormat.redMask;
    green = d.pixelFormat.greenMask;
    blue = d.pixelFormat.blueMask;
    base = static_cast<uint8_t*>(d.surface);
    pitch = d.pitch;
    // The image and its surface agree in size, but a loop never trusts one of them alone.
    width = target.width;
    height = target.height;
    if (d.width != 0 && static_cast<int>(d.width) < width) width = static_cast<int>(d.width);
    if (d.height != 0 && static_cast<int>(d.height) < height) height = static_cast<int>(d.height);
  }
  ~LockedSurface() {
    if (locked) target.UnlockSurface();
  }
  LockedSurface(const LockedSurface&) = delete;
  LockedSurface& operator=(const LockedSurface&) = delete;

  // Locked, and of a layout the loops write.
  bool Drawable() const { return locked && base != nullptr && (bitsPerPixel == 16 || bitsPerPixel == 32); }
  bool Wide() const { return bitsPerPixel == 32; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Whole rows: at 16 bits a row is pitch / 2 pixels, at 32 bits pitch / 4.
  uint16_t* Row16(int y) const {
    return reinterpret_cast<uint16_t*>(base) + static_cast<ptrdiff_t>(y) * (pitch / 2);
  }
  uint32_t* Row32(int y) const {
    return reinterpret_cast<uint32_t*>(base) + static_cast<ptrdiff_t>(y) * (pitch / 4);
  }
  // Row length in pixels, as the pitch gives it.
  int RowPixels() const { return Wide() ? pitch / 4 : pitch / 2; }
  bool Contains(int x, int y, int w, int h) const {
    return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x <= width - w && y <= height - h;
  }

  DDImage& target;
  bool locked = false;
  uint32_t bitsPerPixel = 0;
  uint32_t red = 0;
  uint32_t green = 0;
  uint32_t blue = 0;
  uint8_t* base = nullptr;
  int32_t pitch = 0;
  int width = 0;
  int height = 0;
};

// Adds a colour to display pixels: each channel adds and saturates through the display's
// table, the look-up kept inside the table, whose 2 x max + 1 entries cover every sum of two
// channel values. Usable only when the display has its three tables (Ready).
class ChannelAdder {
 public:
  ChannelAdder(const DDInterface& display, const LockedSurface& s, const Color& colour)
      : m{s.red, s.green, s.blue},
        shift{std::min(display.redShift, 31u), std::min(display.greenShift, 31u), std::min(display.blueShift, 31u)},
        table{&display.redAddTable, &display.greenAddTable, &display.blueAddTable} {
    const uint32_t w[3] = {std::min(display.redBits, 8u), std::min(display.greenBits, 8u),
                           std::min(display.blueBits, 8u)};
    const int32_t c[3] = {colour.red, colour.green, colour.blue};
    for (int i = 0; i < 3; ++i) {
      addend[i] = static_cast<uint32_t>((c[i] * colour.alpha / 255) >> (8 - w[i]));
      if (!s.Wide()) addend[i] &= 0xFFFF;
    }
  }

  static bool Ready(const DDInterface& display) {
    return !display.redAddTable.empty() && !display.greenAddTable.empty() && !display.blueAddTable.empty();
  }

  uint32_t operator()(uint32_t d) const {
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      const size_t index = std::min<size_t>(((d & m[i]) >> shift[i]) + addend[i], table[i]->size() - 1);
      out |= (*table[i])[index] << shift[i];
    }
    return out;
  }

 private:
  uint32_t m[3];
  uint32_t shift[3];
  const std::vector<uint32_t>* table[3];
  uint32_t addend[3];
};

}  // namespace Gleam::surface
