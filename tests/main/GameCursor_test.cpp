// The game's own cursor in the running program, headless: the custom cursors that the user
// configuration asks for are loaded from the data folder on the first frame and drawn over the
// presented frame at the pointer, by their hot spot, while the system's pointer is hidden over
// the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDInterface.h"
#include "logic/LogCapture.h"
#include "logic/Report.h"
#include "main/GameApp.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "main/StartFiles.h"
#include "platform/Cursor.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "support/GameProgram.h"
#include "support/HeadlessRun.h"
#include "support/ManualClock.h"
#include "support/PngFile.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramInItsFolder;

class GameCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::video_available()) GTEST_SKIP() << "no video driver";
    testing_support::MakeProgramFolder(program);
    platform::set_clock(&clock);
  }
  void TearDown() override {
    platform::set_clock(nullptr);
    platform::set_current_folder(folder);
    platform::clear_messages();
  }
  void Step(varok::game::GameApp& app, int count) {
    for (int i = 0; i < count; ++i) {
      clock.ms += 32;
      // The input the window took since the last step reaches the program first, as in its loop.
      platform::Message msg;
      while (platform::next_message(msg)) platform::dispatch_message(msg);
      app.HandleQueuedMessage(false);
      app.RunUpdate();
      app.DrawFrame();
    }
  }

  std::string folder = platform::current_folder();
  testing_support::TempFolder program;
  testing_support::TempFolder user;
  testing_support::HeadlessRun headless{user};
  testing_support::ManualClock clock{1000, testing_support::ManualClock::Sleep::StandsStill};
};

TEST_F(GameCursorTest, ThePointerPictureIsLoadedAndFollowsTheMouse) {
  // The frame is read back from the 3D device, even where GL rasterises in software.
  testing_support::ScopedEnv forced{"VAROK_FORCE_GL", "1"};
  varok::game::logic::test::LogCapture log;
  ProgramInItsFolder app;
  app.Init();
  Step(app, 2);
  // The logos hide the pointer, and its picture with it; shown as it is once the loading is over.
  varok::game::gui::ScreenSystem& screens = *app.game_screen_system();
  EXPECT_FALSE(screens.cursor_manager().is_system_cursor_shown());
  varok::game::gui::show_pointer(screens, true);
  // Moved as the window sees it, so that the pointer is known to be over the window, where the
  // system's pointer makes way for the game's.
  platform::RawEvent move;
  move.kind = platform::RawEvent::Kind::MouseMove;
  move.window = app.GetMainWindow();
  move.x = 300;
  move.y = 200;
  platform::inject(move);
  Step(app, 2);
  EXPECT_FALSE(screens.system_cursor_shown());
  EXPECT_FALSE(platform::cursor_shown());
  const varok::game::CursorManager& cursors = screens.cursor_manager();
  EXPECT_TRUE(cursors.custom_cursors());
  EXPECT_EQ(cursors.cursor_pos(), (varok::math::Point2<int>{300, 200}));
  EXPECT_EQ(cursors.cursors().size(), 14u);
  for (const auto& [name, data] : cursors.cursors()) EXPECT_NE(data->image, nullptr) << name;
  EXPECT_FALSE(log.has(varok::game::logic::ansi("Нет картинки для курсора")));
  EXPECT_EQ(cursors.cursor_offset(), (varok::math::Point2<int>{0, 0}));  // the pointer's tip, from the skin

  std::vector<uint32_t> frame;
  int w = 0, h = 0;
  ASSERT_TRUE(app.GetDisplayDevice()->d3d != nullptr && app.GetDisplayDevice()->d3d->ReadFrame(frame, w, h));
  const testing_support::PngPicture pointer = testing_support::ReadPng(program / "data/gui/cursors/pointer.png");
  // Inside the arrow, a little below its tip: the picture's own pixel, wherever the screen is.
  for (const auto& [x, y] : {std::pair{2, 6}, std::pair{4, 12}}) {
    const uint32_t expected = pointer.pixels.at(static_cast<size_t>(y * pointer.width + x));
    ASSERT_EQ(expected >> 24, 0xFFu);
    EXPECT_EQ(frame.at(static_cast<size_t>((200 + y) * w + 300 + x)) & 0xFFFFFFu, expected & 0xFFFFFFu) << x << "," << y;
  }
}

}  // namespace
