#pragma once
// Where and how an object, a place or a dynamic-object state is drawn: its position (window,
// plane, plane coordinates, drawing level, placed flag), three image quads and a name. The scene
// drawing owns the meaning of the quads; the level model stores, compares and streams them.
#include <cstdint>
#include <string>

#include "src/varok/math/Vector.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::game::logic {

using Vector2F = math::Vector2<float>;

using Vector2I = math::Point2<int>;

// A plane position: coordinates relative to the plane's top-left corner.
struct Position {
  int32_t window_index = 0;
  int32_t plane_index = -1;  // -1: not placed on any plane
  Vector2F pos;
  int32_t level = 0;  // a higher level lies above a lower one on the same plane
  uint8_t placed = 0;  // 1 in parameters built from level data

  friend bool operator==(const Position&, const Position&) = default;
};

// One image quad: four corners (clockwise from the top-left), an angle, mirror flags and alpha.
struct ObjDrawingImageParams {
  Vector2F corners[4];
  float angle = 0.0f;
  bool reflection_hor = false;
  bool reflection_ver = false;
  float alpha = 1.0f;
  // Recolouring of the picture (the colour filter of the scene drawing); the defaults leave it
  // as it is. `alpha` above is the filter's alpha factor. Not part of the stored form.
  float brightness = 0.0f;
  float contrast = 0.0f;
  float saturation = 0.0f;
  float hue = 0.0f;  // one full turn per 2
  bool colorize = false;
  int32_t colorize_color[3] = {};  // red, green, blue of the tint

  // Turns the quad about its centre to the angle (radians), from its unrotated form.
  void set_angle(float new_angle);
  // Places the quad at the position with the size, keeping its rotation.
  void set_rect(const Vector2F& position, const Vector2F& size);

  friend bool operator==(const ObjDrawingImageParams&, const ObjDrawingImageParams&) = default;
};

class ObjDrawingParams {
 public:
  static constexpr uint8_t version = 2;
  static constexpr size_t image_count = 3;

  ObjDrawingParams() = default;
  ObjDrawingParams(int32_t window_index, int32_t plane_index, const Vector2F& pos, int32_t level,
                   bool placed);

  void reset() { *this = ObjDrawingParams(); }

  Position& position() { return m_position; }
  const Position& position() const { return m_position; }
  int32_t window_index() const { return m_position.window_index; }
  int32_t plane_index() const { return m_position.plane_index; }
  const Vector2F& pos() const { return m_position.pos; }
  int32_t level() const { return m_position.level; }
  bool placed() const { return m_position.placed != 0; }
  void set_window_index(int32_t index) { m_position.window_index = index; }
  void set_pos(const Vector2F& pos) { m_position.pos = pos; }
  void set_level(int32_t level) { m_position.level = level; }
  void set_placed(bool placed) { m_position.placed = placed ? 1 : 0; }

  ObjDrawingImageParams& image(size_t i) { return m_images[i]; }
  const ObjDrawingImageParams& image(size_t i) const { return m_images[i]; }
  const std::string& name() const { return m_name; }
  void set_name(std::string name) { m_name = std::move(name); }

  // u8 version 2; window, plane (i32); x, y (f32); level (i32); placed (u8); three quads (eight
  // f32 corners, f32 angle, u8 and u8 mirror flags, f32 alpha); the name as a string.
  void write(io::OStream& out) const;
  // Fails the stream on a version it does not know.
  void read(io::IStream& in);

  friend bool operator==(const ObjDrawingParams&, const ObjDrawingParams&) = default;

 private:
  Position m_position;
  ObjDrawingImageParams m_images[image_count];
  std::string m_name;
};

// The bytes a stored ObjDrawingParams takes at least; list readers bound their counts with it.
inline constexpr size_t obj_drawing_params_min_size = 1 + 4 * 5 + 1 + 3 * (4 * 10 + 2) + 4;

}  // namespace varok::game::logic
