#pragma once
// The program's DirectDraw: every surface is a block of memory in the display's pixel format.
// The primary surface is the frame that the platform's 2D display shows in the window, so a blit
// or flip onto it is a present. A full-screen display mode changes no real mode: the frame keeps
// the mode's size and the platform scales it into the desktop-sized window with black bars.
//
// It cannot tell where the monitor's beam is: GetScanLine is unsupported, and waiting for the
// vertical blank waits for the next refresh period by the clock.
#include <cstdint>
#include <vector>

#include "framework/graphics/DirectDraw.h"

namespace Gleam {

DirectDrawLibrary SoftDirectDrawLibrary();

// What the window shows: the last frame presented (0x00RRGGBB, the display mode's size), or the
// window's own pixels with the frame scaled into them. False for another DirectDraw or before
// the first present.
bool ReadPresentedFrame(DirectDraw* directDraw, std::vector<uint32_t>& pixels, int& width, int& height);
bool ReadWindowPixels(DirectDraw* directDraw, std::vector<uint32_t>& pixels, int& width, int& height);

}  // namespace Gleam
