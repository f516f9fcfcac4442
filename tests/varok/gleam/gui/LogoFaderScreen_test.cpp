#include "src/varok/gleam/gui/LogoFaderScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/WinMessages.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "support/ScreenTestApp.h"

using namespace varok::gleam;

namespace {

class ProbeLogo : public LogoFaderObject {
 public:
  void draw(Gleam::Graphics&, float visibility) override { seen.push_back(visibility); }
  std::vector<float> seen;
};

class LogoFaderTest : public ::testing::Test {
 protected:
  LogoFaderTest() {
    target.CreateBlank(32, 16);
    target.ClearAll();
    screen.on_finished([this] { ++finished; });
  }
  // One update and one drawn frame, as the application runs them.
  void frame() {
    system.calculate();
    Gleam::Graphics g(&target);
    screen.on_draw(g);
  }

  testing_support::TestAppAccess app{32, 16};
  ScreenSystem system{app.manager};
  LogoFaderScreen screen{system};
  Gleam::MemoryImage target;
  int finished = 0;
};

TEST_F(LogoFaderTest, AnEmptyListFinishesOnTheFirstUpdateAndKeepsCalling) {
  system.push(screen);
  system.calculate();
  EXPECT_EQ(finished, 1);
  system.calculate();
  EXPECT_EQ(finished, 2);
  system.pop();
  system.calculate();
}

// The timer runs by the step at every update, whether frames are drawn or not: frames drawn again
// and again between updates move nothing.
TEST_F(LogoFaderTest, EachLogoFadesInHoldsAndFadesOutByTheStepPerUpdate) {
  auto logo = std::make_shared<ProbeLogo>();
  screen.add_logo(logo);
  system.push(screen);
  for (int i = 1; i <= 62; ++i) frame();
  EXPECT_EQ(screen.phase(), 1);
  frame();  // the 63rd update takes the timer to 0 or below and moves on
  EXPECT_EQ(screen.phase(), 2);
  ASSERT_EQ(logo->seen.size(), 63u);
  EXPECT_NEAR(logo->seen[0], 0.016f, 1e-5);
  EXPECT_FLOAT_EQ(logo->seen[62], 1.0f);  // above 1 is held at 1

  // Draws without updates move nothing; updates without draws move the timer a step each.
  const float held = screen.timer();
  for (int i = 0; i < 5; ++i) {
    Gleam::Graphics g(&target);
    screen.on_draw(g);
  }
  EXPECT_FLOAT_EQ(screen.timer(), held);
  EXPECT_EQ(screen.phase(), 2);
  system.calculate();
  system.calculate();
  EXPECT_FLOAT_EQ(screen.timer(), held - 2 * 0.032f);

  int frames = 0;
  while (screen.logo_count() > 0 && frames < 1000) {
    frame();
    ++frames;
  }
  EXPECT_EQ(screen.phase(), 0);
  EXPECT_EQ(finished, 1);
  EXPECT_NEAR(frames, 62 + 63 - 2, 2);
  system.pop();
  system.calculate();
}

TEST_F(LogoFaderTest, AKeyPressDuringTheSecondLogoEndsTheSequenceOnBlack) {
  auto first = std::make_shared<ProbeLogo>();
  auto second = std::make_shared<ProbeLogo>();
  screen.add_logo(first);
  screen.add_logo(second);
  screen.set_time_step(0.5f);
  system.push(screen);
  while (second->seen.empty()) frame();
  system.translate_message(platform::WM_KEYDOWN, 32, 0);
  EXPECT_EQ(screen.logo_count(), 0u);
  EXPECT_EQ(finished, 1);
  frame();
  EXPECT_EQ(target.GetBits()[0], 0xFF000000u);
  system.pop();
  system.calculate();
}

TEST_F(LogoFaderTest, ReleasesMovesAndWheelsDoNotEndIt) {
  screen.add_logo(std::make_shared<ProbeLogo>());
  system.push(screen);
  frame();
  for (uint32_t message : {platform::WM_LBUTTONUP, platform::WM_MOUSEMOVE, platform::WM_MOUSEWHEEL, platform::WM_KEYUP,
                           platform::WM_RBUTTONDOWN})
    system.translate_message(message, 0, 0);
  EXPECT_EQ(screen.logo_count(), 1u);
  system.translate_message(platform::WM_LBUTTONDOWN, 1, 0);
  EXPECT_EQ(screen.logo_count(), 0u);
  system.pop();
  system.calculate();
}

TEST_F(LogoFaderTest, HalfVisibilityDrawsWithAlpha128OverTheWholeArea) {
  auto white = std::make_shared<Gleam::MemoryImage>();
  const std::vector<uint32_t> pixels(4, 0xFFFFFFFFu);
  white->SetBits(pixels.data(), 2, 2, true);
  ImageLogoFaderObject logo(white);
  target.FillRect(Gleam::Rect(0, 0, 32, 16), Gleam::Color(0, 0, 0, 255), 0);
  Gleam::Graphics g(&target);
  logo.draw(g, 0.5f);

  // The same white drawn by hand with alpha 128 over black.
  Gleam::MemoryImage expected, whole_white;
  expected.CreateBlank(32, 16);
  expected.FillRect(Gleam::Rect(0, 0, 32, 16), Gleam::Color(0, 0, 0, 255), 0);
  const std::vector<uint32_t> all_white(32 * 16, 0xFFFFFFFFu);
  whole_white.SetBits(all_white.data(), 32, 16, true);
  expected.DrawImage(&whole_white, 0, 0, Gleam::Rect(0, 0, 32, 16), Gleam::Color(255, 255, 255, 128), 0);
  // Within one step of rounding: the blit's blend of an unanalysed copy may round the other way.
  for (size_t at : {size_t{0}, size_t{32 * 8 + 16}, size_t{32 * 16 - 1}})
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(static_cast<int>((target.GetBits()[at] >> shift) & 0xFF),
                  static_cast<int>((expected.GetBits()[at] >> shift) & 0xFF), 1)
          << at;
  EXPECT_NE(target.GetBits()[0], 0xFF000000u);
}

}  // namespace
