/*
 * Projects points onto a tilted plate and back to the screen, which is how a flat shape on the
 * screen gets its shadow. The screen is the plane z = 0 with the eye in front of its centre.
 * shadow_to_screen follows the light from a screen point to the plate and hands the hit to
 * to_screen, which follows the line from the eye through it back to z = 0. read must come first,
 * as it supplies the unit normal, the light, the eye's distance and the screen size; the plate
 * passes through origin, which read leaves alone.
 */
#include "minigames/pick_lock/Projection.h"

#include <cmath>
#include <cstdlib>

#include "Core/MiniGamesXml.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "src/varok/Bounded.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::pick_lock {

namespace {

using game::gui::MiniGameSettingsError;

// Below this a scene's projection would divide by (almost) nothing.
constexpr float kParallel = 1e-3f;

// Three numbers, each within the scene's place range (a direction far out would overflow its length
// into infinity); a text that is not three such numbers raises the settings error.
math::Vector3 read_vector3(const gleam::XmlAttributesReader& reader, const std::string& key) {
  game::gui::attr_string_required(reader, key);
  float v[3] = {};
  game::gui::attr_numbers(reader, key, v, bounds::place_f);
  return {v[0], v[1], v[2]};
}

math::Vector2<float> screen_point(const math::Vector3& p) { return {p.x, p.y}; }

}  // namespace

float dot(const math::Vector3& a, const math::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

math::Vector3 cross(const math::Vector3& a, const math::Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A plane holds the points p with dot(p, normal) + d = 0; putting the line into that gives t. From
// (0, 0, 5) along (0, 0, -1) to z = 0, a is -1 and t is -5, which lands on (0, 0, 0). The line
// runs both ways without end, so a hit may lie behind its point, and the length of the direction
// does not matter.
std::optional<math::Vector3> intersect(const Line3& line, const Plane3& plane) {
  const float a = dot(line.direction, plane.normal);
  if (a == 0) return std::nullopt;
  const float t = (dot(line.point, plane.normal) + plane.d) / a;
  return line.point - t * line.direction;
}

void Projection::read(const gleam::XmlAttributesReader& reader, const std::string& key) {
  const std::string normal_key = key + "/plane/@normal";
  const std::string light_key = key + "/light_source/@axis";
  const std::string eye_key = key + "/eye/@dist_to_screen";
  const math::Vector3 n = read_vector3(reader, normal_key);
  const math::Vector3 light = read_vector3(reader, light_key);
  if (!reader.exists(eye_key)) expect_failed(("Not exists value for: " + eye_key).c_str());
  eye_distance = game::gui::attr_float(reader, eye_key, {0.0f, 100000.0f});
  // Lengths are tested before normalizing, which would otherwise divide by almost nothing.
  if (n.length() < kParallel)
    throw MiniGameSettingsError("The lock plate's normal has no length", normal_key, reader.value(normal_key));
  if (light.length() < kParallel)
    throw MiniGameSettingsError("The light has no direction", light_key, reader.value(light_key));
  normal = n.normalized();
  light_axis = light.normalized();
  // The plate's upward axis is found along the eye's axis, and every shadow along the light: a
  // plate parallel to either has no such point.
  if (std::fabs(normal.z) < kParallel)
    throw MiniGameSettingsError("The lock plate is seen edge on: its normal lies in the screen", normal_key,
                                reader.value(normal_key));
  // Both vectors have unit length by now, so the product is the cosine between them and the limit
  // does not depend on how long the configured vectors were.
  if (std::fabs(dot(normal, light_axis)) < kParallel)
    throw MiniGameSettingsError("The light runs along the lock plate", light_key, reader.value(light_key));
  if (!std::isfinite(eye_distance) || eye_distance <= 0)
    throw MiniGameSettingsError("The eye stands in front of the screen (a distance above 0)", eye_key,
                                reader.value(eye_key));
  // The size is taken once here, so the eye's place follows a changed screen size only after
  // another read.
  screen_size = {static_cast<float>(gleam::config_keys::screen_lx.value()),
                 static_cast<float>(gleam::config_keys::screen_ly.value())};
}

math::Vector3 Projection::eye() const { return {screen_size.x * 0.5f, screen_size.y * 0.5f, eye_distance}; }

Plane3 Projection::plane() const {
  const float length = normal.length();
  // A normal of no length falls back to a plate parallel to the screen at the origin's depth.
  // Otherwise d is chosen so that the origin itself satisfies the plane's equation.
  if (length == 0) return {{0, 0, 1}, -origin.z};
  return {normal * (1 / length), -dot(normal, origin) / length};
}

math::Vector3 Projection::axis_v() const {
  // Takes the point one unit above the origin (y grows downwards) and slides it along z onto the
  // plate. For the normal (0, 0.6, 0.8) it moves by 0.75 in z, and the axis becomes (0, -0.8,
  // 0.6).
  const std::optional<math::Vector3> up = intersect({origin - math::Vector3{0, 1, 0}, {0, 0, 1}}, plane());
  if (!up) {
    expect_failed("ok");
    return {0, -1, 0};
  }
  return (*up - origin).normalized();
}

// The order of the factors fixes the side: for a plate facing straight out, with v = (0, -1, 0)
// and normal (0, 0, 1), u is (-1, 0, 0) and points left.
math::Vector3 Projection::axis_u() const { return cross(axis_v(), normal); }

math::Vector3 Projection::plane_point(float u, float v) const { return origin + u * axis_u() + v * axis_v(); }

math::Vector2<float> Projection::to_screen(const math::Vector3& p) const {
  const math::Vector3 from = eye();
  // Points on the screen plane map to themselves, and those behind it draw in towards the centre:
  // with the eye at 1000, a point at z = -250 and 100 off centre appears 80 off centre. A point
  // level with the eye has no image; that is reported and its own x and y are returned.
  const std::optional<math::Vector3> hit = intersect({from, p - from}, {{0, 0, 1}, 0});
  if (!hit) {
    expect_failed("ok");
    return screen_point(p);
  }
  if (std::fabs(hit->z) >= 0.001f) expect_failed("abs(res_3d.z()) < 0.001f");
  return screen_point(*hit);
}

math::Vector2<float> Projection::shadow_to_screen(math::Vector2<float> s) const {
  // A plate lying in z = 0 and facing the viewer gives each point back unchanged; the offset of a
  // shadow comes from the plate's tilt or its distance from the screen.
  const std::optional<math::Vector3> hit = intersect({{s.x, s.y, 0}, light_axis}, plane());
  if (!hit) {
    expect_failed("ok");
    return s;
  }
  return to_screen(*hit);
}

// Outlines a square of 200 units about the origin in the current colour, then draws u in red, v in
// green and the normal in blue, each 100 units long, and restores the colour.
void Projection::draw_debug(Gleam::Graphics& g) const {
  const math::Vector2<float> corners[4] = {
      to_screen(plane_point(-100, -100)), to_screen(plane_point(-100, 100)), to_screen(plane_point(100, 100)),
      to_screen(plane_point(100, -100))};
  for (int i = 0; i < 4; ++i) {
    const math::Vector2<float> a = corners[i];
    const math::Vector2<float> b = corners[(i + 1) % 4];
    g.DrawLine(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y));
  }
  const Gleam::Color before = g.GetColor();
  const math::Vector2<float> from = to_screen(origin);
  g.SetColor(Gleam::Color(255, 0, 0));
  draw_arrow(g, from, to_screen(origin + 100 * axis_u()));
  g.SetColor(Gleam::Color(0, 255, 0));
  draw_arrow(g, from, to_screen(origin + 100 * axis_v()));
  g.SetColor(Gleam::Color(0, 0, 255));
  draw_arrow(g, from, to_screen(origin + 100 * normal));
  g.SetColor(before);
}

void draw_arrow(Gleam::Graphics& g, math::Vector2<float> p, math::Vector2<float> q) {
  const math::Vector2<float> shaft = q - p;
  // Too short a shaft has no usable direction: normalizing one of length 0 would divide by zero.
  // Such an arrow is left out altogether.
  if (shaft.length_squared() <= 1) return;
  const math::Vector2<float> along = shaft.normalized();
  const math::Vector2<float> across{along.y, -along.x};
  auto line = [&g](math::Vector2<float> a, math::Vector2<float> b) {
    g.DrawLine(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y));
  };
  line(p, q);
  // The head keeps its size whatever the shaft's length: for an arrow from (0, 0) to (50, 0) its
  // strokes start at (40, 3) and (40, -3).
  line(q - 10.0f * along - 3.0f * across, q);
  line(q - 10.0f * along + 3.0f * across, q);
}

}  // namespace varok::pick_lock
