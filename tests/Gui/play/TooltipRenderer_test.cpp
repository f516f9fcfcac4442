#include "Gui/play/TooltipRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Core/ImagesCache.h"
#include "Gui/scene/ElementDisappearance.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/scene/SceneTestSupport.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/GameAction.h"
#include "logic/LevelFixture.h"
#include "logic/TooltipInterface.h"
#include "support/ScreenTestApp.h"
#include "support/SpotTestFont.h"

namespace varok::game::gui {
namespace {

const std::string kPath = "menu/game/objs/tooltip";

class TooltipRendererTest : public ::testing::Test {
 protected:
  TooltipRendererTest() {
    skin.fonts[kPath + "/font"] = &font;
    skin.texts["objs/cup"] = u"A cup of tea";
    skin.values[{kPath, "life_time"}] = "1";
    // Half a second in, half a second out.
    common.values[{kPath + "/AppearanceByAlphaParams", "alpha_dst"}] = "255";
    common.values[{kPath + "/AppearanceByAlphaParams", "alpha_speed"}] = "510";
    common.values[{kPath + "/DisappearanceByAlphaParams", "alpha_dst"}] = "0";
    common.values[{kPath + "/DisappearanceByAlphaParams", "alpha_speed"}] = "510";
    request->skin_path = kPath;
    request->text_key = "objs/cup";
    request->position_x = 500;
    request->position_y = 400;
    request->on_closed = closed_notice;
  }
  std::unique_ptr<TooltipRenderer> make() { return std::make_unique<TooltipRenderer>(&host, *request); }
  void click(math::Point2<int> at) {
    host.set_cursor_pos(at);
    logic::GameAction posted(logic::game_action_on_click, std::make_shared<logic::GameActionData_OnClick>());
    level.sender.send(posted);
  }
  // Fading in, shown, fading out or finished.
  static std::string phase(const TooltipRenderer& t) {
    if (!t.appearance().is_finished()) return "in";
    if (t.life() > 0) return "shown";
    if (!t.disappearance().is_finished()) return "out";
    return "done";
  }

  testing_support::TestAppAccess app;
  testing_support::TestSkin skin;
  testing_support::TestSkin common{true};
  testing_support::SpotTestFont font{10};
  logic::test::LevelFixture level;
  lib::ImagesCache images;
  GameDesktop host{GameDesktop::Services{&level.game, &level.sender, &images, "objects"}};
  int closed = 0;
  std::shared_ptr<std::function<void()>> closed_notice = std::make_shared<std::function<void()>>([this] { ++closed; });
  std::shared_ptr<logic::GameActionCreateTooltip> request = std::make_shared<logic::GameActionCreateTooltip>();
};

// The tooltip's picture sits above and to the left of the point, 20 pixels in.
TEST_F(TooltipRendererTest, ThePictureOfTheControlIsPlacedBesideThePoint) {
  auto tooltip = make();
  const auto& picture = *tooltip->picture();
  ASSERT_GT(picture.Width(), 0);
  ASSERT_GT(picture.Height(), 0);
  EXPECT_EQ(tooltip->position(), (math::Point2<int>{500 + 20 - picture.Width(), 400 - picture.Height()}));
  EXPECT_EQ(tooltip->level(), levels_drawing::texts);
  EXPECT_EQ(TooltipRenderer::living_count(), 1);
  EXPECT_FALSE(font.drawn.empty()) << "the text was rendered into the picture";
}

// Phases by update of 0.25 s: in, shown for its life of 1 s, out; a click while fading in lets the
// fade-in end and goes straight to fading out.
TEST_F(TooltipRendererTest, TooltipPhases) {
  struct Case {
    const char* name;
    int click_after;  // updates; -1 for none
    const char* phases;
  };
  const Case cases[] = {
      {"untouched", -1, "in shown shown shown shown out out done"},
      {"clicked while fading in", 1, "in out out done"},
      {"clicked while shown", 3, "in shown shown out done"},
  };
  for (const Case& c : cases) {
    closed = 0;
    auto tooltip = make();
    // The phase after each update.
    std::string seen;
    for (int i = 0; i < 20 && phase(*tooltip) != "done"; ++i) {
      if (i == c.click_after) click(tooltip->position());
      tooltip->update(0.25f);
      seen += (seen.empty() ? "" : " ") + phase(*tooltip);
    }
    EXPECT_EQ(seen, c.phases) << c.name;
    EXPECT_EQ(closed, 0) << c.name;
    EXPECT_TRUE(tooltip->is_finished()) << c.name;
    EXPECT_EQ(closed, 1) << c.name << ": the poster hears once it is asked";
  }
}

// A click on the left or top edge is inside the picture; one on the right or bottom edge is not.
TEST_F(TooltipRendererTest, ClicksOnItsEdges) {
  auto probe = make();
  const math::Point2<int> p = probe->position();
  const int w = probe->picture()->Width(), h = probe->picture()->Height();
  probe.reset();
  struct Case {
    const char* name;
    math::Point2<int> at;
    bool closes;
  };
  const Case cases[] = {
      {"top-left corner", {p.x, p.y}, true},
      {"bottom-right pixel", {p.x + w - 1, p.y + h - 1}, true},
      {"right edge", {p.x + w, p.y}, false},
      {"bottom edge", {p.x, p.y + h}, false},
      {"left of it", {p.x - 1, p.y}, false},
  };
  for (const Case& c : cases) {
    auto tooltip = make();
    click(c.at);
    EXPECT_EQ(tooltip->life() == 0, c.closes) << c.name;
  }
}

// The poster's close request ends the shown phase; kept past the renderer's end it does nothing.
TEST_F(TooltipRendererTest, TheCloseRequestOutlivingTheRendererDoesNothing) {
  auto tooltip = make();
  std::shared_ptr<logic::TooltipInterface> request_kept = request->tooltip_intertface.lock();
  ASSERT_TRUE(request_kept);
  request_kept->close();
  EXPECT_EQ(tooltip->life(), 0);
  tooltip.reset();
  EXPECT_EQ(TooltipRenderer::living_count(), 0);
  request_kept->close();
  SUCCEED() << "no renderer is touched";
}

TEST_F(TooltipRendererTest, ATooltipNeverHoldsTheLevel) {
  auto tooltip = make();
  EXPECT_TRUE(test::level_may_end(level.sender));
}

}  // namespace
}  // namespace varok::game::gui
