#pragma once
// What the loading screens draw while they load: timed picture animations read from the skin and
// a progress line whose text changes font at a moving edge. It also holds the loading back for a
// minimum time: a loading screen does not leave before `done`.
//
// The animations advance with `update` and are drawn as the last update left them: a frame
// follows from the updates alone, whenever and however often it is drawn (a played demo draws at
// other moments than its recording did).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/ImagesCache.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class Graphics;
}

namespace varok::gleam {
class AnimationSpot;
}

namespace varok::game::gui {

// A stopwatch over the application layer's clock (gleam::Stopwatch::now), in its ticks and
// milliseconds.
class LoadingTimer {
 public:
  // The performance counter, the millisecond tick count where the counter gives nothing, or a
  // demo's time while one records or plays.
  static uint64_t performance_counter_now();
  // Counts per second; 1000 where the counter gives none.
  static uint64_t performance_frequency();

  void start(uint64_t offset = 0);
  // Keeps the ticks elapsed so far until `resume`.
  void stop();
  void resume();
  // Ignores the stop.
  uint64_t elapsed_ticks() const;
  uint64_t elapsed_raw() const;
  uint64_t elapsed_ms() const { return elapsed_raw(); }
  bool stopped() const { return m_stopped; }

 private:
  uint64_t m_start = 0;
  uint64_t m_stopped_ticks = 0;
  bool m_stopped = false;
};

struct LoadingAnimationData {
  enum AppearType : int32_t { appear_none = 0, appear_by_alpha = 1, appear_left_to_right = 2 };
  enum PlayTimeType : int32_t { play_time_constant = 0, play_while_loading = 1 };

  int32_t appear_type = appear_none;
  int32_t play_time_type = play_time_constant;
  std::shared_ptr<gleam::AnimationSpot> spot;
  int32_t level = 0;
  float start_time = 0;
  float appear_time = 0;
  float alpha_dec_time = 0;
  bool hide_at_end = true;
  bool started = false;
  float play_time = 0;
  // Entries without a picture keep their place in the list and take no part in timing or drawing.
  bool has_image = false;

  float end_time() const { return start_time + appear_time + play_time + alpha_dec_time; }
};

class LoadingAnimation {
 public:
  explicit LoadingAnimation(const std::string& path);
  ~LoadingAnimation();
  LoadingAnimation(const LoadingAnimation&) = delete;
  LoadingAnimation& operator=(const LoadingAnimation&) = delete;

  void set_loading_time_min(float seconds);
  float loading_time_min() const { return m_loading_time_min; }
  // The resource progress, 0 to 1; once per update. Advances the animations and the split to now.
  void update(float progress);
  bool done() const { return m_done; }
  void draw(Gleam::Graphics& g);

  float all_animations_one_cycle_done_time() const;
  bool has_left_to_right() const;

  // min(progress, time share) in whole percent.
  int percentage() const;
  // The x left of which the progress text shows in the second font; -1 before any update.
  int32_t split_x() const { return m_split_x; }
  float time_fraction() const { return m_time_fraction; }
  float progress() const { return m_progress; }
  const std::vector<LoadingAnimationData>& animations() const { return m_animations; }
  LoadingTimer& clock() { return m_clock; }

 private:
  void read_animation(int index);
  void draw_frame(Gleam::Graphics& g, const LoadingAnimationData& data, int frame, int alpha);
  // Starts the animations whose time has come, advances the rest to `now_ms`, plays a looped one
  // again past its end and moves the split.
  void step(uint64_t now_ms);
  // The reveal's moving edge at time t, from the left of the text or the picture to the right of
  // both; -1 without a frame.
  int left_to_right_edge(const LoadingAnimationData& data, float t, int text_x, int x_max) const;
  void draw_left_to_right(Gleam::Graphics& g, const LoadingAnimationData& data, float t, int text_x, int x_max) const;

  std::string m_path;
  lib::ImagesCache m_images;
  std::vector<LoadingAnimationData> m_animations;
  float m_loading_time_min = 0;
  bool m_done = false;
  float m_time_fraction = 0;
  float m_progress = 0;
  int32_t m_split_x = -1;
  LoadingTimer m_clock;
  // The clock's milliseconds at the last update, which the frames show.
  bool m_stepped = false;
  uint64_t m_step_ms = 0;
  // The screen the animation covers, drawn every frame; read once.
  math::Dimensions2 m_screen;
};

// The game's loading animation, held at least as long as the screen's skin path asks by its
// "loading_time_min".
std::shared_ptr<LoadingAnimation> make_loading_animation(const std::string& screen_skin_path);

}  // namespace varok::game::gui
