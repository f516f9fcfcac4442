/*
 * Turns a few points into a smooth curve keyed by distance and moves a position along it. The
 * first update() after an area change builds a path, so the area and motion must be set by then;
 * later updates build a fresh random one from the current position whenever the next step would
 * reach the end. fly_to() swaps in a two-point path and ends that renewal.
 */
#include "Gui/scene/FlightPath.h"

namespace varok::game::gui {

void measure_path(const std::vector<PathPoint>& points, float min_step, g::CubicVector2Interpolator& path) {
  path.clear();
  if (points.empty()) return;
  g::CubicVector2Interpolator straight;
  float t = 0;
  straight.add_key(points[0], 0);
  for (size_t i = 1; i < points.size(); ++i) {
    t += (points[i] - points[i - 1]).length();
    straight.add_key(points[i], t);
  }
  // For a straight length of 500 the step is 0.005; with a min_step of 0.01 the coarser 0.01 is
  // used.
  float step = t / 100000.0f;
  if (min_step >= step) step = min_step;
  path.add_key(points[0], 0);
  straight.prepare();
  for (size_t j = 1; j < points.size(); ++j) {
    const float begin = straight.key_time(j - 1);
    const float end = straight.key_time(j);
    PathPoint previous = points[j - 1];
    float length = 0;
    // A step that no longer moves the time (a zero step) ends the sampling of the segment.
    for (float s = begin + step; s < end && s > begin; s += step) {
      // Sampling runs on the provisional curve, whose keys are straight-line lengths; the chords
      // between samples add up to the segment's real length.
      const PathPoint sample = straight.segment_value(j, s);
      length += (sample - previous).length();
      previous = sample;
    }
    length += (points[j] - previous).length();
    path.add_key(points[j], path.key_time(j - 1) + length);
  }
}

FlightPath::FlightPath(float min_step) : m_min_step(min_step) {}

void FlightPath::set_area(const PathPoint& p0, const PathPoint& p1, const PathPoint& p2) {
  m_area.set(p0, p1, p2);
  m_curve.clear();
}

void FlightPath::set_area_rect(float left, float top, float right, float bottom) {
  set_area({left, top}, {right, top}, {right, bottom});
}

void FlightPath::set_motion(float speed, int num_points) {
  m_speed = speed;
  m_num_points = num_points;
}

void FlightPath::build() {
  m_time = 0;
  std::vector<PathPoint> points;
  for (int i = 0; i < m_num_points; ++i) {
    if (i == 0) {
      points.push_back(m_position);
    } else if (m_has_end && i == m_num_points - 1) {
      points.push_back(m_end);
    } else {
      points.push_back(m_area.random_point(0, 0));
    }
  }
  measure_path(points, m_min_step, m_curve);
}

void FlightPath::update(float dt) {
  const float d = m_speed * dt;
  if (m_curve.key_count() == 0) build();
  if (m_curve.key_count() == 0) return;
  // With the end at 100, m_time at 98 and a step of 3, the new path starts here and m_time becomes
  // 3.
  if (!m_final && m_curve.keys().back().time <= m_time + d) build();
  m_time += d;
  if (m_curve.keys().back().time > m_time) m_position = m_curve.value(m_time);
}

void FlightPath::fly_to(const PathPoint& point) {
  m_has_end = true;
  m_end = point;
  m_num_points = 2;
  build();
  m_final = true;
}

bool FlightPath::is_finished() const {
  return m_final && (m_curve.key_count() == 0 || !(m_curve.keys().back().time > m_time));
}

}  // namespace varok::game::gui
