/*
 * Keeps a table of mouse cursors by id, both standard shapes and two-plane bitmaps, and puts the
 * selected one on screen through SDL. Selecting a cursor or changing the display count only
 * updates shared state, and one common step then pushes that state to SDL. The SDL object behind
 * an entry is made when the entry is first displayed, so cursors can be created and chosen before
 * video starts. The last noted pointer position is kept beside the table under a lock of its own.
 */
#include "platform/Cursor.h"

#include <SDL2/SDL.h>

#include <array>
#include <map>
#include <mutex>

#include "platform/WindowSdl.h"

namespace platform {
namespace {

// Sizes the table that is indexed by kind, so Hand has to stay the last enumerator: one placed
// after it would index past the end.
constexpr std::size_t kSystemCursorCount = static_cast<std::size_t>(SystemCursor::Hand) + 1;

SDL_SystemCursor SdlKind(SystemCursor kind) {
  switch (kind) {
    case SystemCursor::Arrow: return SDL_SYSTEM_CURSOR_ARROW;
    case SystemCursor::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursor::Crosshair: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case SystemCursor::SizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SystemCursor::SizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case SystemCursor::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursor::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursor::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::No: return SDL_SYSTEM_CURSOR_NO;
    case SystemCursor::Hand: return SDL_SYSTEM_CURSOR_HAND;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

struct Record {
  std::optional<SystemCursor> kind;
  int width = 0;
  int height = 0;
  int hot_x = 0;
  int hot_y = 0;
  CursorPlanes planes;
  // Made on first show; SDL frees its cursors when the video services stop.
  SDL_Cursor* sdl = nullptr;
  // Set before the first attempt, so a failed creation is not repeated on each show;
  // release_system_cursors clears it.
  bool tried = false;
};

struct State {
  // Guards everything down to display_count. It is not recursive, so Show, Apply and
  // SystemCursorLocked expect it to be held and never take it themselves.
  std::mutex mutex;
  std::map<CursorId, Record> cursors;
  std::array<CursorId, kSystemCursorCount> system{};
  CursorId next_id = 1;
  CursorId current = kNoCursor;
  bool shown = true;
  // ShowCursor's count: the pointer shows only while it is 0 or more.
  int display_count = 0;

  std::mutex pointer_mutex;
  bool pointer_known = false;
  WindowId pointer_window = kNoWindowId;
  int pointer_x = 0;
  int pointer_y = 0;
};

State& state() {
  static State s;
  return s;
}

bool VideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

SDL_Cursor* Realise(Record& record) {
  // While video is down this returns without setting tried, which leaves the real attempt for a
  // later show.
  if (record.sdl != nullptr || record.tried || !VideoRunning()) return record.sdl;
  record.tried = true;
  if (record.kind) {
    record.sdl = SDL_CreateSystemCursor(SdlKind(*record.kind));
  } else {
    record.sdl = SDL_CreateCursor(record.planes.data.data(), record.planes.mask.data(), record.width, record.height,
                                  record.hot_x, record.hot_y);
  }
  return record.sdl;
}

// Under the state's lock: puts the choice and the display count on the screen.
void Apply(State& s) {
  if (!VideoRunning()) return;
  auto it = s.cursors.find(s.current);
  if (!s.shown || s.display_count < 0 || it == s.cursors.end()) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  // A driver without cursors of its own still has its default one, which is the arrow.
  SDL_Cursor* sdl = Realise(it->second);
  SDL_SetCursor(sdl != nullptr ? sdl : SDL_GetDefaultCursor());
  SDL_ShowCursor(SDL_ENABLE);
}

// Under the state's lock.
void Show(State& s, CursorId cursor) {
  auto it = s.cursors.find(cursor);
  // An unknown id changes nothing, whereas kNoCursor is accepted and hides the pointer.
  if (cursor != kNoCursor && it == s.cursors.end()) return;
  s.current = cursor;
  s.shown = cursor != kNoCursor;
  Apply(s);
}

CursorId SystemCursorLocked(State& s, SystemCursor kind) {
  CursorId& id = s.system[static_cast<std::size_t>(kind)];
  // System cursors get their id on first request and keep it, so asking again for the same kind
  // yields the same id.
  if (id == kNoCursor) {
    id = s.next_id++;
    s.cursors[id].kind = kind;
  }
  return id;
}

}  // namespace

CursorId system_cursor(SystemCursor kind) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return SystemCursorLocked(s, kind);
}

std::optional<SystemCursor> system_cursor_kind(CursorId cursor) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  auto it = s.cursors.find(cursor);
  // Bitmap cursors carry no kind, so they give nullopt just as unknown ids do.
  return it == s.cursors.end() ? std::nullopt : it->second.kind;
}

CursorId create_monochrome_cursor(int width, int height, int hot_x, int hot_y, const uint8_t* and_plane,
                                  const uint8_t* xor_plane) {
  // Rows are packed eight pixels to a byte without padding, hence the multiple of 8. A 32x32
  // cursor takes 32 / 8 * 32 = 128 bytes in each plane.
  if (width <= 0 || height <= 0 || width % 8 != 0 || width > 256 || height > 256) return kNoCursor;
  if (hot_x < 0 || hot_y < 0 || hot_x >= width || hot_y >= height) return kNoCursor;
  if (and_plane == nullptr || xor_plane == nullptr) return kNoCursor;
  Record record;
  record.width = width;
  record.height = height;
  record.hot_x = hot_x;
  record.hot_y = hot_y;
  record.planes = sdl_planes_from_windows(and_plane, xor_plane, static_cast<std::size_t>(width / 8 * height));
  auto& s = state();
  std::lock_guard lock(s.mutex);
  CursorId id = s.next_id++;
  s.cursors.emplace(id, std::move(record));
  return id;
}

void destroy_cursor(CursorId cursor) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  auto it = s.cursors.find(cursor);
  // System cursors are shared by all callers and cannot be destroyed.
  if (it == s.cursors.end() || it->second.kind) return;
  // Switches to the arrow before the SDL cursor is freed. This may insert the arrow into the map,
  // which leaves the iterator valid because std::map insertion does not invalidate iterators.
  if (s.current == cursor) Show(s, SystemCursorLocked(s, SystemCursor::Arrow));
  // Once video has stopped, SDL has already freed the cursor, and the pointer must not be freed
  // again.
  if (it->second.sdl != nullptr && VideoRunning()) SDL_FreeCursor(it->second.sdl);
  s.cursors.erase(it);
}

bool is_cursor(CursorId cursor) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.cursors.count(cursor) != 0;
}

void set_cursor(CursorId cursor) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  Show(s, cursor);
}

CursorId current_cursor() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.current;
}

bool cursor_shown() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.shown && s.display_count >= 0;
}

int show_cursor(bool show) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // Calls nest: two hides take the count from 0 to -2, and the pointer returns only after two
  // shows.
  s.display_count += show ? 1 : -1;
  Apply(s);
  return s.display_count;
}

int cursor_display_count() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.display_count;
}

CursorPlanes sdl_planes_from_windows(const uint8_t* and_plane, const uint8_t* xor_plane, std::size_t bytes) {
  CursorPlanes planes;
  planes.data.resize(bytes);
  planes.mask.resize(bytes);
  for (std::size_t i = 0; i < bytes; ++i) {
    // Black (0, 0) and inverted (1, 1) both set SDL's data bit; only opaque pixels set its mask.
    planes.data[i] = static_cast<uint8_t>(~(and_plane[i] ^ xor_plane[i]));
    planes.mask[i] = static_cast<uint8_t>(~and_plane[i]);
  }
  return planes;
}

bool last_pointer_position(WindowId& window, int& x, int& y) {
  auto& s = state();
  std::lock_guard lock(s.pointer_mutex);
  if (!s.pointer_known) return false;
  window = s.pointer_window;
  x = s.pointer_x;
  y = s.pointer_y;
  return true;
}

void note_pointer(WindowId window, int x, int y) {
  auto& s = state();
  std::lock_guard lock(s.pointer_mutex);
  s.pointer_known = true;
  s.pointer_window = window;
  s.pointer_x = x;
  s.pointer_y = y;
}

// Must run while video is still up, since it frees without checking. Ids, the current choice and
// the display count survive, and each SDL cursor is made again when next shown.
void release_system_cursors() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  for (auto& [id, record] : s.cursors) {
    if (record.sdl != nullptr) SDL_FreeCursor(record.sdl);
    record.sdl = nullptr;
    record.tried = false;
  }
}

}  // namespace platform
