#pragma once
// A clock that the test moves by hand, so that timing code runs faster than real time and gives
// the same answers on every run.
#include <atomic>
#include <cstdint>

#include "platform/Clock.h"

namespace testing_support {

class ManualClock final : public platform::Clock {
 public:
  // Whether sleeping moves the clock. Code that waits in a loop for time to pass needs it to; a
  // test that wants every millisecond accounted for by its own hand does not.
  enum class Sleep { Passes, StandsStill };

  explicit ManualClock(uint32_t startMs = 0, Sleep sleep = Sleep::Passes) : ms(startMs), m_sleep(sleep) {}

  uint32_t tick_count_ms() override { return ms; }
  int64_t performance_counter() override { return int64_t{ms.load()} * 1000; }
  int64_t performance_frequency() override { return 1000000; }
  void sleep_ms(uint32_t n) override {
    if (m_sleep == Sleep::Passes) ms += n;
  }

  // Atomic: the application's own threads read the clock while the test moves it.
  std::atomic<uint32_t> ms;

 private:
  Sleep m_sleep;
};

}  // namespace testing_support
