/*
 * Plays the loading screen: pictures and rendered texts that appear, play and fade on a timetable
 * from the skin, with a caption and a percentage drawn in two fonts that meet at a moving split.
 * The constructor reads the timetable and then fixes the minimum loading time, which stretches the
 * entries meant to last as long as the loading. Each update() takes the caller's progress, reads
 * the clock once and steps the animations and the split. draw() paints the state left by the last
 * update and moves no time itself, so update() has to run for anything to advance.
 */
#include "Gui/screens/LoadingAnimation.h"

#include <algorithm>
#include <map>

#include "Gui/scene/SkinNumbers.h"
#include "Gui/scene/ObjImageUtils.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Stopwatch.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game::gui {

namespace {

constexpr const char* kResourceGroup = "LumicraftLoading";
constexpr const char* kFont0 = "LumicraftLoading/loading_progress_text_font0";
constexpr const char* kFont1 = "LumicraftLoading/loading_progress_text_font1";
constexpr const char* kPicturePrefix = "data/Gui/Screens/Loading/animation";

int32_t appear_type_of(const std::string& text) {
  if (text == "by_alpha") return LoadingAnimationData::appear_by_alpha;
  if (text == "left_to_right") return LoadingAnimationData::appear_left_to_right;
  // An unknown word is reported and then treated as no appearance type; an absent one is accepted
  // silently.
  if (!text.empty()) expect_failed("appear_type_str.empty()");
  return LoadingAnimationData::appear_none;
}

int32_t play_time_type_of(const std::string& text) {
  if (text == "play_time_constant") return LoadingAnimationData::play_time_constant;
  if (text == "play_while_loading") return LoadingAnimationData::play_while_loading;
  // An unknown word is reported and falls back to the constant play time, which is also the
  // default for an absent one.
  if (!text.empty()) expect_failed("play_time_type_str.empty()");
  return LoadingAnimationData::play_time_constant;
}

// Turns a share of 0 to 1 into an alpha of 0 to 255, rounding down: 0.5 gives 127. The clamp keeps
// a share slightly outside the range from leaving the alpha range.
int alpha_of(float share) { return static_cast<int>(std::clamp(share, 0.0f, 1.0f) * 255); }

// The text in the font with its top at `top`, only where it falls inside the columns [left, right)
// above `bottom`.
void draw_text_between(Gleam::Graphics& g, const std::u16string& text, int x, int top, Gleam::Font* font, int left,
                       int right, int bottom) {
  // The split at either edge of the screen leaves one of the two fonts no columns, and then there
  // is nothing to draw.
  if (font == nullptr || right <= left) return;
  draw_text_clipped(g, text, {x, top + font->GetAscent()}, font, Gleam::Color(255, 255, 255),
                    math::Rect2<int>(left, 0, right, bottom));
}

}  // namespace

// --- LoadingTimer ---

// The application layer's clock: a demo's time while one records or plays, so that the loading
// screen's slices and its animation repeat update for update.
uint64_t LoadingTimer::performance_counter_now() { return static_cast<uint64_t>(gleam::Stopwatch::now()); }

// Asked each time rather than kept for the process: a test replaces the clock, and with it the
// rate, between runs.
uint64_t LoadingTimer::performance_frequency() { return static_cast<uint64_t>(gleam::Stopwatch::frequency()); }

// The offset is in counter ticks, not milliseconds, and is taken off the later readings. A stop in
// force is dropped.
void LoadingTimer::start(uint64_t offset) {
  m_start = performance_counter_now() + offset;
  m_stopped = false;
}

void LoadingTimer::stop() {
  // A second stop must not overwrite the first reading, or the time spent stopped would be
  // counted.
  if (m_stopped) return;
  m_stopped_ticks = elapsed_ticks();
  m_stopped = true;
}

void LoadingTimer::resume() {
  if (!m_stopped) return;
  // Moves the start so that the pause does not count: stopped at 300 ticks and resumed when the
  // counter reads 1000, the start becomes 700 and the reading goes on from 300.
  m_start = performance_counter_now() - m_stopped_ticks;
  m_stopped = false;
}

uint64_t LoadingTimer::elapsed_ticks() const { return performance_counter_now() - m_start; }

uint64_t LoadingTimer::elapsed_raw() const {
  const uint64_t ticks = m_stopped ? m_stopped_ticks : elapsed_ticks();
  // Gives milliseconds. Multiplying before dividing keeps short times: 1500 ticks at 1000000 a
  // second are 1 ms, where dividing first would give 0.
  return ticks * 1000 / performance_frequency();
}

// --- LoadingAnimation ---

LoadingAnimation::LoadingAnimation(const std::string& path)
    : m_path(path),
      m_screen{gleam::config_keys::screen_lx.value(), gleam::config_keys::screen_ly.value()} {
  m_clock.start();
  gleam::common_skin_access().load_resources(kResourceGroup);
  m_animations.reserve(10);
  gleam::SkinAccess& skin = gleam::skin_access();
  // The numbering must have no gap: the first index without a "position" ends the reading, so with
  // 0, 1 and 3 in the skin, 3 is not read.
  for (int i = 0; skin.value_exist(m_path + "/animation" + std::to_string(i), "position"); ++i) read_animation(i);
  // Comes after the reading, since both the default, the longest animation's end, and the
  // stretching of entries need the whole list.
  set_loading_time_min(
      skin.float_value_in(m_path, "loading_time_min", all_animations_one_cycle_done_time(), bounds::effect_seconds));
  if (!m_animations.empty()) {
    m_animations.front().spot->play();
    // Marked as started so that step() does not start it a second time when its play window opens.
    m_animations.front().started = true;
  }
}

LoadingAnimation::~LoadingAnimation() { gleam::common_skin_access().unload_resources(kResourceGroup); }

void LoadingAnimation::read_animation(int index) {
  gleam::SkinAccess& skin = gleam::skin_access();
  const std::string q = m_path + "/animation" + std::to_string(index);
  // The entry is added before its picture is known. If the picture fails, the entry stays with
  // has_image unset, and the timing and drawing code passes over it.
  LoadingAnimationData& data = m_animations.emplace_back();
  data.spot = std::make_shared<gleam::AnimationSpot>();
  std::shared_ptr<Gleam::Image> image;
  // An entry with a text of its own is rendered from it; otherwise its picture comes from the file
  // numbered like the entry.
  if (skin.text_exist(q)) {
    image = render_text_image(skin.font_at(q + "/font"), skin.text(q), skin.color(q));
    if (image) {
      image->filePath = q;
      // The spot below is given a plain pointer, so the rendered image is put in the collection
      // rather than left to this local pointer alone.
      m_images.add_image(image);
    }
  } else {
    image = m_images.image(kPicturePrefix + std::to_string(index));
  }
  // The cast gives null both for a missing image and for one of another kind, so one test covers
  // the two.
  auto* picture = dynamic_cast<Gleam::MemoryImage*>(image.get());
  if (picture == nullptr) {
    expect_failed("image");
    return;
  }
  if (skin.value_exist(q, "num_rows")) picture->rows = skin.int_value_in(q, "num_rows", 1, skin_range::frame_rows);
  const bool looped = skin.bool_value(q, "looped", false);
  gleam::AnimationSpot& spot = *data.spot;
  spot.set_image(picture);
  spot.set_play_time(1.0f);
  spot.set_hide_on_stop(false);
  spot.set_position(skin.position(q));
  spot.set_loop(looped);
  data.has_image = true;
  // A drawing level, and the times of a screen the player waits on.
  data.level = static_cast<int32_t>(required_float_in(skin, q, "level", Range<float>{-1.0e9f, 1.0e9f}));
  data.start_time = required_float_in(skin, q, "start_time", bounds::effect_seconds);
  data.alpha_dec_time = skin.float_value_in(q, "alpha_dec_time", 0, bounds::effect_seconds);
  data.appear_time = skin.float_value_in(q, "appear_time", 0, bounds::effect_seconds);
  data.hide_at_end = skin.bool_value(q, "hide_at_end", true);
  data.appear_type = appear_type_of(skin.string(q, "appear_type", ""));
  data.play_time_type = play_time_type_of(skin.string(q, "play_time_type", ""));
  // An entry that plays while loading gets its length in set_loading_time_min() instead. An absent
  // "play_time" means one second, so a left-to-right entry with a constant play time has to state
  // 0 to pass the check there.
  if (data.play_time_type == LoadingAnimationData::play_time_constant) {
    data.play_time = skin.float_value_in(q, "play_time", 1.0f, bounds::effect_seconds);
    spot.set_play_time(data.play_time);
  }
}

// May be called again with another minimum: the stretched times are worked out from the new value
// and replace the old. The reveals are done first, because the second loop subtracts the appear
// time.
void LoadingAnimation::set_loading_time_min(float m) {
  m_loading_time_min = m;
  for (LoadingAnimationData& data : m_animations) {
    if (!data.has_image || data.appear_type != LoadingAnimationData::appear_left_to_right) continue;
    // The three conditions are evaluated separately, so each failing one is reported rather than
    // just the first. An entry that passes is revealed until the minimum: a start of 1 and a
    // minimum of 5 give an appear time of 4.
    const bool fits = VAROK_EXPECT(data.start_time <= m);
    const bool still = VAROK_EXPECT(data.play_time == 0);
    const bool no_fade = VAROK_EXPECT(data.alpha_dec_time == 0);
    if (fits && still && no_fade) data.appear_time = m - data.start_time;
  }
  for (LoadingAnimationData& data : m_animations) {
    if (!data.has_image || data.play_time_type != LoadingAnimationData::play_while_loading) continue;
    // An entry whose appearance would end after the minimum keeps its old play time, since the
    // remainder would be negative. With a start of 0.5, an appearance of 0.5 and a minimum of 4,
    // the play time is 3.
    if (!VAROK_EXPECT(data.start_time + data.appear_time <= m)) continue;
    data.play_time = m - data.start_time - data.appear_time;
    data.spot->set_play_time(data.play_time);
  }
  // The outcome is not used: a minimum shorter than the longest animation stays in force as given.
  VAROK_EXPECT(m >= all_animations_one_cycle_done_time());
}

// Gives 0 when no entry has a picture, so the default minimum may be 0; update() allows for that.
float LoadingAnimation::all_animations_one_cycle_done_time() const {
  float longest = 0;
  for (const LoadingAnimationData& data : m_animations)
    if (data.has_image) longest = std::max(longest, data.end_time());
  return longest;
}

bool LoadingAnimation::has_left_to_right() const {
  bool found = false;
  for (const LoadingAnimationData& data : m_animations) {
    if (data.appear_type != LoadingAnimationData::appear_left_to_right) continue;
    // The search goes on after the first find so that a second reveal is noticed: the text has a
    // single split, which two reveals would both move.
    if (found) expect_failed("res == false");
    found = true;
  }
  return found;
}

void LoadingAnimation::update(float progress) {
  m_progress = progress;
  // Read once, so that the done flag, the time share and the step agree on the same moment.
  const uint64_t now_ms = m_clock.elapsed_ms();
  const float elapsed = static_cast<float>(now_ms);
  // The minimum is in seconds and the clock in milliseconds: a minimum of 2.5 needs 2500, and 1000
  // ms elapsed is a share of 0.4.
  const float needed = 1000 * m_loading_time_min;
  if (needed <= elapsed) m_done = true;
  // With no minimum the time share is whole at once, never 0 / 0.
  m_time_fraction = needed > 0 ? std::min(elapsed / needed, 1.0f) : 1.0f;
  step(now_ms);
}

void LoadingAnimation::step(uint64_t now_ms) {
  const float t = static_cast<float>(now_ms) / 1000;
  // The first step has nothing before it to measure from, so it takes a time difference of 0.
  if (!m_stepped) {
    m_step_ms = now_ms;
    m_stepped = true;
  }
  // The subtraction is unsigned, so now_ms must not be less than in the step before.
  const float dt = static_cast<float>(now_ms - m_step_ms) / 1000;
  m_step_ms = now_ms;
  for (LoadingAnimationData& data : m_animations) {
    // An entry starts to play once its appearance is over, and its started flag keeps it from
    // starting again after it has run out. If one update jumps over the whole play window, it is
    // not started here.
    const float shows_from = data.start_time + data.appear_time;
    if (data.has_image && !data.spot->is_playing() && !data.started && shows_from <= t &&
        t < shows_from + data.play_time) {
      data.spot->play();
      data.started = true;
      // Played from its own start, not from this step's: how far it is must not depend on how
      // the updates fall.
      data.spot->update(t - shows_from);
      // The spot has already been brought up to this moment; adding dt as well would count part of
      // the time twice.
      continue;
    }
    data.spot->update(dt);
  }
  // A looped animation plays on past its end.
  for (LoadingAnimationData& data : m_animations)
    if (data.has_image && data.spot->loop() && !data.spot->is_playing() && t >= data.end_time()) data.spot->play();

  const std::string text_path = m_path + "/loading_progress_text";
  gleam::SkinAccess& skin = gleam::skin_access();
  const math::Point2<int> text_at = skin.position(text_path);
  const int x_max = skin.int_value_in(text_path, "x_max", text_at.x, bounds::place);
  // Not through has_left_to_right, which reports a second reveal each time it is asked.
  const bool revealed = std::any_of(m_animations.begin(), m_animations.end(), [](const LoadingAnimationData& data) {
    return data.appear_type == LoadingAnimationData::appear_left_to_right;
  });
  // Without a reveal the split follows the loading progress, not the clock: a text at 100, an
  // x_max of 500 and a progress of 0.25 put it at 200.
  if (!revealed) {
    m_split_x = text_at.x + static_cast<int>(static_cast<float>(x_max - text_at.x) * m_progress);
    return;
  }
  // The reveal moves the split while it runs; past it the split stays at its last edge.
  for (const LoadingAnimationData& data : m_animations) {
    if (!data.has_image || data.appear_type != LoadingAnimationData::appear_left_to_right) continue;
    if (t < data.start_time || t >= data.start_time + data.appear_time) continue;
    // A negative edge means the entry has no frames, and the split then stays where it was.
    if (const int edge = left_to_right_edge(data, t, text_at.x, x_max); edge >= 0) m_split_x = edge;
  }
}

// The lower of the two shares counts: a progress of 0.9 after half the minimum time shows 50. So
// 100 appears only when the loading and the minimum time are both complete.
int LoadingAnimation::percentage() const { return static_cast<int>(std::min(m_progress, m_time_fraction) * 100); }

void LoadingAnimation::draw_frame(Gleam::Graphics& g, const LoadingAnimationData& data, int frame, int alpha) {
  gleam::AnimationSpot& spot = *data.spot;
  const std::shared_ptr<gleam::AnimationData>& frames = spot.animation_data();
  // A frame number out of range is ignored here, so callers may ask for frame 0 of a spot that has
  // no frames.
  if (g.destImage == nullptr || spot.image() == nullptr || !frames || frame < 0 ||
      frame >= static_cast<int>(frames->frame_count()))
    return;
  const gleam::AnimationFrame& f = frames->frame(static_cast<unsigned>(frame));
  const math::Point2<int> at = spot.position();
  // Straight onto the destination: the context's translation and clip are not for these.
  g.destImage->DrawImage(spot.image(), at.x + f.offset_x, at.y + f.offset_y,
                         Gleam::Rect(f.left, f.top, f.right - f.left, f.bottom - f.top),
                         Gleam::Color(255, 255, 255, alpha), 0);
}

// Gives the screen column the reveal has reached at time t, or -1 when there are no frames. step()
// uses it for the split and draw_left_to_right() for the picture, which keeps the two in line.
int LoadingAnimation::left_to_right_edge(const LoadingAnimationData& data, float t, int text_x, int x_max) const {
  const std::shared_ptr<gleam::AnimationData>& frames = data.spot->animation_data();
  if (!frames || frames->frame_count() == 0) return -1;
  const float span = m_loading_time_min - data.start_time;
  // An entry that starts right at the minimum has no span to divide by and counts as fully
  // revealed.
  const float share = span > 0 ? std::min((t - data.start_time) / span, 1.0f) : 1.0f;
  const gleam::AnimationFrame& f = frames->frame(0);
  const int x = data.spot->position().x + f.offset_x;
  // The sweep covers the picture and the text together. A picture at 150 and 300 wide with a text
  // from 100 to 500 is swept from 100 to 500, so a share of 0.5 gives 300.
  const int left = std::min(text_x, x);
  const int right = std::max(x + f.right - f.left, x_max);
  return left + static_cast<int>(static_cast<float>(right - left) * share);
}

void LoadingAnimation::draw_left_to_right(Gleam::Graphics& g, const LoadingAnimationData& data, float t, int text_x,
                                          int x_max) const {
  const int edge = left_to_right_edge(data, t, text_x, x_max);
  // This test also stands for having frames, so frame 0 may be read only after it.
  if (edge < 0) return;
  const gleam::AnimationSpot& spot = *data.spot;
  const gleam::AnimationFrame& f = spot.animation_data()->frame(0);
  const int width = f.right - f.left;
  const int height = f.bottom - f.top;
  const int x = spot.position().x + f.offset_x;
  const int y = spot.position().y + f.offset_y;
  // Limited to the picture, because the sweep can begin before it and end after it: an edge of 300
  // with the picture at 150 shows its first 150 columns, and an edge of 120 shows none.
  const int shown = std::min(std::max(edge - x, 0), width);
  if (g.destImage == nullptr || spot.image() == nullptr || shown == 0) return;
  g.destImage->DrawImage(spot.image(), x, y, Gleam::Rect(f.left, f.top, shown, height), Gleam::Color(255, 255, 255), 0);
}

void LoadingAnimation::draw(Gleam::Graphics& g) {
  const int screen_width = m_screen.width;
  g.SetColor(Gleam::Color(0, 0, 0));
  g.FillRect(0, 0, screen_width, m_screen.height);

  // The frame shows the last update's time: what the animations show follows from the updates
  // alone, however often and whenever the frames are drawn.
  const float t = static_cast<float>(m_step_ms) / 1000;

  gleam::SkinAccess& skin = gleam::skin_access();
  std::u16string value = skin.text("menu/loading_value");
  const std::string percent = std::to_string(percentage());
  gleam::Skin::substitute(std::map<std::u16string, std::u16string>{{u"%value%", std::u16string(percent.begin(), percent.end())}},
                          value);
  const std::u16string caption = skin.text("menu/loading");
  const std::string text_path = m_path + "/loading_progress_text";
  const math::Point2<int> text_at = skin.position(text_path);
  const int x_max = skin.int_value_in(text_path, "x_max", text_at.x, bounds::place);
  Gleam::Font* font0 = skin.font(kFont0);
  Gleam::Font* font1 = skin.font(kFont1);
  // The value is set flush right against x_max, measured in the first font. Both fonts are later
  // drawn from this one x so that their halves meet.
  const int value_x = x_max - (font0 != nullptr ? font0->StringWidth(value) : 0);

  const int split = m_split_x;

  // Pointers are sorted rather than the entries, which keep their reading order. The stable sort
  // draws entries of equal level in that order, later ones on top.
  std::vector<LoadingAnimationData*> order;
  for (LoadingAnimationData& data : m_animations)
    if (data.has_image) order.push_back(&data);
  std::stable_sort(order.begin(), order.end(),
                   [](const LoadingAnimationData* a, const LoadingAnimationData* b) { return a->level < b->level; });
  for (LoadingAnimationData* entry : order) {
    const LoadingAnimationData& data = *entry;
    gleam::AnimationSpot& spot = *data.spot;
    const float s = data.start_time;
    const float a = data.appear_time;
    const float p = data.play_time;
    const float f = data.alpha_dec_time;
    const int last = std::max(spot.frame_count() - 1, 0);
    // An entry goes through appearing, playing, fading and what follows, each phase ending just
    // before the next begins. With s = 1, a = 0.5, p = 2 and f = 0.5 it appears until 1.5, plays
    // until 3.5 and fades until 4.
    if (t < s) continue;
    if (t < s + a) {
      if (data.appear_type == LoadingAnimationData::appear_by_alpha) {
        // Fades in on the first frame: in the example above, t = 1.25 is a share of 0.5 and an
        // alpha of 127.
        if (VAROK_EXPECT(data.appear_time > 0)) draw_frame(g, data, 0, alpha_of((t - s) / a));
      } else if (data.appear_type == LoadingAnimationData::appear_left_to_right) {
        draw_left_to_right(g, data, t, text_at.x, x_max);
      } else {
        // An appear time without a way to appear is reported, and the entry is not drawn during
        // that phase.
        expect_failed("false");
      }
    } else if (t < s + a + p) {
      // A spot that is not playing inside its window, for instance because it ran out early, is
      // held on its last frame so the picture does not blink away.
      if (spot.is_playing())
        spot.draw(g);
      else
        draw_frame(g, data, last, 255);
    } else if (t < s + a + p + f) {
      // Counts down to the end of the fade: with the same numbers, t = 3.75 leaves 0.25 of 0.5 and
      // an alpha of 127.
      if (VAROK_EXPECT(data.alpha_dec_time > 0)) draw_frame(g, data, last, alpha_of((s + a + p + f - t) / f));
    } else if (spot.loop()) {
      // Past its end a looped entry goes on playing and one with hide_at_end off rests on its last
      // frame; the others are no longer drawn.
      spot.draw(g);
    } else if (!data.hide_at_end) {
      draw_frame(g, data, last, 255);
    }
  }
  // Right of the split in the first font, left of it in the second.
  for (const auto& [text, x] : {std::pair{caption, text_at.x}, std::pair{value, value_x}}) {
    // Both texts are drawn once per font and clipped at the split, so a letter lying across it
    // shows partly in each font.
    draw_text_between(g, text, x, text_at.y, font0, split, screen_width, m_screen.height);
    draw_text_between(g, text, x, text_at.y, font1, 0, split, m_screen.height);
  }
}

std::shared_ptr<LoadingAnimation> make_loading_animation(const std::string& screen_skin_path) {
  auto animation = std::make_shared<LoadingAnimation>("menu/LumicraftLoading");
  gleam::SkinAccess& common = gleam::common_skin_access();
  // The screen's path supplies nothing but its own minimum time, read from the common skin. Where
  // present it replaces the one the constructor chose and stretches the entries again.
  if (common.value_exist(screen_skin_path, "loading_time_min"))
    animation->set_loading_time_min(required_float_in(common, screen_skin_path, "loading_time_min", bounds::effect_seconds));
  return animation;
}

}  // namespace varok::game::gui
