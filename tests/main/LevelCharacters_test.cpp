// The scene's characters in the real program, on the orchard opened from the map with a fixed
// seed: the gardener walks in and talks over the veiled, paused field until her button is
// pressed; a hint fairy wanders in and is caught by a click; a penalty ghost grows over the field,
// takes the clicks and is hit. Golden frames on the software path; the fairy's additive light
// probed on the 3D device.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Gui/play/FairyRenderer.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/Ghost.h"
#include "Gui/play/GhostRenderer.h"
#include "Gui/play/HudInterface.h"
#include "Gui/scene/PersonRenderer.h"
#include "Gui/screens/ScreenSystem.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "logic/Person.h"
#include "logic/Tooltip_Text_Button.h"
#include "main/GameScreen.h"
#include "platform/D3D8.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/Statics.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/utils.h"
#include "support/GameProgram.h"
#include "support/ScopedEnv.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
namespace logic = varok::game::logic;

class LevelCharactersTest : public testing_support::SoftwareGameRun {
 protected:
  static uint32_t At(int x, int y) { return static_cast<uint32_t>((y << 16) | x); }

  gui::GameDesktop& OpenOrchard(testing_support::ProgramInItsFolder& app) {
    gui::GameScreen& screen = OpenLevelByKey(app, '5', 5);
    window = app.GetMainWindow();
    return screen.desktop();
  }
  void Click(varok::game::GameApp& app, varok::math::Point2<int> at) {
    platform::send_message(window, platform::WM_MOUSEMOVE, 0, At(at.x, at.y));
    Step(app);
    platform::send_message(window, platform::WM_LBUTTONDOWN, 1, At(at.x, at.y));
    Step(app);
    platform::send_message(window, platform::WM_LBUTTONUP, 0, At(at.x, at.y));
    Step(app);
  }
  template <class T>
  static std::shared_ptr<T> Find(gui::GameDesktop& desktop) {
    for (const auto& r : desktop.renderers())
      if (auto t = std::dynamic_pointer_cast<T>(r)) return t;
    return nullptr;
  }
  Gleam::WindowHandle window{};
};

// The gardener slides in, the field pauses under the veil and she talks; her button gives her
// task and play goes on; when she comes back she thanks the player.
TEST_F(LevelCharactersTest, TheGardenerTalksOverTheVeiledField) {
  testing_support::ProgramInItsFolder app;
  gui::GameDesktop& desktop = OpenOrchard(app);
  logic::PersonParams params;
  params.image_path = "data/gui/persons/gardener";
  params.lang_xml_path = "menu/persons/gardener";
  params.move_params = {4, 2, 4};
  params.tooltip_position = {200, 60};
  auto person = std::make_shared<logic::Person>(params);
  desktop.game().add_obj(person);
  auto renderer = Find<gui::PersonRenderer>(desktop);
  ASSERT_TRUE(renderer) << "the play field draws the level's person";
  UpdateWhile(app, 100, [&] { return !renderer->tooltip(); });
  ASSERT_TRUE(renderer->tooltip());
  EXPECT_TRUE(desktop.is_paused());
  EXPECT_EQ(renderer->tooltip()->text_control().text().substr(0, 10), u"The orchar");
  Step(app, 2);
  ExpectGolden(Area{"characters_person_talks", 0, 200, 640, 568});

  const auto button = renderer->tooltip()->button().absolute_position();
  Click(app, {button.x + 20, button.y + 10});
  EXPECT_FALSE(desktop.is_paused());
  EXPECT_TRUE(person->task_given());
  UpdateWhile(app, 200, [&] { return !(renderer->tooltip() && person->show_state() == logic::Person::shown); });
  ASSERT_TRUE(renderer->tooltip());
  EXPECT_EQ(renderer->tooltip()->text_control().text().substr(0, 9), u"Thank you");
}

// A fairy wanders in, is caught by a click near it, flies into the tip button and charges the tip.
TEST_F(LevelCharactersTest, AFairyIsCaughtAndChargesTheTip) {
  testing_support::ProgramInItsFolder app;
  gui::GameDesktop& desktop = OpenOrchard(app);
  desktop.interface_()->on_tip_button();
  Step(app, 2);
  const float charge = desktop.game().tip_charge();
  ASSERT_LT(charge, 0.5f);
  desktop.make_fairy();
  std::weak_ptr<gui::FairyRenderer> fairy = Find<gui::FairyRenderer>(desktop);
  ASSERT_FALSE(fairy.expired());
  Settle(app, 90);
  ASSERT_FALSE(fairy.expired());
  const gui::PathPoint p = fairy.lock()->position();
  ASSERT_TRUE(p.x > 80 && p.x < 944 && p.y > 80 && p.y < 688) << p.x << "," << p.y;
  ExpectGolden(Area{"characters_fairy", static_cast<int>(p.x) - 70, static_cast<int>(p.y) - 70, 140, 140});
  Click(app, {static_cast<int>(fairy.lock()->position().x) + 10, static_cast<int>(fairy.lock()->position().y)});
  ASSERT_FALSE(fairy.expired());
  EXPECT_TRUE(fairy.lock()->caught());
  UpdateWhile(app, 300, [&] { return !fairy.expired(); });
  EXPECT_TRUE(fairy.expired());
  EXPECT_GE(desktop.game().tip_charge(), charge + 0.25f - 1e-4f);
}

// A ghost out of the head-up display's box grows over the field; while it lives the level gets
// no clicks; a click on it costs it a tenth of its life, which the bar shows.
TEST_F(LevelCharactersTest, APenaltyGhostGrowsHoldsTheClicksAndIsHit) {
  testing_support::ProgramInItsFolder app;
  gui::GameDesktop& desktop = OpenOrchard(app);
  gui::GhostRenderer::set_bar_offset(150);
  std::shared_ptr<gui::Ghost> small = desktop.interface_()->ghost_count() > 0 ? desktop.interface_()->take_ghost()
                                                                              : std::make_shared<gui::Ghost>(&desktop, 1);
  auto ghost = std::make_shared<gui::GhostRenderer>(&desktop, small);
  desktop.add_renderer(ghost);
  EXPECT_FALSE(desktop.game_clicks_enabled());
  EXPECT_TRUE(desktop.has_live_ghost());
  UpdateWhile(app, 200, [&] { return !ghost->is_hittable(); });
  ASSERT_TRUE(ghost->is_hittable());
  Settle(app, 30);
  desktop.pause();
  Step(app);
  const gui::PathPoint c = ghost->ghost()->position();
  const int x = std::clamp(static_cast<int>(c.x) - 100, 0, kWidth - 200);
  const int y = std::clamp(static_cast<int>(c.y) - 110, 0, kHeight - 220);
  ExpectGolden(Area{"characters_ghost", x, y, 200, 220});
  ExpectGolden(Area{"characters_ghost_bar", 372, 720, 280, 48});
  desktop.resume();
  Click(app, {static_cast<int>(c.x), static_cast<int>(c.y)});
  EXPECT_NEAR(ghost->life(), 0.8999f, 1e-3f);
  EXPECT_FALSE(desktop.game_clicks_enabled());
}

// On the 3D device the fairy's additive light brightens the scene around it.
TEST_F(LevelCharactersTest, TheFairysLightBrightensTheSceneOnTheDevice) {
  const testing_support::ScopedEnv device = OnTheDevice();
  testing_support::ProgramInItsFolder app;
  gui::GameDesktop& desktop = OpenOrchard(app);
  ASSERT_TRUE(app.Is3DAccelerated());
  Step(app, 2);
  const auto before = Frame();
  desktop.make_fairy();
  std::weak_ptr<gui::FairyRenderer> fairy = Find<gui::FairyRenderer>(desktop);
  Settle(app, 90);
  ASSERT_FALSE(fairy.expired());
  const auto after = Frame();
  const gui::PathPoint p = fairy.lock()->position();
  int brighter = 0;
  for (int y = static_cast<int>(p.y) - 40; y < static_cast<int>(p.y) + 40; ++y) {
    for (int x = static_cast<int>(p.x) - 40; x < static_cast<int>(p.x) + 40; ++x) {
      if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
      const uint32_t a = before->GetBits()[y * kWidth + x], b = after->GetBits()[y * kWidth + x];
      brighter += testing_support::BrighterInEveryChannel(a, b, 20);
    }
  }
  EXPECT_GT(brighter, 1000) << "the light adds to the scene in a wide round about " << p.x << "," << p.y;
}

}  // namespace
