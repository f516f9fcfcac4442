/*
 * Plays the logo sequence against a skin that records which pictures are requested, with a
 * temporary folder as the current one so that each test decides what the publisher file says. The
 * screen is made and removed by show_logo_screen() and destroy_logo_screen(), and the tests reach
 * it as the top of the screen stack. calculate() moves it on, but the pictures after the first one
 * shown load only once a frame was drawn, so the tests call draw() themselves. The current folder,
 * the publisher's folder and the skip switch outlive a fixture and are put back at its end.
 */
#include "Gui/screens/LogoScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/TextConversions.h"
#include "Gui/editor/GameScreensHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/Paths.h"
#include "platform/WinMessages.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/gui/LogoFaderScreen.h"
#include "support/TempFolder.h"
#include "varok/LogTestSupport.h"

namespace varok::game::gui {
namespace {

// Remembers the pictures asked for, in order.
class RecordingSkin : public testing_support::TestSkin {
 public:
  // The name is noted before the lookup, so a picture the skin does not have is recorded too.
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool no_cache) override {
    asked.push_back(file);
    return TestSkin::get_image_ptr(file, no_cache);
  }
  std::vector<std::string> asked;
};

class LogoScreenTest : public ::testing::Test {
 protected:
  // The folder changes first, so that after the forgetting the next lookup reads from the
  // temporary folder.
  LogoScreenTest() {
    platform::set_current_folder(folder.path());
    forget_publisher_folder();
  }
  // The body runs while system and skin still exist, so the logo screen goes before what it uses.
  // The current folder is restored before the temporary one is destroyed as a member.
  ~LogoScreenTest() override {
    destroy_logo_screen();
    gleam::app_config().set<bool>("debug/@skip_logo", false);
    forget_publisher_folder();
    platform::set_current_folder(previous);
  }
  // The id goes into the attribute unescaped, so it must hold no quotes or other XML special
  // characters.
  void publisher(const std::string& id) {
    std::filesystem::create_directories(folder / "data");
    varok::test::write_text(folder / "data/publisher.xml", "<path folder=\"" + id + "\"/>");
  }
  std::shared_ptr<Gleam::MemoryImage> picture() {
    auto image = std::make_shared<Gleam::MemoryImage>();
    image->CreateBlank(8, 8);
    return image;
  }
  // Null when the top screen is of another type. draw() uses the result unchecked and so needs a
  // logo screen on top.
  gleam::LogoFaderScreen* shown() const { return dynamic_cast<gleam::LogoFaderScreen*>(system.top_screen()); }
  // One frame of the screen on top, as the program's draw would make it.
  void draw() {
    Gleam::MemoryImage frame;
    frame.CreateBlank(64, 48);
    Gleam::Graphics g(&frame);
    shown()->on_draw(g);
  }

  // Initialised before the constructor body changes the folder, so it holds the one to return to.
  std::string previous = platform::current_folder();
  testing_support::TempFolder folder;
  testing_support::TestAppAccess app;
  RecordingSkin skin;
  testing_support::TestSkin common{true};
  test::TestGameApp game;
  mutable gleam::ScreenSystem system{app.manager};
  int calls = 0;
};

TEST_F(LogoScreenTest, PicturesByPublisherAndMissingOnesLeftOut) {
  struct Case {
    const char* publisher;
    std::vector<std::string> present;
    std::vector<std::string> asked;
    size_t shown;
  };
  // The second publisher has its own two names, asked for with splash2 first, and its developer
  // picture is requested but absent, so two are shown. The empty id stands for no publisher file
  // at all and leads to the default names.
  const Case cases[] = {
      {"Harbourlight",
       {"data//logo//publisher", "data//logo//publisher2", "data//logo//developer"},
       {"data//logo//publisher", "data//logo//publisher2", "data//logo//developer"},
       3},
      {"BrightWell",
       {"fsdata//splash2", "fsdata//splash1"},
       {"fsdata//splash2", "fsdata//splash1", "data//logo//developer"},
       2},
      {"", {"data//logo//developer"}, {"data//logo//publisher", "data//logo//publisher2", "data//logo//developer"}, 1},
  };
  for (const Case& c : cases) {
    // Otherwise the folder found for the previous case could still be in use here.
    forget_publisher_folder();
    if (*c.publisher != 0)
      publisher(c.publisher);
    else
      std::filesystem::remove(folder / "data/publisher.xml");
    skin.files.clear();
    skin.asked.clear();
    for (const std::string& file : c.present) skin.files[file] = picture();
    show_logo_screen(system, [this] { ++calls; });
    system.calculate();
    ASSERT_NE(shown(), nullptr) << c.publisher;
    // The pictures after the first one shown come once that one is on screen.
    draw();
    // At one picture a step, two steps bring the remaining pictures; the third would reveal a
    // request too many.
    for (int i = 0; i < 3; ++i) system.calculate();
    EXPECT_EQ(skin.asked, c.asked) << c.publisher;
    EXPECT_EQ(shown()->logo_count(), c.shown) << c.publisher;
    destroy_logo_screen();
    system.calculate();
  }
  EXPECT_EQ(calls, 0) << "a screen destroyed before the end does not call back";
}

TEST_F(LogoScreenTest, BeforeItsFirstFrameOnlyTheFirstPictureShownIsLoadedAndTheRestOneAStep) {
  struct Case {
    std::vector<std::string> present;
    std::vector<std::string> asked_before;
  };
  // In the second case the first picture is missing, so the search goes on to publisher2 and stops
  // there: two requests, one logo. With no pictures at all it runs through all three names.
  const Case cases[] = {
      {{"data//logo//publisher", "data//logo//publisher2", "data//logo//developer"}, {"data//logo//publisher"}},
      {{"data//logo//publisher2", "data//logo//developer"}, {"data//logo//publisher", "data//logo//publisher2"}},
      {{}, {"data//logo//publisher", "data//logo//publisher2", "data//logo//developer"}},
  };
  for (const Case& c : cases) {
    skin.files.clear();
    skin.asked.clear();
    for (const std::string& file : c.present) skin.files[file] = picture();
    show_logo_screen(system, [this] { ++calls; });
    system.calculate();
    // A second step without a frame in between must not load more, since it is the drawing that
    // releases the rest.
    system.calculate();
    EXPECT_EQ(skin.asked, c.asked_before);
    if (c.present.empty()) {
      // With nothing to show the screen may already have left, so both outcomes are accepted.
      EXPECT_TRUE(shown() == nullptr || shown()->logo_count() == 0u);
    } else {
      ASSERT_NE(shown(), nullptr);
      EXPECT_EQ(shown()->logo_count(), 1u);
      draw();
      system.calculate();
      EXPECT_EQ(skin.asked.size(), c.asked_before.size() + 1) << "one picture a step";
      for (int i = 0; i < 3; ++i) system.calculate();
      EXPECT_EQ(skin.asked.size(), 3u);
      EXPECT_EQ(shown()->logo_count(), c.present.size());
    }
    destroy_logo_screen();
    system.calculate();
  }
}

TEST_F(LogoScreenTest, AClickEndsTheWholeSequenceAndTheScreenLeavesOnce) {
  skin.files["data//logo//publisher"] = picture();
  skin.files["data//logo//developer"] = picture();
  show_logo_screen(system, [this] { ++calls; });
  system.calculate();
  system.calculate();
  // The position is packed as in Win32, y in the high word and x in the low one: a click at (100,
  // 100).
  system.translate_message(platform::WM_LBUTTONDOWN, 1, (100 << 16) | 100);
  // The click drops the pictures at once, while the callback waits for the next calculate().
  EXPECT_EQ(shown()->logo_count(), 0u);
  EXPECT_EQ(calls, 0) << "not at once";
  system.calculate();
  EXPECT_EQ(calls, 1);
  for (int i = 0; i < 3; ++i) system.calculate();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(system.stack_empty());
}

TEST_F(LogoScreenTest, SkippedByTheDeveloperSwitchItCallsBackAtItsFirstCalculate) {
  gleam::app_config().set<bool>("debug/@skip_logo", true);
  // A picture is present, so the early callback comes from the switch and not from an empty
  // sequence.
  skin.files["data//logo//publisher"] = picture();
  show_logo_screen(system, [this] { ++calls; });
  system.calculate();
  EXPECT_EQ(calls, 1);
  system.calculate();
  EXPECT_TRUE(system.stack_empty());
}

TEST_F(LogoScreenTest, ItWaitsWhileAScreenLiesOverIt) {
  show_logo_screen(system, [this] { ++calls; });  // no pictures: over at once
  gleam::BasicScreen question(system, "");
  system.push_modal(question);
  system.calculate();
  system.calculate();
  EXPECT_EQ(calls, 0);
  // question is a local object, so it has to leave the stack before the test ends. The very next
  // step then ends the waiting logo screen.
  system.pop();
  system.calculate();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace varok::game::gui
