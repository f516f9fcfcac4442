#pragma once
// The brush that paints a board line back. It keeps the line's source picture and a current
// picture of the same size, fully transparent when a stroke begins. Each step paints the segment
// from the previous point to the new one: every pixel within the brush's radius takes the source
// pixel scaled by a dome that is full at the centre line and nothing at the radius, and only a
// closer pass makes a pixel stronger. The step tells whether the centre line came within one
// pixel of a pixel outside the picture or transparent in the source: the brush left the line.
#include <limits>
#include <memory>
#include <vector>

#include "framework/graphics/Rect.h"
#include "logic/BrushParams.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Image;
class MemoryImage;
}  // namespace Gleam

namespace varok::board_recovery {

class BrushEffect {
 public:
  // How near the centre line must come to a pixel off the line to count as leaving it.
  static constexpr float touch_distance = 1.0f;

  BrushEffect();
  ~BrushEffect();
  BrushEffect(const BrushEffect&) = delete;
  BrushEffect& operator=(const BrushEffect&) = delete;

  // The source picture (copied; empty leaves the brush without pictures) and the current one.
  void set_image(const std::shared_ptr<Gleam::Image>& picture);
  // The current picture made transparent, the distances forgotten, the stroke started there.
  void begin(math::Vector2<float> point, const game::lib::BrushParams& params);
  // Paints on to the point; true when the stroke touched off the line. False while not painting.
  bool stroke(float dt, math::Vector2<float> point);
  void stop() { m_painting = false; }
  bool painting() const { return m_painting; }
  // Empty when the line picture was missing.
  const std::shared_ptr<Gleam::MemoryImage>& image() const { return m_image_curr; }
  const std::shared_ptr<Gleam::MemoryImage>& source() const { return m_image_orig; }
  // The segment painted with the radius of the last begin: the smallest distance from its centre
  // line to a pixel outside the picture or transparent in the source, among the pixels within
  // the radius (infinity when none).
  float paint_segment(math::Point2<int> from, math::Point2<int> to);
  // The pixels the last step visited; empty before one.
  const Gleam::Rect& dirty_rect() const { return m_dirty; }

 private:
  void paint_pixel(int x, int y, float d, float& nearest);

  std::shared_ptr<Gleam::MemoryImage> m_image_orig;
  std::shared_ptr<Gleam::MemoryImage> m_image_curr;
  std::vector<float> m_distances;
  bool m_painting = false;
  math::Vector2<float> m_last_point;
  game::lib::BrushParams m_params;
  Gleam::Rect m_dirty;
  // Row pointers of the last segment, fetched once per segment.
  uint32_t* m_orig_bits = nullptr;
  uint32_t* m_curr_bits = nullptr;
};

}  // namespace varok::board_recovery
