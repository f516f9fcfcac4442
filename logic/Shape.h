#pragma once
// The hit shape of a material object, made by the play screen from the object's pictures: its
// bounding rectangle and visible box in drawing coordinates and the test of a drawing position
// against its visible pixels.
#include "logic/ObjDrawingParams.h"
#include "src/varok/math/Rect.h"

namespace varok::game::logic {

using RectF = math::Rect2<float>;

class Shape {
 public:
  virtual ~Shape() = default;
  virtual RectF bounding_rect() const = 0;
  virtual RectF visible_box() const = 0;
  // Whether the drawing position lies on a visible pixel of the object.
  virtual bool point_test(const Vector2F& pos_draw) const = 0;
  // Forgets what was computed (the object's drawing changed).
  virtual void reset() {}
};

}  // namespace varok::game::logic
