#pragma once
// Which pixels of a picture count as visible, and the outlines of the visible areas as chains of
// pixels: the star effects place their stars along them by distance. Also the alpha cut, which
// erases a picture's alpha under a mask.
#include <cstdint>
#include <vector>

#include "Core/ImageUtils.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Image;
class MemoryImage;
}  // namespace Gleam

namespace varok::game::lib {

// Origin and rectangle of the part of a picture that is traced; the contours' offset is origin
// minus the rectangle's top-left. `whole_image_area` makes origin (0, 0) and the whole picture.
using TraceArea = ImageArea;

// Visible when its alpha reaches min(255, the skin's visible-pixel alpha x (factor + 1)).
bool is_pixel_visible(uint32_t pixel, float factor);
float visible_alpha_threshold(float factor);

class ImageContours {
 public:
  using Contour = std::vector<math::Point2<int>>;

  // Replaces the contours by the outlines of the 8-connected visible regions inside the area, in
  // the order of their first pixel by columns, then rows. Each outline starts at that pixel and
  // follows the region's edge clockwise (on screen); a part one pixel wide is listed going and
  // coming back. Holes get no outline.
  void trace(Gleam::MemoryImage& image, float factor, const TraceArea& area);
  // The summed steps between consecutive points; the step back to the start is not counted.
  float length(size_t contour) const;
  // The point at that distance along the contour, between its points; its last point when the
  // contour is shorter. The offset is added.
  math::Vector2<float> point_at(size_t contour, float distance) const;

  const std::vector<Contour>& contours() const { return m_contours; }
  size_t size() const { return m_contours.size(); }
  math::Vector2<float> offset() const { return m_offset; }

 private:
  std::vector<Contour> m_contours;
  math::Vector2<float> m_offset;
};

// Each destination pixel under the mask placed at the position keeps alpha x (255 - mask alpha)
// / 255, rounded; colours stay. The caller marks the destination's pixels changed.
void cut_alpha_by_mask(Gleam::MemoryImage& destination, math::Point2<int> position, Gleam::Image& mask);

}  // namespace varok::game::lib
