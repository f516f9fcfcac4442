#pragma once
// Debugger output: there is no debugger channel to write to, so it goes to standard error.
#include <string_view>

namespace platform {

// True when a debugger (a tracer) is attached to the process.
bool debugger_present();
void debug_output(std::string_view text);
// Stops in the debugger when one is attached; otherwise does nothing.
void debug_break();

}  // namespace platform
