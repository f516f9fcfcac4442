#pragma once
// Mouse cursors over the program's windows: the system's own by kind, monochrome cursors made
// from the AND and XOR planes of a Windows cursor, or none at all. As with SetCursor, the choice
// holds for every window of the program until the next one. Everything here except
// last_pointer_position belongs to the thread that pumps the messages.
//
// A cursor is a small number (kNoCursor names none) that stays valid across restarts of the video
// services: the system's cursor behind it is made again when it is next shown. Without a video
// driver that can show cursors (headless) the choice is only kept.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Window.h"

namespace platform {

using CursorId = std::uintptr_t;
inline constexpr CursorId kNoCursor = 0;

enum class SystemCursor { Arrow, IBeam, Wait, Crosshair, SizeNWSE, SizeNESW, SizeWE, SizeNS, SizeAll, No, Hand };

// The system's cursor of a kind: the same id on every call; it is never destroyed.
CursorId system_cursor(SystemCursor kind);
// Which system cursor an id names; nothing for a monochrome cursor, kNoCursor or an unknown id.
std::optional<SystemCursor> system_cursor_kind(CursorId cursor);

// A cursor from the planes of a Windows monochrome cursor: width a multiple of 8, rows of
// width / 8 bytes from the top, the most significant bit leftmost. Per pixel, AND 0 with XOR 0 is
// black, AND 0 with XOR 1 white, AND 1 with XOR 0 leaves the screen as it is and AND 1 with XOR 1
// inverts it. kNoCursor for a size that is not allowed or a hot spot outside the cursor.
CursorId create_monochrome_cursor(int width, int height, int hot_x, int hot_y, const uint8_t* and_plane,
                                  const uint8_t* xor_plane);
// Destroys a cursor made above; the arrow takes the place of a cursor being shown. System
// cursors and unknown ids are left alone.
void destroy_cursor(CursorId cursor);
// Whether the id names a live cursor.
bool is_cursor(CursorId cursor);

// Shows the cursor over the program's windows; kNoCursor hides it. An unknown id changes nothing.
void set_cursor(CursorId cursor);
// The cursor last set (kNoCursor when it is hidden or none was set yet), and whether one shows.
CursorId current_cursor();
bool cursor_shown();

// As ShowCursor: showing adds one to the display count and hiding takes one away; the pointer
// shows only while the count is 0 or more, whichever cursor is chosen. The new count.
int show_cursor(bool show);
// The display count as it stands.
int cursor_display_count();

// SDL's two planes of a monochrome cursor from the Windows planes, byte for byte: SDL's data bit
// is set for black and for inverted pixels, its mask bit for black and white ones.
struct CursorPlanes {
  std::vector<uint8_t> data;
  std::vector<uint8_t> mask;
};
CursorPlanes sdl_planes_from_windows(const uint8_t* and_plane, const uint8_t* xor_plane, std::size_t bytes);

// Safe from any thread: where the message pump last saw the pointer, in the client coordinates
// (logical size) of the window it moved over, and that window; false before the first mouse
// event. The system's own pointer queries belong to the pumping thread, so a thread that follows
// the mouse reads this instead.
bool last_pointer_position(WindowId& window, int& x, int& y);

}  // namespace platform
