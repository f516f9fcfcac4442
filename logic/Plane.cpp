/*
 * Builds planes centred on the screen, scrolls them together and moves them to and from binary
 * streams. Plane 0 leads the scroll: its offset is limited first, and the shift it really made is
 * then scaled for the others. Scrolling changes the shared Plane objects in place and expects
 * non-null pointers.
 */
#include "logic/Plane.h"

#include <algorithm>

#include "logic/StreamHelpers.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/gleam/ConfigKeys.h"

namespace varok::game::logic {

namespace {
Factory<Plane> plane_factory(Plane::type_name);
}  // namespace

void Plane::write(io::OStream& out) const {
  out.write_u8(0);
  out.write_f32(m_offset.x).write_f32(m_offset.y);
  out.write_f32(m_size.x).write_f32(m_size.y);
}

// The fields must be read in the order write stores them. An unknown version returns before either
// member is touched.
void Plane::read(io::IStream& in) {
  uint8_t version = 0;
  if (!read_version(in, 0, version, "Plane: unknown version")) return;
  m_offset = read_vector_in(in, bounds::place_f, "plane offset");
  m_size = read_vector_in(in, bounds::size_f, "plane size");
}

Planes build_planes(const std::vector<Vector2I>& sizes, int lx, int ly) {
  Planes planes;
  planes.reserve(sizes.size());
  for (const Vector2I& size : sizes) {
    const Vector2F s{static_cast<float>(size.x), static_cast<float>(size.y)};
    // A plane wider than the screen gets a negative offset: 1200 on a screen of 1000 starts at
    // -100, while 600 starts at 200.
    const Vector2F offset{(static_cast<float>(lx) - s.x) / 2, (static_cast<float>(ly) - s.y) / 2};
    planes.push_back(std::make_shared<Plane>(offset, s));
  }
  return planes;
}

Planes build_planes(const std::vector<Vector2I>& sizes) {
  return build_planes(sizes, gleam::config_keys::screen_lx.value(), gleam::config_keys::screen_ly.value());
}

void scroll_planes(const Planes& planes, float d, float lx) {
  if (planes.empty()) return;
  Plane& first = *planes[0];
  const float w0 = first.size().x;
  const float old_x = first.offset().x;
  // An offset of 0 puts the plane's left edge on the screen's left edge, and lx - w0 does the same
  // on the right.
  float new_x = std::min(old_x - d, 0.0f);
  new_x = std::max(new_x, lx - w0);  // the later limit wins when the plane is narrower
  const float b = old_x - new_x;
  // With plane 0 as wide as the screen nothing can have moved; the factors below would divide
  // by zero, so every plane keeps its offset.
  if (b == 0.0f || w0 == lx) return;
  for (size_t i = 0; i < planes.size(); ++i) {
    Plane& plane = *planes[i];
    // The factor compares the scrollable widths, so centred planes reach their ends together. On a
    // screen of 1000, planes of 2000 and 1500 start at -500 and -250; the factor is 500 / 1000 =
    // 0.5, and when plane 0 moves by 500 to 0, the other moves by 250 to 0.
    const float f = i == 0 ? 1.0f : (plane.size().x - lx) / (w0 - lx);
    plane.set_offset({plane.offset().x - b * f, plane.offset().y});
  }
}

void scroll_planes(const Planes& planes, float d) {
  scroll_planes(planes, d, static_cast<float>(gleam::config_keys::screen_lx.value()));
}

Vector2F texture_corner(const ObjDrawingParams& quad, int corner) {
  return corner >= 0 && corner < 4 ? quad.corners[corner] : Vector2F{};
}

QuadCornerFlags quad_corner_flags(int corner) {
  // Corner 3, for example, gives low true, not_low false and high true.
  return {(corner & 1) != 0, (corner & 1) == 0, (corner >> 1) != 0};
}

math::Rect2<float> rect_from_corners(const Vector2F& top_left, const Vector2F& bottom_right) {
  return {top_left.x, top_left.y, bottom_right.x, bottom_right.y};
}

void write_planes(io::OStream& out, const Planes& planes) {
  out.write_u8(0);
  out.write_u32(static_cast<uint32_t>(planes.size()));
  for (const PlanePtr& plane : planes) {
    if (!out.ok()) return;
    io::write_value(out, plane);
  }
}

void read_planes(io::IStream& in, Planes& planes) {
  uint8_t version = 0;
  if (!read_version(in, 0, version, "planes: unknown version")) return;
  read_list(in, planes, 4, [](io::IStream& s, PlanePtr& plane) { io::read_value(s, plane); });
}

}  // namespace varok::game::logic
