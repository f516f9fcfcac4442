#include "logic/ObjDrawingParams.h"

#include <cmath>
#include <cstring>

#include "logic/StreamHelpers.h"
#include "src/varok/Stream.h"

namespace varok::game::logic {

namespace {

void write_vector(io::OStream& out, const Vector2F& v) { out.write_f32(v.x).write_f32(v.y); }

void read_vector(io::IStream& in, Vector2F& v) {
  v.x = in.read_f32();
  v.y = in.read_f32();
}

bool finite(const Vector2F& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool within(const Vector2F& v, float limit) { return std::fabs(v.x) <= limit && std::fabs(v.y) <= limit; }

// What a saved place may hold: indices into the game's windows and planes (a plane of -1: on
// none), and a drawing level, which placing an object raises by one, so that one near the end of
// an int would overflow. Past these only a damaged save goes.
constexpr Range<int32_t> window_indices{0, 1000};
constexpr Range<int32_t> plane_indices{-1, 1000};
constexpr Range<int32_t> drawing_levels{-100000, 100000};

}  // namespace

bool plausible(const ObjDrawingParams& p) {
  for (float value : p.values)
    if (!std::isfinite(value)) return false;
  if (!std::isfinite(p.angle) || !std::isfinite(p.scale) || !finite(p.pivot)) return false;
  for (const Vector2F& c : p.corners)
    if (!finite(c) || !within(c, ObjDrawingParams::max_coordinate)) return false;
  return finite(p.size) && within(p.size, 2 * ObjDrawingParams::max_coordinate);
}

void default_corners(const Vector2F& size, const Vector2F& pivot, Vector2F corners[4]) {
  const float left = -pivot.x * size.x;
  const float right = (1.0f - pivot.x) * size.x;
  const float top = -pivot.y * size.y;
  const float bottom = (1.0f - pivot.y) * size.y;
  corners[0] = {left, top};
  corners[1] = {right, top};
  corners[2] = {right, bottom};
  corners[3] = {left, bottom};
}

void write(io::OStream& out, const ObjDrawingParams& p) {
  out.write_u8(ObjDrawingParams::version);
  for (int i = 0; i < 5; ++i) out.write_f32(p.values[i]);
  out.write_f32(p.angle).write_f32(p.scale).write_u8(p.flag);
  out.write_bytes(p.block, sizeof p.block);
  for (const Vector2F& c : p.corners) write_vector(out, c);
  write_vector(out, p.size);
  write_vector(out, p.pivot);
  out.write_bool(p.mirror_x).write_bool(p.mirror_y);
  for (int i = 5; i < 8; ++i) out.write_f32(p.values[i]);
  out.write_bool(p.sized);
}

void read(io::IStream& in, ObjDrawingParams& p) {
  uint8_t v = 0;
  if (!read_version(in, ObjDrawingParams::version, v, "drawing quad: unknown version")) return;
  for (int i = 0; i < 5; ++i) p.values[i] = in.read_f32();
  p.angle = in.read_f32();
  p.scale = in.read_f32();
  p.flag = in.read_u8();
  in.read_bytes(p.block, sizeof p.block);
  for (Vector2F& c : p.corners) read_vector(in, c);
  if (v >= 4) {
    read_vector(in, p.size);
    read_vector(in, p.pivot);
  } else {
    p.size = {128.0f, 128.0f};
    p.pivot = {0.5f, 0.5f};
  }
  if (v >= 5) {
    p.mirror_x = in.read_bool();
    p.mirror_y = in.read_bool();
  } else {
    p.mirror_x = p.mirror_y = false;
  }
  // Without them the quad keeps the values it had.
  if (v >= 6) {
    for (int i = 5; i < 8; ++i) p.values[i] = in.read_f32();
  }
  // Quads stored before the flag existed were all fitted.
  p.sized = v >= 7 ? in.read_bool() : true;
  if (in.ok() && !plausible(p)) fail_stream(in, "drawing quad: a value is not a number or lies out of range");
}

void write(io::OStream& out, const Position& p) {
  out.write_u8(Position::version);
  out.write_i32(p.window_index).write_i32(p.plane_index);
  write_vector(out, p.pos);
  out.write_i32(p.level).write_u8(p.placed);
  write(out, p.image);
  write(out, p.shadow);
  out.write_string(p.light_file_name());
  write(out, p.light);
}

void read(io::IStream& in, Position& p) {
  uint8_t v = 0;
  if (!read_version(in, Position::version, v, "position: unknown version")) return;
  p.window_index = in.read_i32_in(window_indices, "object window");
  p.plane_index = in.read_i32_in(plane_indices, "object plane");
  // A place is drawn at whole pixels: a NaN or one past the scene's range fails the save as damaged.
  p.pos.x = in.read_f32_in(bounds::place_f, "object place x");
  p.pos.y = in.read_f32_in(bounds::place_f, "object place y");
  p.level = in.read_i32_in(drawing_levels, "object drawing level");
  p.placed = in.read_u8();
  read(in, p.image);
  read(in, p.shadow);
  std::string name;
  if (v >= 1) in.read_string(name);
  p.set_light_file_name(std::move(name));
  if (v >= 2) {
    read(in, p.light);
  } else {
    p.light.reset();
  }
}

void write_bits(io::OStream& out, const std::vector<bool>& bits) {
  out.write_u8(0);
  out.write_u32(static_cast<uint32_t>(bits.size()));
  for (bool bit : bits) out.write_u8(bit ? 1 : 0);
}

void read_bits(io::IStream& in, std::vector<bool>& bits) {
  bits.clear();
  in.read_u8();
  uint32_t n = 0;
  // A damaged count would otherwise append billions of bits from a stream that ran dry.
  if (!in.read_count(n, 1)) return;
  bits.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t bit = in.read_u8();
    if (!in.ok()) {
      bits.clear();
      return;
    }
    bits.push_back(bit != 0);
  }
}

int32_t ObjDrawingParams::colorize_color(int channel) const {
  int32_t value = 0;
  std::memcpy(&value, block + 4 * channel, sizeof value);
  return value;
}

void ObjDrawingParams::set_colorize_color(int32_t red, int32_t green, int32_t blue) {
  const int32_t channels[3] = {red, green, blue};
  std::memcpy(block, channels, sizeof channels);
}

}  // namespace varok::game::logic
