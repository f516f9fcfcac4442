// The scene's effects in the real program, on the garden opened from the map: a taken object
// wiped away by the brush, an object animation, the loupe tip on the software path; the tip
// lights and an unlocked chest's stars, which only the 3D device draws, probed there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Gui/play/GameDesktop.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/ObjRenderer.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/MaterialObj.h"
#include "logic/ObjKinds.h"
#include "main/GameScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "platform/D3D8.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/utils.h"
#include "support/GameProgram.h"
#include "support/ScopedEnv.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
namespace logic = varok::game::logic;

class LevelEffectsTest : public testing_support::SoftwareGameRun {
 protected:
  // The garden on the game screen, opened from the map, a few updates in.
  gui::GameScreen& OpenGarden(testing_support::ProgramInItsFolder& app) {
    PastTheLogos(app);
    platform::srand(7);
    StartDemoLevel(app, '2');
    Step(app, 3);
    auto* game = dynamic_cast<gui::GameScreen*>(app.game_screen_system()->top_screen());
    EXPECT_NE(game, nullptr) << "the map opens the garden";
    return *game;
  }
  template <typename T = logic::MaterialObj>
  static std::shared_ptr<T> Find(gui::GameDesktop& desktop, const std::string& name) {
    for (const auto& o : desktop.game().objs()) {
      auto obj = std::dynamic_pointer_cast<T>(o);
      if (obj && obj->obj_data_name().str() == name) return obj;
    }
    return nullptr;
  }
  // Switches the program copy's common skin from the fading take effect to the brush.
  void UseBrushTakeEffect() {
    const std::filesystem::path skin = std::filesystem::path(program / "data") / "common_skin.xml";
    std::ifstream in(skin);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"<TakeObjEffectContourAndAlpha enable=\"true\"",
                                                                       "<TakeObjEffectContourAndAlpha enable=\"false\""},
                                   {"<TakeObjEffectBrush enable=\"false\"", "<TakeObjEffectBrush enable=\"true\""}}) {
      const size_t at = s.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      s.replace(at, from.size(), to);
    }
    std::ofstream(skin, std::ios::trunc) << s;
  }
  static std::unique_ptr<Gleam::MemoryImage> Capture() {
    auto screen = std::make_unique<Gleam::MemoryImage>();
    screen->CreateBlank(kWidth, kHeight);
    varok::gleam::capture_screen(*screen);
    return screen;
  }
  // Pixels of `area` brighter in every channel by 20 or more than before.
  static int Brightened(Gleam::MemoryImage& before, Gleam::MemoryImage& after, const Area& area) {
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
      for (int x = area.x; x < area.x + area.width; ++x) {
        const uint32_t a = before.GetBits()[y * kWidth + x], b = after.GetBits()[y * kWidth + x];
        count += testing_support::BrighterInEveryChannel(a, b, 20);
      }
    }
    return count;
  }
  Area AroundObject(gui::GameDesktop& desktop, const logic::MaterialObj& obj, int w, int h) {
    const auto renderer = desktop.renderer_of(obj);
    EXPECT_TRUE(renderer);
    const logic::Vector2F at = renderer ? gui::obj_draw_position(renderer->drawer()) : logic::Vector2F{};
    const int x = std::clamp(static_cast<int>(at.x) - 20, 0, kWidth - w);
    const int y = std::clamp(static_cast<int>(at.y) - 20, 0, kHeight - h);
    return Area{"", x, y, w, h};
  }
};

// With the brush switched on in the skin, a taken cup first shows its glowing contour, then the
// brush wipes it away along the stroke; it is gone when the effect ends.
TEST_F(LevelEffectsTest, BrushWipesATakenCupAway) {
  UseBrushTakeEffect();
  testing_support::ProgramInItsFolder app;
  gui::GameDesktop& desktop = OpenGarden(app).desktop();
  auto cup = Find(desktop, "cup");
  ASSERT_TRUE(cup) << "the garden's cup";
  Area area = AroundObject(desktop, *cup, 160, 140);
  desktop.game().take_obj(cup.get());
  cup.reset();
  Step(app, 4);
  area.name = "effects_brush_contour";
  ExpectGolden(area);
  Settle(app, 14);
  area.name = "effects_brush_wiping";
  ExpectGolden(area);
  UpdateWhile(app, 200, [&] { return !desktop.effects_finished(); });
  EXPECT_TRUE(desktop.effects_finished());
}

// An object animation (a presentation's strip) plays once where the action puts it and leaves
// nothing behind.
TEST_F(LevelEffectsTest, AnObjectAnimationPlaysOnce) {
  testing_support::ProgramInItsFolder app;
  gui::GameDesktop& desktop = OpenGarden(app).desktop();
  const size_t renderers = desktop.renderers().size();
  auto data = std::make_shared<logic::GameActionAnimation>();
  data->animation_file = "butterfly";  // a strip of four frames, played once at the asked speed
  data->drawing_params = logic::Position(0, 0, {400.f, 300.f}, 100, true);
  data->animation_time = 0.8f;
  logic::GameAction action(logic::game_action_animation, data);
  desktop.game_packet_sender()->send(action);
  EXPECT_EQ(desktop.renderers().size(), renderers + 1);
  Step(app, 8);
  ExpectGolden(Area{"effects_animation", 300, 200, 220, 220});
  UpdateWhile(app, 400, [&] { return desktop.renderers().size() > renderers; });
  EXPECT_EQ(desktop.renderers().size(), renderers) << "the animation ends";
}

// The first tip lights the object up (stars: nothing on the software path), the second shows
// it through the loupe, whose glass shows the scene as it was.
TEST_F(LevelEffectsTest, SecondTipShowsTheLoupe) {
  testing_support::ProgramInItsFolder app;
  gui::GameDesktop& desktop = OpenGarden(app).desktop();
  auto teapot = Find(desktop, "teapot");
  ASSERT_TRUE(teapot);
  const auto renderer = desktop.renderer_of(*teapot);
  ASSERT_TRUE(renderer);
  renderer->give_tip();
  Step(app, 4);
  renderer->give_tip();
  Settle(app, 10);
  ExpectGolden(Area{"effects_tip_loupe", 0, 0, kWidth, kHeight});
}

// On the 3D device the tip lights and the stars of an unlocked chest brighten the scene where
// they shine; the unlock rings with a sound the program finds.
TEST_F(LevelEffectsTest, TipLightsAndUnlockStarsShowOnTheDevice) {
  const testing_support::ScopedEnv device = OnTheDevice();
  testing_support::ProgramInItsFolder app;
  gui::GameDesktop& desktop = OpenGarden(app).desktop();
  ASSERT_TRUE(app.Is3DAccelerated());
  auto cup = Find(desktop, "cup");
  auto chest = Find<logic::DynamicObj>(desktop, "garden_chest");
  ASSERT_TRUE(cup && chest);
  struct Case {
    const char* what;
    Area area;
    std::function<void()> start;
  };
  bool effect_done = false;
  std::string sound;
  desktop.set_sound_player([&](const std::string& path) { sound = path; });
  auto unlock = std::make_shared<logic::GameActionDynObjUnlock>();
  unlock->obj = chest.get();
  unlock->on_effect_done = [&] { effect_done = true; };
  const Case cases[] = {
      {"tip lights", AroundObject(desktop, *cup, 160, 140), [&] { desktop.renderer_of(*cup)->give_tip(); }},
      {"unlock stars", AroundObject(desktop, *chest, 200, 200),
       [&] {
         logic::GameAction action(logic::game_action_dyn_obj_unlock, unlock);
         desktop.game_packet_sender()->send(action);
         EXPECT_TRUE(unlock->handled);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Step(app, 2);
    const auto before = Capture();
    c.start();
    int brightened = 0;
    for (int step = 0; step < 40 && brightened < 20; ++step) {
      Step(app);
      brightened = Brightened(*before, *Capture(), c.area);
    }
    EXPECT_GE(brightened, 20) << "no stars on the device";
  }
  UpdateWhile(app, 300, [&] { return !effect_done; });
  EXPECT_TRUE(effect_done) << "the unlock effect reports its end";
  ASSERT_FALSE(sound.empty()) << "the unlock plays its sound";
  EXPECT_NE(varok::gleam::load_sound(sound, false), varok::gleam::invalid_sound_id) << sound;
}

}  // namespace
