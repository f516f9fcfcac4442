/*
 * Measures time in ticks of the performance counter, or of a demo's clock while one is set. A
 * Stopwatch keeps the tick it started at and, for a pause, the ticks run so far. Timer uses three
 * of them: one for the current frame, restarted through restart_frame, and two for the windows of
 * the frame rate and of the shortest and longest frame.
 */
#include "src/varok/gleam/Stopwatch.h"

#include <algorithm>
#include <atomic>

#include "platform/Clock.h"

namespace varok::gleam {

namespace {

// Set and cleared by the main thread; the loading threads may read the time meanwhile.
std::atomic<DemoTimeSource> g_demo_time{nullptr};
std::atomic<const void*> g_demo_time_context{nullptr};

}  // namespace

void set_demo_time_source(DemoTimeSource source, const void* context) {
  g_demo_time = nullptr;
  // The context is stored before the source, so a thread that loads the new source finds its
  // context in place.
  g_demo_time_context = context;
  g_demo_time = source;
}

Stopwatch::Stopwatch() { start_at(0); }

// Demo milliseconds are converted to counter ticks, so that frequency() holds for both clocks: 16
// ms at 10,000,000 ticks a second is 160,000.
int64_t Stopwatch::now() {
  if (const DemoTimeSource demo = g_demo_time.load())
    return static_cast<int64_t>(demo(g_demo_time_context.load())) * frequency() / 1000;
  const int64_t counter = platform::performance_counter();
  return counter != 0 ? counter : static_cast<int64_t>(platform::tick_count_ms());
}

int64_t Stopwatch::frequency() {
  const int64_t f = platform::performance_frequency();
  return f > 0 ? f : 1000;
}

void Stopwatch::start_at(int64_t offset) {
  m_start = now() + offset;
  m_paused = false;
}

void Stopwatch::start_with_elapsed(int64_t v) {
  const int64_t t = now();
  m_start = v > t ? 0 : t - v;
  m_elapsed = v;
}

void Stopwatch::pause() {
  if (m_paused) return;
  m_elapsed = now() - m_start;
  m_paused = true;
}

void Stopwatch::resume() {
  if (!m_paused) return;
  // The start moves forward by the length of the pause: resumed at tick 9000 with 2000 elapsed, it
  // becomes 7000.
  m_start = now() - m_elapsed;
  m_paused = false;
}

int64_t Stopwatch::elapsed_ticks() const { return now() - m_start; }

uint64_t Stopwatch::elapsed_ms() const {
  const int64_t ticks = m_paused ? m_elapsed : elapsed_ticks();
  return static_cast<uint64_t>(ticks) * 1000u / static_cast<uint64_t>(frequency());
}

Timer::Timer() : m_half_second(Stopwatch::frequency() / 2), m_two_seconds(Stopwatch::frequency() * 2) {}

void Timer::update() {
  const int64_t d = m_frame.elapsed_ticks();
  if (m_min_max.elapsed_ticks() <= m_two_seconds) {
    m_shortest = std::min(m_shortest, d);
    m_longest = std::max(m_longest, d);
  } else {
    m_shortest = m_longest = d;
    m_min_max.restart();
  }
  ++m_frame_count;
  if (m_figures.elapsed_ticks() > m_half_second) {
    const uint64_t ms = m_figures.elapsed_ms();
    // 30 frames in 510 ms give 58.8.
    if (ms != 0) m_fps = static_cast<float>(m_frame_count) * 1000.0f / static_cast<float>(ms);
    m_frame_count = 0;
    m_figures.restart();
  }
}

float Timer::frame_time() const {
  if (m_longest <= 0) return 0.0f;
  return static_cast<float>(static_cast<double>(Stopwatch::frequency()) / static_cast<double>(m_longest));
}

}  // namespace varok::gleam
