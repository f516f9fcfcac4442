/*
 * Does the veil's pixel arithmetic directly on the pictures' 32-bit pixels. thin_overlay() and
 * restore_colour() both cut the placed picture's rectangle to the target with clip() and use only
 * the picture's alpha as a weight, ignoring its colours. They change the target in place, starting
 * from what it already holds, so the effects of overlapping pictures add up.
 */
#include "Gui/tutor/VeilPictures.h"

#include <algorithm>

#include "framework/graphics/MemoryImage.h"
#include "src/varok/Error.h"

namespace varok::game::gui {

void make_grey(const uint32_t* colour, uint32_t* grey, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // The source's alpha is dropped. Red 200, green 100 and blue 50 sum to 350 and give grey 116.
    const uint32_t p = colour[i];
    // (sum * 21846) >> 16 equals sum / 3 for every sum up to 765, and vectorises better.
    const uint32_t g = ((((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu)) * 21846u) >> 16;
    grey[i] = 0xFF000000u | (g << 16) | (g << 8) | g;
  }
}

math::Rect2<int> clip(const math::Rect2<int>& rect, const math::Rect2<int>& other) {
  math::Rect2<int> r{std::max(rect.left, other.left), std::max(rect.top, other.top),
                     std::min(rect.right, other.right), std::min(rect.bottom, other.bottom)};
  // Rectangles that do not meet would come out inverted; this makes them empty, so the callers'
  // loops do not run.
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

void thin_overlay(Gleam::MemoryImage& overlay, int x, int y, Gleam::MemoryImage& picture) {
  const uint32_t* src = picture.GetBits();
  uint32_t* dst = overlay.GetBits();
  if (src == nullptr || dst == nullptr) return;
  const math::Rect2<int> area = clip({x, y, x + picture.width, y + picture.height}, {0, 0, overlay.width, overlay.height});
  for (int row = area.top; row < area.bottom; ++row) {
    for (int col = area.left; col < area.right; ++col) {
      const uint32_t a = src[static_cast<size_t>(row - y) * static_cast<size_t>(picture.width) + static_cast<size_t>(col - x)] >> 24;
      uint32_t& pixel = dst[static_cast<size_t>(row) * static_cast<size_t>(overlay.width) + static_cast<size_t>(col)];
      // Adding 0.5 makes the cast round: overlay alpha 160 under picture alpha 128 becomes 80.
      const double alpha = static_cast<double>(pixel >> 24) * (255.0 - a) / 255.0 + 0.5;
      pixel = (pixel & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
    }
  }
  overlay.MarkBitsChanged();
}

bool restore_colour(Gleam::MemoryImage& grey, Gleam::MemoryImage& colour, int x, int y, Gleam::MemoryImage& picture) {
  // One index addresses both pictures below, so their sizes must agree.
  if (grey.width != colour.width || grey.height != colour.height) {
    expect_failed("image_size(image_dst) == image_size(image_src)");
    return false;
  }
  const uint32_t* src = picture.GetBits();
  const uint32_t* col_bits = colour.GetBits();
  uint32_t* dst = grey.GetBits();
  if (src == nullptr || dst == nullptr || col_bits == nullptr) return true;
  const math::Rect2<int> area = clip({x, y, x + picture.width, y + picture.height}, {0, 0, grey.width, grey.height});
  for (int row = area.top; row < area.bottom; ++row) {
    for (int col = area.left; col < area.right; ++col) {
      const uint32_t a = src[static_cast<size_t>(row - y) * static_cast<size_t>(picture.width) + static_cast<size_t>(col - x)] >> 24;
      if (a == 0) continue;
      const size_t at = static_cast<size_t>(row) * static_cast<size_t>(grey.width) + static_cast<size_t>(col);
      // Copied outright because the shift below divides by 256, not 255: at full alpha a channel
      // of 200 would come out as 199. Skipping alpha 0 spares the grey pixel the same loss.
      if (a == 255) {
        dst[at] = col_bits[at];
        continue;
      }
      uint32_t mixed = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t g = (dst[at] >> shift) & 0xFFu;
        const uint32_t c = (col_bits[at] >> shift) & 0xFFu;
        // Grey 100 and colour 200 at alpha 128 give 38300 >> 8, which is 149.
        mixed |= ((((255 - a) * g + a * c) >> 8) & 0xFFu) << shift;
      }
      dst[at] = mixed;
    }
  }
  grey.MarkBitsChanged();
  return true;
}

}  // namespace varok::game::gui
