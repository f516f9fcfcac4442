/*
 * Plays a radio in two parts: tuning a wave to a drifting one, then keying a message in dots and
 * dashes. create makes both waves; while tuning, on_update moves one towards random targets and
 * compares the player's wave with those targets. A match runs a timed effect and then fades in the
 * second background, after which submit_wave_user opens the sending part. There a transmitter
 * press is timed, judged on release against the current letter's code, and advance_message
 * collects finished letters until the message is sent.
 */
#include "minigames/radio/Radio.h"

#include <algorithm>
#include <cmath>

#include "Core/ImagesCache.h"
#include "Core/MiniGamesXml.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Rect.h"
#include "logic/GameRandom.h"
#include "minigames/radio/RadioSettings.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::radio {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// The match effect's spring: shared by every radio, touched by the main thread only.
float g_vibration_offset = 0;
float g_vibration_velocity = 0;

// Blends from a to b, so a unit value of 0.25 between 2 and 6 gives 3. The two ends may come in
// either order.
float random_in_range(float a, float b) { return a + game::lib::random_unit() * (b - a); }

RadioWave make_wave(const RadioWaveParams& p) {
  RadioWave w;
  w.length = p.length;
  w.amplitude = p.amplitude;
  w.box_left = p.box_position.x;
  w.box_top = p.box_position.y;
  w.box_width = p.box_size.x;
  w.box_height = p.box_size.y;
  w.red = p.color.red;
  w.green = p.color.green;
  w.blue = p.color.blue;
  w.alpha = p.color.alpha;
  w.speed = p.speed;
  return w;
}

// Moves `value` by at most `step` towards `target`.
float approach(float value, float target, float step) {
  // A distance within one step lands exactly on the target, so the value cannot swing around it:
  // with a step of 0.5, 10 goes to 10.3 for a target of 10.3, but to 10.5 for a target of 12.
  const float d = target - value;
  if (std::fabs(d) <= step) return target;
  return value + (d > 0 ? step : -step);
}

void draw_wave(Gleam::Graphics& g, const RadioWave& w) {
  const int left = w.box_left, top = w.box_top, right = w.box_left + w.box_width, bottom = w.box_top + w.box_height;
  // The frame is drawn before the colour changes, so it takes the caller's colour and not the
  // wave's.
  g.DrawRect(left, top, w.box_width, w.box_height);
  const Gleam::Color before = g.GetColor();
  g.SetColor(Gleam::Color(w.red, w.green, w.blue, w.alpha));
  // The wave swings around the middle of the box. Its length is the width of one period in pixels
  // and its amplitude the full height from trough to crest: 40 reaches 20 pixels either way, and a
  // length of 100 with phase 0 has its first extreme 25 pixels in.
  const int cy = (top + bottom) / 2;
  bool have_previous = false;
  int px = 0, py = 0;
  for (int x = left; x < right; ++x) {
    const float y = static_cast<float>(cy) +
                    std::sin(static_cast<float>(x - left) * 2 * kPi / w.length + w.phase) * w.amplitude * 0.5f;
    const int ix = x;
    const int iy = static_cast<int>(y);
    const bool inside = ix >= left && ix < right && iy >= top && iy < bottom;
    // A piece is drawn only when both its ends lie in the box, so a wave too tall for it is cut
    // off rather than flattened along the edge. Points outside are still remembered, which keeps a
    // line from jumping across the gap.
    if (have_previous && inside && px >= left && px < right && py >= top && py < bottom) g.DrawLine(px, py, ix, iy);
    px = ix;
    py = iy;
    have_previous = true;
  }
  g.SetColor(before);
}

}  // namespace

RadioTarget draw_radio_target(const RadioChangingParams& length, const RadioChangingParams& amplitude,
                              float user_length, float user_amplitude) {
  RadioTarget t;
  // Draws again while either value lies within one step of the player's, so that both have to be
  // retuned: with the player at 50 and a step of 5, 55 is refused and 56 taken. Narrow ranges may
  // hold no such value, so after max_target_draws the last draw stands, however close.
  do {
    t.length = random_in_range(length.value_min, length.value_max);
    t.amplitude = random_in_range(amplitude.value_min, amplitude.value_max);
    ++t.draws;
  } while ((std::fabs(t.length - user_length) <= length.step_abs ||
            std::fabs(t.amplitude - user_amplitude) <= amplitude.step_abs) &&
           t.draws < RadioSettings::max_target_draws);
  return t;
}

// A press held for exactly the limit is a dash: with a limit of 0.3, 0.29 gives a dot and 0.3 a
// dash.
char radio_signal(float held, float click_short_time) { return click_short_time > held ? '.' : '-'; }

// Returns a phase from 0 up to, but not including, two pi. Speed is in pixels per second: 50 with
// a length of 100 and a dt of 0.1 moves the wave 5 pixels, a twentieth of a period.
float advance_wave_phase(float phase, float speed, float length, float dt) {
  // fmod in place of stepping by whole periods: a huge step would take as many loops.
  float p = std::fmod(speed * dt * 2 * kPi / length + phase, kTwoPi);
  // A length of 0 ends up here as NaN; starting again at 0 keeps it from sticking in the phase for
  // good.
  if (!std::isfinite(p)) return 0;
  // fmod keeps the sign of its first argument, so a wave running backwards gives a negative
  // remainder. Adding two pi to a tiny negative one can round to two pi itself, which the return
  // turns into 0.
  if (p < 0) p += kTwoPi;
  return p >= kTwoPi ? 0 : p;
}

// Two pairs move together: message_sent holds as many characters as message_char_index counts, and
// dots_and_dashes_curr as many signals as code_char_index counts. draw reports a pair that has
// come apart.
struct Radio::Impl {
  int state = state_tuning;
  game::lib::ImagesCache resources;
  std::shared_ptr<RadioSettings> settings;
  RadioWave dst_wave;
  RadioWave user_wave;
  float target_length = 0;
  float target_amplitude = 0;
  float next_change_time = 0;
  float match_progress = 0;
  float background_1_alpha = 0;
  float press_time = 0;
  size_t message_char_index = 0;
  size_t code_char_index = 0;
  std::u16string message_sent;
  std::string dots_and_dashes_curr;

  std::shared_ptr<Gleam::Image> image(const std::string& path) { return resources.image(path); }
};

Radio::Radio() : m(std::make_unique<Impl>()) {}
Radio::~Radio() = default;

void Radio::create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
                   std::shared_ptr<gleam::MiniGamePrecomputeDataBase> /*precomputed*/) {
  clear();
  m->settings = std::dynamic_pointer_cast<RadioSettings>(settings);
  if (!m->settings) {
    expect_failed("dynamic_pointer_cast<RadioSettings>(settings)");
    return;
  }
  const RadioSettings& s = *m->settings;
  m->dst_wave = make_wave(s.wave_dst_params);
  m->user_wave = make_wave(s.wave_user_params);
  // The targets start at the wave's own values, so it holds still until the first change is due.
  m->target_length = m->dst_wave.length;
  m->target_amplitude = m->dst_wave.amplitude;
  m->next_change_time =
      play_time() + random_in_range(s.wave_dst_change_time_interval.x, s.wave_dst_change_time_interval.y);
}

void Radio::require_playable() const {
  if (!m->settings) return;
  const RadioSettings& s = *m->settings;
  s.require_playable();
  // The second background shows the radio sending: the player sees it whole.
  if (const auto picture = m->resources.image(s.background_1_path()))
    game::gui::require_in_window({static_cast<float>(s.background_1_pos.x), static_cast<float>(s.background_1_pos.y),
                                  static_cast<float>(s.background_1_pos.x + picture->Width()),
                                  static_cast<float>(s.background_1_pos.y + picture->Height())},
                                 "The second background", s.key + "/@background_1_pos",
                                 std::to_string(s.background_1_pos.x) + ";" + std::to_string(s.background_1_pos.y));
}

void Radio::clear() {
  // Indices and the strings they count are emptied together, which keeps their lengths equal.
  m->message_char_index = 0;
  m->code_char_index = 0;
  m->message_sent.clear();
  m->dots_and_dashes_curr.clear();
  m->settings.reset();
  m->resources.clear();
  m->background_1_alpha = 0;
}

int Radio::state() const { return m->state; }

// A step that would pass the limit is refused whole, not cut short: with a maximum of 100 and a
// step of 5, a length of 98 stays 98. on_event is called even then.
void Radio::inc_wave_user_length() {
  if (!m->settings) return;
  const RadioChangingParams& c = m->settings->changing_length;
  if (c.value_max >= m->user_wave.length + c.step_abs) m->user_wave.length += c.step_abs;
  if (m->settings->on_event) m->settings->on_event();
}

void Radio::dec_wave_user_length() {
  if (!m->settings) return;
  const RadioChangingParams& c = m->settings->changing_length;
  if (c.value_min <= m->user_wave.length - c.step_abs) m->user_wave.length -= c.step_abs;
  if (m->settings->on_event) m->settings->on_event();
}

// The state is not tested, but in the matched state on_update writes the player's amplitude anew,
// so a step made then lasts only until the next update.
void Radio::inc_wave_user_amplitude() {
  if (!m->settings) return;
  const RadioChangingParams& c = m->settings->changing_amplitude;
  if (c.value_max >= m->user_wave.amplitude + c.step_abs) m->user_wave.amplitude += c.step_abs;
  if (m->settings->on_event) m->settings->on_event();
}

void Radio::dec_wave_user_amplitude() {
  if (!m->settings) return;
  const RadioChangingParams& c = m->settings->changing_amplitude;
  if (c.value_min <= m->user_wave.amplitude - c.step_abs) m->user_wave.amplitude -= c.step_abs;
  if (m->settings->on_event) m->settings->on_event();
}

// on_update calls this at the end of each matched update. The background starts to appear only
// when match_progress has reached 1, so an earlier call from elsewhere changes nothing.
void Radio::submit_wave_user() {
  if (m->state == state_matched && m->match_progress >= 1 && m->background_1_alpha >= 255)
    m->state = state_transmitting;
}

void Radio::on_transmitter_on() {
  if (m->state == state_transmitting) m->press_time = play_time();
}

// For a letter coded ".-", a short press leaves "." and an index of 1; a long one then makes the
// index 2, and the closing advance_message moves the letter to the sent text and returns the index
// to 0.
void Radio::on_transmitter_off() {
  if (m->state != state_transmitting || !m->settings) return;
  // Passes over characters whose code is empty before a signal is judged, since no press could
  // ever match them.
  advance_message();
  // The message may have ended in that call, and its index would then lie past the last character
  // read below.
  if (m->state != state_transmitting) return;
  const char signal = radio_signal(play_time() - m->press_time, m->settings->click_short_time);
  const std::string code = alphabet_code(m->settings->alphabet, m->settings->message[m->message_char_index]);
  if (m->code_char_index < code.size() && code[m->code_char_index] == signal) {
    m->dots_and_dashes_curr.push_back(signal);
    ++m->code_char_index;
  } else {
    // The current letter starts again; the letters sent stay sent.
    m->dots_and_dashes_curr.clear();
    m->code_char_index = 0;
  }
  advance_message();
}

// Needs settings, which the caller has tested. A letter is done once the index has reached its
// code's length, so an empty code is done at once and the loop runs on to the next character that
// still needs signals.
void Radio::advance_message() {
  const std::u16string& message = m->settings->message;
  while (m->message_char_index < message.size()) {
    const std::string code = alphabet_code(m->settings->alphabet, message[m->message_char_index]);
    if (code.size() > m->code_char_index) return;
    m->message_sent.push_back(message[m->message_char_index]);
    m->dots_and_dashes_curr.clear();
    ++m->message_char_index;
    m->code_char_index = 0;
  }
  // Reached only past the last character; an empty message therefore counts as sent at the first
  // release.
  m->state = state_sent;
}

// The second background's opacity, from 0 to 255 rather than 0 to 1.
float Radio::progress() const { return m->background_1_alpha; }

void Radio::on_update(float dt) {
  ProfileBlock profile("Radio::on_update()");
  if (!m->settings) return;
  const RadioSettings& s = *m->settings;
  RadioWave& dst = m->dst_wave;
  RadioWave& user = m->user_wave;
  if (m->state == state_tuning) {
    if (play_time() >= m->next_change_time) {
      // Drawn against the player's present values, so the new target asks for fresh tuning instead
      // of matching by chance at once.
      const RadioTarget t = draw_radio_target(s.changing_length, s.changing_amplitude, user.length, user.amplitude);
      m->target_length = t.length;
      m->target_amplitude = t.amplitude;
      m->next_change_time =
          play_time() + random_in_range(s.wave_dst_change_time_interval.x, s.wave_dst_change_time_interval.y);
    }
    dst.length = approach(dst.length, m->target_length, dt * s.changing_length.wave_dst_changing_speed);
    dst.amplitude = approach(dst.amplitude, m->target_amplitude, dt * s.changing_amplitude.wave_dst_changing_speed);
    // The player's wave is held against the values the target moves to, not the moving wave.
    if (std::fabs(m->target_length - user.length) < s.changing_length.step_abs * RadioSettings::match_reach &&
        std::fabs(m->target_amplitude - user.amplitude) < s.changing_amplitude.step_abs * RadioSettings::match_reach) {
      m->state = state_matched;
      m->match_progress = 0;
      if (s.on_second_event) s.on_second_event();
    }
  } else if (m->state == state_matched) {
    // Taking over the speed makes the condition false from then on, so the spring is kicked once
    // and left to swing. Equal speeds also keep the two waves drifting together.
    if (user.speed != dst.speed) {
      user.speed = dst.speed;
      g_vibration_offset = 0;
      g_vibration_velocity = s.wave_vibration_speed_initial;
    }
    // A match effect of no time is over at once.
    m->match_progress =
        s.wave_matched_effect_time > 0 ? std::min(1.0f, m->match_progress + dt / s.wave_matched_effect_time) : 1.0f;
    if (m->match_progress < 1) {
      const Gleam::Color& from = s.wave_user_params.color;
      const Gleam::Color& to = s.wave_matched_color;
      // Blends from the settings' colours, not the wave's present one, so the steps do not pile
      // up: 100 to 200 at a progress of 0.25 gives 125.
      auto mix = [&](int a, int b) { return static_cast<int>(static_cast<float>(b - a) * m->match_progress) + a; };
      user.red = mix(from.red, to.red);
      user.green = mix(from.green, to.green);
      user.blue = mix(from.blue, to.blue);
      dst.alpha = static_cast<int>((1 - m->match_progress) * 255);
      // In steps no longer than the one the settings' bounds keep the spring steady at.
      const int steps = static_cast<int>(std::ceil(dt / RadioSettings::spring_step));
      // A dt of 2.5 spring steps is split into 3 equal ones. A dt of 0 gives no steps at all, and
      // the max keeps this line from dividing by 0.
      const float h = dt / static_cast<float>(std::max(steps, 1));
      for (int i = 0; i < steps; ++i) {
        // The order matters: the velocity is pulled and damped first, and the offset then moves by
        // the new velocity. Moving the offset by the old one would feed energy into the swing.
        g_vibration_velocity += h * (-s.wave_vibration_k * g_vibration_offset);
        g_vibration_velocity *= 1 - h * s.wave_vibration_friction_k;
        g_vibration_offset += h * g_vibration_velocity;
      }
      user.amplitude = dst.amplitude + g_vibration_offset;
    } else {
      // The blend above never runs at a progress of 1, so the end values are set outright: the
      // final colour, the spring's offset dropped and the other wave invisible.
      user.red = s.wave_matched_color.red;
      user.green = s.wave_matched_color.green;
      user.blue = s.wave_matched_color.blue;
      user.amplitude = dst.amplitude;
      dst.alpha = 0;
      // With 2 seconds to appear and a dt of 0.1, the opacity rises by 12.75 an update. It first
      // rises in the very update that completes the match effect.
      m->background_1_alpha = s.background_1_appearing_time > 0
                                  ? std::min(255.0f, m->background_1_alpha + dt * 255 / s.background_1_appearing_time)
                                  : 255.0f;
    }
    submit_wave_user();
  }
  // Phases advance in every state, after the lengths and speeds of this update are settled.
  dst.phase = advance_wave_phase(dst.phase, dst.speed, dst.length, dt);
  user.phase = advance_wave_phase(user.phase, user.speed, user.length, dt);
}

void Radio::draw(Gleam::Graphics& g) {
  if (!m->settings) return;
  const RadioSettings& s = *m->settings;
  gleam::SkinAccess& skin = gleam::skin_access();
  if (const auto background = m->image(s.background_path())) g.DrawImage(background.get(), 0, 0);
  draw_wave(g, m->dst_wave);
  draw_wave(g, m->user_wave);
  // The display picture is placed by the player's wave box alone, so both waves have to share that
  // corner; a difference is reported and drawing goes on.
  if (s.wave_user_params.box_position != s.wave_dst_params.box_position)
    expect_failed("settings().wave_user_params.out_box.position() == settings().wave_dst_params.out_box.position()");
  // Drawn after the waves, so the display lies over them.
  if (const auto display = m->image(s.display_path()))
    g.DrawImage(display.get(), s.wave_user_params.box_position.x, s.wave_user_params.box_position.y);
  else
    expect_failed("image");
  // A missing font leaves its text out. The helper changes the graphics colour and does not put it
  // back, which is why the colour is saved below and restored at the end.
  auto text = [&](const std::string& font_id, const Gleam::Color& colour, const std::u16string& what,
                  math::Point2<int> at) {
    Gleam::Font* font = skin.find_font(font_id);
    if (font == nullptr) return;
    g.SetFont(font);
    g.SetColor(colour);
    g.DrawString(what, at.x, at.y);
  };
  const Gleam::Color colour = g.GetColor();
  if (m->state == state_matched) {
    const RadioTextParams& t = s.transmitting_indicator;
    text(t.font_id, t.color, t.text, t.position);
    if (const auto picture = m->image(s.background_1_path())) {
      const bool tint = g.GetTintImages();
      // White with a varying alpha fades the picture in without shifting its colours; tinting has
      // to be on for the colour to reach the image, and its earlier setting is put back
      // afterwards.
      g.SetColor(Gleam::Color(255, 255, 255, static_cast<int>(m->background_1_alpha)));
      g.SetTintImages(true);
      g.DrawImage(picture.get(), s.background_1_pos.x, s.background_1_pos.y);
      g.SetTintImages(tint);
    }
  } else if (m->state == state_transmitting) {
    const RadioTextParams& t = s.transmitting_indicator;
    text(t.font_id, t.color, t.text, t.position);
    if (const auto picture = m->image(s.background_1_path()))
      g.DrawImage(picture.get(), s.background_1_pos.x, s.background_1_pos.y);
    math::Point2<int> at = s.alphabet_pos;
    uint32_t n = 1;
    for (const auto& [key, entry] : s.alphabet) {
      // Skipped before n counts it, so such an entry leaves no gap in the columns.
      if (!entry.first_form) continue;
      text(s.alphabet_font_id, s.alphabet_color, std::u16string{entry.letter, u' '} + to_wide(entry.code), at);
      at.y += s.alphabet_elements_interval.y;
      // n starts at 1, so the break falls after a full column: with 10 to a column, the tenth
      // entry sends the next one to the top of a new column. The number is a divisor and must not
      // be 0.
      if (n % s.alphabet_elements_num_in_col == 0) {
        at.x += s.alphabet_elements_interval.x;
        at.y = s.alphabet_pos.y;
      }
      ++n;
    }
    if (Gleam::Font* font = skin.find_font(s.message_font_id)) {
      g.SetFont(font);
      g.SetColor(s.message_color);
      g.DrawWrappedText(Gleam::Rect(s.message_position.x, s.message_position.y, s.message_size.x, s.message_size.y),
                        s.message, -1, 0);
    }
    if (m->message_sent.size() != m->message_char_index)
      expect_failed("m->message_sent.size() == m->message_char_index");
    text(s.message_sent_font_id, s.message_sent_color, m->message_sent, s.message_sent_pos);
    if (m->dots_and_dashes_curr.size() != m->code_char_index)
      expect_failed("m->dots_and_dashes_curr.size() == m->code_char_index");
    text(s.dots_and_dashes_curr_font_id, s.dots_and_dashes_curr_color, to_wide(m->dots_and_dashes_curr),
         s.dots_and_dashes_curr_pos);
  }
  g.SetColor(colour);
}

// The pointer is owned by the radio and is good only until clear or the next create; it is null
// without settings.
const RadioSettings* Radio::settings() const { return m->settings.get(); }
const RadioWave& Radio::dst_wave() const { return m->dst_wave; }
const RadioWave& Radio::user_wave() const { return m->user_wave; }
float Radio::target_length() const { return m->target_length; }
float Radio::target_amplitude() const { return m->target_amplitude; }
// A moment on the play_time() clock, not a time left to wait.
float Radio::next_change_time() const { return m->next_change_time; }
float Radio::match_progress() const { return m->match_progress; }
size_t Radio::message_char_index() const { return m->message_char_index; }
size_t Radio::code_char_index() const { return m->code_char_index; }
const std::u16string& Radio::message_sent() const { return m->message_sent; }
const std::string& Radio::dots_and_dashes_curr() const { return m->dots_and_dashes_curr; }

}  // namespace varok::radio
