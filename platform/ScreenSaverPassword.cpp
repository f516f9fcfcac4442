/*
 * Keeps a replaceable password callback under a mutex and an independent running flag in an
 * atomic.
 */
#include "platform/ScreenSaverPassword.h"

#include <atomic>
#include <mutex>

namespace platform {
namespace {

std::mutex g_password_mutex;
ScreenSaverPasswordCheck g_check;
std::atomic<bool> g_running{false};

}  // namespace

ScreenSaverPasswordCheck load_screen_saver_password_check() {
  std::lock_guard lock(g_password_mutex);
  // Returns a copy, so the caller can run the check after the mutex is released.
  return g_check;
}

void set_screen_saver_password_check(ScreenSaverPasswordCheck check) {
  std::lock_guard lock(g_password_mutex);
  g_check = std::move(check);
}

void set_screen_saver_running(bool running) { g_running = running; }

bool screen_saver_running() { return g_running; }

}  // namespace platform
