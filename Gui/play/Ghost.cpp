/*
 * Moves and draws one animated picture along random paths inside an area. A caller gives it a
 * picture with an area, then a motion, and drives it with update and draw. An update either waits
 * out a pause, timed by the play field's clock, or advances the distance travelled along the
 * current path; after that it steps the size, the animation, the wave and the fade. Drawing
 * changes none of that motion: it goes through the animation spot, or blits a scaled frame when a
 * wave or a fade has to show. The position is the picture's centre throughout.
 */
#include "Gui/play/Ghost.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Gui/scene/SkinNumbers.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/scene/RandomUnit.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

// Seconds of the fade: its alpha step divides by them.
gleam::ConfigValueReadOnly<float> disappearing_time("game/@ghost_disappearing_time", 1.0f, Range<float>{0.01f, 60.0f});

bool acceleration_3d() { return gleam::user_config().get<bool>("screen/@acceleration_3d", false); }

// A picture with the given cell layout of another one.
std::shared_ptr<Gleam::MemoryImage> stretched(Gleam::Image& source, const Gleam::Rect& from, int width, int height) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(std::max(width, 1), std::max(height, 1));
  image->GetBits();
  Gleam::Graphics g(image.get());
  g.DrawImageStretched(&source, Gleam::Rect(0, 0, width, height), from);
  return image;
}

}  // namespace

std::shared_ptr<Gleam::MemoryImage> fit_image_to_rect(const std::shared_ptr<Gleam::MemoryImage>& image, int left,
                                                      int top, int right, int bottom) {
  if (!image) return image;
  const float rw = static_cast<float>(right - left);
  const float rh = static_cast<float>(bottom - top);
  const auto cw = static_cast<float>(image->CellWidth());
  const auto ch = static_cast<float>(image->CellHeight());
  if (cw < rw && ch < rh) return image;
  // The smaller factor keeps the proportions. A 200 x 100 cell in a 300 x 80 rectangle is too
  // tall, so s is min(0.75, 0.4) = 0.4 and the cell comes out at 80 x 40.
  const float s = std::min(rw / 2 / cw, rh / 2 / ch);
  const auto width = static_cast<int>(static_cast<float>(image->Width()) * s);
  const auto height = static_cast<int>(static_cast<float>(image->Height()) * s + 0.5f);
  std::shared_ptr<Gleam::MemoryImage> fitted =
      stretched(*image, Gleam::Rect(0, 0, image->Width(), image->Height()), width, height);
  return fitted;
}

Gleam::Rect wave_band(int r0, int segment_height, int w, int h) {
  // With a segment height of 4 and a picture of 10 rows the bands are rows 0 to 4, 4 to 8 and 8 to
  // 9; the minimum stops the last one at the picture's edge.
  return Gleam::Rect(0, r0, w, std::min(segment_height + 1, h - r0));
}

Ghost::Ghost(GameDesktop* desktop, float scale_time)
    : m_desktop(desktop), m_scale_time(scale_time), m_fractional(acceleration_3d()) {}

void Ghost::fade_out() {
  m_fading = true;
  m_fade_time = disappearing_time.value();
}

float Ghost::now() const { return m_desktop ? m_desktop->play_time() : 0.0f; }

math::Point2<int> Ghost::cell() const {
  if (!m_image) return {};
  return {m_image->CellWidth(), m_image->CellHeight()};
}

void Ghost::set_image_in_area(const std::shared_ptr<Gleam::MemoryImage>& image, float animation_time,
                              const PathPoint& p0, const PathPoint& p1, const PathPoint& p2) {
  set_image(image, animation_time, p0, p1, p2);
}

void Ghost::set_image_in_rect(const std::shared_ptr<Gleam::MemoryImage>& image, float animation_time, int left,
                              int top, int right, int bottom) {
  const auto l = static_cast<float>(left);
  const auto t = static_cast<float>(top);
  const auto r = static_cast<float>(right);
  const auto b = static_cast<float>(bottom);
  set_image_in_area(fit_image_to_rect(image, left, top, right, bottom), animation_time, {l, t}, {r, t}, {r, b});
}

void Ghost::set_image(const std::shared_ptr<Gleam::MemoryImage>& image, float animation_time, const PathPoint& p0,
                      const PathPoint& p1, const PathPoint& p2) {
  if (m_image && image) {
    const math::Point2<int> old_cell = cell();
    const float old_area = static_cast<float>(old_cell.x) * static_cast<float>(old_cell.y);
    const float new_area = static_cast<float>(image->CellWidth()) * static_cast<float>(image->CellHeight());
    // Equal areas hide the change of picture whatever the two shapes are. A 20 x 20 cell followed
    // by a 100 x 100 one starts at sqrt(400 / 10000) = 0.2 and, with a scale time of 2 seconds,
    // grows by 0.4 a second.
    m_scale = std::sqrt(old_area / new_area);
    m_scale_rate = (1 - m_scale) / m_scale_time;
  } else {
    m_scale = 1;
    m_scale_rate = 0;
  }
  m_image = image;
  m_spot.set_image(image.get());
  m_spot.set_loop(true);
  m_spot.set_play_time(animation_time);
  m_spot.play();
  m_spot.set_time(animation_time * rand_unit());
  // This must be read before the area is set. Only the first area places the ghost at random; a
  // later one keeps its position, so a ghost moved to another area flies on from where it was.
  const bool was_empty = m_area.empty();
  m_area.set(p0, p1, p2);
  if (was_empty) {
    const math::Point2<int> c = cell();
    m_position = m_area.random_point(static_cast<float>(c.x), static_cast<float>(c.y));
  }
  // The old path belongs to the old area. With no keys left, the next update that moves the ghost
  // makes a path from its current position.
  m_path.clear();
}

// The base values stay beside the live ones so that a boost of 0 can restore them. An infinite
// pause start means no pause, since play time never reaches it.
void Ghost::set_motion(float speed, float pause_min, float pause_max, int num_points) {
  m_speed_base = m_speed = speed;
  m_pause_min_base = m_pause_min = pause_min;
  m_pause_max_base = m_pause_max = pause_max;
  m_num_points = num_points;
  m_pause_start = kNever;
}

void Ghost::set_speed(float speed) {
  m_speed_base = m_speed = speed;
  m_pause_start = kNever;
}

// The speed is worked out from the base, so repeated calls do not add up: a base of 40 with a
// boost of 0.5 gives 60, and a boost of 0 gives 40 again.
void Ghost::set_boost(float boost) {
  m_boost = boost;
  if (boost != 0) {
    m_speed = (boost + 1) * m_speed_base;
    m_pause_min = m_pause_max = 0;
  } else {
    m_speed = m_speed_base;
    m_pause_min = m_pause_min_base;
    m_pause_max = m_pause_max_base;
  }
  m_pause_start = kNever;
}

void Ghost::set_wave(bool on) {
  m_wave = on;
  if (!on) return;
  const std::string path = "menu/game/interface/fouls/ghost_big/wave";
  gleam::SkinAccess& skin = gleam::skin_access();
  m_segment_height = static_cast<int>(required_float_in(skin, path, "segment_height", Range<float>{0.f, 4096.f}));
  // Bands of no rows would never reach the picture's bottom.
  if (m_segment_height < 1) {
    expect_failed("segment_height >= 1");
    m_segment_height = 1;
  }
  // Radians per second, pixels, and radians per row.
  m_wave_speed = required_float_in(skin, path, "wave_speed", Range<float>{-1000.f, 1000.f});
  m_wave_amplitude_max = required_float_in(skin, path, "wave_amplitude_max", bounds::size_f);
  m_wave_stretching = required_float_in(skin, path, "wave_stretching", Range<float>{-1000.f, 1000.f});
  m_wave_phase = 0;
}

// The current position counts as the first of the points, so a new path begins without a jump; the
// others are random.
void Ghost::make_path() {
  m_travelled = 0;
  std::vector<PathPoint> points;
  points.push_back(m_position);
  const math::Point2<int> c = cell();
  for (int i = 1; i < m_num_points; ++i) {
    points.push_back(m_area.random_point(static_cast<float>(c.x), static_cast<float>(c.y)));
  }
  // The application's time step is rounded to whole milliseconds: 0.0166 becomes 0.017.
  const float step = static_cast<float>(static_cast<int>(gleam::config_keys::app_dt.value() * 1000.0f + 0.5f)) / 1000;
  measure_path(points, step, m_path);
}

void Ghost::update(float dt) {
  const float t = now();
  if (m_pause_start <= t) {
    if (m_pause_end <= t) {
      m_pause_start = kNever;
      make_path();
    }
  } else {
    const float d = m_speed * dt;
    if (m_path.key_count() == 0) make_path();
    // A path key's time is a distance here, comparable with the distance travelled. If this step
    // would reach the end, the ghost stays where it is and pauses, or goes straight on to a new
    // path when there are no pauses.
    if (m_path.key_count() != 0 && m_path.keys().back().time <= m_travelled + d) {
      if (m_pause_max > 0) {
        m_pause_start = t;
        m_pause_end = t + m_pause_min + (m_pause_max - m_pause_min) * rand_unit();
      } else {
        make_path();
      }
    }
    m_travelled += d;
    if (m_path.key_count() != 0 && m_path.keys().back().time > m_travelled) m_position = m_path.value(m_travelled);
  }
  const float e = m_scale_rate * dt;
  // A step that would reach or pass 1 is replaced by exactly 1, because scaled_frame and the owner
  // compare the scale for equality. The action is posted just once for each change of size.
  if (std::fabs(m_scale - 1) > std::fabs(e)) {
    m_scale += e;
  } else if (m_scale != 1) {
    if (m_desktop) m_desktop->post_game_action(logic::game_action_ghost);
    m_scale = 1;
  }
  m_spot.update(dt);
  m_wave_phase += dt * m_wave_speed;
  // The clamp gives exactly 0, which is_dead tests for. With a fade time of 1 second and a dt of
  // 0.02, alpha falls by 5.1 an update.
  if (m_fading) m_alpha = std::max(0.0f, m_alpha - dt * 255 / m_fade_time);
}

Gleam::MemoryImage& Ghost::scaled_frame(int& w, int& h) {
  const math::Point2<int> c = cell();
  w = static_cast<int>(static_cast<float>(c.x) * m_scale + 0.5f);
  h = static_cast<int>(static_cast<float>(c.y) * m_scale + 0.5f);
  if (m_scale == 1 && m_spot.frame_count() <= 1) return *m_image;
  // The scale only moves towards 1, so the first buffer holds every later size.
  if (!m_frame_buffer || m_frame_buffer->Width() < w || m_frame_buffer->Height() < h) {
    m_frame_buffer = std::make_shared<Gleam::MemoryImage>();
    m_frame_buffer->CreateBlank(std::max({w, c.x, 1}), std::max({h, c.y, 1}));
  }
  // The new frame is blended over the buffer, so without clearing the last frame would show
  // through its transparent pixels.
  m_frame_buffer->ClearRect(Gleam::Rect(0, 0, w, h));
  Gleam::Graphics g(m_frame_buffer.get());
  g.DrawImageStretched(m_image.get(), Gleam::Rect(0, 0, w, h), m_image->CellRect(std::max(m_spot.current_frame(), 0)));
  return *m_frame_buffer;
}

void Ghost::draw(Gleam::Graphics& g) {
  if (!m_image) return;
  const math::Point2<int> c = cell();
  const PathPoint corner = m_position - PathPoint{static_cast<float>(c.x) / 2, static_cast<float>(c.y) / 2};
  m_spot.set_scale(m_scale);
  if (m_fractional) {
    m_spot.set_float_position(corner);
  } else {
    m_spot.set_float_position({std::trunc(corner.x), std::trunc(corner.y)});
  }
  if (m_fractional && (m_wave || m_alpha != 255)) {
    int w = 0, h = 0;
    Gleam::MemoryImage& frame = scaled_frame(w, h);
    const float left = m_position.x - static_cast<float>(w) / 2;
    const float top = m_position.y - static_cast<float>(h) / 2;
    g.PushState();
    g.SetColor(Gleam::Color(255, 255, 255, static_cast<int>(m_alpha)));
    g.SetTintImages(true);
    g.SetDrawMode(0);
    if (m_wave) {
      // Dividing by the scale keeps the same number of waves on the picture at every size: with a
      // stretching of 0.1, row 20 at scale 0.5 gets 20 * 0.2 = 4 radians, as row 40 does at full
      // size.
      const float k = m_wave_stretching / m_scale;
      for (int r0 = 0; r0 < h; r0 += m_segment_height) {
        const float dx = std::sin(static_cast<float>(r0) * k + m_wave_phase) * m_wave_amplitude_max * m_scale;
        g.DrawImageSubpixelRect(&frame, left + dx, top + static_cast<float>(r0), wave_band(r0, m_segment_height, w, h));
      }
    } else {
      g.DrawImageSubpixelRect(&frame, left, top, Gleam::Rect(0, 0, w, h));
    }
    g.PopState();
    return;
  }
  m_spot.draw(g);
}

}  // namespace varok::game::gui
