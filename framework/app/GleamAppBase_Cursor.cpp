// The application's cursors, the cursor thread that follows the mouse for the display device's
// software cursor, and the loading thread with its handover to the main loop.
#include "framework/app/GleamAppBase_Cursor.h"

#include <thread>

#include "framework/common/Common.h"
#include "framework/graphics/DDInterface.h"
#include "framework/app/GleamAppBase.h"
#include "framework/app/GleamAppBaseImpl.h"
#include "platform/Clock.h"
#include "platform/Crash.h"
#include "platform/Cursor.h"
#include "platform/Debug.h"
#include "platform/ThreadInfo.h"

namespace Gleam {

namespace {

// The pause between two looks at the mouse, and also the step in which WaitForCursorThread polls
// for the thread's end.
constexpr uint32_t kCursorThreadPeriodMs = 10;
// A present due within a refresh period (and a little) paints the cursor anyway; moving it
// between frames as well would only make it flicker.
constexpr uint32_t kPresentDueSlackMs = 5;
constexpr uint32_t kLoadingWaitStepMs = 20;

// '.' transparent, 'X' black outline, 'o' white fill.
using CursorArt = const char* const[MonochromeCursor::kSize];

// One string for each row from the top, one character for each pixel. FromArt indexes the rows
// without checking their length, so a row shorter than kSize would be read past its end.
constexpr CursorArt kHandArt = {
    "................................", "................................", "................................",
    "................................", ".........XXXXX..................", ".........XoooX..................",
    ".........XoooX..................", ".........XoooX..................", ".........XoooX..................",
    ".........XoooXXXX...............", ".........XoooXooXXXX............", ".........XoooXooXooXXXX.........",
    ".........XoooXooXooXooX.........", "....XXXX.XoooXooXooXooX.........", "....XooXXXoooXooXooXooX.........",
    "....XoooXXooooooooooooX.........", "....XXoooXooooooooooooX.........", ".....XXoooooooooooooooX.........",
    "......XXooooooooooooooX.........", ".......XooooooooooooooX.........", ".......XXoooooooooooooX.........",
    "........XXooooooooooooX.........", ".........XooooooooooooX.........", ".........XooooooooooooX.........",
    ".........XXooooooooooXX.........", "..........XXooooooooXX..........", "...........XooooooooX...........",
    "...........XooooooooX...........", "...........XXXXXXXXXX...........", "................................",
    "................................", "................................",
};

constexpr CursorArt kDraggingArt = {
    "................................", "................................", "................................",
    "................................", "................................", ".............XXXX...............",
    "..........XXXXooXXXX............", "..........XooXooXooX............", ".......XXXXooXooXooX............",
    ".......XooXooXooXooX............", ".......XooXooXooXooX............", ".......XooXooXooXooX............",
    "...XXXXXooXooXooXooX............", "...XooXXooXooXooXooXX...........", "...XoooXooooooooooooX...........",
    "...XXoooooooooooooooX...........", "....XXooooooooooooooX...........", ".....XooooooooooooooX...........",
    ".....XooooooooooooooX...........", ".....XXoooooooooooooX...........", "......XXooooooooooooX...........",
    ".......XooooooooooooX...........", ".......XooooooooooooX...........", ".......XXooooooooooXX...........",
    "........XXooooooooXX............", ".........XooooooooX.............", ".........XooooooooX.............",
    ".........XXXXXXXXXX.............", "................................", "................................",
    "................................", "................................",
};

// Turns a drawing into the two bit planes of a monochrome cursor. '.' sets only the AND bit, which
// keeps the screen pixel; 'o' sets only the XOR bit, which gives white; 'X' sets neither, which
// gives black. The loop only ever sets bits, so it relies on both planes starting clear.
MonochromeCursor FromArt(CursorArt& art, int hotX, int hotY) {
  MonochromeCursor cursor;
  cursor.hotX = hotX;
  cursor.hotY = hotY;
  for (int y = 0; y < MonochromeCursor::kSize; ++y) {
    for (int x = 0; x < MonochromeCursor::kSize; ++x) {
      const char pixel = art[y][x];
      // Each row takes kSize / 8 bytes and the leftmost pixel is the highest bit. With a kSize of
      // 32, pixel x = 11, y = 4 lands in byte 4 * 4 + 1 = 17, under the mask 0x80 >> 3 = 0x10.
      const auto byte = static_cast<size_t>(y * MonochromeCursor::kSize / 8 + x / 8);
      const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
      if (pixel == '.') cursor.andPlane[byte] |= bit;
      if (pixel == 'o') cursor.xorPlane[byte] |= bit;
    }
  }
  return cursor;
}

// The caller owns the returned cursor; those kept in impl are given back by DestroyAppCursors.
platform::CursorId MakeCursor(const MonochromeCursor& bitmap) {
  return platform::create_monochrome_cursor(MonochromeCursor::kSize, MonochromeCursor::kSize, bitmap.hotX,
                                            bitmap.hotY, bitmap.andPlane.data(), bitmap.xorPlane.data());
}

}  // namespace

// Types 11 and 12 both mean that no system cursor shows. A number outside the table, such as -1 or
// 13, falls back to the arrow, so the pointer does not vanish on an unknown type.
CursorShape CursorShapeForType(int type) {
  switch (type) {
    case 0: return CursorShape::Arrow;
    case 1: return CursorShape::Hand;
    case 2: return CursorShape::Dragging;
    case 3: return CursorShape::IBeam;
    case 4: return CursorShape::NoEntry;
    case 5: return CursorShape::SizeAll;
    case 6: return CursorShape::SizeNESW;
    case 7: return CursorShape::SizeNS;
    case 8: return CursorShape::SizeNWSE;
    case 9: return CursorShape::SizeWE;
    case 10: return CursorShape::Wait;
    case 11:
    case 12: return CursorShape::None;
    default: return CursorShape::Arrow;
  }
}

const MonochromeCursor& HandCursorBitmap() {
  // The hot spot is the middle of the fingertip's top edge: row 4 has its black pixels in columns
  // 9 to 13. The static is built on the first call, so the returned reference stays valid for
  // later callers.
  static const MonochromeCursor bitmap = FromArt(kHandArt, 11, 4);
  return bitmap;
}

const MonochromeCursor& DraggingCursorBitmap() {
  static const MonochromeCursor bitmap = FromArt(kDraggingArt, 15, 10);
  return bitmap;
}

// --- Choosing the cursor ---

void GleamAppBase::CreateAppCursors() {
  // kNoCursor marks a cursor that is not made yet. The test lets a repeated call keep the existing
  // cursor instead of overwriting its id and leaking it.
  if (impl->handCursor == platform::kNoCursor) impl->handCursor = MakeCursor(HandCursorBitmap());
  if (impl->draggingCursor == platform::kNoCursor) impl->draggingCursor = MakeCursor(DraggingCursorBitmap());
}

// The ids are reset so that ApplyCursor cannot pick a destroyed cursor and CreateAppCursors can
// make new ones.
void GleamAppBase::DestroyAppCursors() {
  platform::destroy_cursor(impl->handCursor);
  platform::destroy_cursor(impl->draggingCursor);
  impl->handCursor = platform::kNoCursor;
  impl->draggingCursor = platform::kNoCursor;
}

// Chooses in order of precedence: the plain arrow while the application is hidden or the mouse is
// outside the window, then the override cursor, then the shape for the current type. Without a
// display device it does nothing, so a type set earlier shows only at a later call. The hand and
// dragging shapes need CreateAppCursors to have run, since their ids are kNoCursor until then.
void GleamAppBase::ApplyCursor() {
  DDInterface* device = impl->displayDevice.get();
  if (device == nullptr) return;
  using platform::SystemCursor;
  platform::CursorId cursor = platform::system_cursor(SystemCursor::Arrow);
  if (!impl->hidden && impl->mouseInWindow) {
    if (impl->overrideCursor != platform::kNoCursor) {
      cursor = impl->overrideCursor;
    } else {
      switch (CursorShapeForType(impl->cursorType)) {
        case CursorShape::Arrow: break;
        case CursorShape::Hand: cursor = impl->handCursor; break;
        case CursorShape::Dragging: cursor = impl->draggingCursor; break;
        case CursorShape::IBeam: cursor = platform::system_cursor(SystemCursor::IBeam); break;
        case CursorShape::NoEntry: cursor = platform::system_cursor(SystemCursor::No); break;
        case CursorShape::SizeAll: cursor = platform::system_cursor(SystemCursor::SizeAll); break;
        case CursorShape::SizeNESW: cursor = platform::system_cursor(SystemCursor::SizeNESW); break;
        case CursorShape::SizeNS: cursor = platform::system_cursor(SystemCursor::SizeNS); break;
        case CursorShape::SizeNWSE: cursor = platform::system_cursor(SystemCursor::SizeNWSE); break;
        case CursorShape::SizeWE: cursor = platform::system_cursor(SystemCursor::SizeWE); break;
        case CursorShape::Wait: cursor = platform::system_cursor(SystemCursor::Wait); break;
        // The game draws its own cursor into the frame.
        case CursorShape::None: cursor = platform::kNoCursor; break;
      }
    }
  }
  platform::set_cursor(cursor);
  // The system cursor shows; a software cursor painted over the frame would show twice.
  if (device->SetCursorImage(nullptr)) impl->forceRedraw = true;
}

void GleamAppBase::EnableCustomCursors(bool enabled) {
  impl->customCursors = enabled;
  ApplyCursor();
}

bool GleamAppBase::AreCustomCursorsEnabled() const { return impl->customCursors; }

void GleamAppBase::SetCursorType(int type) {
  impl->cursorType = type;
  ApplyCursor();
}

int GleamAppBase::GetCursorType() const { return impl->cursorType; }

// Only stores the cursor; it takes effect at the next ApplyCursor. Passing kNoCursor returns the
// choice to the cursor type. DestroyAppCursors does not destroy this one.
void GleamAppBase::SetOverrideCursor(uintptr_t cursor) { impl->overrideCursor = cursor; }

uintptr_t GleamAppBase::GetOverrideCursor() const { return impl->overrideCursor; }

// --- Cursor thread ---

void GleamAppBase::StartCursorThread() {
  // The exchange tests and sets the flag in one step, so two callers cannot both start a thread.
  if (impl->cursorThreadRunning.exchange(true)) return;
  // One that ended already (a second start) is done with; only its handle is left.
  if (impl->cursorThread.joinable()) impl->cursorThread.join();
  // A stop left over from ReleaseCursorThread must be cleared before the new thread exists, or its
  // loop would end at the first test.
  impl->cursorThreadStop = false;
  platform::set_current_thread_priority(platform::ThreadPriority::AboveNormal);
  impl->cursorThread = std::thread(&GleamAppBase::CursorThreadEntry, this);
}

void GleamAppBase::CursorThreadEntry(GleamAppBase* app) {
  // A fault here, a stack overflow above all, is reported like one of the main thread; the
  // handler needs a stack of its own on every thread.
  platform::prepare_crash_stack();
  app->CursorThreadLoop();
}

void GleamAppBase::CursorThreadLoop() {
  platform::set_current_thread_priority(platform::ThreadPriority::AboveNormal);
  // Lives on this thread's stack and is used by no other thread, so it needs no lock.
  CursorFollower follower;
  while (!impl->shuttingDown && !impl->cursorThreadStop) {
    int mouseX = 0;
    int mouseY = 0;
    bool known = true;
    // During playback the recorded position drives the cursor, so moving the real mouse does not
    // disturb it.
    if (impl->demoPlaying) {
      mouseX = impl->demoMouseX;
      mouseY = impl->demoMouseY;
    } else {
      platform::WindowId window = platform::kNoWindowId;
      known = platform::last_pointer_position(window, mouseX, mouseY);
    }
    if (known) FollowCursor(follower, mouseX, mouseY);
    platform::sleep_ms(kCursorThreadPeriodMs);
  }
  // Must stay the last use of impl here: WaitForCursorThread takes the cleared flag as the sign
  // that the thread is done.
  impl->cursorThreadRunning = false;
}

// The follower's reference is where the cursor is currently seen on the screen. A mouse that has
// left it is either noted for the coming present to paint, or painted at once through
// SetCursorPos.
void GleamAppBase::FollowCursor(CursorFollower& follower, int mouseX, int mouseY) {
  DDInterface* device = impl->displayDevice.get();
  if (device == nullptr) return;
  const int draws = impl->drawCount;
  if (draws != follower.drawCount) {
    // A present painted the cursor where it last stood; that is where it is seen now.
    const DDInterface::DrawnCursor drawn = device->GetDrawnCursor();
    follower.referenceX = drawn.x;
    follower.referenceY = drawn.y;
    follower.millisPerRefresh = drawn.millisPerRefresh;
    follower.drawCount = draws;
  }
  if (mouseX == follower.referenceX && mouseY == follower.referenceY) return;

  // While the next draw time still lies ahead (draws spaced out during loading) the difference
  // wraps around to a huge number, and the thread moves the cursor itself.
  const uint32_t sinceDrawDue = platform::tick_count_ms() - impl->nextDrawTime;
  // With 16 ms per refresh the limit is 21 ms. If the draw was due at 990, a move at tick 1000 (10
  // ms) is left to the present, while one at tick 1030 (40 ms) is painted here. A draw due at 1005
  // gives 4294967291 at tick 1000, which also paints here.
  if (sinceDrawDue <= follower.millisPerRefresh + kPresentDueSlackMs) {
    // The reference is left alone because the cursor is not seen there yet. If no present comes,
    // the next rounds still find a difference and paint it once the limit has passed.
    device->cursorX = mouseX;
    device->cursorY = mouseY;
    return;
  }
  device->SetCursorPos(mouseX, mouseY);
  follower.referenceX = mouseX;
  follower.referenceY = mouseY;
}

bool GleamAppBase::IsCursorThreadRunning() const { return impl->cursorThreadRunning; }

// Only waits; the end must be asked for through cursorThreadStop or shuttingDown. On false the
// thread is still running and its handle still joinable, and destroying a joinable std::thread
// terminates the program. A thread that was never started counts as ended.
bool GleamAppBase::WaitForCursorThread(uint32_t limitMs) {
  const uint32_t start = platform::tick_count_ms();
  while (impl->cursorThreadRunning) {
    // The unsigned difference stays right when the tick counter wraps around during the wait.
    if (platform::tick_count_ms() - start >= limitMs) {
      platform::debug_output(FormatString("The cursor thread has not ended after %u ms.\r\n", limitMs));
      return false;
    }
    platform::sleep_ms(kCursorThreadPeriodMs);
  }
  // The flag is cleared shortly before the thread really ends; the join covers that remainder and
  // frees the handle.
  if (impl->cursorThread.joinable()) impl->cursorThread.join();
  return true;
}

void GleamAppBase::ReleaseCursorThread() {
  impl->cursorThreadStop = true;
  if (WaitForCursorThread(kCursorThreadStopLimitMs)) return;
  // Joining would hang the end of the program on a thread that will not end.
  impl->cursorThread.detach();
}

// --- Loading thread ---

void GleamAppBase::StartLoadingThread() {
  // The started flag is not reset here, so a second call does not load again, even after the first
  // thread has finished.
  if (impl->loadingThreadStarted) return;
  impl->mainThreadYielding = true;
  platform::set_current_thread_priority(platform::ThreadPriority::AboveNormal);
  // Set before the thread is created, so that WaitForLoadingThread cannot mistake a running thread
  // for one that was never started.
  impl->loadingThreadStarted = true;
  impl->loadingThread = std::thread(&GleamAppBase::LoadingThreadEntry, this);
}

void GleamAppBase::LoadingThreadEntry(GleamAppBase* app) {
  platform::prepare_crash_stack();
  app->LoadingThreadWork();
  platform::debug_trace(FormatString("Resource Loading Time: %d\r\n",
                                      static_cast<int>(platform::tick_count_ms() - app->impl->timeLoaded)));
  // Set after the last use of app, because it releases WaitForLoadingThread and with it the
  // objects the loading work needs.
  app->impl->loadingThreadFinished = true;
}

void GleamAppBase::WaitForLoadingThread() {
  // Not bounded: the loading work uses the application's objects, which must outlive it.
  while (impl->loadingThreadStarted && !impl->loadingThreadFinished) platform::sleep_ms(kLoadingWaitStepMs);
}

bool GleamAppBase::IsLoadingThreadFinished() const { return impl->loadingThreadFinished; }

bool GleamAppBase::IsLoadingCompletionHandled() const { return impl->loadingCompletionHandled; }

bool GleamAppBase::IsMainThreadYielding() const { return impl->mainThreadYielding; }

// Runs its steps once, however often it is called, but does not itself check that loading has
// finished. The priority change applies to the calling thread, so the call belongs on the thread
// that StartLoadingThread raised.
void GleamAppBase::HandleLoadingCompletion() {
  if (impl->loadingCompletionHandled.exchange(true)) return;
  platform::set_current_thread_priority(platform::ThreadPriority::Normal);
  impl->mainThreadYielding = false;
  OnLoadingThreadCompleted();
}

}  // namespace Gleam
