#pragma once
// Windows and cursors are named by numbers that the window layer hands out; 0 names none.
#include <cstdint>

namespace Gleam {

using WindowHandle = std::uintptr_t;
using CursorHandle = std::uintptr_t;

inline constexpr WindowHandle kNoWindow = 0;
inline constexpr CursorHandle kNoCursor = 0;

}  // namespace Gleam
