#pragma once
// What a program running as the screen saver asks of the system before it closes: whether the
// user wants a password to end the screen saver, the system's check of that password, and the
// notice that a screen saver runs. No desktop here offers a password check of its own, so the
// check is empty ("no password") unless one is installed (tests, or a desktop's locker).
#include <functional>

#include "platform/Window.h"

namespace platform {

// Shows the system's password prompt over the owner window; true when the password was given.
using ScreenSaverPasswordCheck = std::function<bool(WindowId owner)>;

ScreenSaverPasswordCheck load_screen_saver_password_check();
// Replaces the system's check; an empty one restores "no password".
void set_screen_saver_password_check(ScreenSaverPasswordCheck check);

// While a screen saver runs the system holds back the keys that switch tasks; there is nothing to
// hold back here, the state is only kept.
void set_screen_saver_running(bool running);
bool screen_saver_running();

}  // namespace platform
