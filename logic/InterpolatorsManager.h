#pragma once
// Three curves that play together: a position path and an angle and an alpha curve, built from
// their key lists, with a common time range and a play time. Dynamic objects play their
// transitions with it; coins and brush strokes fly and paint along it.
#include <memory>
#include <string>
#include <utility>

#include "src/varok/g/CurveKeys.h"
#include "src/varok/math/Vector.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::gleam {
class XmlAttributesReader;
namespace xml {
struct Node;
}
}  // namespace varok::gleam

namespace varok::game::logic {
class InterpolatorsManager;
}

namespace varok::io {
// u8 version 0, the key lists, the current position, angle and alpha, u8 0 and the range, the
// play time.
void write_interpolators_manager(OStream& out, const game::logic::InterpolatorsManager& manager);
// The curves are built again from the keys but not evaluated: the values are those read. False
// on failure.
bool read_interpolators_manager(IStream& in, game::logic::InterpolatorsManager& manager);
}  // namespace varok::io

namespace varok::game::logic {

class InterpolatorsManager {
 public:
  InterpolatorsManager();
  InterpolatorsManager(const InterpolatorsManager& other);
  InterpolatorsManager& operator=(const InterpolatorsManager& other);
  ~InterpolatorsManager();

  // Replaces the keys; the range becomes theirs and the play time 0, then the curves are
  // evaluated.
  void set_curves(const g::CurveKeys& keys);
  // Evaluates while the play time has not passed the range's end; after that the values stay.
  void update(float dt);
  void restart();

  float time() const;
  math::Vector2<float> position() const;
  float angle() const;
  float alpha() const;
  const g::CurveKeys& position_keys() const;
  std::pair<float, float> range() const;

  // No key in the position, angle or alpha curve.
  bool empty() const;
  bool no_angles() const;
  bool no_alphas() const;
  // The range is empty or the play time has passed its end.
  bool is_finished() const;

  // From the first and the last key of each list (only those), (1, -1) without keys.
  static std::pair<float, float> time_range(const g::CurveKeys& keys);
  static bool empty_range(const g::CurveKeys& keys);
  static bool equal(const g::CurveKeys& a, const g::CurveKeys& b) { return a == b; }
  // The lists of path + "/positions", "/angles" and "/alphas", each of its "point" + n elements
  // (from 0, to the first without "time" or "value"); a position is "x;y".
  static void load_xml(const gleam::XmlAttributesReader& reader, const std::string& path, g::CurveKeys& keys);

  friend void io::write_interpolators_manager(io::OStream& out, const InterpolatorsManager& manager);
  friend bool io::read_interpolators_manager(io::IStream& in, InterpolatorsManager& manager);

 private:
  struct Impl;
  void evaluate();
  void rebuild_curves();

  std::unique_ptr<Impl> m_impl;
};

}  // namespace varok::game::logic

namespace varok::g {
// A key-frame list from path + "/key_" + n (from 0, to the first without "time" or "value").
bool read_key_frames(ValueKeys& keys, const gleam::XmlAttributesReader& reader, const std::string& path);
// Each key as a child "key_" + n of the node with the attributes "time" and "value".
void write_key_frames(const ValueKeys& keys, gleam::xml::Node& node);
}  // namespace varok::g
