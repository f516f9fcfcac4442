#pragma once
// What the window layer shares with the other SDL users of the platform layer (the display, the
// 3D device, cursors). Not for the framework.
#include "platform/Window.h"

struct SDL_Window;

namespace platform {

// The SDL window behind a window id; nullptr for an unknown id or one without a system window.
SDL_Window* sdl_window_of(WindowId window);

// Called with a window about to lose its system window (closing), so that whatever draws into it
// lets go first. One hook; the display sets it.
void set_window_closing_hook(void (*hook)(WindowId window));

// Where a picture of width x height lands in an area of outer_width x outer_height: as large as
// fits with its proportions kept, centred, with bars on the sides left over.
WindowRect letterbox(int outer_width, int outer_height, int width, int height);

// The cursor side (Cursor.cpp): the pump reports every pointer position it sees, in the window's
// client coordinates, for the threads that follow the mouse; and the system cursors are let go
// before the video services stop, since SDL frees them there.
void note_pointer(WindowId window, int x, int y);

// Whether the GL behind the window rasterises in software (Mesa's llvmpipe and the like). Asked
// once per process, on a bare context made and dropped for it (or answered by the 3D device's
// own creation), then remembered; false when no GL context can be made. The display copies its
// frames with SDL's software renderer there, which is faster and compiles no shaders.
bool gl_renders_in_software(WindowId window);
// Whether GL, whatever window it would serve, is already known to rasterise in software
// without a context made for it: a context showed it, or the machine has no graphics device at
// all (gl_software_without_a_device). A window is then made without GL, which spares loading the
// GL driver, unless "VAROK_FORCE_GL" asks for the 3D device all the same.
bool gl_known_to_render_in_software();
bool gl_forced_by_environment();
void release_system_cursors();

}  // namespace platform
