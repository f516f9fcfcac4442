/*
 * Checks how GleamAppBase picks, moves and hands over cursors, and how its cursor and loading
 * threads start and end. The bitmap tests decode single pixels of the two built-in cursors. The
 * choice tests run Init on a windowed app, send a mouse move, set a type and then ask the platform
 * which cursor it shows. The timing tests replace the platform clock before they build the app,
 * since its draw times are counted from construction, and the clock has to outlive the app. The
 * loading tests hold the worker at a promise, so that the state before and after its end can be
 * seen.
 */
#include "framework/app/GleamAppBase_Cursor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/DDInterface.h"
#include "framework/app/GleamAppBase.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/ThreadInfo.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

using Gleam::CursorShape;
using Gleam::GleamAppBase;
using Gleam::MonochromeCursor;
using platform::SystemCursor;

namespace {

// --- The application's own cursors ---

enum class Pixel { Clear, Black, White, Inverted };

// Reads one pixel from planes that hold a bit per pixel, the leftmost pixel in the highest bit. In
// a 32-pixel row (11, 4) lies in byte 4 * 32 / 8 + 11 / 8 = 17 under the bit 0x80 >> 3 = 0x10.
// There is no range check, so x and y must lie within 0 and kSize - 1.
Pixel PixelAt(const MonochromeCursor& cursor, int x, int y) {
  const auto byte = static_cast<size_t>(y * MonochromeCursor::kSize / 8 + x / 8);
  const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
  const bool andBit = (cursor.andPlane[byte] & bit) != 0;
  const bool xorBit = (cursor.xorPlane[byte] & bit) != 0;
  // The AND plane decides whether the screen is kept, the XOR plane what is flipped on top: 1/0
  // leaves the screen as it is, 1/1 inverts it, 0/0 gives black and 0/1 white.
  if (andBit) return xorBit ? Pixel::Inverted : Pixel::Clear;
  return xorBit ? Pixel::White : Pixel::Black;
}

// The cursor is held by reference and not copied, so the bitmap has to outlive the case.
struct CursorCase {
  const char* name;
  const MonochromeCursor& cursor;
  int hotX;
  int hotY;
};

std::vector<CursorCase> OwnCursors() {
  return {{"hand", Gleam::HandCursorBitmap(), 11, 4}, {"dragging", Gleam::DraggingCursorBitmap(), 15, 10}};
}

TEST(AppCursorBitmaps, HotSpotsLieWhereThePointerActs) {
  for (const CursorCase& c : OwnCursors()) {
    EXPECT_EQ(c.cursor.hotX, c.hotX) << c.name;
    EXPECT_EQ(c.cursor.hotY, c.hotY) << c.name;
  }
  // The hand points with the tip of its finger: the outline there, the finger below it.
  EXPECT_EQ(PixelAt(Gleam::HandCursorBitmap(), 11, 4), Pixel::Black);
  EXPECT_EQ(PixelAt(Gleam::HandCursorBitmap(), 11, 5), Pixel::White);
  // The clear pixel above makes the hot spot the very edge of the finger, not a point inside it.
  EXPECT_EQ(PixelAt(Gleam::HandCursorBitmap(), 11, 3), Pixel::Clear);
  // The dragging hand holds on from inside.
  EXPECT_EQ(PixelAt(Gleam::DraggingCursorBitmap(), 15, 10), Pixel::White);
}

// Classifies every pixel of each bitmap, checks the neighbours of the white ones and only then
// judges the totals and the borders.
TEST(AppCursorBitmaps, AWhiteFillInsideABlackOutlineOnNothing) {
  for (const CursorCase& c : OwnCursors()) {
    int white = 0;
    int black = 0;
    for (int y = 0; y < MonochromeCursor::kSize; ++y) {
      for (int x = 0; x < MonochromeCursor::kSize; ++x) {
        const Pixel pixel = PixelAt(c.cursor, x, y);
        ASSERT_NE(pixel, Pixel::Inverted) << c.name << " at " << x << "," << y;
        if (pixel == Pixel::Black) ++black;
        // Only white pixels go on to the neighbour check; black ones may border on transparency,
        // as the outline has to.
        if (pixel != Pixel::White) continue;
        ++white;
        // No fill pixel touches the transparent surroundings, not even at a corner.
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            EXPECT_NE(PixelAt(c.cursor, x + dx, y + dy), Pixel::Clear) << c.name << " at " << x << "," << y;
      }
    }
    // Lower bounds on both colours: a blank bitmap has no white pixel whose neighbours could fail
    // and would otherwise pass.
    EXPECT_GT(white, 100) << c.name;
    EXPECT_GT(black, 50) << c.name;
    // Nothing reaches the edges, where a fill could not be closed.
    for (int i = 0; i < MonochromeCursor::kSize; ++i) {
      EXPECT_EQ(PixelAt(c.cursor, i, 0), Pixel::Clear) << c.name;
      EXPECT_EQ(PixelAt(c.cursor, 0, i), Pixel::Clear) << c.name;
      EXPECT_EQ(PixelAt(c.cursor, i, MonochromeCursor::kSize - 1), Pixel::Clear) << c.name;
      EXPECT_EQ(PixelAt(c.cursor, MonochromeCursor::kSize - 1, i), Pixel::Clear) << c.name;
    }
  }
}

// What SDL is given for the hand's fingertip column: transparent above, the black tip, the white
// finger; and the planes of a whole transparent row.
TEST(AppCursorBitmaps, TheHandReachesSdlAsDataAndMaskPlanes) {
  const MonochromeCursor& hand = Gleam::HandCursorBitmap();
  // Turns the Windows pair of AND and XOR planes into SDL's pair of data and mask. In SDL a mask
  // bit of 1 makes the pixel opaque, with data 1 for black and 0 for white; both 0 is transparent.
  const platform::CursorPlanes planes =
      platform::sdl_planes_from_windows(hand.andPlane.data(), hand.xorPlane.data(), MonochromeCursor::kPlaneBytes);
  struct Case {
    int x;
    int y;
    bool data;
    bool mask;
  };
  // Column 11 is followed downwards from clear through black to white, then row 5 is read at its
  // outline (9) and its fill (10).
  const Case cases[] = {
      {11, 0, false, false}, {11, 3, false, false}, {11, 4, true, true},
      {11, 5, false, true},  {9, 5, true, true},    {10, 5, false, true},
  };
  for (const Case& c : cases) {
    // Four bytes make a row of 32 pixels, so (9, 5) is byte 5 * 4 + 1 = 21, bit 0x40.
    const auto byte = static_cast<size_t>(c.y * 4 + c.x / 8);
    const auto bit = static_cast<uint8_t>(0x80 >> (c.x % 8));
    EXPECT_EQ((planes.data[byte] & bit) != 0, c.data) << c.x << "," << c.y;
    EXPECT_EQ((planes.mask[byte] & bit) != 0, c.mask) << c.x << "," << c.y;
  }
  // Bytes 0 to 3 are the top row. Its AND bits are all set in the Windows form, so a plane passed
  // on unconverted would show up here.
  for (int byte = 0; byte < 4; ++byte) {
    EXPECT_EQ(planes.data[byte], 0) << byte;
    EXPECT_EQ(planes.mask[byte], 0) << byte;
  }
}

// --- Choosing the cursor ---

// Runs Init headless: its main window only takes messages, and its display device is never set up.
class CursorApp : public GleamAppBase {
 public:
  CursorApp() { productName = "CursorTestProduct"; }
  bool KeepWorkingDirectory(const std::string&) override { return true; }
  // Stands in for the real window creation: an invisible window without a client area, linked to
  // the app and registered as its main window, and then a display device, without which
  // SetCursorType changes nothing.
  void CreateMainWindow() override {
    platform::WindowDesc desc;
    desc.class_name = Gleam::kMainWindowClass;
    desc.client_width = 0;
    desc.client_height = 0;
    desc.visible = false;
    const Gleam::WindowHandle window = platform::open_window(desc);
    // WindowProcedure is handed only the window, so the user data is what ties that window to this
    // app.
    platform::set_window_user_data(window, this);
    SetMainWindow(window);
    SetDisplayDevice(std::make_unique<Gleam::DDInterface>(this));
  }
  // Gives the mouse move straight to the window procedure and then works off the app's queue until
  // it is empty, so a move that was queued has taken effect before a test looks at the cursor.
  void MoveMouseIn() {
    Gleam::WindowProcedure(GetMainWindow(), platform::WM_MOUSEMOVE, 0, platform::make_lparam(5, 5));
    while (GetQueuedMessageCount() > 0) HandleQueuedMessage(true);
  }
};

class CursorChoice : public ::testing::Test {
 protected:
  // Has to be set before the first Init, because SDL reads the variable when it opens its audio;
  // the dummy driver needs no sound device.
  static void SetUpTestSuite() { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
  // Drops messages left over from one test so that the next does not receive them.
  void TearDown() override { platform::clear_messages(); }

  testing_support::TempFolder temp;
  // Built from temp, so it must be declared after it; members are constructed in order of
  // declaration and destroyed in reverse.
  testing_support::UserFolders folders{temp};
};

// Types 0 to 12 each have a fixed answer, while numbers beyond them, here 13, -1 and 1000, fall
// back to the arrow. The type is still stored as given, even when it is out of range.
TEST_F(CursorChoice, EveryTypeShowsItsCursorOverTheWindow) {
  CursorApp app;
  app.Init();
  app.MoveMouseIn();
  struct Case {
    int type;
    std::optional<SystemCursor> system;
    CursorShape own;
  };
  // own is Arrow where the system cursor decides.
  const Case cases[] = {
      {0, SystemCursor::Arrow, CursorShape::Arrow},     {1, std::nullopt, CursorShape::Hand},
      {2, std::nullopt, CursorShape::Dragging},         {3, SystemCursor::IBeam, CursorShape::Arrow},
      {4, SystemCursor::No, CursorShape::Arrow},        {5, SystemCursor::SizeAll, CursorShape::Arrow},
      {6, SystemCursor::SizeNESW, CursorShape::Arrow},  {7, SystemCursor::SizeNS, CursorShape::Arrow},
      {8, SystemCursor::SizeNWSE, CursorShape::Arrow},  {9, SystemCursor::SizeWE, CursorShape::Arrow},
      {10, SystemCursor::Wait, CursorShape::Arrow},     {11, std::nullopt, CursorShape::None},
      {12, std::nullopt, CursorShape::None},            {13, SystemCursor::Arrow, CursorShape::Arrow},
      {-1, SystemCursor::Arrow, CursorShape::Arrow},    {1000, SystemCursor::Arrow, CursorShape::Arrow},
  };
  platform::CursorId hand = platform::kNoCursor;
  platform::CursorId dragging = platform::kNoCursor;
  for (const Case& c : cases) {
    app.SetCursorType(c.type);
    EXPECT_EQ(app.GetCursorType(), c.type);
    const platform::CursorId shown = platform::current_cursor();
    // An empty system value means that the app shows a cursor of its own or none at all, told
    // apart by own.
    if (c.system) {
      EXPECT_EQ(shown, platform::system_cursor(*c.system)) << c.type;
    } else if (c.own == CursorShape::None) {
      EXPECT_FALSE(platform::cursor_shown()) << c.type;
    } else {
      // One of the application's own: a live cursor that is no system cursor.
      EXPECT_TRUE(platform::is_cursor(shown)) << c.type;
      EXPECT_FALSE(platform::system_cursor_kind(shown).has_value()) << c.type;
      (c.own == CursorShape::Hand ? hand : dragging) = shown;
    }
  }
  // The loop would also pass if both types shared one cursor, so the two remembered ids are
  // compared here.
  EXPECT_NE(hand, dragging);
  // Going back to type 1 must bring back the same id: the cursor is kept and not made anew at each
  // change.
  app.SetCursorType(1);
  EXPECT_EQ(platform::current_cursor(), hand);
}

// Follows type 11 through three states: the arrow while the mouse is outside, no cursor once it is
// in, and the arrow again when the window is hidden, so the pointer does not stay invisible
// elsewhere.
TEST_F(CursorChoice, NoCursorOverTheWindowButTheArrowOutsideIt) {
  CursorApp app;
  app.Init();
  app.SetCursorType(11);
  EXPECT_EQ(platform::current_cursor(), platform::system_cursor(SystemCursor::Arrow)) << "mouse not in yet";
  app.MoveMouseIn();
  EXPECT_FALSE(platform::cursor_shown());
  app.HideMainWindow();
  EXPECT_EQ(platform::current_cursor(), platform::system_cursor(SystemCursor::Arrow));
  EXPECT_TRUE(platform::cursor_shown());
}

TEST_F(CursorChoice, AnOverrideCursorTakesThePlaceOfTheType) {
  CursorApp app;
  app.Init();
  app.MoveMouseIn();
  const platform::CursorId cross = platform::system_cursor(SystemCursor::Crosshair);
  app.SetOverrideCursor(cross);
  // The type changes while the override is set, and the override still wins.
  app.SetCursorType(1);
  EXPECT_EQ(platform::current_cursor(), cross);
  // kNoCursor lifts the override. The check comes after another type is set, so it says nothing
  // about what shows in between.
  app.SetOverrideCursor(platform::kNoCursor);
  app.SetCursorType(3);
  EXPECT_EQ(platform::current_cursor(), platform::system_cursor(SystemCursor::IBeam));
}

TEST_F(CursorChoice, CustomCursorsDoNotChangeTheChoice) {
  CursorApp app;
  app.Init();
  app.MoveMouseIn();
  app.SetCursorType(3);
  app.EnableCustomCursors(true);
  EXPECT_TRUE(app.AreCustomCursorsEnabled());
  EXPECT_EQ(platform::current_cursor(), platform::system_cursor(SystemCursor::IBeam));
  // The system cursor shows, so the display device paints none.
  EXPECT_EQ(app.GetDisplayDevice()->cursorDrawer, nullptr);
}

// Init is not called, so CreateMainWindow never supplies a device. The wait cursor serves as a
// marker: type 3 would replace it with the I-beam if the choice were made.
TEST_F(CursorChoice, NothingHappensBeforeTheDisplayDeviceExists) {
  CursorApp app;
  app.MoveMouseIn();
  platform::set_cursor(platform::system_cursor(SystemCursor::Wait));
  app.SetCursorType(3);
  EXPECT_EQ(platform::current_cursor(), platform::system_cursor(SystemCursor::Wait));
}

// --- The cursor thread's pass ---

// Time stands still unless a test moves it.
class StillClock : public platform::Clock {
 public:
  uint32_t tick_count_ms() override { return now; }
  int64_t performance_counter() override { return now; }
  // A frequency of 1000 makes one counter tick a millisecond, in step with tick_count_ms.
  int64_t performance_frequency() override { return 1000; }
  // Sleeping only moves the time forward, so waits in the tested code take no real time and can be
  // read off now.
  void sleep_ms(uint32_t ms) override { now += ms; }

  std::atomic<uint32_t> now{50000};
};

// Installs a clock for the length of a scope and removes it at the end. The clock is not owned and
// must be declared before the scope. Copying is ruled out because the copy's destructor would
// remove the clock too early.
class ClockScope {
 public:
  explicit ClockScope(platform::Clock* clock) { platform::set_clock(clock); }
  ~ClockScope() { platform::set_clock(nullptr); }
  ClockScope(const ClockScope&) = delete;
  ClockScope& operator=(const ClockScope&) = delete;
};

// An application with a display device that was never set up: moving the cursor there only
// records where it is.
class FollowApp : public GleamAppBase {
 public:
  FollowApp() { SetDisplayDevice(std::make_unique<Gleam::DDInterface>(this)); }
  Gleam::DDInterface& Device() { return *GetDisplayDevice(); }
};

// The next draw time starts at the construction time; the refresh period is 16 ms.
TEST(CursorFollowing, APresentDueSoonPaintsTheCursorOtherwiseTheThreadMovesIt) {
  struct Case {
    const char* name;
    int32_t sinceDrawDue;
    bool movedByThread;
  };
  // The thread holds back from the due time until 21 ms after it, which is the 16 ms refresh
  // period and 5 ms of grace. Due at 50000, a pass at 50021 leaves the cursor to the draw and one
  // at 50022 moves it.
  const Case cases[] = {
      {"draw due now", 0, false},
      {"within the refresh period", 16, false},
      {"the last millisecond of grace", 21, false},
      {"a draw overdue", 22, true},
      {"a second without a draw", 1000, true},
      {"the next draw still ahead", -5, true},
  };
  for (const Case& c : cases) {
    StillClock clock;
    ClockScope scope(&clock);
    FollowApp app;
    // The cast lets -5 work by unsigned wrap-around: 50000 becomes 49995.
    clock.now += static_cast<uint32_t>(c.sinceDrawDue);
    GleamAppBase::CursorFollower follower;
    app.FollowCursor(follower, 120, 80);
    // The wanted position is recorded in every case; the drawn position and the follower's
    // reference change only when the thread does the moving.
    EXPECT_EQ(app.Device().cursorX, 120) << c.name;
    EXPECT_EQ(app.Device().cursorY, 80) << c.name;
    EXPECT_EQ(app.Device().drawnCursorX, c.movedByThread ? 120 : 0) << c.name;
    EXPECT_EQ(app.Device().drawnCursorY, c.movedByThread ? 80 : 0) << c.name;
    EXPECT_EQ(follower.referenceX, c.movedByThread ? 120 : 0) << c.name;
  }
}

// Time is 100 ms past the due draw, so only the unchanged position can be what stops a move.
TEST(CursorFollowing, AMouseWhereTheCursorWasSeenMovesNothing) {
  StillClock clock;
  ClockScope scope(&clock);
  FollowApp app;
  clock.now += 100;
  GleamAppBase::CursorFollower follower;
  // A new follower has its reference at (0, 0), so a mouse there counts as not moved.
  app.FollowCursor(follower, 0, 0);
  EXPECT_EQ(app.Device().cursorX, 0);
  app.FollowCursor(follower, 30, 40);
  ASSERT_EQ(app.Device().drawnCursorX, 30);
  // The thread moved it there itself; the same position again is no move.
  app.Device().cursorX = 7;
  // The 7 written to cursorX is a marker; a pass that acted would put 30 back.
  app.FollowCursor(follower, 30, 40);
  EXPECT_EQ(app.Device().cursorX, 7);
}

// --- The cursor thread ---

TEST(CursorThread, StartsOnceAndEndsWithTheShutDown) {
  FollowApp app;
  EXPECT_FALSE(app.IsCursorThreadRunning());
  app.StartCursorThread();
  EXPECT_TRUE(app.IsCursorThreadRunning());
  EXPECT_EQ(platform::requested_thread_priority(), platform::ThreadPriority::AboveNormal);
  // A second start while the thread runs is allowed; the single Shutdown below must still leave no
  // thread running.
  app.StartCursorThread();
  app.Shutdown();
  EXPECT_FALSE(app.IsCursorThreadRunning());
  // The raised priority outlasts the app, so it is put back for the tests that follow.
  platform::set_current_thread_priority(platform::ThreadPriority::Normal);
}

// Sleeps of other threads are held until the test lets them go; the test's own sleeps move time.
class GateClock : public platform::Clock {
 public:
  uint32_t tick_count_ms() override { return now; }
  int64_t performance_counter() override { return now; }
  int64_t performance_frequency() override { return 1000; }
  // The thread that built the clock moves time and returns. Any other thread is counted and blocks
  // until Open; after that its sleeps return at once without moving time.
  void sleep_ms(uint32_t ms) override {
    if (std::this_thread::get_id() == owner) {
      now += ms;
      return;
    }
    std::unique_lock lock(mutex);
    ++sleepers;
    changed.notify_all();
    changed.wait(lock, [this] { return open; });
  }
  void WaitForASleeper() {
    std::unique_lock lock(mutex);
    // sleepers counts sleeps begun and never goes down, so this also returns when the thread fell
    // asleep before the call.
    changed.wait(lock, [this] { return sleepers > 0; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }

  // Atomic because threads read it without taking the mutex.
  std::atomic<uint32_t> now{70000};

 private:
  // Set during construction, so the clock has to be created on the test's own thread.
  const std::thread::id owner = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable changed;
  int sleepers = 0;
  bool open = false;
};

TEST(CursorThread, ShutDownWaitsForAHeldUpThreadOnlySoLong) {
  GateClock clock;
  ClockScope scope(&clock);
  FollowApp app;
  app.StartCursorThread();
  // Shutdown must meet a thread that is already stuck in its sleep; one not yet there could see
  // the stop and end in time.
  clock.WaitForASleeper();

  const uint32_t before = clock.now;
  app.Shutdown();
  // Shutdown waits by sleeping on this clock in the test's thread, so the time that passed is
  // exactly what it was willing to wait.
  EXPECT_EQ(clock.now - before, GleamAppBase::kCursorThreadStopLimitMs);
  EXPECT_TRUE(app.IsCursorThreadRunning()) << "still held up, and left to end on its own";

  clock.Open();
  while (app.IsCursorThreadRunning()) std::this_thread::yield();
  // From here the clock moves only if the wait sleeps, which it must not do for a thread that has
  // ended.
  const uint32_t after = clock.now;
  EXPECT_TRUE(app.WaitForCursorThread(GleamAppBase::kCursorThreadStopLimitMs));
  EXPECT_EQ(clock.now, after) << "an ended thread is not waited for";
}

TEST(CursorThread, WithoutAThreadThereIsNothingToWaitFor) {
  StillClock clock;
  ClockScope scope(&clock);
  FollowApp app;
  const uint32_t before = clock.now;
  app.Shutdown();
  EXPECT_EQ(clock.now, before);
}

// --- The loading thread ---

class LoadingApp : public GleamAppBase {
 public:
  // The loading thread blocks on the future until the test sets the promise, which puts the end of
  // loading in the test's hands.
  LoadingApp() { go = release.get_future().share(); }
  void LoadingThreadWork() override { go.wait(); }
  void OnLoadingThreadCompleted() override { ++completions; }

  std::promise<void> release;
  std::shared_future<void> go;
  int completions = 0;
};

// Loading goes through three states: running, finished but not taken up, and taken up by RunUpdate
// on the main thread. The completion handler runs on the step to the last one, exactly once.
TEST(LoadingThread, ItsEndIsTakenUpOnceByTheNextUpdate) {
  LoadingApp app;
  app.StartLoadingThread();
  EXPECT_TRUE(app.IsMainThreadYielding());
  EXPECT_EQ(platform::requested_thread_priority(), platform::ThreadPriority::AboveNormal);
  // Starting again while loading must not lead to a second completion; the count of 1 below covers
  // this.
  app.StartLoadingThread();

  app.RunUpdate();
  EXPECT_FALSE(app.IsLoadingCompletionHandled()) << "still loading";
  EXPECT_EQ(app.completions, 0);

  app.release.set_value();
  while (!app.IsLoadingThreadFinished()) std::this_thread::yield();
  EXPECT_FALSE(app.IsLoadingCompletionHandled()) << "only the main thread takes it up";

  // The update itself takes the end up; nothing here calls the handler for it.
  app.RunUpdate();
  EXPECT_TRUE(app.IsLoadingCompletionHandled());
  EXPECT_EQ(app.completions, 1);
  app.RunUpdate();
  EXPECT_EQ(app.completions, 1) << "once";
  EXPECT_FALSE(app.IsMainThreadYielding());
  EXPECT_EQ(platform::requested_thread_priority(), platform::ThreadPriority::Normal);
}

TEST(LoadingThread, WaitingForItEndsWhenItEnds) {
  LoadingApp app;
  app.StartLoadingThread();
  // The main thread is about to block in the wait, so another one releases the worker. The wait
  // must end whether the release comes before or after it begins.
  std::thread releaser([&app] { app.release.set_value(); });
  app.WaitForLoadingThread();
  EXPECT_TRUE(app.IsLoadingThreadFinished());
  releaser.join();
  // No update runs here to take up the end and lower the priority again, as in the test above, so
  // it is done by hand.
  platform::set_current_thread_priority(platform::ThreadPriority::Normal);
}

TEST(LoadingThread, NotStartedThereIsNothingToWaitFor) {
  StillClock clock;
  ClockScope scope(&clock);
  LoadingApp app;
  app.WaitForLoadingThread();
  // Still the clock's starting value: the call returned without a single sleep.
  EXPECT_EQ(clock.now, 50000u);
  EXPECT_FALSE(app.IsLoadingThreadFinished());
  EXPECT_FALSE(app.IsMainThreadYielding());
  app.release.set_value();
}

}  // namespace
