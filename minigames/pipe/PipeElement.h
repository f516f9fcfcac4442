#pragma once
// One cell's piece of the pipe game. A fixed piece only rests; a turnable one, pressed while it
// rests, lifts (its raised picture grows), plays its turn picture a quarter turn at a time (more
// presses of the same button during the turn queue up to three more quarters, the other button
// cancels them), lowers, and rests again in its new rotation. A resting piece that the flow of a
// required pair reaches lights up.
#include <array>
#include <memory>
#include <vector>

#include "minigames/pipe/PipeSettings.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class Image;
}  // namespace Gleam

namespace varok::pipe {

class PipeConnection;

class PipeElement {
 public:
  enum State : int { idle = 0, lifting = 1, turning = 2, lowering = 3 };
  // Direction of a turn: clockwise (the select button) or counterclockwise (the context button).
  enum Direction : int { clockwise = 0, counterclockwise = 1 };

  // Loads the piece's pictures through the game's cache: a turnable piece its four turn pictures
  // (their frames in rows_in_animations rows), the down, up and activation pictures; a fixed one
  // the down and activation pictures only.
  PipeElement(PipeConnection& owner, math::Point2<int> cell, const PipeElementKind& kind, bool rotatable,
              unsigned rotation);
  ~PipeElement();
  PipeElement(const PipeElement&) = delete;
  PipeElement& operator=(const PipeElement&) = delete;

  // Whether the press was taken: a resting turnable piece starts a turn (its sound, the settings'
  // on_turn); a turning one queues another quarter in the same direction (up to three) or, for
  // the other direction, drops what was queued. A fixed, lifting or lowering piece takes none.
  bool press(int direction);
  void update(float dt);
  void draw(Gleam::Graphics& g);

  int state() const { return m_state; }
  bool rotatable() const { return m_rotatable; }
  unsigned rotation() const { return m_rotation; }
  void set_rotation(unsigned rotation) { m_rotation = rotation % 4; }
  int queued() const { return m_queued; }
  int direction() const { return m_direction; }
  float lift_scale() const { return m_lift_scale; }
  // 0 dark to 255 fully lit.
  float activation() const { return m_activation; }
  // The scale at which the raised picture covers the resting picture's area.
  float rest_scale() const { return m_rest_scale; }
  math::Point2<int> cell() const { return m_cell; }
  const PipeElementKind& kind() const { return m_kind; }
  // The turn picture's spot of a rotation (it shows the turn from that rotation to the next).
  const gleam::AnimationSpot& turn_spot(unsigned rotation) const { return m_turn_spots[rotation % 4]; }
  const gleam::AnimationSpot& lift_spot() const { return m_lift_spot; }
  // The picture of the piece at rest; null when it did not load.
  const Gleam::Image* resting_picture() const { return m_images[4].get(); }

  bool is_end(int side) const { return m_kind.is_end(m_rotation, side); }
  bool is_open(int side) const { return m_kind.is_open(m_rotation, side); }
  std::vector<int> linked_sides(int side) const { return m_kind.linked_sides(m_rotation, side); }
  template <class Visit>
  void for_each_linked_side(int side, Visit visit) const {
    m_kind.for_each_linked_side(m_rotation, side, visit);
  }

 private:
  void start_turn_spot();
  math::Vector2<float> centre() const;

  PipeConnection& m_owner;
  math::Point2<int> m_cell;
  PipeElementKind m_kind;
  bool m_rotatable;
  // Turn pictures 0 to 3, then down, up and activation.
  std::array<std::shared_ptr<Gleam::Image>, 7> m_images;
  std::array<gleam::AnimationSpot, 4> m_turn_spots;
  gleam::AnimationSpot m_lift_spot;
  unsigned m_rotation;
  int m_state = idle;
  float m_lift_scale = 0;
  int m_queued = 0;
  int m_direction = clockwise;
  float m_activation = 0;
  float m_rest_scale = 1;
};

}  // namespace varok::pipe
