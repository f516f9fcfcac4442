#pragma once
// A ghost of the fouls penalty: an animated picture that wanders on smooth random paths inside a
// placement area, with pauses between paths, hurrying while the bad-click meter fills. A foul
// lets the last small ghost of the head-up display's box grow into the big ghost that flies over
// the play field; it can wave and fade out. The play field's play time is its clock.
#include <limits>
#include <memory>

#include "Gui/scene/FlightPath.h"
#include "logic/PlacementArea.h"
#include "src/varok/gleam/AnimationSpot.h"

namespace Gleam {
class Graphics;
class MemoryImage;
class Rect;
}  // namespace Gleam

namespace varok::game::gui {

class GameDesktop;

// The rows of a w x h picture that the band starting at row r0 takes: its own rows and the next
// one, because a sub-pixel blit only draws rows it can blend with a row below; so bands drawn one
// under the other meet without a gap.
Gleam::Rect wave_band(int r0, int segment_height, int w, int h);

// The picture itself when its cell fits strictly inside the rectangle; otherwise a copy scaled so
// that a cell takes at most half of the rectangle's width and height.
std::shared_ptr<Gleam::MemoryImage> fit_image_to_rect(const std::shared_ptr<Gleam::MemoryImage>& image, int left,
                                                      int top, int right, int bottom);

class Ghost {
 public:
  Ghost(GameDesktop* desktop, float scale_time);

  // The fourth corner is p0 + p2 - p1.
  void set_image_in_area(const std::shared_ptr<Gleam::MemoryImage>& image, float animation_time, const PathPoint& p0,
                         const PathPoint& p1, const PathPoint& p2);
  void set_image_in_rect(const std::shared_ptr<Gleam::MemoryImage>& image, float animation_time, int left, int top,
                         int right, int bottom);
  // A new picture starts at the old one's size and grows or shrinks to its own in the scale time.
  void set_image(const std::shared_ptr<Gleam::MemoryImage>& image, float animation_time, const PathPoint& p0,
                 const PathPoint& p1, const PathPoint& p2);
  void set_motion(float speed, float pause_min, float pause_max, int num_points);
  // A pause in progress is cut short.
  void set_speed(float speed);
  // Not 0: faster by the boost and without pauses.
  void set_boost(float boost);
  // Reads the wave's values from the language skin when switched on.
  void set_wave(bool on);
  void fade_out();
  bool is_dead() const { return !m_image || m_alpha == 0; }

  void update(float dt);
  void draw(Gleam::Graphics& g);

  float scale() const { return m_scale; }
  const PathPoint& position() const { return m_position; }
  void set_position(const PathPoint& p) { m_position = p; }
  const std::shared_ptr<Gleam::MemoryImage>& image() const { return m_image; }
  float speed() const { return m_speed; }
  float boost() const { return m_boost; }
  float alpha() const { return m_alpha; }
  bool pausing() const { return m_pause_start != kNever; }
  int segment_height() const { return m_segment_height; }

 private:
  static constexpr float kNever = std::numeric_limits<float>::infinity();
  void make_path();
  float now() const;
  math::Point2<int> cell() const;
  // The current frame at the current scale in the top-left w x h of a buffer kept for the
  // ghost, so that a growing ghost does not make a picture every frame.
  Gleam::MemoryImage& scaled_frame(int& w, int& h);

  GameDesktop* m_desktop;
  lib::PlacementArea m_area;
  std::shared_ptr<Gleam::MemoryImage> m_image;
  gleam::AnimationSpot m_spot;
  float m_scale = 1;
  PathPoint m_position;
  float m_speed = 0;
  float m_scale_rate = 0;
  float m_scale_time;
  float m_pause_min = 0;
  float m_pause_max = 0;
  float m_pause_start = 0;
  float m_pause_end = 0;
  g::CubicVector2Interpolator m_path;
  float m_travelled = 0;
  int m_num_points = 0;
  float m_speed_base = 0;
  float m_pause_min_base = 0;
  float m_pause_max_base = 0;
  float m_boost = 0;
  bool m_wave = false;
  int m_segment_height = 1;
  float m_wave_speed = 0;
  float m_wave_amplitude_max = 0;
  float m_wave_stretching = 0;
  float m_wave_phase = 0;
  bool m_fading = false;
  float m_alpha = 255;
  float m_fade_time = 1;
  // The user's choice of the 3D device when the ghost was made: sub-pixel bands, or the whole
  // picture at whole pixels.
  bool m_fractional = false;
  std::shared_ptr<Gleam::MemoryImage> m_frame_buffer;
};

}  // namespace varok::game::gui
