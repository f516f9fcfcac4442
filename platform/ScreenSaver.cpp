#include "platform/ScreenSaver.h"

#include <SDL.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<const ScreenSaverState*> g_replacement{nullptr};

// The desktop does not publish its idle timeout; the Windows default stands in for it.
constexpr int kAssumedTimeoutSeconds = 600;

}  // namespace

ScreenSaverState screen_saver_state() {
  if (const ScreenSaverState* replacement = g_replacement.load(std::memory_order_acquire)) return *replacement;
  ScreenSaverState state;
  // SDL keeps the desktop's screen saver off while its windows are open unless it was allowed.
  state.active = SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_IsScreenSaverEnabled() == SDL_TRUE;
  state.timeout_seconds = kAssumedTimeoutSeconds;
  return state;
}

void set_screen_saver_state(const ScreenSaverState* replacement) {
  g_replacement.store(replacement, std::memory_order_release);
}

}  // namespace platform
