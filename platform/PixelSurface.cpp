/*
 * Holds pixels in 16-bit or 32-bit layouts and copies rectangles between surfaces. A pixel changes
 * layout by way of 0xAARRGGBB, one channel at a time. The blit takes the cheapest route that fits:
 * whole rows when nothing is scaled, keyed or converted, a column table when the layouts agree,
 * and otherwise one converted pixel after another. Locking raises a flag that makes a blit fail on
 * either side until the unlock; raw pixel access and swapping do not look at it.
 */
#include "platform/PixelSurface.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

namespace platform {

namespace {

int lowest_bit(uint32_t mask) { return mask == 0 ? 0 : std::countr_zero(mask); }

// Channel widths above eight bits keep only their top eight.
int width_of(uint32_t mask) { return std::min(std::popcount(mask), 8); }

// Keeps the high bits of an eight-bit value and puts them at the top of the mask. For 0xF800 the
// width is 5 and top is 11, so 0xFF becomes 31 << 11 = 0xF800. The mask must be one unbroken run
// of bits, since its place is worked out from its lowest bit and its bit count.
uint32_t channel_in(uint32_t value8, uint32_t mask) {
  if (mask == 0) return 0;
  const int width = width_of(mask);
  const int top = lowest_bit(mask) + std::popcount(mask) - width;
  return ((value8 >> (8 - width)) << top) & mask;
}

uint32_t channel_out(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  const int width = width_of(mask);
  // A ten-bit channel has width 8, so reading starts two bits above its lowest bit and those two
  // are dropped.
  const int top = lowest_bit(mask) + std::popcount(mask) - width;
  return (((pixel & mask) >> top) << (8 - width)) & 0xFF;
}

// A stretched or keyed row between surfaces of one layout: pixels move as they are, without the
// general path's conversion of each one (stretched pictures are drawn this way in every frame).
// Pixels go left to right, so a surface stretched onto itself ends as through the general path.
template <class Pixel>
void copy_columns(uint8_t* target, const uint8_t* source, const std::vector<int32_t>& columns, bool keyed,
                  uint32_t low, uint32_t high) {
  // The casts need aligned rows: the pitch is a multiple of eight, and the target is offset by
  // whole pixels.
  Pixel* to = reinterpret_cast<Pixel*>(target);
  const Pixel* row = reinterpret_cast<const Pixel*>(source);
  const size_t count = columns.size();
  if (keyed) {
    for (size_t i = 0; i < count; ++i) {
      const Pixel value = row[columns[i]];
      // The key bounds stay 32 bits wide, so with 16-bit pixels a low bound above 0xFFFF leaves
      // nothing out.
      if (value < low || value > high) to[i] = value;
    }
  } else {
    for (size_t i = 0; i < count; ++i) to[i] = row[columns[i]];
  }
}

}  // namespace

uint32_t pixel_from_argb(uint32_t argb, const PixelLayout& layout) {
  return channel_in(argb >> 16 & 0xFF, layout.red_mask) | channel_in(argb >> 8 & 0xFF, layout.green_mask) |
         channel_in(argb & 0xFF, layout.blue_mask) | channel_in(argb >> 24, layout.alpha_mask);
}

uint32_t argb_from_pixel(uint32_t pixel, const PixelLayout& layout) {
  const uint32_t alpha = layout.alpha_mask != 0 ? channel_out(pixel, layout.alpha_mask) : 255;
  return alpha << 24 | channel_out(pixel, layout.red_mask) << 16 | channel_out(pixel, layout.green_mask) << 8 |
         channel_out(pixel, layout.blue_mask);
}

uint32_t convert_pixel(uint32_t pixel, const PixelLayout& from, const PixelLayout& to) {
  // The round trip would clear bits outside the masks, such as the top byte of a kLayout888 pixel.
  if (from == to) return pixel;
  return pixel_from_argb(argb_from_pixel(pixel, from), to);
}

// Negative sizes become zero. Each initialiser uses members declared before it, so the declaration
// order matters. Three 16-bit pixels take 6 bytes and get a pitch of 8. An unsupported layout is
// given four bytes per pixel, the size that pixel and set_pixel use for anything but 16 bits.
PixelSurface::PixelSurface(int width, int height, const PixelLayout& layout)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      layout_(layout),
      pitch_(static_cast<int>((static_cast<size_t>(width_) * (supported(layout) ? layout.bits / 8 : 4) + 7) / 8 * 8)),
      pixels_(static_cast<size_t>(pitch_) * static_cast<size_t>(height_)) {}

uint8_t* PixelSurface::lock() {
  if (locked_) return nullptr;
  locked_ = true;
  return pixels_.data();
}

bool PixelSurface::unlock() {
  if (!locked_) return false;
  locked_ = false;
  return true;
}

void PixelSurface::set_colour_key(uint32_t low, uint32_t high) {
  keyed_ = true;
  key_low_ = low;
  key_high_ = high;
}

// The caller must keep x and y inside the surface, here and in set_pixel; neither checks them.
uint32_t PixelSurface::pixel(int x, int y) const {
  const uint8_t* at = pixels_.data() + static_cast<std::ptrdiff_t>(y) * pitch_;
  if (layout_.bits == 16) {
    uint16_t v;
    std::memcpy(&v, at + 2 * static_cast<std::ptrdiff_t>(x), 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, at + 4 * static_cast<std::ptrdiff_t>(x), 4);
  return v;
}

void PixelSurface::set_pixel(int x, int y, uint32_t value) {
  uint8_t* at = pixels_.data() + static_cast<std::ptrdiff_t>(y) * pitch_;
  if (layout_.bits == 16) {
    const auto v = static_cast<uint16_t>(value);
    std::memcpy(at + 2 * static_cast<std::ptrdiff_t>(x), &v, 2);
  } else {
    std::memcpy(at + 4 * static_cast<std::ptrdiff_t>(x), &value, 4);
  }
}

// The buffers change owners without a copy, so a pointer taken earlier from lock or data now
// belongs to the other surface. Colour keys and lock flags stay behind.
bool PixelSurface::swap_pixels(PixelSurface& other) {
  if (other.width_ != width_ || other.height_ != height_ || !(other.layout_ == layout_)) return false;
  pixels_.swap(other.pixels_);
  return true;
}

bool PixelSurface::blit(const PixelRect& d, const PixelSurface& from, const PixelRect& s, bool use_key) {
  if (locked_ || from.locked_) return false;
  // The source must lie wholly inside its surface, while the target may hang over the edges and is
  // cut below.
  if (s.left < 0 || s.top < 0 || s.right > from.width_ || s.bottom > from.height_ || s.left >= s.right ||
      s.top >= s.bottom || d.left >= d.right || d.top >= d.bottom)
    return false;
  // Worked out in 64 bits because the target's edges are unchecked: their difference, and its
  // product with a source size, can exceed 32 bits.
  const int64_t dw = int64_t{d.right} - d.left;
  const int64_t dh = int64_t{d.bottom} - d.top;
  const int64_t sw = int64_t{s.right} - s.left;
  const int64_t sh = int64_t{s.bottom} - s.top;
  const int32_t left = std::max(d.left, 0);
  const int32_t top = std::max(d.top, 0);
  const int32_t right = std::min(d.right, width_);
  const int32_t bottom = std::min(d.bottom, height_);
  // A target wholly off the surface counts as success with nothing drawn.
  if (left >= right || top >= bottom) return true;

  const bool keyed = use_key && from.keyed_;
  const bool same_layout = from.layout_ == layout_;
  const int bytes = static_cast<int>(layout_.bits / 8);
  if (!keyed && dw == sw && dh == sh && same_layout) {
    // What was cut from the target's left is skipped in the source too: with d.left at -10,
    // copying starts 10 pixels into the source rectangle.
    const auto sx = static_cast<std::ptrdiff_t>(s.left + (left - d.left));
    const size_t length = static_cast<size_t>(right - left) * static_cast<size_t>(bytes);
    for (int32_t y = top; y < bottom; ++y) {
      const auto sy = static_cast<int32_t>(s.top + (y - d.top));
      uint8_t* to = pixels_.data() + static_cast<std::ptrdiff_t>(y) * pitch_ + static_cast<std::ptrdiff_t>(left) * bytes;
      const uint8_t* row = from.pixels_.data() + static_cast<std::ptrdiff_t>(sy) * from.pitch_ + sx * bytes;
      // Only a surface copied onto itself can overlap. Two surfaces take memcpy: the sanitizer
      // build's memmove copies byte by byte, and every frame comes through here.
      if (&from == this)
        std::memmove(to, row, length);
      else
        std::memcpy(to, row, length);
    }
    return true;
  }

  // The source column of each target column, worked out once for all rows.
  std::vector<int32_t> columns(static_cast<size_t>(right - left));
  // Counted from d.left and not from the cut edge, so a partly hidden picture keeps its scale. Two
  // source columns over four target columns give 0, 0, 1, 1; rounding down keeps the index below
  // s.right.
  for (int32_t x = left; x < right; ++x)
    columns[static_cast<size_t>(x - left)] = static_cast<int32_t>(s.left + (x - d.left) * sw / dw);
  for (int32_t y = top; y < bottom; ++y) {
    const auto sy = static_cast<int32_t>(s.top + (y - d.top) * sh / dh);
    uint8_t* to = pixels_.data() + static_cast<std::ptrdiff_t>(y) * pitch_ + static_cast<std::ptrdiff_t>(left) * bytes;
    const uint8_t* row = from.pixels_.data() + static_cast<std::ptrdiff_t>(sy) * from.pitch_;
    if (same_layout && layout_.bits == 32) {
      copy_columns<uint32_t>(to, row, columns, keyed, from.key_low_, from.key_high_);
    } else if (same_layout && layout_.bits == 16) {
      copy_columns<uint16_t>(to, row, columns, keyed, from.key_low_, from.key_high_);
    } else {
      for (int32_t x = left; x < right; ++x) {
        const uint32_t value = from.pixel(columns[static_cast<size_t>(x - left)], sy);
        // The key is compared before conversion, as its bounds are values in the source's layout.
        if (keyed && value >= from.key_low_ && value <= from.key_high_) continue;
        set_pixel(x, y, convert_pixel(value, from.layout_, layout_));
      }
    }
  }
  return true;
}

}  // namespace platform
