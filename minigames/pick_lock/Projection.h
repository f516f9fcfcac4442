#pragma once
// The small scene in which the pick lock's key casts its shadow: the lock plate is a plane tilted in
// space through the keyhole, a directional light shines onto it, and an eye in front of the screen
// looks at it. Screen coordinates are the game's pixels (x right, y down); the screen is the plane
// z = 0 and z grows towards the viewer.
#include <optional>
#include <string>

#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
}

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::pick_lock {

float dot(const math::Vector3& a, const math::Vector3& b);
math::Vector3 cross(const math::Vector3& a, const math::Vector3& b);

// The points p with n·p + d = 0.
struct Plane3 {
  math::Vector3 normal;
  float d = 0;
};

struct Line3 {
  math::Vector3 point;
  math::Vector3 direction;
};

// Empty when the line runs parallel to the plane.
std::optional<math::Vector3> intersect(const Line3& line, const Plane3& plane);

class Projection {
 public:
  // "/plane/@normal" and "/light_source/@axis" (three numbers separated by ";", normalised) and
  // "/eye/@dist_to_screen" under the key; the screen's size from the configuration. A scene whose
  // projections do not exist raises MiniGameSettingsError: a normal or light of no length, a plate
  // seen edge on (parallel to the eye's axis), a light along the plate, an eye not in front of the
  // screen.
  void read(const gleam::XmlAttributesReader& reader, const std::string& key);
  void set_origin(math::Vector2<float> point) { origin = {point.x, point.y, 0}; }

  math::Vector3 eye() const;
  Plane3 plane() const;
  // The plate's upward and sideways directions.
  math::Vector3 axis_v() const;
  math::Vector3 axis_u() const;
  math::Vector3 plane_point(float u, float v) const;
  // Where the eye sees a point of space on the screen.
  math::Vector2<float> to_screen(const math::Vector3& p) const;
  // Where the eye sees the shadow that a point of the screen plane casts on the plate.
  math::Vector2<float> shadow_to_screen(math::Vector2<float> s) const;
  // The plate's outline and its three axes, for the developer.
  void draw_debug(Gleam::Graphics& g) const;

  math::Vector3 normal{0, 0, 1};
  math::Vector3 origin;
  math::Vector3 light_axis{0, 0, 1};
  float eye_distance = 1000;
  math::Vector2<float> screen_size{1024, 768};
};

// An arrow from p to q in the colour: the shaft and two barbs at q; nothing when shorter than a
// pixel.
void draw_arrow(Gleam::Graphics& g, math::Vector2<float> p, math::Vector2<float> q);

}  // namespace varok::pick_lock
