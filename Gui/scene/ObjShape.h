#pragma once
// The hit shape of a drawn level object: every answer comes from the object drawer's current
// presentation as it was prepared for drawing.
#include "Gui/scene/ObjDrawer.h"
#include "logic/Shape.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::gui {

class ObjShape : public logic::Shape {
 public:
  explicit ObjShape(ObjDrawer* drawer) : m_drawer(drawer) {}

  bool is_ready() const override;
  RectF box() const override;
  RectF visible_box() const override;
  bool is_point_visible(const logic::Vector2F& point) const override;
  logic::Vector2F texture_point_to_screen(const logic::Vector2F& point) const override;
  void forget_presentation() override;

 private:
  // The current presentation when its cache can be asked, else null.
  PresentationDrawer* cached() const;

  ObjDrawer* m_drawer;
};

// Whether the image's pixel at point - origin exists and is visible with no alpha factor.
bool image_pixel_alpha(Gleam::MemoryImage& image, const math::Point2<int>& origin, const math::Point2<int>& point);
// Whether the pixel is visible once its alpha is taken as made (k + 1) times stronger.
bool pixel_visible(Gleam::MemoryImage& image, int x, int y, float k);
// The frame's rectangle trimmed to its visible pixels, in the frame's own coordinates (offset
// included); empty when nothing in it is visible. A mirrored frame is drawn flipped at the given
// offset, so its visible columns count from its right edge.
RectI frame_visible_box(Gleam::MemoryImage& image, const gleam::AnimationFrame& frame, bool mirrored = false,
                        int mirrored_offset_x = 0);

}  // namespace varok::game::gui
