#pragma once
// Recolouring of an object picture by its drawing parameters: the hue turned, a tint, brightness,
// contrast, saturation and alpha, and optional mirroring. The presentation drawer runs it once
// into its prepared texture, so drawing itself never recolours.
//
// The channels are worked as floats in 0..255. Contrast spreads them away from the mean grey of
// the destination as it was before the pass; saturation away from each pixel's own grey. The
// alpha channel is multiplied by the params' `alpha` factor (1 leaves it).
#include <memory>

namespace Gleam {
class MemoryImage;
}

namespace varok::game::logic {
struct ObjDrawingParams;
}

namespace varok::game::gui {

// Fills the rectangle [x0, x1) x [y0, y1) of the destination from the source. An empty holder
// first receives a full copy of the source; a rectangle without width or height means the whole
// destination. `mirror` lets the params' reflection flags take effect; without it they are
// ignored. Destination pixels whose source pixel lies outside the source are left alone.
void apply_colour_filter(std::shared_ptr<Gleam::MemoryImage>& destination, int x0, int y0, int x1, int y1,
                         Gleam::MemoryImage& source, const logic::ObjDrawingParams& params, bool mirror);

}  // namespace varok::game::gui
