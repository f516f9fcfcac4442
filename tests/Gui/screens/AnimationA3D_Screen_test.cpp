#include "Gui/screens/AnimationA3D_Screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Gui/editor/GameScreensHost.h"
#include "src/varok/gleam/a3d/Animation.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "support/ScopedCurrentFolder.h"
#include "support/TempFolder.h"

namespace varok::game::gui {
namespace {

constexpr const char* kElement = "menu/level_actions/animation_a3d/lighthouse";

class AnimationA3D_ScreenTest : public test::GameScreensHost, public ::testing::Test {
 protected:
  AnimationA3D_ScreenTest() {
    base.control().set_dimensions({1024, 768});
    system.push(base);
    system.calculate();
  }
  void Captions(const std::vector<float>& life_times) {
    for (std::size_t i = 0; i < life_times.size(); ++i) {
      const std::string path = std::string(kElement) + "/text_fragment_" + std::to_string(i);
      skin.values[{path, "life_time"}] = std::to_string(life_times[i]);
      skin.positions[path] = {100, 600 + static_cast<int>(i)};
      skin.sizes[path] = {824, 60};
      skin.texts[path] = u"Caption " + std::u16string(1, static_cast<char16_t>(u'0' + i));
    }
  }
  std::shared_ptr<AnimationA3D_Screen> Pushed(bool with_animation) {
    auto screen = AnimationA3D_Screen::create(system, "lighthouse", [this] { ++closed; });
    // The pulse glow of the demo data plays 1.5 seconds.
    if (with_animation)
      screen->animation().set_animation(gleam::a3d::load_animation(VAROK_REPOSITORY "/data/anim/pulse.a3d", 1));
    system.push(*screen);
    system.calculate();
    return screen;
  }

  // The screen finds no animation of its own in the program's data, wherever the test runs.
  testing_support::TempFolder empty;
  testing_support::ScopedCurrentFolder in_empty{empty.path()};
  BasicScreen base{system, "base"};
  int closed = 0;
};

// The screen leaves at the first update after which the captions' times are over and the
// animation has passed its end, whichever comes last; a caption of no time goes at the first
// update, the push's; without an animation it stays. At 0.032 s an update the glow's 1.5 s are
// past at update 47 (1.504 s); 2 s of caption at update 63 (2.016 s); 1.8 s of a second caption
// shown from the push's update on at update 58 (1.824 s after it).
TEST_F(AnimationA3D_ScreenTest, ClosesWhenTheLastCaptionAndTheAnimationAreBothOver) {
  struct Case {
    const char* name;
    std::vector<float> life_times;
    bool with_animation;
    int closes_at;  // the update, -1 for never
  };
  const Case cases[] = {
      {"captions end first, the animation later", {0.1f, 0.2f}, true, 47},
      {"the animation ends first, the caption later", {2.0f}, true, 63},
      {"a caption of no time, then the longer one", {0.0f, 1.8f}, true, 58},
      {"no animation: only close ends it", {0.1f}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    closed = 0;
    skin.values.clear();
    Captions(c.life_times);
    auto screen = Pushed(c.with_animation);
    ASSERT_EQ(screen->text_fragments().size(), c.life_times.size());
    if (c.life_times[0] > 0) EXPECT_EQ(screen->text().text(), u"Caption 0");
    else EXPECT_EQ(screen->text().text(), u"Caption 1") << "passed over at the push's update";
    // The push's own update was the first.
    int closed_at = closed != 0 ? 1 : -1;
    for (int update = 2; update <= 200; ++update) {
      system.calculate();
      if (closed != 0 && closed_at < 0) closed_at = update;
    }
    EXPECT_EQ(closed_at, c.closes_at);
    if (!c.with_animation) {
      EXPECT_EQ(closed, 0);
      EXPECT_FALSE(screen->text().is_visible());
      screen->on_close_click();
      screen->on_close_click();
      system.calculate();
    }
    EXPECT_EQ(closed, 1) << "once";
    EXPECT_EQ(system.top_screen(), &base);
  }
}

TEST_F(AnimationA3D_ScreenTest, CaptionsTakeTheirPlacesInTurn) {
  Captions({0.1f, 0.5f});
  auto screen = Pushed(true);
  EXPECT_EQ(screen->text().position(), (math::Point2<int>{100, 600}));
  for (int i = 0; i < 3; ++i) system.calculate();
  EXPECT_EQ(screen->current_fragment(), 1u) << "after four updates, with the push's";
  EXPECT_EQ(screen->text().text(), u"Caption 1");
  EXPECT_EQ(screen->text().position(), (math::Point2<int>{100, 601}));
  EXPECT_EQ(screen->text().dimensions(), (math::Dimensions2{824, 60}));
  EXPECT_FLOAT_EQ(screen->time_left(), 0.5f);
}

TEST_F(AnimationA3D_ScreenTest, WithoutCaptionsItClosesAtItsPush) {
  auto screen = Pushed(true);
  system.calculate();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(system.top_screen(), &base);
}

}  // namespace
}  // namespace varok::game::gui
