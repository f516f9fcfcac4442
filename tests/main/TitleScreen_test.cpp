// The title screen of the real program, run headless on the software path: golden pictures of its
// caption writing itself out, its lantern burning, and the bell's tooltip after the pointer rests
// on the bell.
#include "main/GameScreenSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "main/GameApp.h"
#include "platform/Clock.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/TextTooltip.h"
#include "src/varok/gleam/utils.h"
#include "support/GameProgram.h"
#include "support/HeadlessRun.h"
#include "support/ManualClock.h"
#include "support/NoDirect3D.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ProgramInItsFolder;
using varok::game::gui::TitleScreen;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Area {
  const char* name;
  int x, y, width, height;
};

class TitleScreenTest : public ::testing::Test {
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

  void Step(varok::game::GameApp& app, int count = 1) {
    for (int i = 0; i < count; ++i) {
      clock.ms += 32;
      app.RunUpdate();
      app.DrawFrame();
    }
  }

  // The part of the shown frame, compared with tests/data/main/<name>.png (written there while
  // golden pictures are being made).
  void ExpectGolden(const Area& area) {
    Gleam::MemoryImage screen;
    screen.CreateBlank(kWidth, kHeight);
    screen.ClearAll();
    varok::gleam::capture_screen(screen);
    std::vector<uint32_t> part;
    for (int y = area.y; y < area.y + area.height; ++y)
      for (int x = area.x; x < area.x + area.width; ++x)
        part.push_back(screen.GetBits()[static_cast<size_t>(y * kWidth + x)] | 0xFF000000u);
    const std::string path = testing_support::TestDataFolder() + "/main/" + area.name + ".png";
    if (testing_support::WritingGolden()) {
      ASSERT_TRUE(testing_support::WritePng(path, area.width, area.height, part.data())) << path;
      return;
    }
    const testing_support::PngPicture golden = testing_support::ReadPng(path);
    ASSERT_EQ(golden.width, area.width) << path;
    ASSERT_EQ(golden.height, area.height) << path;
    int differing = 0;
    for (size_t i = 0; i < part.size(); ++i) differing += (golden.pixels[i] | 0xFF000000u) != part[i];
    EXPECT_EQ(differing, 0) << path;
  }

  std::string folder = platform::current_folder();
  testing_support::TempFolder program;
  testing_support::TempFolder user;
  testing_support::HeadlessRun headless{user};
  testing_support::ManualClock clock{1000, testing_support::ManualClock::Sleep::StandsStill};
  testing_support::NoDirect3D no_direct3d;
};

TEST_F(TitleScreenTest, TheCaptionWritesItselfOutTheLanternBurnsAndTheBellShowsItsTooltip) {
  ProgramInItsFolder app;
  app.Init();
  ASSERT_FALSE(app.Is3DAccelerated());
  const Gleam::WindowHandle window = app.GetMainWindow();
  Step(app, 2);
  platform::send_message(window, platform::WM_LBUTTONDOWN, 1, (300 << 16) | 200);  // past the logos
  Step(app, 8);
  auto* title = dynamic_cast<TitleScreen*>(app.game_screen_system()->top_screen());
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->lantern().frame_count(), 8);
  EXPECT_TRUE(title->lantern().is_playing());
  EXPECT_EQ(title->lantern().dimensions(), (varok::math::Dimensions2{40, 56})) << "the frame box of its frame data";

  Step(app, 12);
  EXPECT_FALSE(title->caption().is_revealed());
  EXPECT_GT(title->caption().shown_count(), 2);
  ExpectGolden({"title_caption_revealing", 112, 160, 800, 60});
  ExpectGolden({"title_lantern", 150, 520, 40, 56});
  const int frame = title->lantern().current_frame();
  Step(app, 3);
  EXPECT_NE(title->lantern().current_frame(), frame);
  ExpectGolden({"title_lantern_later", 150, 520, 40, 56});

  platform::send_message(window, platform::WM_MOUSEMOVE, 0, (550 << 16) | 860);
  Step(app);
  platform::send_message(window, platform::WM_MOUSEHOVER, 0, (550 << 16) | 860);
  Step(app);
  auto tip = std::dynamic_pointer_cast<varok::gleam::TextTooltip>(title->bell().tooltip());
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->is_shown());
  EXPECT_EQ(tip->text(), u"The harbour bell rings when the voyage begins.");
  const varok::math::Point2<int> at = tip->position();
  const varok::math::Dimensions2 size = tip->dimensions();
  EXPECT_EQ(at.x, std::min(860 - size.width / 2, kWidth - size.width));
  EXPECT_EQ(at.y, 550 - size.height + 2);
  ExpectGolden({"title_bell_tooltip", at.x - 4, at.y - 4, size.width + 8, size.height + 8});
}

}  // namespace
