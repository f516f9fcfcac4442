#include "logic/ObjDrawingParams.h"

#include <cmath>

#include "src/varok/Stream.h"

namespace varok::game::logic {

namespace {

Vector2F center_of(const ObjDrawingImageParams& q) {
  return (q.corners[0] + q.corners[1] + q.corners[2] + q.corners[3]) * 0.25f;
}

// Half extents of the unrotated quad, read back from its edges.
Vector2F half_size_of(const ObjDrawingImageParams& q) {
  const Vector2F top = q.corners[1] - q.corners[0];
  const Vector2F side = q.corners[3] - q.corners[0];
  return {top.length() * 0.5f, side.length() * 0.5f};
}

void place_quad(ObjDrawingImageParams& q, const Vector2F& center, const Vector2F& half) {
  const Vector2F offsets[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
  for (int i = 0; i < 4; ++i) {
    Vector2F v = offsets[i];
    v.rotate(q.angle);
    q.corners[i] = center + v;
  }
}

void write_quad(io::OStream& out, const ObjDrawingImageParams& q) {
  for (const Vector2F& c : q.corners) out.write_f32(c.x).write_f32(c.y);
  out.write_f32(q.angle).write_bool(q.reflection_hor).write_bool(q.reflection_ver).write_f32(q.alpha);
}

void read_quad(io::IStream& in, ObjDrawingImageParams& q) {
  for (Vector2F& c : q.corners) {
    c.x = in.read_f32();
    c.y = in.read_f32();
  }
  q.angle = in.read_f32();
  q.reflection_hor = in.read_bool();
  q.reflection_ver = in.read_bool();
  q.alpha = in.read_f32();
}

}  // namespace

void ObjDrawingImageParams::set_angle(float new_angle) {
  const Vector2F center = center_of(*this);
  const Vector2F half = half_size_of(*this);
  angle = new_angle;
  place_quad(*this, center, half);
}

void ObjDrawingImageParams::set_rect(const Vector2F& position, const Vector2F& size) {
  const Vector2F half = size * 0.5f;
  place_quad(*this, position + half, half);
}

ObjDrawingParams::ObjDrawingParams(int32_t window_index, int32_t plane_index, const Vector2F& pos,
                                   int32_t level, bool placed) {
  m_position.window_index = window_index;
  m_position.plane_index = plane_index;
  m_position.pos = pos;
  m_position.level = level;
  m_position.placed = placed ? 1 : 0;
}

void ObjDrawingParams::write(io::OStream& out) const {
  out.write_u8(version);
  out.write_i32(m_position.window_index).write_i32(m_position.plane_index);
  out.write_f32(m_position.pos.x).write_f32(m_position.pos.y);
  out.write_i32(m_position.level).write_u8(m_position.placed);
  for (const ObjDrawingImageParams& q : m_images) write_quad(out, q);
  out.write_string(m_name);
}

void ObjDrawingParams::read(io::IStream& in) {
  const uint8_t v = in.read_u8();
  if (!in.ok()) return;
  if (v != version) {
    in.set_state(io::Stream::failbit);
    return;
  }
  m_position.window_index = in.read_i32();
  m_position.plane_index = in.read_i32();
  m_position.pos.x = in.read_f32();
  m_position.pos.y = in.read_f32();
  m_position.level = in.read_i32();
  m_position.placed = in.read_u8();
  for (ObjDrawingImageParams& q : m_images) read_quad(in, q);
  in.read_string(m_name);
}

}  // namespace varok::game::logic
