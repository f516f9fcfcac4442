#pragma once
// The door handle beside the pick lock: a frame animation whose frame is moved by hand. It swings
// back and forth as a warning while the key is near the edge of its band, advances by a few frames
// with every successful action, and falls back to its first rest frame after a foul.
#include <memory>

#include "Core/UniversalDrawer.h"
#include "logic/Mover1D.h"

namespace Gleam {
class Graphics;
class Image;
}  // namespace Gleam

namespace varok::pick_lock {

class PickLock;

class PickLockDoorHandle {
 public:
  enum State : int { at_rest = 0, warning = 1, success = 2, foul_return = 3 };

  explicit PickLockDoorHandle(PickLock& owner);
  ~PickLockDoorHandle();
  PickLockDoorHandle(const PickLockDoorHandle&) = delete;
  PickLockDoorHandle& operator=(const PickLockDoorHandle&) = delete;

  void update(float dt);
  void draw(Gleam::Graphics& g);
  void success_click();
  void foul();

  // The frame at rest after the successes so far.
  unsigned base_frame() const;
  State state() const { return m_state; }
  unsigned clicks() const { return m_clicks; }
  int warning_phase() const { return m_warning_phase; }
  // The drawer's frame number.
  float frame() const;
  // The animation's frames; 0 without animation data.
  unsigned frame_count() const { return m_frame_count; }
  const game::lib::UniversalDrawer& drawer() const { return m_drawer; }

 private:
  void show_frame(float frame);

  PickLock& m_owner;
  State m_state = at_rest;
  std::shared_ptr<Gleam::Image> m_image;
  game::lib::UniversalDrawer m_drawer;
  game::lib::Mover1D m_frame_motion;
  int m_warning_phase = -1;
  unsigned m_clicks = 0;
  unsigned m_frame_count = 0;
};

}  // namespace varok::pick_lock
