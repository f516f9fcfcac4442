#pragma once
// One cell of the rotation puzzle: its part of the picture at rest, at rest under the cursor and
// raised. A turn lifts it (the raised picture grows to its own size), turns it a quarter with an
// accelerated move, and settles it, which changes its rotation by one; presses while it moves
// start nothing.
#include <memory>

#include "logic/Mover1D.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class Image;
}  // namespace Gleam

namespace varok::puzzle_rotation {

class PuzzleRotation;

class PuzzleRotationElement {
 public:
  enum State : int { idle = 0, lifting = 1, turning = 2, settling = 3 };
  // A turn by the select button adds a quarter, one by the context button takes one away.
  enum Direction : int { forward = 0, backward = 1 };

  // Loads graphics_dir/Elements/<column>_<row>_down, _down_active and _up through the game's
  // store; a missing one is reported.
  PuzzleRotationElement(PuzzleRotation& owner, math::Point2<int> cell, int rotation);
  ~PuzzleRotationElement();
  PuzzleRotationElement(const PuzzleRotationElement&) = delete;
  PuzzleRotationElement& operator=(const PuzzleRotationElement&) = delete;

  // A resting cell starts a turn (its sound) and says true; a turning one says true and starts
  // nothing; a lifting or settling one says false.
  bool turn(int direction);
  void update(float dt);
  void draw(Gleam::Graphics& g);

  math::Vector2<float> centre() const;
  math::Point2<int> cell() const { return m_cell; }
  int rotation() const { return m_rotation; }
  void set_rotation(int rotation) { m_rotation = rotation; }
  int state() const { return m_state; }
  int direction() const { return m_direction; }
  float progress() const { return m_progress; }
  float rest_scale() const { return m_rest_scale; }
  const game::lib::Mover1D& motion() const { return m_motion; }
  const gleam::AnimationSpot& spot() const { return m_spot; }

 private:
  int step() const { return m_direction == forward ? 1 : -1; }

  PuzzleRotation& m_owner;
  math::Point2<int> m_cell;
  std::shared_ptr<Gleam::Image> m_image_down;
  std::shared_ptr<Gleam::Image> m_image_down_active;
  std::shared_ptr<Gleam::Image> m_image_up;
  gleam::AnimationSpot m_spot;
  int m_rotation;
  int m_state = idle;
  float m_progress = 0;
  int m_direction = forward;
  game::lib::Mover1D m_motion;
  float m_rest_scale = 1;
};

}  // namespace varok::puzzle_rotation
