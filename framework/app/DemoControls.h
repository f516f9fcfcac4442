#pragma once
// The jump-to-time dialog's reading of the time typed into it.
#include <string>

namespace Gleam {

// The update at which "h:m:s" (any number of ":"-separated parts, each read as atoi reads it) is
// left of the demo, and one second more, so that playback stops just before the moment asked for.
int JumpTargetForTime(const std::string& text, int endUpdate, int frameTime);

}  // namespace Gleam
