#pragma once
// Outline pictures around the visible pixels of an object picture: a new image, larger than the
// source region by the outline width on every side, whose pixels outside the object carry the
// outline colour with an alpha falling from alpha_0 next to the object to alpha_1 at the width.
// Result pixel (x, y) lies over source pixel (x - width + left, y - width + top); pixels without
// outline stay 0.
//
// Three forms: the hard outline (the nearest visible pixel decides), the smooth outline (the
// distances weighed by the source alphas) and, for large pictures, a smooth outline spread as one
// wave in four-neighbour steps. A width of 0 gives a transparent picture of the region's size.
//
// `image_alpha_k` undoes an alpha that was multiplied by (k + 1): the source alphas count as
// alpha / (k + 1); 0 leaves them as they are.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/graphics/Color.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::gui {

// The widest outline made: the hard outline costs (2w + 1)² steps per edge pixel, so a damaged
// width of thousands would never finish, and a negative one read as unsigned would be huge.
inline constexpr uint32_t max_contour_width = 64;

// A number of the outline from the common skin's element at the path: the attribute's leading
// integer, the fallback when there is none; a value outside 0..hi is reported with its key and
// limited to that range.
uint32_t contour_skin_number(const std::string& path, const char* attribute, uint32_t fallback, uint32_t hi);

struct ContourParams {
  // Reads the five fields from the common skin's element at the path; a missing attribute keeps
  // its default.
  void read(const std::string& path);

  Gleam::Color color = Gleam::Color::Black;
  uint32_t width = 3;
  uint32_t alpha_0 = 255;
  uint32_t alpha_1 = 255;
  bool smooth = false;
};

using ContourRegion = math::Rect2<int>;

std::shared_ptr<Gleam::MemoryImage> create_contour(Gleam::MemoryImage& image, const ContourRegion& region,
                                                   float image_alpha_k, const ContourParams& params);
// Hard when not smooth; smooth pictures whose region area x width² passes 1,000,000 take the wave.
// A width beyond max_contour_width is reported and limited to it.
std::shared_ptr<Gleam::MemoryImage> create_contour(Gleam::MemoryImage& image, const ContourRegion& region,
                                                   float image_alpha_k, const Gleam::Color& color, uint32_t width,
                                                   uint32_t alpha_0, uint32_t alpha_1, bool smooth);
std::shared_ptr<Gleam::MemoryImage> create_contour_smooth(Gleam::MemoryImage& image, const ContourRegion& region,
                                                          float image_alpha_k, const Gleam::Color& color,
                                                          uint32_t width, uint32_t alpha_0, uint32_t alpha_1);
std::shared_ptr<Gleam::MemoryImage> create_contour_smooth_one_wave(Gleam::MemoryImage& image,
                                                                   const ContourRegion& region, float image_alpha_k,
                                                                   const Gleam::Color& color, uint32_t width,
                                                                   uint32_t alpha_0, uint32_t alpha_1);

// The alpha a source pixel had before it was multiplied by (k + 1), at most 255.
float pixel_alpha_orig(Gleam::MemoryImage& image, int column, int row, float image_alpha_k);
// The same rounded to an integer.
int pixel_alpha_orig_i(Gleam::MemoryImage& image, int column, int row, float image_alpha_k);

// The alpha from which a pixel counts as visible (with min(255, this)): read from the common skin
// once, at the first call, and kept for the process.
float visible_pixel_alpha();

}  // namespace varok::game::gui
