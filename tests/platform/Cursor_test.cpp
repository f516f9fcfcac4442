/*
 * Checks the cursor layer from pixel conversion up to what is shown. Windows-style AND and XOR
 * planes are turned into SDL's data and mask planes, and cursors are named by ids, either shared
 * system ones or ones made by the caller. The chosen cursor and the display count are process-wide
 * state, and a cursor shows only when one is chosen and the count is not negative. Two helper
 * checks run both as plain tests and under a fixture that needs a video driver, so each must leave
 * that state fit for the next.
 */
#include "platform/Cursor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/Window.h"
#include "platform/WindowSdl.h"

using namespace platform;

namespace {

// Every pixel of the Windows convention, one bit each, and what SDL must be given for it.
TEST(CursorPlanes, EachWindowsPixelBecomesItsSdlPixel) {
  // The four rows amount to two rules: the mask bit is the inverse of the AND bit, and the data
  // bit is set when the AND and XOR bits are equal. Inverted, with both set, therefore gives data
  // 1 and mask 0.
  struct Case {
    const char* name;
    uint8_t andBit;
    uint8_t xorBit;
    uint8_t dataBit;
    uint8_t maskBit;
  };
  const Case cases[] = {
      {"black", 0, 0, 1, 1},
      {"white", 0, 1, 0, 1},
      {"transparent", 1, 0, 0, 0},
      {"inverted", 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    for (int bit = 0; bit < 8; ++bit) {
      // The leftmost pixel is the highest bit: bit 0 gives 0x80, bit 7 gives 0x01.
      const auto place = static_cast<uint8_t>(0x80 >> bit);
      // The other bits are transparent, so that a wrong shift shows.
      const uint8_t andPlane = static_cast<uint8_t>(c.andBit ? 0xFF : 0xFF & ~place);
      const uint8_t xorPlane = static_cast<uint8_t>(c.xorBit ? place : 0);
      CursorPlanes planes = sdl_planes_from_windows(&andPlane, &xorPlane, 1);
      ASSERT_EQ(planes.data.size(), 1u);
      ASSERT_EQ(planes.mask.size(), 1u);
      EXPECT_EQ(planes.data[0], c.dataBit ? place : 0) << c.name << " bit " << bit;
      EXPECT_EQ(planes.mask[0], c.maskBit ? place : 0) << c.name << " bit " << bit;
    }
  }
}

TEST(CursorPlanes, RowsKeepTheirOrder) {
  // Two rows of 16 pixels: a black left half over a white right half.
  const std::array<uint8_t, 4> andPlane = {0x00, 0xFF, 0xFF, 0x00};
  const std::array<uint8_t, 4> xorPlane = {0x00, 0x00, 0x00, 0xFF};
  // Byte by byte: black gives data and mask FF, the two transparent bytes give 00 in both, and
  // white gives data 00 with mask FF.
  CursorPlanes planes = sdl_planes_from_windows(andPlane.data(), xorPlane.data(), 4);
  EXPECT_EQ(planes.data, (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0x00}));
  EXPECT_EQ(planes.mask, (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}));
}

TEST(SystemCursors, EachKindHasOneIdOfItsOwn) {
  const SystemCursor kinds[] = {SystemCursor::Arrow,    SystemCursor::IBeam,  SystemCursor::Wait,
                                SystemCursor::Crosshair, SystemCursor::SizeNWSE, SystemCursor::SizeNESW,
                                SystemCursor::SizeWE,   SystemCursor::SizeNS, SystemCursor::SizeAll,
                                SystemCursor::No,       SystemCursor::Hand};
  std::vector<CursorId> ids;
  for (SystemCursor kind : kinds) {
    const CursorId id = system_cursor(kind);
    EXPECT_NE(id, kNoCursor);
    // Asking again must return the same id, not create another cursor.
    EXPECT_EQ(system_cursor(kind), id);
    EXPECT_EQ(system_cursor_kind(id), kind);
    for (CursorId other : ids) EXPECT_NE(other, id);
    ids.push_back(id);
  }
  // They are shared: nobody destroys them.
  destroy_cursor(ids[0]);
  EXPECT_TRUE(is_cursor(ids[0]));
  EXPECT_FALSE(system_cursor_kind(kNoCursor).has_value());
}

TEST(MonochromeCursors, SizesAndHotSpotsOutsideTheRulesAreRefused) {
  // 32 x 32 pixels at one bit each are 128 bytes a plane; the buffer holds two planes' worth.
  const std::vector<uint8_t> planes(32 * 32 / 8 * 2, 0xFF);
  struct Case {
    const char* name;
    int width;
    int height;
    int hotX;
    int hotY;
    bool made;
  };
  const Case cases[] = {
      {"32 x 32", 32, 32, 11, 4, true},
      {"16 x 32", 16, 32, 0, 0, true},
      {"width not a multiple of 8", 30, 32, 0, 0, false},
      {"no width", 0, 32, 0, 0, false},
      {"no height", 32, 0, 0, 0, false},
      {"hot spot right of it", 32, 32, 32, 0, false},
      {"hot spot below it", 32, 32, 0, 32, false},
      {"hot spot left of it", 32, 32, -1, 0, false},
  };
  for (const Case& c : cases) {
    const CursorId id = create_monochrome_cursor(c.width, c.height, c.hotX, c.hotY, planes.data(), planes.data());
    EXPECT_EQ(id != kNoCursor, c.made) << c.name;
    EXPECT_FALSE(system_cursor_kind(id).has_value()) << c.name;
    // Also runs for the refused cases, so destroying kNoCursor has to be harmless.
    destroy_cursor(id);
    EXPECT_FALSE(is_cursor(id)) << c.name;
  }
  EXPECT_EQ(create_monochrome_cursor(32, 32, 0, 0, nullptr, planes.data()), kNoCursor);
}

// The choice is kept with or without a video driver that can show it.
void ExpectChoiceIsKept() {
  const std::vector<uint8_t> andPlane(32 * 32 / 8, 0x0F);
  const std::vector<uint8_t> xorPlane(32 * 32 / 8, 0x00);
  const CursorId own = create_monochrome_cursor(32, 32, 4, 4, andPlane.data(), xorPlane.data());
  ASSERT_NE(own, kNoCursor);

  set_cursor(system_cursor(SystemCursor::Wait));
  EXPECT_EQ(current_cursor(), system_cursor(SystemCursor::Wait));
  EXPECT_TRUE(cursor_shown());

  set_cursor(own);
  EXPECT_EQ(current_cursor(), own);

  // Choosing no cursor is a valid choice that hides the pointer, unlike the unknown id further
  // down, which is ignored.
  set_cursor(kNoCursor);
  EXPECT_EQ(current_cursor(), kNoCursor);
  EXPECT_FALSE(cursor_shown());

  set_cursor(own);
  // An id that names nothing changes nothing.
  set_cursor(own + 1000);
  EXPECT_EQ(current_cursor(), own);

  // The cursor being shown goes: the arrow takes its place.
  destroy_cursor(own);
  EXPECT_EQ(current_cursor(), system_cursor(SystemCursor::Arrow));
  EXPECT_TRUE(cursor_shown());
}

TEST(CursorChoice, IsKeptAsSet) { ExpectChoiceIsKept(); }

// As ShowCursor counts: two hides need two shows, whatever cursor is chosen meanwhile.
void ExpectDisplayCountHidesThePointer() {
  // Expects the display count to be 0 on entry and brings it back to 0 at the end, as the count
  // carries over between tests.
  set_cursor(system_cursor(SystemCursor::Arrow));
  EXPECT_EQ(show_cursor(false), -1);
  EXPECT_FALSE(cursor_shown());
  set_cursor(system_cursor(SystemCursor::Hand));
  EXPECT_FALSE(cursor_shown());
  EXPECT_EQ(current_cursor(), system_cursor(SystemCursor::Hand));
  EXPECT_EQ(show_cursor(false), -2);
  EXPECT_EQ(show_cursor(true), -1);
  EXPECT_FALSE(cursor_shown());
  EXPECT_EQ(show_cursor(true), 0);
  EXPECT_TRUE(cursor_shown());
  EXPECT_EQ(current_cursor(), system_cursor(SystemCursor::Hand));
  set_cursor(kNoCursor);
  // A count of 1 is not enough by itself: with no cursor chosen nothing is shown.
  EXPECT_EQ(show_cursor(true), 1);
  EXPECT_FALSE(cursor_shown());  // no cursor chosen
  EXPECT_EQ(show_cursor(false), 0);
}

TEST(CursorChoice, DisplayCountHidesThePointer) { ExpectDisplayCountHidesThePointer(); }

// Sets the driver variables before video is first asked for in these tests, as SDL reads them when
// it starts, and skips each test where no driver is available.
class CursorOnVideo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void SetUp() override {
    if (!video_available()) GTEST_SKIP() << "no video driver";
    register_window_class("CursorTest", false, &default_window_proc);
  }
  void TearDown() override {
    // A test that opened no window, or was skipped, leaves the id at kNoWindowId. Queued messages
    // are dropped so that none reach the next test.
    if (window != kNoWindowId) close_window(window);
    clear_messages();
  }

  WindowId window = kNoWindowId;
};

TEST_F(CursorOnVideo, TheChoiceIsShownAndOutlivesTheSystemsCursors) {
  ExpectChoiceIsKept();
  const std::vector<uint8_t> andPlane(32 * 32 / 8, 0xF0);
  const std::vector<uint8_t> xorPlane(32 * 32 / 8, 0x0F);
  const CursorId own = create_monochrome_cursor(32, 32, 1, 1, andPlane.data(), xorPlane.data());
  set_cursor(own);
  // What the video services do before they stop: SDL's cursors go, ours are made again when
  // shown next.
  release_system_cursors();
  // Switching away and back makes both a system cursor and an own one be shown after the release,
  // while their ids stay valid.
  set_cursor(system_cursor(SystemCursor::IBeam));
  set_cursor(own);
  EXPECT_EQ(current_cursor(), own);
  EXPECT_TRUE(cursor_shown());
  destroy_cursor(own);
}

TEST_F(CursorOnVideo, DisplayCountHidesThePointer) { ExpectDisplayCountHidesThePointer(); }

TEST_F(CursorOnVideo, APointerMoveIsSeenFromAnotherThreadInClientCoordinates) {
  WindowDesc desc;
  desc.class_name = "CursorTest";
  desc.client_width = 200;
  desc.client_height = 100;
  window = open_window(desc);
  ASSERT_NE(window, kNoWindowId);

  // An injected event takes the place of a real mouse; the point lies inside the 200 x 100 client
  // area and must come back unchanged.
  RawEvent move;
  move.kind = RawEvent::Kind::MouseMove;
  move.window = window;
  move.x = 37;
  move.y = 61;
  inject(move);

  // The starting values differ from the expected ones, so results that were never written show up.
  WindowId seenWindow = kNoWindowId;
  int x = -1;
  int y = -1;
  bool known = false;
  std::thread reader([&] { known = last_pointer_position(seenWindow, x, y); });
  // The thread writes these locals by reference, so it must be joined before they are read.
  reader.join();
  ASSERT_TRUE(known);
  EXPECT_EQ(seenWindow, window);
  EXPECT_EQ(x, 37);
  EXPECT_EQ(y, 61);
}

}  // namespace
