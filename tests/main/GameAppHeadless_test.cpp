// The real game application run headless from a fresh copy of the data folder, with user folders
// of its own and a clock moved by hand: the logo sequence checked in the presented frames at
// chosen updates, on both drawing paths, then the menu, a key that skips the logos, the close
// confirmation, and the files the run writes (only in the per-user folders).
#include "main/GameApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/screens/LoadingScreen.h"
#include "Gui/screens/MainMenuScreen.h"
#include "Gui/screens/PlayerScreens.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "main/StartFiles.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/gui/LogoFaderScreen.h"
#include "src/varok/gleam/gui/Skin.h"
#include "src/varok/gleam/utils.h"
#include "support/DataFolder.h"
#include "support/GameProgram.h"
#include "support/HeadlessRun.h"
#include "support/ManualClock.h"
#include "support/NoDirect3D.h"
#include "support/PngFile.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramInItsFolder;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Updates per phase of a logo: 2 s at 0.032 s per drawn update.
constexpr int kPhase = 63;
// Updates until the close question has arrived: with 3D its wave of 0.5 s and one more; the
// software path ends the wave at once.
int QuestionArrives(bool with_3d) { return with_3d ? 17 : 2; }

bool Loading(ProgramInItsFolder& app) {
  return dynamic_cast<varok::game::gui::LoadingScreen*>(app.game_screen_system()->top_screen()) != nullptr;
}

template <class T>
T* Top(ProgramInItsFolder& app) {
  return dynamic_cast<T*>(app.game_screen_system()->top_screen());
}

using testing_support::RepositoryData;
using testing_support::Snapshot;

int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int levels) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > levels)
      return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
  }
  return ::testing::AssertionSuccess();
}

// The colour c at a visibility, as a faded logo shows it over black.
uint32_t Faded(uint32_t c, double visibility) {
  const int alpha = static_cast<int>(visibility * 255.0 + 0.5);
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) out |= static_cast<uint32_t>(Channel(c, shift) * alpha / 255) << shift;
  return out;
}

class GameAppHeadlessTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!platform::video_available()) GTEST_SKIP() << "no video driver";
    // The 3D path's device even where GL rasterises in software; the software path without one.
    if (GetParam())
      forced.emplace("VAROK_FORCE_GL", "1");
    else
      no_direct3d = std::make_unique<testing_support::NoDirect3D>();
    testing_support::MakeProgramFolder(program);
    platform::set_clock(&clock);
    before = Snapshot(program.path());
  }
  void TearDown() override {
    platform::set_clock(nullptr);
    platform::set_current_folder(folder);
    platform::clear_messages();
  }

  // One update after 32 ms and one frame, as the paced loop runs them.
  void Step(varok::game::GameApp& app, int count = 1) {
    for (int i = 0; i < count; ++i) {
      clock.ms += 32;
      // The input the window took since the last step reaches the program first, as in its loop.
      app.HandleQueuedMessage(false);
      app.RunUpdate();
      app.DrawFrame();
    }
  }

  // What the display shows now, 0x00RRGGBB.
  std::vector<uint32_t> Frame(varok::game::GameApp& app) {
    std::vector<uint32_t> pixels;
    if (app.Is3DAccelerated()) {
      int w = 0, h = 0;
      EXPECT_TRUE(app.GetDisplayDevice()->d3d->ReadFrame(pixels, w, h));
      EXPECT_EQ(w, kWidth);
    } else {
      Gleam::MemoryImage image;
      image.CreateBlank(kWidth, kHeight);
      image.ClearAll();
      varok::gleam::capture_screen(image);
      pixels.assign(image.GetBits(), image.GetBits() + kWidth * kHeight);
    }
    for (uint32_t& p : pixels) p &= 0xFFFFFFu;
    return pixels;
  }

  uint32_t PictureAt(const std::string& file, int x, int y) {
    const testing_support::PngPicture picture = testing_support::ReadPng(program / ("data/" + file));
    return picture.pixels.at(static_cast<size_t>(y * picture.width + x)) & 0xFFFFFFu;
  }

  static uint32_t At(const std::vector<uint32_t>& frame, int x, int y) {
    return frame[static_cast<size_t>(y * kWidth + x)];
  }

  std::string folder = platform::current_folder();
  testing_support::TempFolder program;
  testing_support::TempFolder user;
  testing_support::HeadlessRun headless{user};
  testing_support::ManualClock clock{1000, testing_support::ManualClock::Sleep::StandsStill};
  std::optional<testing_support::ScopedEnv> forced;
  std::unique_ptr<testing_support::NoDirect3D> no_direct3d;
  std::map<std::string, std::string> before;
};

TEST_P(GameAppHeadlessTest, TheLogosFadeInHoldAndFadeOutThenTheLoadingAndTheMenuShow) {
  {
    ProgramInItsFolder app;
    app.Init();
    ASSERT_EQ(app.Is3DAccelerated(), GetParam());
    EXPECT_EQ(app.windowTitle, u"Hidden Harbour");
    EXPECT_EQ(app.update_step_ms(), 32u);

    // A point on the lighthouse's white tower, one on the beam, and the studio's blue field.
    const uint32_t tower = PictureAt("logo/publisher.png", 512, 350);
    const uint32_t beam = PictureAt("logo/publisher.png", 60, 240);
    const uint32_t field = PictureAt("logo/developer.png", 40, 40);
    struct Shot {
      int update;
      double visibility;
    };
    // The session controller starts in the first update and the logos arrive in the next: the
    // updates below count from there.
    Step(app, 1);
    int done = 0;
    // Software drawing under the sanitizers takes a good part of a second a frame: that path is
    // checked through the first fade, the 3D path through the whole sequence.
    std::vector<Shot> shots = {Shot{1, 0.016}, Shot{16, 0.256}};
    if (GetParam()) shots.insert(shots.end(), {Shot{31, 0.496}, Shot{kPhase + 20, 1.0}, Shot{2 * kPhase + 31, 0.504}});
    for (const Shot& shot : shots) {
      Step(app, shot.update - done);
      done = shot.update;
      const std::vector<uint32_t> frame = Frame(app);
      EXPECT_TRUE(Near(At(frame, 512, 350), Faded(tower, shot.visibility), 3)) << "update " << shot.update;
      EXPECT_TRUE(Near(At(frame, 60, 240), Faded(beam, shot.visibility), 3)) << "update " << shot.update;
    }
    if (GetParam()) {
      Step(app, 6 * kPhase + kPhase + 10 - done);  // the developer's logo, the third, holds
      EXPECT_TRUE(Near(At(Frame(app), 40, 40), field, 3));
      Step(app, 9 * kPhase + 60 - (6 * kPhase + kPhase + 10));  // the logos over, the loading shows
    } else {
      platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, (300 << 16) | 200);
      Step(app, 8);
    }
    ASSERT_TRUE(Loading(app));
    for (int i = 0; i < 200 && Loading(app); ++i) Step(app);
    // A first run: the main menu asks for the player's name.
    ASSERT_NE(Top<varok::game::gui::NewPlayerScreen>(app), nullptr);
    EXPECT_NE(dynamic_cast<varok::game::gui::MainMenuScreen*>(app.game_screen_system()->entry(0)), nullptr);
    EXPECT_FALSE(app.want_shutdown());
  }
  EXPECT_EQ(Snapshot(program.path()), before) << "the program's folder is never written";
  const std::string home = user / "data/Vantorel41/Hidden Harbour/Harbourlight/";
  EXPECT_TRUE(fs::exists(home + "config/config_user.cfg.xml"));
  EXPECT_TRUE(fs::exists(home + "saves/stats.dat"));
}

TEST_P(GameAppHeadlessTest, AKeySkipsTheLogosAndClosingAsksFirst) {
  ProgramInItsFolder app;
  app.Init();
  Step(app, 10);
  const Gleam::WindowHandle window = app.GetMainWindow();
  platform::send_message(window, platform::WM_KEYDOWN, platform::VK_SPACE, 0);
  platform::send_message(window, platform::WM_KEYUP, platform::VK_SPACE, 0);
  // The player's input goes through the framework's queue, which the loop empties before the
  // next tick; only then does the tick's queue have it.
  EXPECT_GT(app.GetQueuedMessageCount(), 0u) << "the key waits for the program's loop";
  EXPECT_EQ(app.queued_input_count(), 0u);
  Step(app, 3);
  ASSERT_TRUE(Loading(app));
  for (int i = 0; i < 200 && Loading(app); ++i) Step(app);
  Step(app, QuestionArrives(GetParam()));
  ASSERT_NE(Top<varok::game::gui::NewPlayerScreen>(app), nullptr);

  // The close button asks; a second close while asking changes nothing.
  platform::send_message(window, platform::WM_CLOSE, 0, 0);
  platform::send_message(window, platform::WM_CLOSE, 0, 0);
  // The question arrives on the wave of its dialog type, which takes no input.
  Step(app, QuestionArrives(GetParam()));
  auto* confirm = dynamic_cast<varok::game::gui::ConfirmCloseGameScreen*>(app.game_screen_system()->top_screen());
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(app.game_screen_system()->stack_size(), 3u) << "the menu, its question and the close question";
  EXPECT_TRUE(platform::is_window(window));
  platform::send_message(window, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0);
  Step(app, 2);
  EXPECT_NE(Top<varok::game::gui::NewPlayerScreen>(app), nullptr);

  platform::send_message(window, platform::WM_CLOSE, 0, 0);
  Step(app, QuestionArrives(GetParam()));
  platform::send_message(window, platform::WM_KEYDOWN, platform::VK_RETURN, 0);
  Step(app, 2);
  EXPECT_TRUE(app.exiting());
  EXPECT_TRUE(app.IsShuttingDown());
}

TEST_P(GameAppHeadlessTest, TheLogosEndingUnderTheCloseQuestionWaitForItsAnswer) {
  ProgramInItsFolder app;
  app.Init();
  Step(app, 3);
  varok::game::gui::ScreenSystem& screens = *app.game_screen_system();
  auto* logos = dynamic_cast<varok::gleam::LogoFaderScreen*>(screens.top_screen());
  ASSERT_NE(logos, nullptr);
  const Gleam::WindowHandle window = app.GetMainWindow();
  platform::send_message(window, platform::WM_CLOSE, 0, 0);
  Step(app, QuestionArrives(GetParam()));
  ASSERT_NE(dynamic_cast<varok::game::gui::ConfirmCloseGameScreen*>(screens.top_screen()), nullptr);

  logos->cancel();  // the sequence is over while the question is asked
  Step(app, 4);
  EXPECT_NE(dynamic_cast<varok::game::gui::ConfirmCloseGameScreen*>(screens.top_screen()), nullptr)
      << "the question stays until it is answered";
  ASSERT_EQ(screens.stack_size(), 2u);
  EXPECT_EQ(screens.entry(0), logos);

  platform::send_message(window, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0);
  Step(app, 4);
  EXPECT_TRUE(Loading(app));
  EXPECT_EQ(screens.stack_size(), 1u) << "the logos left with the answer";
  EXPECT_FALSE(app.exiting());
}

TEST_P(GameAppHeadlessTest, TheCloseQuestionFitsTheScreen) {
  ProgramInItsFolder app;
  app.Init();
  Step(app, 2);
  // A click skips the logos; the question is asked over the main menu, once loading is done.
  platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, (300 << 16) | 200);
  Step(app, 3);
  for (int i = 0; i < 200 && Loading(app); ++i) Step(app);
  Step(app, QuestionArrives(GetParam()));
  platform::send_message(app.GetMainWindow(), platform::WM_CLOSE, 0, 0);
  Step(app, QuestionArrives(GetParam()));
  ASSERT_NE(dynamic_cast<varok::game::gui::MainMenuScreen*>(app.game_screen_system()->entry(0)), nullptr);
  ASSERT_NE(dynamic_cast<varok::game::gui::ConfirmCloseGameScreen*>(app.game_screen_system()->top_screen()), nullptr);

  // The question's title is near white in its frame over the darkened title picture; nothing else
  // there is (the frame is 300 rows high in the middle of the window).
  const std::vector<uint32_t> frame = Frame(app);
  int left = kWidth;
  int right = -1;
  for (int y = 234; y < 534; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t p = At(frame, x, y);
      if (Channel(p, 0) < 200 || Channel(p, 8) < 200 || Channel(p, 16) < 200) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  ASSERT_GE(right, 0) << "the question shows";
  EXPECT_GE(left, 32) << "clipped at the left";
  EXPECT_LT(right, kWidth - 32) << "clipped at the right";
  EXPECT_LE(std::abs((left + right) - kWidth), 8) << "centred";
}

INSTANTIATE_TEST_SUITE_P(DrawingPaths, GameAppHeadlessTest, ::testing::Values(true, false),
                         [](const auto& path) { return path.param ? "Direct3D" : "Software"; });

}  // namespace
