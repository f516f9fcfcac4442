#pragma once
// Flying at an even speed along smooth random paths inside a placement area: the fairy wanders
// over the play area this way until it is sent to the tip button, and the fouls' ghosts share the
// path measuring. A path's key times are lengths measured along the curve itself, not along the
// straight lines between its points, so moving the time at the speed moves the object at it.
#include <vector>

#include "logic/PlacementArea.h"
#include "src/varok/g/CubicInterpolator.h"

namespace varok::game::gui {

using PathPoint = math::Vector2<float>;

// The smooth curve through the points with each key at its length measured along the curve from
// the first point. The sampling step is a 100000th of the straight-line length, never finer than
// min_step: a path costs at most about 100000 curve evaluations.
void measure_path(const std::vector<PathPoint>& points, float min_step, g::CubicVector2Interpolator& path);

class FlightPath {
 public:
  // min_step: the application's update step in seconds; no path is sampled finer.
  explicit FlightPath(float min_step);

  void set_position(const PathPoint& p) { m_position = p; }
  const PathPoint& position() const { return m_position; }
  // The fourth corner is p0 + p2 - p1. The current path is dropped.
  void set_area(const PathPoint& p0, const PathPoint& p1, const PathPoint& p2);
  void set_area_rect(float left, float top, float right, float bottom);
  // Needed before the first update.
  void set_motion(float speed, int num_points);
  void set_speed(float speed) { m_speed = speed; }
  float speed() const { return m_speed; }
  void update(float dt);
  // The last path: straight from where the object is to the point.
  void fly_to(const PathPoint& point);
  bool is_finished() const;
  const g::CubicVector2Interpolator& curve() const { return m_curve; }
  // The distance travelled along the current path.
  float time() const { return m_time; }

 private:
  void build();

  lib::PlacementArea m_area;
  PathPoint m_position;
  float m_speed = 0;
  g::CubicVector2Interpolator m_curve;
  float m_time = 0;
  int m_num_points = 0;
  bool m_final = false;
  float m_min_step;
  bool m_has_end = false;
  PathPoint m_end;
};

}  // namespace varok::game::gui
