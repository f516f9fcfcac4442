#pragma once
// The pixel work of the tutor's veil: the dark overlay thinned under a lent control's picture,
// the covered screen turned grey, and the colour brought back under a lent control's picture.
// Pixels are 0xAARRGGBB.
#include <cstddef>
#include <cstdint>

#include "src/varok/math/Rect.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::gui {

// Each pixel becomes opaque grey of (r + g + b) / 3.
void make_grey(const uint32_t* colour, uint32_t* grey, size_t count);

// Where the picture (placed at x, y) covers the overlay, the overlay's alpha shrinks by the
// picture's opacity, rounded: an opaque picture pixel clears the dark.
void thin_overlay(Gleam::MemoryImage& overlay, int x, int y, Gleam::MemoryImage& picture);

// Brings the colour picture back into the grey one in proportion to the picture's alpha, over
// the picture's rectangle at (x, y) clipped to the grey picture. False (reported) when the grey
// and colour pictures differ in size.
bool restore_colour(Gleam::MemoryImage& grey, Gleam::MemoryImage& colour, int x, int y,
                    Gleam::MemoryImage& picture);

// The intersection of two rectangles, never of negative size.
math::Rect2<int> clip(const math::Rect2<int>& rect, const math::Rect2<int>& other);

}  // namespace varok::game::gui
