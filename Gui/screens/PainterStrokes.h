#pragma once
// The drawing board's painting: a segment of a round soft brush laid into the stroke layer, or
// taken out of the picture by the eraser, only where the board's mask admits paint. Pixels are
// 0xAARRGGBB.
#include <cstdint>
#include <functional>
#include <string>

#include "logic/BrushParams.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::gui {

// A light mask pixel (red + green + blue above 300) admits paint; its alpha does not count.
inline bool admits_paint(uint32_t mask_pixel) {
  return ((mask_pixel >> 16) & 0xFFu) + ((mask_pixel >> 8) & 0xFFu) + (mask_pixel & 0xFFu) > 300;
}
// Whether the mask admits paint at the pixel; nothing is admitted outside the mask's own pixels.
bool mask_admits(Gleam::MemoryImage& mask, int x, int y);

// The distance of p to the segment from a to b (a disc's centre when a equals b).
float segment_distance(math::Vector2<float> p, math::Vector2<float> a, math::Vector2<float> b);

// Each pixel of the width x height area within the radius of the segment, with its distance.
void for_segment_pixels(math::Point2<int> a, math::Point2<int> b, float radius, int width, int height,
                        const std::function<void(int x, int y, float distance)>& visit);

// A colour's dabs: the stroke layer takes the larger of its alpha and the brush's, in the colour.
void paint_segment(Gleam::MemoryImage& stroke, Gleam::MemoryImage& mask, math::Point2<int> a,
                   math::Point2<int> b, const lib::BrushParams& brush, uint32_t colour);
// The eraser's: the picture keeps at most the alpha it had before the stroke less the brush's.
void erase_segment(Gleam::MemoryImage& picture, Gleam::MemoryImage& before, Gleam::MemoryImage& mask,
                   math::Point2<int> a, math::Point2<int> b, const lib::BrushParams& brush);

// One folder name per player name, inside the board's folder: separators, control characters,
// "%" and leading dots are written as "%XX".
std::string painter_folder_name(const std::string& player_name);

}  // namespace varok::game::gui
