#pragma once
// Water leaking from an open connection while the pipe is tested: drops that leave the
// connection's pixel run at random points and fly outward from the piece, a fixed number a
// second (the fraction carried over), each living for its play time. The drops are the scene's
// spot renderers, drawn also without the 3D device.
#include <memory>

#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
}

namespace varok::game::gui {
class TimedSpotRenderers;
}

namespace varok::pipe_move {

class PipeMove;
using Point2I = math::Point2<int>;

class PipeLeak {
 public:
  // start and end: the first and last pixel of the connection in the game's coordinates;
  // direction: the outward normal of its side.
  PipeLeak(Point2I start, Point2I end, Point2I direction, PipeMove& owner);
  ~PipeLeak();
  PipeLeak(const PipeLeak&) = delete;
  PipeLeak& operator=(const PipeLeak&) = delete;

  void update(float dt);
  void draw(Gleam::Graphics& g);

  Point2I start() const { return m_start; }
  Point2I end() const { return m_end; }
  Point2I direction() const { return m_direction; }
  const game::gui::TimedSpotRenderers& drops() const { return *m_drops; }

 private:
  void emit();

  PipeMove& m_owner;
  Point2I m_start;
  Point2I m_end;
  Point2I m_direction;
  std::unique_ptr<game::gui::TimedSpotRenderers> m_drops;
  float m_accumulator = 0;
};

}  // namespace varok::pipe_move
