#pragma once
// Drawing whole images with an opacity straight into a context's destination image, and
// stretched to a size that may be empty: the pieces of a tooltip's frame are drawn this way.
#include "framework/graphics/Rect.h"

namespace Gleam {
class Graphics;
class Image;
}  // namespace Gleam

namespace varok::gleam {

// Inside the context's clip rectangle, at the point moved by the context's translation (rounded
// to the nearest pixel; the context's scale, colour and tint are not used). An alpha at or below
// 0 draws nothing; above 1 counts as 1.
void draw_image_with_alpha(Gleam::Image* image, Gleam::Graphics* g, int x, int y, float alpha, int draw_mode);
// The same for the part of the image in the source rectangle (a cell), its corner at x, y.
void draw_image_part_with_alpha(Gleam::Image* image, Gleam::Graphics* g, int x, int y, const Gleam::Rect& source,
                                float alpha, int draw_mode);
void draw_image_opaque(Gleam::Image* image, Gleam::Graphics* g, int x, int y);
// Nothing for a missing image or context, or an empty size.
void draw_image_sized_nonempty(Gleam::Image* image, Gleam::Graphics* g, int x, int y, int width, int height);
Gleam::Rect rect_intersection(const Gleam::Rect& a, const Gleam::Rect& b);

}  // namespace varok::gleam
