#pragma once
// Masks that the mini-games cut their pictures by: each region of one colour becomes a piece, and
// a piece costs its pictures, its shadow and the game's work on every frame. A mask is judged by
// its number of regions before anything is cut.
#include <cstddef>

namespace Gleam {
class MemoryImage;
}

namespace varok::game::gui {

// The number of regions of equal colour (pixels joined across their edges) of the mask, counted
// only up to `stop_after`: a larger count gives stop_after + 1, after a walk over the regions
// found so far.
size_t mask_regions_up_to(Gleam::MemoryImage& mask, size_t stop_after);

}  // namespace varok::game::gui
