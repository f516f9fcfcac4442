/*
 * Plays a frame animation from one image by turning elapsed time into a frame index and drawing
 * that frame's rectangle. set_image fetches the frame data and set_play_time divides the time by
 * its frame count, so the image must be set first. play starts the clock, advance moves it, and
 * refresh_frame copies the rectangle of the frame reached into source, which the drawing and the
 * bounds read. spot_matrix holds the placement that frame_bounds and the transformed ways of
 * drawing share. Times are kept in whole milliseconds, while the setters take seconds.
 */
#include "src/varok/gleam/AnimationSpot.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Transform.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/utils.h"

namespace varok::gleam {

namespace {

// Used when there are no frames to divide by or the frame time rounds to 0, so that current_frame
// has a divisor.
constexpr int kFallbackFrameTimeMs = 100;

// About eleven and a half days: a skin's play time beyond int milliseconds (2.1e6 seconds) would
// overflow, and a time of twice the bound plus a step still fits in an int.
constexpr float kMaxMs = 1e9f;

// Rounds times from 0 up to the nearest millisecond, so a time handed out as milliseconds / 1000
// comes back whole: 333 gives 0.333, then about 333.5, cut to 333. NaN counts as 0, because clamp
// would let it through and its cast to int is undefined.
int to_ms(float seconds) {
  const float ms = seconds * 1000 + 0.5f;
  if (std::isnan(ms)) return 0;
  return static_cast<int>(std::clamp(ms, -kMaxMs, kMaxMs));
}

const Gleam::Color kWhite(255, 255, 255, 255);

// With ended, stop has already rewound the spot; a loop that wraps round still counts as running.
enum class Pass { running, ended };

}  // namespace

struct AnimationSpot::Impl {
  Gleam::MemoryImage* image = nullptr;
  std::shared_ptr<AnimationData> data;
  // set_time may put this outside 0 to play_time; current_frame copes with both sides.
  int time = 0;
  int play_time = 0;
  int frame_time = 0;
  Gleam::Rect source;
  // The frame whose rectangle source holds. -1 matches no frame, so the next refresh_frame loads
  // one.
  int shown_frame = -1;
  // Pausing leaves this set, so a paused spot is still drawn. In a new spot both this and stopped
  // are false, and on_draw shows nothing until play or stop is called.
  bool playing = false;
  bool stopped = false;
  bool paused = false;
  bool loop = false;
  bool mirror = false;
  bool additive = false;
  bool hide_on_stop = true;
  int direction = 0;
  Gleam::Color colour = kWhite;
  float angle = 0;
  float scale = 1;
  float fraction_x = 0;
  float fraction_y = 0;
  math::Matrix4 transform;
  bool transform_is_identity = true;
  // The spot that holds this Impl, set in its constructor; the end of a pass goes through its
  // set_time and stop.
  AnimationSpot* owner = nullptr;

  int frame_count() const { return data ? static_cast<int>(data->frame_count()) : 0; }

  // Counts the whole frame times passed. 1000 ms over 3 frames gives a frame time of 333, so time
  // 1000 would be index 3, and the clamp makes it 2. The zero check guards the division before a
  // play time is set.
  int current_frame() const {
    if (frame_time == 0 || frame_count() == 0) return 0;
    // A time before 0 shows the first frame; one past the end the last.
    return std::clamp(time / frame_time, 0, frame_count() - 1);
  }

  // True only when the index changed, which advance passes on to its caller. After set_image the
  // source rectangle stays empty until this runs with a frame to show.
  bool refresh_frame() {
    const int f = current_frame();
    if (frame_count() == 0 || f == shown_frame) return false;
    const AnimationFrame& frame = data->frame(static_cast<unsigned>(f));
    source = Gleam::Rect(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
    shown_frame = f;
    return true;
  }

  // Landing exactly on the far end still counts as running. With a play time of 1000, a forward
  // step of 10 from 990 runs on, while a step of 20 reaches 1010 and wraps or ends the pass.
  Pass advance(float seconds) {
    const int d = to_ms(seconds);
    if (direction == 0) {
      time += d;
      if (time <= play_time) return Pass::running;
      // The overshoot is dropped: 1010 of 1000 starts again at 0, not at 10.
      if (loop) {
        time = 0;
        return Pass::running;
      }
      // stop rewinds to 0 after the last frame is set, so a spot that stays visible after its end
      // rests on the first frame.
      owner->set_time(static_cast<float>(play_time) / 1000);
      owner->stop();
      return Pass::ended;
    }
    if (direction == 1) {
      time -= d;
      if (time >= 0) return Pass::running;
      if (loop) {
        time = play_time;
        return Pass::running;
      }
      owner->set_time(0);
      owner->stop();
      return Pass::ended;
    }
    throw_exception("NOT IMPLEMENTED");
  }
};

AnimationSpot::AnimationSpot() : m_impl(std::make_unique<Impl>()) { m_impl->owner = this; }
AnimationSpot::~AnimationSpot() = default;

// The caller owns the returned spot.
AnimationSpot* AnimationSpot::clone() const {
  auto* copy = new AnimationSpot();
  copy->copy_settings(*this);
  return copy;
}

void AnimationSpot::on_position_changed() {
  m_impl->fraction_x = 0;
  m_impl->fraction_y = 0;
}

// A null image drops the frame data but leaves the spot's dimensions as they were. The frame time
// is not worked out again here, so an image with another frame count needs set_play_time after it.
void AnimationSpot::set_image(Gleam::MemoryImage* image) {
  m_impl->image = image;
  m_impl->data = image != nullptr ? skin_access().animation_data(*image) : nullptr;
  m_impl->shown_frame = -1;
  m_impl->source = Gleam::Rect();
  if (m_impl->data) {
    const AnimationFrameSize& size = m_impl->data->frame_size();
    set_dimensions({size.width, size.height});
  }
}

Gleam::MemoryImage* AnimationSpot::image() const { return m_impl->image; }

// 1000 ms over 8 frames gives 125 ms a frame. 2 ms over 8 frames gives 0.25, which rounds to 0 and
// takes the fallback; play_time stays 2, so the pass shows only the first frame.
void AnimationSpot::set_play_time(float seconds) {
  m_impl->play_time = to_ms(seconds);
  const int count = m_impl->frame_count();
  if (!VAROK_EXPECT(count > 0)) {
    m_impl->frame_time = kFallbackFrameTimeMs;
    return;
  }
  m_impl->frame_time = static_cast<int>(static_cast<float>(m_impl->play_time) / static_cast<float>(count) + 0.5f);
  if (m_impl->frame_time == 0) m_impl->frame_time = kFallbackFrameTimeMs;
}

float AnimationSpot::play_time() const { return static_cast<float>(m_impl->play_time) / 1000; }

// Refreshes the rectangle at once, so the new time also shows on a stopped or paused spot, which
// advance passes over.
void AnimationSpot::set_time(float seconds) {
  m_impl->time = to_ms(seconds);
  m_impl->refresh_frame();
  update(0);
}

float AnimationSpot::time() const { return static_cast<float>(m_impl->time) / 1000; }

// Both directions start at time 0, so a backward pass meant to run from the end needs set_time
// after this call.
void AnimationSpot::play() {
  if (m_impl->image == nullptr) return;
  set_time(0);
  m_impl->playing = true;
  m_impl->stopped = false;
  m_impl->paused = false;
}

void AnimationSpot::stop() {
  m_impl->playing = false;
  m_impl->stopped = true;
  set_time(0);
}

void AnimationSpot::pause() { m_impl->paused = true; }
void AnimationSpot::resume() { m_impl->paused = false; }
bool AnimationSpot::is_playing() const { return m_impl->playing && !m_impl->paused; }
bool AnimationSpot::is_stopped() const { return m_impl->stopped; }
bool AnimationSpot::is_paused() const { return m_impl->paused; }

bool AnimationSpot::advance(float seconds) {
  if (m_impl->image == nullptr || !m_impl->playing || m_impl->paused) return false;
  // stop has already refreshed the frame by now, so refresh_frame could find nothing new although
  // the picture changed.
  if (m_impl->advance(seconds) == Pass::ended) return true;
  return m_impl->refresh_frame();
}

void AnimationSpot::set_loop(bool loop) { m_impl->loop = loop; }
bool AnimationSpot::loop() const { return m_impl->loop; }
void AnimationSpot::set_mirror(bool mirror) { m_impl->mirror = mirror; }
bool AnimationSpot::mirror() const { return m_impl->mirror; }
void AnimationSpot::set_additive(bool additive) { m_impl->additive = additive; }
bool AnimationSpot::is_additive() const { return m_impl->additive; }
void AnimationSpot::set_hide_on_stop(bool hide) { m_impl->hide_on_stop = hide; }
bool AnimationSpot::hide_on_stop() const { return m_impl->hide_on_stop; }
void AnimationSpot::set_direction(int direction) { m_impl->direction = direction; }
int AnimationSpot::direction() const { return m_impl->direction; }

void AnimationSpot::set_color(const Gleam::Color& colour) { m_impl->colour = colour; }
const Gleam::Color& AnimationSpot::color() const { return m_impl->colour; }

// 0.5 becomes 127.5 + 0.5 = 128, which alpha gives back as about 0.502. The other channels keep
// their values.
void AnimationSpot::set_alpha(float alpha) {
  m_impl->colour.alpha = std::clamp(static_cast<int>(alpha * 255 + 0.5f), 0, 255);
}

float AnimationSpot::alpha() const {
  const int a = m_impl->colour.alpha;
  return a == 255 ? 1.0f : static_cast<float>(a) / 255;
}

// Truncation goes towards zero, so the fraction has the coordinate's sign: -2.25 is kept as -2 and
// -0.25. The fractions are stored after set_position because on_position_changed zeroes them.
void AnimationSpot::set_float_position(const math::Vector2<float>& position) {
  const float x = std::trunc(position.x);
  const float y = std::trunc(position.y);
  set_position({static_cast<int>(x), static_cast<int>(y)});
  m_impl->fraction_x = position.x - x;
  m_impl->fraction_y = position.y - y;
}

math::Vector2<float> AnimationSpot::float_position() const {
  const math::Point2<int> p = position();
  return {static_cast<float>(p.x) + m_impl->fraction_x, static_cast<float>(p.y) + m_impl->fraction_y};
}

void AnimationSpot::set_angle(float angle) { m_impl->angle = angle; }
float AnimationSpot::angle() const { return m_impl->angle; }
void AnimationSpot::set_scale(float scale) { m_impl->scale = scale; }
float AnimationSpot::scale() const { return m_impl->scale; }

void AnimationSpot::set_transform(const math::Matrix4& transform) {
  m_impl->transform = transform;
  // Compared once here, so on_draw can choose its way of drawing from a flag.
  m_impl->transform_is_identity = transform == math::Matrix4::identity();
}

const math::Matrix4& AnimationSpot::transform() const { return m_impl->transform; }

const std::shared_ptr<AnimationData>& AnimationSpot::animation_data() const { return m_impl->data; }
int AnimationSpot::frame_count() const { return m_impl->frame_count(); }
int AnimationSpot::current_frame() const { return m_impl->current_frame(); }
int AnimationSpot::frame_time_ms() const { return m_impl->frame_time; }
const Gleam::Rect& AnimationSpot::source_rect() const { return m_impl->source; }

math::Point2<int> AnimationSpot::frame_size() const {
  if (!m_impl->data) return {};
  const AnimationFrameSize& size = m_impl->data->frame_size();
  return {size.width, size.height};
}

// Joins the corner of the frame's own pixels with the size of the whole box, so for a trimmed
// frame it reaches further than source_rect.
Gleam::Rect AnimationSpot::frame_rect() const {
  const math::Point2<int> size = frame_size();
  return Gleam::Rect(m_impl->source.x, m_impl->source.y, size.x, size.y);
}

// The first translation puts the box's centre at the origin, so mirroring, scaling and turning
// leave that centre in place; the last one moves it to the position. Unturned at scale 1, with a
// 100 x 60 box, offset (10, 5) and position (200, 100), the frame's corner goes to (-40, -25),
// mirrored to (40, -25), and lands at (290, 105).
math::Matrix4 AnimationSpot::spot_matrix() const {
  const math::Point2<int> box = frame_size();
  const float half_x = static_cast<float>(box.x) / 2;
  const float half_y = static_cast<float>(box.y) / 2;
  AnimationFrame frame;
  if (m_impl->frame_count() > 0) frame = m_impl->data->frame(static_cast<unsigned>(m_impl->current_frame()));
  const float scale = m_impl->scale;
  const float s = m_impl->mirror ? -scale : scale;
  const float c = std::cos(m_impl->angle);
  const float n = std::sin(m_impl->angle);
  const math::Vector2<float> at = float_position();
  math::Matrix4 m;
  m.translate_by({static_cast<float>(frame.offset_x) - half_x, static_cast<float>(frame.offset_y) - half_y, 0});
  m.scale_by({s, scale, scale, 1});
  m.multiply(math::Matrix4(c, -n, 0, 0, n, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
  m.translate_by({at.x + half_x, at.y + half_y, 0});
  return m;
}

math::Rect2<float> AnimationSpot::frame_bounds() const {
  // The index is held below the count whenever there are frames, so the comparison catches an
  // empty list, where both are 0.
  if (!m_impl->data || m_impl->current_frame() >= m_impl->frame_count()) return {};
  const math::Matrix4 m = math::Matrix4::product(spot_matrix(), m_impl->transform);
  const float w = static_cast<float>(m_impl->source.width);
  const float h = static_cast<float>(m_impl->source.height);
  math::Rect2<float> box;
  // The first corner starts the box; extending a box of zeros would always take in the origin.
  bool first = true;
  for (const math::Vector3& corner : {math::Vector3{0, 0, 0}, math::Vector3{0, h, 0}, math::Vector3{w, 0, 0},
                                      math::Vector3{w, h, 0}}) {
    const math::Vector3 p = math::transformed(corner, m);
    if (first) {
      box = {p.x, p.y, p.x, p.y};
      first = false;
    } else {
      box.extend_box(p.x, p.y, p.x, p.y);
    }
  }
  return box;
}

void AnimationSpot::on_draw(Gleam::Graphics& g) {
  ProfileBlock profile("AnimationSpot::on_draw()");
  Impl& d = *m_impl;
  if (d.image == nullptr || d.frame_count() == 0) return;
  // Drawn while playing, paused or not, and after a stop only if hide_on_stop is off.
  if (!d.playing && !(d.stopped && !d.hide_on_stop)) return;
  const int saved_mode = g.GetDrawMode();
  if (d.additive) g.SetDrawMode(1);
  const bool tinted = d.colour != kWhite;
  const Gleam::Color saved_colour = g.GetColor();
  const bool saved_tint = g.GetTintImages();
  if (tinted) {
    g.SetColor(d.colour);
    g.SetTintImages(true);
  }
  if (!d.transform_is_identity) {
    DrawImageTransform3F(g, *d.image, d.source, math::Matrix4::product(spot_matrix(), d.transform));
  } else if (d.angle != 0 || d.scale != 1 || d.fraction_x != 0 || d.fraction_y != 0) {
    // The rectangle is placed here by its centre, which for a trimmed frame is not the box's
    // centre, so spot_matrix is asked where it lands.
    const math::Vector3 c = math::transformed(
        {static_cast<float>(d.source.width) / 2, static_cast<float>(d.source.height) / 2, 0}, spot_matrix());
    Gleam::Transform t;
    t.Scale(d.mirror ? -d.scale : d.scale, d.scale);
    t.Rotate(d.angle);
    t.Translate(c.x, c.y);
    g.DrawImageTransformedRect(d.image, t, d.source, 0, 0);
  } else {
    const AnimationFrame& frame = d.data->frame(static_cast<unsigned>(d.current_frame()));
    int offset_x = frame.offset_x;
    // Mirrors the trimmed rectangle's place within the box: in a box 100 wide, offset 10 and width
    // 30 give 100 - 10 - 30 = 60.
    if (d.mirror) offset_x = frame_size().x - frame.offset_x - d.source.width;
    const math::Point2<int> p = position();
    g.DrawImageMirror(d.image, p.x + offset_x, p.y + frame.offset_y, d.source, d.mirror);
  }
  if (d.additive) g.SetDrawMode(saved_mode);
  if (tinted) {
    g.SetColor(saved_colour);
    g.SetTintImages(saved_tint);
  }
}

// The target does not play afterwards. Mirroring and the colour's other channels are not taken
// over, and additive is only ever switched on.
void AnimationSpot::copy_settings(const AnimationSpot& other) {
  Impl& d = *m_impl;
  d.playing = false;
  d.stopped = false;
  d.paused = false;
  d.time = 0;
  d.play_time = 0;
  d.image = nullptr;
  if (other.image() != nullptr) {
    set_image(other.image());
    set_play_time(other.play_time());
  }
  set_loop(other.loop());
  if (other.is_additive()) set_additive(true);
  set_alpha(other.alpha());
  set_hide_on_stop(other.hide_on_stop());
  set_direction(other.direction());
  // Comes after set_image, which would otherwise replace the copied dimensions with the frame
  // box's size.
  set_dimensions(other.dimensions());
  set_float_position(other.float_position());
  set_angle(other.angle());
  set_scale(other.scale());
  set_transform(other.transform());
}

void AnimationSpot::load_from_skin(const std::string& path) {
  SkinAccess& skin = skin_access();
  set_position(skin.position(path));
  // An image of another type casts to null, which leaves the spot without frames.
  set_image(dynamic_cast<Gleam::MemoryImage*>(skin.find_image(path)));
  // A play time is required (float_value throws without one); a skin's animation holds what it
  // shows for at most a minute. NaN, an infinity or no number is clamped with a report, as every
  // bounded number of a skin is.
  if (!skin.value_exist(path, "play_time")) skin.float_value(path, "play_time");
  set_play_time(skin.float_value_in(path, "play_time", 0.0f, bounds::effect_seconds));
  set_loop(skin.bool_value(path, "loop", false));
  if (skin.bool_value(path, "additive", false)) set_additive(true);
}

math::Matrix4 AnimationSpot::matrix_from_transform(Gleam::Transform& transform) {
  const Gleam::Matrix3& source = transform.GetMatrix();
  // The 2D matrix keeps its homogeneous coordinate at index 2, the 4 x 4 one at index 3; index 2
  // there is z and is left as constructed.
  constexpr int kPlace[3] = {0, 1, 3};
  math::Matrix4 m;
  // Row and column change places, as row vectors need: the translation in m[0][2] and m[1][2] goes
  // to elements (3, 0) and (3, 1).
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.set_element(kPlace[c], kPlace[r], source.m[r][c]);
  return m;
}

}  // namespace varok::gleam
