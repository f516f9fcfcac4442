#pragma once
// Time measurement for the application layer: a stopwatch over the performance counter
// (through the platform clock, so tests can move time by hand) and the frame-rate figures.
#include <cstdint>

namespace varok::gleam {

// While a demo records or plays, the application layer's clocks run on the demo's time instead of
// the wall clock, so that whatever depends on time repeats update for update: the source answers
// its milliseconds (the updates run times the update's length). A null source: the wall clock.
using DemoTimeSource = uint64_t (*)(const void* context);
void set_demo_time_source(DemoTimeSource source, const void* context);

class Stopwatch {
 public:
  // Started at construction.
  Stopwatch();

  static int64_t now();
  static int64_t frequency();

  // Running, started `offset` ticks from now.
  void start_at(int64_t offset);
  // Elapsed set to v ticks; the paused flag does not change.
  void start_with_elapsed(int64_t v);
  void restart() { start_with_elapsed(0); }
  void pause();
  void resume();
  bool paused() const { return m_paused; }
  int64_t elapsed_ticks() const;
  uint64_t elapsed_ms() const;

 private:
  int64_t m_start = 0;
  int64_t m_elapsed = 0;
  bool m_paused = false;
};

// Frames per second over half-second windows, and the shortest and longest frame of the last
// two seconds.
class Timer {
 public:
  Timer();
  // Once per tick.
  void update();
  void restart_frame() { m_frame.restart(); }
  float fps() const { return m_fps; }
  // 1 / the longest frame of the current two-second window, in seconds.
  float frame_time() const;
  int64_t shortest() const { return m_shortest; }
  int64_t longest() const { return m_longest; }

 private:
  Stopwatch m_frame;
  float m_fps = 0.0f;
  uint64_t m_frame_count = 0;
  int64_t m_shortest = 10000000000000;
  int64_t m_longest = 0;
  int64_t m_half_second;
  int64_t m_two_seconds;
  Stopwatch m_figures;
  Stopwatch m_min_max;
};

}  // namespace varok::gleam
