#pragma once
// A layer of the level picture: its own size, placed in the window by an offset. Plane
// positions plus the offset are drawing positions; planes wider than the screen scroll
// horizontally, each by its own share, which gives the scene its parallax.
#include <cstdint>
#include <memory>
#include <vector>

#include "logic/ObjDrawingParams.h"
#include "src/varok/Stream.h"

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

// The list in the level-in-progress record: u8 version 0, the count, then each plane as a
// persisted shared object.
void write_planes(io::OStream& out, const Planes& planes);
void read_planes(io::IStream& in, Planes& planes);

}  // namespace varok::game::logic
