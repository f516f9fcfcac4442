/*
 * Counts the same-coloured regions of a mask by flood fill, with a stack of its own in place of
 * recursion.
 */
#include "Core/MiniGamesMasks.h"

#include <cstdint>
#include <vector>

#include "framework/graphics/MemoryImage.h"

namespace varok::game::gui {

size_t mask_regions_up_to(Gleam::MemoryImage& mask, size_t stop_after) {
  const int width = mask.Width();
  const int height = mask.Height();
  const uint32_t* bits = mask.GetBits();
  if (width <= 0 || height <= 0 || bits == nullptr) return 0;
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  std::vector<uint8_t> seen(w * h, 0);
  std::vector<size_t> stack;
  size_t regions = 0;
  for (size_t start = 0; start < w * h; ++start) {
    if (seen[start] != 0) continue;
    // Tested before the new region is filled: with a stop_after of 3, the first pixel of a fourth
    // region returns 4 at once.
    if (++regions > stop_after) return stop_after + 1;
    const uint32_t colour = bits[start];
    seen[start] = 1;
    stack.push_back(start);
    while (!stack.empty()) {
      const size_t at = stack.back();
      stack.pop_back();
      const size_t x = at % w;
      const size_t y = at / w;
      const auto visit = [&](size_t next) {
        if (seen[next] == 0 && bits[next] == colour) {
          // Marked when pushed, not when popped, so a pixel reached from several neighbours is
          // stacked once.
          seen[next] = 1;
          stack.push_back(next);
        }
      };
      if (x > 0) visit(at - 1);
      if (x + 1 < w) visit(at + 1);
      if (y > 0) visit(at - w);
      if (y + 1 < h) visit(at + w);
    }
  }
  return regions;
}

}  // namespace varok::game::gui
