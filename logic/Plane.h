#pragma once
// A layer of the level picture: its own size, placed in the window by an offset. Plane
// positions plus the offset are drawing positions; planes wider than the screen scroll
// horizontally, each by its own share, which gives the scene its parallax.
#include <cstdint>
#include <memory>
#include <vector>

#include "logic/ObjDrawingParams.h"
#include "src/varok/Stream.h"
#include "src/varok/math/Rect.h"

namespace varok::game::logic {

class Plane : public io::Object {
 public:
  static constexpr const char* type_name = "class varok::game::logic::Plane";

  Plane() = default;
  Plane(const Vector2F& offset, const Vector2F& size) : m_offset(offset), m_size(size) {}

  Vector2F pos_draw(const Vector2F& plane_pos) const { return plane_pos + m_offset; }
  Vector2F pos_from_draw(const Vector2F& draw_pos) const { return draw_pos - m_offset; }

  const Vector2F& offset() const { return m_offset; }
  const Vector2F& size() const { return m_size; }
  void set_offset(const Vector2F& offset) { m_offset = offset; }

  // u8 version 0; offset x, y; size width, height (f32).
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

 private:
  Vector2F m_offset;
  Vector2F m_size;
};

using PlanePtr = std::shared_ptr<Plane>;
using Planes = std::vector<PlanePtr>;

// Every plane starts centred on a screen of lx x ly.
Planes build_planes(const std::vector<Vector2I>& sizes, int lx, int ly);
// The same with the screen size of the configuration (screen/@lx, screen/@ly).
Planes build_planes(const std::vector<Vector2I>& sizes);

// Scrolls by d screen pixels (positive moves the view right): plane 0 is held within the screen
// of width lx, and every other plane follows by its share of the shift.
void scroll_planes(const Planes& planes, float d, float lx);
void scroll_planes(const Planes& planes, float d);

// Small geometry of the object drawing and the level editor. The texture corner of an image quad
// (0 to 3, clockwise from the top-left; another index gives (0, 0)).
Vector2F texture_corner(const ObjDrawingParams& quad, int corner);
// A quad corner index split into flags: its low bit, that bit's complement and the index shifted
// right by one.
struct QuadCornerFlags {
  bool low;
  bool not_low;
  bool high;
};
QuadCornerFlags quad_corner_flags(int corner);
// The rectangle with these two corners.
math::Rect2<float> rect_from_corners(const Vector2F& top_left, const Vector2F& bottom_right);

// The list in the level-in-progress record: u8 version 0, the count, then each plane as a
// persisted shared object.
void write_planes(io::OStream& out, const Planes& planes);
void read_planes(io::IStream& in, Planes& planes);

}  // namespace varok::game::logic
