/*
 * Draws images with an opacity by writing to the destination image of the graphics directly, which
 * is why translation and clipping are worked out here; the sized variant goes through the graphics
 * instead.
 */
#include "src/varok/gleam/ImageDrawing.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"

namespace varok::gleam {

Gleam::Rect rect_intersection(const Gleam::Rect& a, const Gleam::Rect& b) { return a.Intersection(b); }

void draw_image_with_alpha(Gleam::Image* image, Gleam::Graphics* g, int x, int y, float alpha, int draw_mode) {
  if (image == nullptr) return;
  draw_image_part_with_alpha(image, g, x, y, Gleam::Rect(0, 0, image->width, image->height), alpha, draw_mode);
}

void draw_image_part_with_alpha(Gleam::Image* image, Gleam::Graphics* g, int x, int y, const Gleam::Rect& source,
                                float alpha, int draw_mode) {
  if (image == nullptr || g == nullptr || alpha <= 0) return;
  if (alpha > 1) alpha = 1;
  // Adding a half before the cast rounds to the nearest pixel for positive sums: 10 + 2.6 gives
  // 13.
  const int tx = static_cast<int>(static_cast<float>(x) + g->translateX + 0.5f);
  const int ty = static_cast<int>(static_cast<float>(y) + g->translateY + 0.5f);
  Gleam::Image* dest = g->destImage;
  Gleam::Rect r = rect_intersection(Gleam::Rect(tx, ty, source.width, source.height),
                                    Gleam::Rect(0, 0, dest->width, dest->height));
  r = rect_intersection(r, g->clipRect);
  if (r.width <= 0 || r.height <= 0) return;
  // Whatever was cut off at the left or top is skipped in the source too: with tx at -5 and a
  // source 20 wide from 0, r starts at 0 with width 15 and the part starts at 5.
  const Gleam::Rect part(source.x + r.x - tx, source.y + r.y - ty, r.width, r.height);
  // White leaves the image's colours alone, and an alpha of 0.5 becomes 128.
  dest->DrawImage(image, r.x, r.y, part, Gleam::Color(255, 255, 255, static_cast<int>(alpha * 255 + 0.5f)),
                  draw_mode);
}

void draw_image_opaque(Gleam::Image* image, Gleam::Graphics* g, int x, int y) {
  draw_image_with_alpha(image, g, x, y, 1.0f, 0);
}

void draw_image_sized_nonempty(Gleam::Image* image, Gleam::Graphics* g, int x, int y, int width, int height) {
  if (image == nullptr || g == nullptr || width == 0 || height == 0) return;
  g->DrawImageSized(image, x, y, width, height);
}

}  // namespace varok::gleam
