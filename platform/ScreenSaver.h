#pragma once
// The system's screen saver as a windowed program sees it, for the program's idle pause: whether
// one is switched on, after how many idle seconds it starts, whether it runs now, and when the
// user last gave input.
#include <cstdint>
#include <optional>

namespace platform {

struct ScreenSaverState {
  bool active = false;
  int timeout_seconds = 0;
  bool running = false;
  // Tick count of the last input anywhere on the desktop; empty when the system does not tell.
  std::optional<uint32_t> last_input_tick;
};

ScreenSaverState screen_saver_state();
// Replaces the system's answers (tests); nullptr restores them. The caller keeps ownership.
void set_screen_saver_state(const ScreenSaverState* replacement);

}  // namespace platform
