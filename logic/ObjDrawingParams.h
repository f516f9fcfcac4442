#pragma once
// Where and how an object, a place or a dynamic-object state is drawn: its position (window,
// plane, plane coordinates, drawing level, placed flag) with three quads (picture, shadow, light)
// and the light image's name; the quad with its perspective geometry; the picture size and anchor
// a quad is fitted to. The level model stores, compares and streams them; drawers and the editor
// give the carried values of a quad their meaning.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "src/varok/math/Vector.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::game::logic {

using Vector2F = math::Vector2<float>;

using Vector2I = math::Point2<int>;

// The size of a picture in pixels and its anchor as a fraction of it (0, 0 = top-left).
struct ObjDrawingImageParams {
  Vector2F size{128.0f, 128.0f};
  Vector2F pivot{0.5f, 0.5f};

  friend bool operator==(const ObjDrawingImageParams&, const ObjDrawingImageParams&) = default;
};

// One drawing quad: four corners in pixels relative to the anchor (top-left, top-right,
// bottom-right, bottom-left) that need not form a rectangle, and the picture's angle, scale and
// mirroring inside it. Edge k joins the corners (1, 0), (1, 2), (2, 3), (0, 3).
struct ObjDrawingParams {
  static constexpr uint8_t version = 7;
  static constexpr size_t stream_size = 105;
  // How far a corner may lie from the object's position: far beyond any scene, yet small enough
  // that the picture drawn into the quad stays a picture.
  static constexpr float max_coordinate = 16384.0f;

  // A line through a point along a direction.
  struct Line {
    Vector2F point;
    Vector2F direction;
  };

  float values[8] = {};
  uint8_t flag = 0;
  uint8_t block[12] = {};
  bool mirror_x = false;
  bool mirror_y = false;
  float angle = 0.0f;  // radians
  float scale = 1.0f;
  Vector2F corners[4] = {{-64.0f, -64.0f}, {64.0f, -64.0f}, {64.0f, 64.0f}, {-64.0f, 64.0f}};
  Vector2F size{128.0f, 128.0f};
  Vector2F pivot{0.5f, 0.5f};
  bool sized = false;  // fitted to a picture; a drawer fits an unfitted quad first
  // The opacity a dynamic object's transition sets; never stored, as every update of a running
  // transition sets it again and a resting object is opaque.
  float alpha = 1.0f;

  void reset() { *this = ObjDrawingParams(); }

  // The recolouring of the picture that the stored form carries: brightness, contrast,
  // saturation, hue (one turn per 2) and alpha in values 0-4 (0 changes nothing; alpha scales by
  // 1 + alpha), the tint switch in the flag and the tint's red, green and blue in the block.
  float& brightness() { return values[0]; }
  float& contrast() { return values[1]; }
  float& saturation() { return values[2]; }
  float& hue() { return values[3]; }
  float& filter_alpha() { return values[4]; }
  float brightness() const { return values[0]; }
  float contrast() const { return values[1]; }
  float saturation() const { return values[2]; }
  float hue() const { return values[3]; }
  float filter_alpha() const { return values[4]; }
  bool colorize() const { return flag != 0; }
  void set_colorize(bool on) { flag = on ? 1 : 0; }
  int32_t colorize_color(int channel) const;
  void set_colorize_color(int32_t red, int32_t green, int32_t blue);
  ObjDrawingImageParams image_params() const { return {size, pivot}; }

  // The anchor as a fraction of the bounding box of the picture turned by the angle. A picture
  // without extent at that angle keeps its pivot.
  static Vector2F rotated_pivot(const Vector2F& size, float angle, const Vector2F& pivot);
  // Whether the picture of that size turned by the angle has a width and height to divide by.
  static bool has_extent(const Vector2F& size, float angle);
  // The perspective image of the relative point (u, v) of the unit square.
  Vector2F relative_pos(const Vector2F& uv) const;
  // Where a relative point of a w x h picture lands, at the quad's angle.
  Vector2F picture_point(const Vector2F& p, float w, float h) const;
  bool is_rectangle() const;
  static bool sides_valid(const Vector2F& c0, const Vector2F& c1, const Vector2F& c2, const Vector2F& c3);

  // Fits the quad to a picture. False, changing nothing, for a picture without extent.
  bool set_image_params(const ObjDrawingImageParams& params);
  // False (unchanged) when the quad cannot take the new angle or scale.
  bool set_angle(float a);
  bool set_scale(float k);
  bool scale_extents(float sx, float sy, const Vector2F& anchor);
  // Extents: left, right, top, bottom, in units of the quad's width and height.
  bool fit_extents(const float old_extents[4], const float new_extents[4]);
  // Three times as large about the centre, in the perspective sense.
  bool grow();
  void move_edge(int k, float m1, float m2);
  void stretch_edge(int k, float x) { move_edge(k, x, -x); }
  void slide_edge(int k, float x) { move_edge(k, x, x); }

  Line edge_line(int k) const;
  static int edge_of_corners(int a, int b);
  // The corner pair of diagonal 0 (1, 3) or 1 (0, 2).
  static std::pair<int, int> diagonal(int i);
  Line vanishing_line(int pair, const Vector2F& point) const;

  friend bool operator==(const ObjDrawingParams&, const ObjDrawingParams&) = default;
};

// Corners of a quad around the anchor for a picture of the size and pivot.
void default_corners(const Vector2F& size, const Vector2F& pivot, Vector2F corners[4]);

// Version 7, 105 bytes; every older version reads with the defaults of what it lacks. A read
// quad that is not plausible fails the stream: only damage makes one.
void write(io::OStream& out, const ObjDrawingParams& params);
void read(io::IStream& in, ObjDrawingParams& params);
// Every value a number and every corner within max_coordinate.
bool plausible(const ObjDrawingParams& params);

// An object's place in the scene. The first field is the window the object stands in (a
// differences level has two).
class Position {
 public:
  static constexpr uint8_t version = 2;

  Position() = default;
  Position(int32_t window, int32_t plane, const Vector2F& point, int32_t drawing_level, bool is_placed)
      : window_index(window), plane_index(plane), pos(point), level(drawing_level), placed(is_placed ? 1 : 0) {}

  void set_window_index(int32_t index) { window_index = index; }
  const std::string& light_file_name() const { return m_light_file_name; }
  void set_light_file_name(std::string name) { m_light_file_name = std::move(name); }
  // Window, plane, point, level and placed flag agree.
  bool same_spot(const Position& other) const {
    return window_index == other.window_index && plane_index == other.plane_index && pos == other.pos &&
           level == other.level && placed == other.placed;
  }

  int32_t window_index = 0;
  int32_t plane_index = -1;  // -1: not placed on any plane
  Vector2F pos;
  int32_t level = 0;  // a higher level lies above a lower one on the same plane
  uint8_t placed = 0;  // 1 in positions built from level data; only placed objects are drawn
  ObjDrawingParams image;
  ObjDrawingParams shadow;
  ObjDrawingParams light;

  friend bool operator==(const Position&, const Position&) = default;

 private:
  std::string m_light_file_name;
};

// Version 2; version 0 lacks the light file name and light quad, version 1 the light quad.
void write(io::OStream& out, const Position& position);
void read(io::IStream& in, Position& position);

// The bytes a stored Position takes at least (version 0); list readers bound their counts with it.
inline constexpr size_t position_min_size = 1 + 4 * 5 + 1 + 2 * (1 + 20 + 8 + 1 + 12 + 32);


// Bit vectors of level objects: a version byte, a count, a byte per bit.
void write_bits(io::OStream& out, const std::vector<bool>& bits);
// A count beyond the bytes left fails the stream; a failed stream leaves the vector empty.
void read_bits(io::IStream& in, std::vector<bool>& bits);

}  // namespace varok::game::logic
