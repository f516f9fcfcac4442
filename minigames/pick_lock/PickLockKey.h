#pragma once
// The pick lock's key: caught near its shaft, turned about the keyhole by the mouse going round it
// and pushed in or drawn out by the mouse going towards or away from it. Each iteration of the lock
// asks for a turn to its angle while the depth is held, then a push by its depth while the angle
// is held; leaving the held quantity's band is a foul that sends the key back to its start.
#include <memory>

#include "logic/Mover1D.h"
#include "minigames/pick_lock/PickLockSettings.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Gleam

namespace varok::gleam {
class TextSpot;
}

namespace varok::pick_lock {

class PickLock;

inline constexpr float kTwoPi = 6.2831855f;

// Brought into [0, 2π).
float wrap_angle(float angle);
// The smaller way round between two angles, 0 to π.
float circular_distance(float a, float b);
// The angle itself when it lies in the arc from first to second (with growing angle, wrapping
// through 0 when second < first), else the arc end nearer round the circle (the second on a tie);
// wrapped into [0, 2π).
float clamp_to_arc(float angle, math::Vector2<float> arc);
// The signed turn from one angle to another the shorter way.
float shortest_turn(float from, float to);
// Within the band (low, high) the deviation over the band's width, else 0.
float warning_factor(float deviation, float low, float high);

class PickLockKey {
 public:
  enum State : int { free = 0, held = 1, returning = 2 };

  explicit PickLockKey(PickLock& owner);
  ~PickLockKey();
  PickLockKey(const PickLockKey&) = delete;
  PickLockKey& operator=(const PickLockKey&) = delete;

  // The start pose, no iteration done, the first turn asked for.
  void reset();
  // Catches the key when the mouse is near its shaft.
  void press();
  void release();
  void update(float dt);
  void draw(Gleam::Graphics& g);

  bool near_mouse() const;
  // The iteration's target angle and depth.
  float target_angle() const;
  float target_depth() const;
  // The held quantity's deviation and its warning band while held; 0 otherwise.
  float warning_factor() const;
  bool in_warning_band() const;

  State state() const { return m_state; }
  float angle() const { return m_angle; }
  float depth() const { return m_depth; }
  unsigned count() const { return m_count; }
  KeyAction action() const { return m_action; }
  // The key picture's length (0 without one); the key's visible part reaches this far less its
  // depth out of the keyhole.
  float length() const;
  float width() const;
  // The end of the key's visible part.
  math::Vector2<float> tip() const;
  const std::shared_ptr<Gleam::Image>& image() const { return m_image; }
  const std::shared_ptr<Gleam::Image>& action_hint_image() const { return m_action_hint_image; }
  gleam::TextSpot& hint_text() { return *m_hint_text; }
  const math::Vector2<float>& grip_offset() const { return m_grip_offset; }

  // Tests put the key into a pose.
  void set_pose(float angle, float depth);

 private:
  void foul();
  void success();
  void update_action_hint();
  void check_iteration();
  void draw_tolerances(Gleam::Graphics& g) const;
  const PickLockSettings& settings() const;

  PickLock& m_owner;
  bool m_building = false;
  State m_state = free;
  std::shared_ptr<Gleam::Image> m_image;
  std::shared_ptr<Gleam::MemoryImage> m_silhouette;
  float m_angle = 0;
  float m_depth = 0;
  math::Vector2<float> m_grip_offset;
  float m_grip_distance = 0;
  math::Point2<int> m_last_mouse;
  unsigned m_count = 0;
  KeyAction m_action = KeyAction::rotation;
  game::lib::Mover1D m_angle_return;
  game::lib::Mover1D m_depth_return;
  std::unique_ptr<gleam::TextSpot> m_hint_text;
  std::shared_ptr<Gleam::Image> m_action_hint_image;
};

}  // namespace varok::pick_lock
