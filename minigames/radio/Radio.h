#pragma once
// The radio: first the player tunes a wave, step by step with four buttons of the screen, to a
// target whose length and amplitude drift to new values at random moments; once both agree a short
// effect shows the match and a second background fades in. Then the player sends the message,
// letter by letter, with the screen's transmitter switch: a short press is a dot, a long one a
// dash. A wrong signal starts the current letter again; the letters sent stay sent. The radio takes
// no mouse input of its own; the screen's radio controls call it and read its state.
#include <memory>
#include <string>

#include "src/varok/gleam/MiniGameBase.h"

namespace varok::radio {

class RadioSettings;
struct RadioChangingParams;
struct RadioWaveParams;

struct RadioWave;

// New target values more than a step away from the player's in both length and amplitude, drawn
// by the C runtime's generator, length first; after `RadioSettings::max_target_draws` draws the
// last is kept.
struct RadioTarget {
  float length = 0;
  float amplitude = 0;
  int draws = 0;
};
RadioTarget draw_radio_target(const RadioChangingParams& length, const RadioChangingParams& amplitude,
                              float user_length, float user_amplitude);
// "." for a hold strictly shorter than `click_short_time`, else "-".
char radio_signal(float held, float click_short_time);
// The phase after `dt`: grown by the travelled part of a period and wrapped into [0, 2 pi).
float advance_wave_phase(float phase, float speed, float length, float dt);

class Radio : public gleam::MiniGameBase {
 public:
  enum State : int { state_tuning = 0, state_matched = 1, state_transmitting = 2, state_sent = 3 };

  Radio();
  ~Radio() override;

  void create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
              std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) override;
  void draw(Gleam::Graphics& g) override;
  bool is_finished() override { return state() == state_sent; }
  // The settings' board and the second background lie where the player can play them.
  void require_playable() const override;
  int state() const override;
  void clear();

  // The screen's tuning buttons: a step within the range; the activity is reported either way.
  void inc_wave_user_length();
  void dec_wave_user_length();
  void inc_wave_user_amplitude();
  void dec_wave_user_amplitude();
  // Transmitting begins once the match effect and the fade-in are complete.
  void submit_wave_user();
  // The transmitter switch went down and up; only while transmitting.
  void on_transmitter_on();
  void on_transmitter_off();
  // The second background's opacity, 0 to 255.
  float progress() const;

  const RadioSettings* settings() const;
  const RadioWave& dst_wave() const;
  const RadioWave& user_wave() const;
  float target_length() const;
  float target_amplitude() const;
  float next_change_time() const;
  float match_progress() const;
  size_t message_char_index() const;
  size_t code_char_index() const;
  const std::u16string& message_sent() const;
  const std::string& dots_and_dashes_curr() const;

 protected:
  void on_update(float dt) override;

 private:
  void advance_message();
  struct Impl;
  std::unique_ptr<Impl> m;
};

struct RadioWave {
  float length = 0;
  float amplitude = 0;
  int box_left = 0, box_top = 0, box_width = 0, box_height = 0;
  int red = 0, green = 0, blue = 0, alpha = 255;
  float speed = 0;
  // Radians in [0, 2 pi).
  float phase = 0;
};

}  // namespace varok::radio
