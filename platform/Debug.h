#pragma once
// The debugger output of the original goes to standard error here.
#include <string_view>

namespace platform {

// True when a debugger (a tracer) is attached to the process.
bool debugger_present();
void debug_output(std::string_view text);
// Stops in the debugger when one is attached; otherwise does nothing.
void debug_break();

}  // namespace platform
