/*
 * Checks how the cursor manager chooses, loads and draws the game's cursors, and how its type
 * numbers relate to the framework's. A fake host stands in for the framework, pictures and
 * offsets, so a test sets its tables, drives the manager and reads the host or a small drawn
 * frame. Custom cursors exist only after create_cursors(true), which selects type 0. Before that,
 * a chosen type is passed on as a framework cursor number. The fake host is declared before the
 * manager because the manager works through it.
 */
#include "logic/CursorManager.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "logic/Report.h"
#include "platform/Cursor.h"

namespace varok::game {
namespace {

// The framework's cursor as a number, the skin's images and offsets as tables.
class FakeCursorHost : public CursorHost {
 public:
  int framework_cursor() const override { return number; }
  void set_framework_cursor(int n) override {
    number = n;
    // Calls are counted even when the number stays the same, which lets a test see a needless
    // switch.
    ++switches;
  }
  std::shared_ptr<Gleam::Image> image(const std::string& file) override {
    auto it = images.find(file);
    return it == images.end() ? nullptr : it->second;
  }
  std::optional<math::Point2<int>> offset(const std::string& path) override {
    auto it = offsets.find(path);
    if (it == offsets.end()) return std::nullopt;
    // A path without an entry gives no value rather than (0, 0), so the manager can tell a missing
    // hot spot from one in the corner.
    return it->second;
  }
  void show_system_cursor(bool show) override { system_shown = show; }
  bool cursor_pos_marked() const override { return marked; }

  // A one-colour picture of the cursor, opaque.
  void add(const std::string& name, int width, int height, uint32_t colour) {
    auto picture = std::make_shared<Gleam::MemoryImage>(nullptr);
    const std::vector<uint32_t> pixels(static_cast<size_t>(width * height), colour);
    picture->SetBits(pixels.data(), width, height, true);
    // The key carries the full path the manager asks for. Adding the same name again replaces the
    // picture, which the reload test relies on.
    images["data/gui/cursors/" + name] = picture;
  }

  int number = 0;
  int switches = 0;
  bool system_shown = true;
  bool marked = false;
  std::map<std::string, std::shared_ptr<Gleam::Image>> images;
  std::map<std::string, math::Point2<int>> offsets;
};

// Draws over a fresh opaque blue 16 by 16 frame and returns a copy of its pixels, since the frame
// dies here. Pixel (x, y) is at y * 16 + x, and 0xFF000080 means nothing was drawn there.
std::vector<uint32_t> frame_after(CursorManager& cursors) {
  Gleam::MemoryImage frame(nullptr);
  const std::vector<uint32_t> background(16 * 16, 0xFF000080u);
  frame.SetBits(background.data(), 16, 16, true);
  Gleam::Graphics g(&frame);
  cursors.draw(g);
  const uint32_t* bits = frame.GetBits();
  return {bits, bits + 16 * 16};
}

TEST(CursorManager, MapsTypesToTheFrameworksCursorsWithCustomCursorsOff) {
  const std::vector<std::pair<int, int>> table = {{0, 0},  {1, 1},  {2, 1},  {3, 1}, {4, 1},  {5, 1},  {6, 1}, {7, 1},
                                                  {8, 1},  {9, 1},  {10, 0}, {11, 1}, {12, 2}, {13, 1}, {-1, 11}};
  for (const auto& [type, number] : table) EXPECT_EQ(CursorManager::framework_cursor_of(type), number) << type;
  // This is no inverse of the table above: types 1 to 9 share framework cursor 1, which comes back
  // as 11. Type 5 would thus return as 11, and unknown numbers as 0.
  const std::vector<std::pair<int, int>> reverse = {{0, 0}, {1, 11}, {2, 12}, {11, -1}, {3, 0}, {7, 0}};
  for (const auto& [number, type] : reverse) EXPECT_EQ(CursorManager::type_of_framework_cursor(number), type) << number;

  FakeCursorHost host;
  CursorManager cursors(host);
  cursors.set_cursor(12);
  cursors.set_cursor(12);
  EXPECT_EQ(host.number, 2);
  EXPECT_EQ(host.switches, 1);  // the second call finds it already set
}

TEST(CursorManager, LoadsEveryTypeWithItsHotSpot) {
  FakeCursorHost host;
  host.add("pointer", 32, 32, 0xFFFFFFFFu);
  host.add("hand", 10, 6, 0xFFFFFFFFu);
  host.offsets["menu/cursors/hand"] = {2, 3};
  CursorManager cursors(host);
  logic::test::LogCapture log;
  cursors.create_cursors(true);
  ASSERT_EQ(cursors.cursors().size(), 14u);
  EXPECT_EQ(cursors.cursor_type(), 0);
  // The pointer has no offset of its own, so its hot spot is the middle of the picture: 32 / 2 =
  // 16 each way. The hand's given (2, 3) is used instead of its middle.
  EXPECT_EQ(cursors.cursor_offset(), (math::Point2<int>{16, 16}));
  EXPECT_EQ(cursors.cursors().at("hand")->offset, (math::Point2<int>{2, 3}));
  // Each missing picture is reported once, and its type is still selectable without an image.
  EXPECT_EQ(log.count(logic::ansi("Нет картинки для курсора name = ")), 12);
  EXPECT_TRUE(log.has("name = blot_eraser"));
  cursors.set_cursor(5);
  EXPECT_EQ(cursors.cursor_type(), 5);
  EXPECT_EQ(cursors.cursor_image(), nullptr);
  // The 14 types run from 0 to 13, so 14 is the first number past the end. It leaves no cursor
  // chosen, with type -1 and a zero offset.
  cursors.set_cursor(14);
  EXPECT_EQ(cursors.cursor_type(), -1);
  EXPECT_EQ(cursors.cursor_offset(), (math::Point2<int>{0, 0}));
  EXPECT_EQ(host.switches, 0);  // custom cursors leave the framework's cursor alone
}

TEST(CursorManager, DrawsTheCustomCursorAtItsHotSpotWithItsAlpha) {
  FakeCursorHost host;
  host.add("pointer", 2, 2, 0xFFFFFFFFu);
  host.offsets["menu/cursors/pointer"] = {1, 1};
  CursorManager cursors(host);
  cursors.set_cursor_pos(5, 5);
  EXPECT_EQ(frame_after(cursors)[5 * 16 + 5], 0xFF000080u);  // custom cursors off: nothing drawn

  cursors.create_cursors(true);
  std::vector<uint32_t> frame = frame_after(cursors);
  // The hot spot (1, 1) lies on the position (5, 5), so the 2 by 2 picture starts at 5 - 1 = 4 and
  // covers 4 and 5. The loop also checks a ring one pixel wide around it.
  for (int y = 3; y <= 6; ++y)
    for (int x = 3; x <= 6; ++x) {
      const bool inside = x >= 4 && x <= 5 && y >= 4 && y <= 5;
      EXPECT_EQ(frame[static_cast<size_t>(y * 16 + x)], inside ? 0xFFFFFFFFu : 0xFF000080u) << x << "," << y;
    }

  cursors.set_cursor_alpha(0);
  EXPECT_EQ(frame_after(cursors)[5 * 16 + 5], 0xFF000080u);

  // The alpha goes back to full first, so that hiding is the only reason left for the empty frame
  // below.
  cursors.set_cursor_alpha(255);
  // Hiding the system cursor stops the custom one from being drawn too, and showing it brings the
  // picture back without another load.
  cursors.hide_system_cursor();
  EXPECT_FALSE(host.system_shown);
  EXPECT_FALSE(cursors.is_system_cursor_shown());
  EXPECT_EQ(frame_after(cursors)[5 * 16 + 5], 0xFF000080u);
  cursors.show_system_cursor();
  EXPECT_EQ(frame_after(cursors)[5 * 16 + 5], 0xFFFFFFFFu);
}

TEST(CursorManager, TheFrameworksHandWinsOverTheChosenType) {
  FakeCursorHost host;
  host.add("pointer", 1, 1, 0xFFFF0000u);
  host.add("hand", 1, 1, 0xFF00FF00u);
  host.offsets["menu/cursors/pointer"] = {0, 0};
  host.offsets["menu/cursors/hand"] = {0, 0};
  CursorManager cursors(host);
  cursors.create_cursors(true);
  cursors.set_cursor_pos(2, 2);
  // The chosen type is still 0, the red pointer. Framework cursor 1 stands for type 11, the hand,
  // so the green picture is drawn in its place.
  host.number = 1;
  EXPECT_EQ(frame_after(cursors)[2 * 16 + 2], 0xFF00FF00u);
  host.number = 11;  // the framework's "no cursor" names no picture: the chosen type shows
  EXPECT_EQ(frame_after(cursors)[2 * 16 + 2], 0xFFFF0000u);
}

TEST(CursorManager, SwitchingOffForgetsTheCursorAndOnAgainReloads) {
  FakeCursorHost host;
  host.add("pointer", 4, 4, 0xFFFFFFFFu);
  CursorManager cursors(host);
  cursors.create_cursors(true);
  ASSERT_NE(cursors.cursor_image(), nullptr);
  cursors.create_cursors(false);
  EXPECT_EQ(cursors.cursor_image(), nullptr);
  // The new size tells the two pictures apart: a width of 6 after switching on again shows the
  // picture was fetched anew and not kept.
  host.add("pointer", 6, 6, 0xFFFFFFFFu);
  cursors.create_cursors(true);
  EXPECT_EQ(cursors.cursor_image()->Width(), 6);
}

TEST(CursorManager, MarksThePointerPositionWhenAsked) {
  FakeCursorHost host;
  host.marked = true;
  CursorManager cursors(host);
  // The host has no pictures here, so the black pixels below can come only from the mark.
  cursors.create_cursors(true);
  cursors.set_cursor_pos(8, 8);
  const std::vector<uint32_t> frame = frame_after(cursors);
  // The mark's arms reach 5 pixels from (8, 8): columns 3 and 13 and row 3 are black, while row 2
  // is background again.
  EXPECT_EQ(frame[8 * 16 + 3], 0xFF000000u);
  EXPECT_EQ(frame[8 * 16 + 13], 0xFF000000u);
  EXPECT_EQ(frame[3 * 16 + 8], 0xFF000000u);
  EXPECT_EQ(frame[2 * 16 + 8], 0xFF000080u);
}

// The manager's own host hides the pointer itself rather than only remembering the wish.
TEST(CursorManager, TheApplicationsHostHidesThePointerThroughThePlatform) {
  // An arrow is set first so that the platform has a cursor to hide. Its state is shared by the
  // whole process, and the test ends with the cursor shown again.
  platform::set_cursor(platform::system_cursor(platform::SystemCursor::Arrow));
  CursorManager cursors;
  cursors.hide_system_cursor();
  EXPECT_FALSE(cursors.is_system_cursor_shown());
  EXPECT_FALSE(platform::cursor_shown());
  cursors.show_system_cursor();
  EXPECT_TRUE(cursors.is_system_cursor_shown());
  EXPECT_TRUE(platform::cursor_shown());
}

// A mini-game's cursor requests: hand and dragging as their cursor types, 11 as no cursor, anything
// else (the puzzle's 3 included, which its screen turns to "attach" itself) the pointer.
TEST(CursorManager, MiniGameRequestsBecomeCursorTypes) {
  const struct {
    int request, type;
  } cases[] = {{0, 0}, {1, 11}, {2, 12}, {3, 0}, {4, 0}, {10, 0}, {11, -1}, {12, 0}, {-1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(CursorManager::to_framework_cursor(c.request), c.type) << c.request;
    // Type -1 means no cursor and has no name to look up, so only the other results are checked
    // for one.
    if (c.type >= 0) EXPECT_FALSE(CursorManager::cursor_name(c.type).empty()) << c.request;
  }
  EXPECT_EQ(CursorManager::cursor_name(11), "hand");
  EXPECT_EQ(CursorManager::cursor_name(12), "dragging");
}

}  // namespace
}  // namespace varok::game
