#pragma once
// The hit shape of a material object, made by the play screen from the object's pictures: its
// layout box and visible box in drawing coordinates, the test of a drawing position against its
// visible pixels and the screen place of a point of its picture.
#include "logic/ObjDrawingParams.h"
#include "src/varok/math/Rect.h"

namespace varok::game::logic {

using RectF = math::Rect2<float>;

class Shape {
 public:
  virtual ~Shape() = default;
  // Whether the current picture can be asked at all; the other answers are empty until it can.
  virtual bool is_ready() const { return true; }
  virtual RectF box() const = 0;
  virtual RectF visible_box() const = 0;
  // Whether the drawing position lies on a visible pixel of the object.
  virtual bool is_point_visible(const Vector2F& pos_draw) const = 0;
  // Where a point given in pixels of the object's picture is drawn.
  virtual Vector2F texture_point_to_screen(const Vector2F& /*point*/) const { return {}; }
  // The object's drawing changed: nothing computed for the old picture holds.
  virtual void forget_presentation() {}
};

}  // namespace varok::game::logic
