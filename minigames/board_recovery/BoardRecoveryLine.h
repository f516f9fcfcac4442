#pragma once
// One faded line of the board: two end markers and an indicator. A press over one of its ends
// starts an attempt there; each update the brush paints on to the cursor, and the attempt fails
// when the brush's centre leaves the line's pixels or the button is let go. Reaching the other end
// with the attempt still running completes the line and lights its indicator.
#include <array>
#include <memory>
#include <string>

#include "minigames/board_recovery/BrushEffect.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
}

namespace varok::board_recovery {

class BoardRecovery;

class BoardRecoveryLine {
 public:
  enum State : int { state_waiting = 0, state_process = 1, state_complete = 2 };

  class End {
   public:
    End(BoardRecoveryLine& line, int index) : m_line(&line), m_end_index(index) {}
    // The top-left corner of the marker.
    math::Point2<int> position() const;
    // The marker's picture of the suffix ("-normal" and the like); empty when missing.
    std::string marker_name(const char* suffix) const;
    // Inside the rectangle of the "-normal" marker at the position: left and top edges in, right
    // and bottom out.
    bool mouse_over() const;
    int index() const { return m_end_index; }

   private:
    BoardRecoveryLine* m_line;
    int m_end_index;
  };

  BoardRecoveryLine(BoardRecovery& game, size_t index);
  ~BoardRecoveryLine();
  BoardRecoveryLine(const BoardRecoveryLine&) = delete;
  BoardRecoveryLine& operator=(const BoardRecoveryLine&) = delete;

  void update(float dt);
  void draw(Gleam::Graphics& g);
  void on_lbutton_press();
  void on_lbutton_release();
  // Back to waiting; the brush stops painting.
  void reset();
  void complete();

  State state() const { return m_state; }
  size_t index() const { return m_index; }
  // Whether a pixel of end 0's marker is joined to one of end 1's by pixels of the band whose eight
  // neighbours are of the band too: a way the brush's centre line can follow, from pixel to pixel,
  // without coming within a pixel of the band's edge.
  bool traceable() const;
  int active_end() const { return m_active_end; }
  const End& end(int index) const { return *m_ends[static_cast<size_t>(index)]; }
  const BrushEffect& brush() const { return m_brush_effect; }
  BoardRecovery& game() const { return m_owner; }

 private:
  math::Vector2<float> mouse() const;

  BoardRecovery& m_owner;
  size_t m_index;
  State m_state = state_waiting;
  std::array<std::unique_ptr<End>, 2> m_ends;
  int m_active_end = 0;
  BrushEffect m_brush_effect;
  game::lib::BrushParams m_brush_params;
};

}  // namespace varok::board_recovery
