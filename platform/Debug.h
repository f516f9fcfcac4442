#pragma once
// Debugger output: there is no debugger channel to write to, so it goes to standard error.
// Reports of things gone wrong always go there; the developer's traces (sizes chosen, windows
// destroyed, the run's frame counts) only while a debugger is attached or the developer switch
// VAROK_DEBUG_OUTPUT is set to 1, so that a player who starts the game from a terminal is not
// shown them.
#include <string_view>

namespace platform {

// True when a debugger (a tracer) is attached to the process.
bool debugger_present();
void debug_output(std::string_view text);
// Whether developer traces are written: a debugger attached, or VAROK_DEBUG_OUTPUT=1.
bool debug_traces_on();
void debug_trace(std::string_view text);
// Stops in the debugger when one is attached; otherwise does nothing.
void debug_break();

}  // namespace platform
