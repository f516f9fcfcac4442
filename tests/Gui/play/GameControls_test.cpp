#include "Gui/play/GameControls.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Core/ImagesCache.h"
#include "Gui/scene/GameAppAccess.h"
#include "framework/graphics/Graphics.h"
#include "Gui/play/GameDesktop.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/GamePacketSender.h"
#include "logic/LevelFixture.h"
#include "logic/LogCapture.h"
#include "src/varok/gleam/InputEvents.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {
namespace {

// Pictures by id and the tip_buy switch, as the skins give them.
class ControlsSkin : public gleam::SkinAccess {
 public:
  ControlsSkin() {
    gleam::set_skin_access(this);
    gleam::set_common_skin_access(this);
  }
  ~ControlsSkin() override {
    gleam::set_skin_access(nullptr);
    gleam::set_common_skin_access(nullptr);
  }
  Gleam::Image* find_image(const std::string& id) override {
    auto& image = images[id];
    if (!image) {
      image = std::make_unique<Gleam::MemoryImage>();
      image->CreateBlank(4, 4);
      // Opaque, so that the input masks take the pointer.
      for (int i = 0; i < 16; ++i) image->GetBits()[i] = 0xFFFFFFFFu;
    }
    return image.get();
  }
  bool bool_value(const std::string& path, const std::string& attribute, bool fallback) override {
    return path == "menu/game" && attribute == "tip_buy" ? tip_buy : fallback;
  }
  bool value_exist(const std::string&, const std::string&) override { return true; }
  std::string string(const std::string&, const std::string& attribute, const std::string& fallback) override {
    return attribute == "image" ? "level1" : fallback;
  }
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string&, bool) override {
    if (level_picture) return level_picture;
    auto image = std::make_shared<Gleam::MemoryImage>();
    image->CreateBlank(20, 10);
    return image;
  }
  std::map<std::string, std::unique_ptr<Gleam::MemoryImage>> images;
  bool tip_buy = false;
  // The level buttons' pictures, when a test gives one.
  std::shared_ptr<Gleam::MemoryImage> level_picture;
};

template <class Event, class... Args>
bool offer(gleam::Control& control, Args&&... args) {
  Event event(std::forward<Args>(args)...);
  gleam::CaptureResult taken;
  control.accept_event(taken, event);
  gleam::ProcessResult consumed;
  if (taken) control.process_event(consumed, event);
  return consumed.get();
}

// Below a full charge the buy look shows where tips are sold and a click opens the buying;
// otherwise the do-tip look shows and a click asks for the tip.
TEST(GameControlsTest, TipButtonLooksAndClicks) {
  struct Case {
    float charge;
    bool tip_buy;
    bool buy_look;
  };
  for (const Case& c : {Case{0.5f, true, true}, Case{0.5f, false, false}, Case{1.0f, true, false}}) {
    ControlsSkin skin;
    skin.tip_buy = c.tip_buy;
    logic::test::LevelFixture level;
    lib::ImagesCache images;
    GameDesktop desktop(GameDesktop::Services{&level.game, &level.sender, &images, "objects"});
    gleam::Control root;
    GameTipButton button(root, "menu/game/interface/tip", desktop);
    int tips = 0;
    int buys = 0;
    button.set_on_tip([&tips] { ++tips; });
    desktop.set_on_tip_buy([&buys] { ++buys; });
    level.game.add_tip_charge(c.charge - level.game.tip_charge());
    button.follow_charge();
    EXPECT_EQ(button.buy_look(), c.buy_look) << c.charge << " " << c.tip_buy;
    const std::string look = c.buy_look ? "/buy-normal" : "/normal";
    EXPECT_EQ(button.state_image(0), skin.images["menu/game/interface/tip" + look].get());
    button.set_dimensions({4, 4});
    gleam::Input input;
    input.set_position({button.absolute_position().x + 1, button.absolute_position().y + 1});
    offer<gleam::PositionEvent>(button, input, math::Point2<int>{1, 1});
    offer<gleam::SelectPressEvent>(button, input);
    offer<gleam::SelectReleaseEvent>(button, input);
    EXPECT_EQ(buys, c.buy_look ? 1 : 0);
    EXPECT_EQ(tips, c.buy_look ? 0 : 1);
  }
}

// Space and a click call the any-key callback and are consumed; Enter is swallowed unheard.
TEST(GameControlsTest, AnyKeyControl) {
  gleam::Control root;
  DummyAnyKeyScreenControl any(root);
  int calls = 0;
  any.set_on_any_key([&calls] { ++calls; });
  gleam::Input input;
  EXPECT_TRUE(offer<gleam::KeyPressEvent>(any, input, 0x20, false));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(offer<gleam::KeyPressEvent>(any, input, 0x0D, false));
  EXPECT_EQ(calls, 1);
  gleam::CaptureResult taken;
  any.accept_event(taken, gleam::KeyPressEvent(input, 0x0D, false));
  EXPECT_TRUE(taken) << "other keys are taken and dropped";
  EXPECT_TRUE(offer<gleam::SelectPressEvent>(any, input));
  EXPECT_EQ(calls, 2);
}

// Two input controls both hear the same key, since neither consumes it; a key another control
// consumed reaches neither.
TEST(GameControlsTest, InputControlsForwardWithoutConsuming) {
  gleam::Control root;
  InputControl first;
  InputControl second;
  first.attach_to(root);
  second.attach_to(root);
  std::vector<int> keys;
  first.set_on_key_press([&keys](int key) { keys.push_back(key); });
  second.set_on_key_press([&keys](int key) { keys.push_back(-key); });
  gleam::Input input;
  gleam::KeyPressEvent press(input, 65, false);
  for (InputControl* control : {&first, &second}) {
    gleam::CaptureResult taken;
    control->accept_event(taken, press);
    ASSERT_TRUE(taken);
    gleam::ProcessResult consumed;
    control->process_event(consumed, press);
    EXPECT_FALSE(consumed);
  }
  EXPECT_EQ(keys, (std::vector<int>{65, -65}));
  press.set_processed(&root);
  gleam::ProcessResult consumed;
  first.process_event(consumed, press);
  EXPECT_EQ(keys.size(), 2u);
}

// The fade stops at 255; a button still fading in stays silent under the cursor.
TEST(GameControlsTest, LevelButtonFadesAndSpeaksOnlyWhenWhole) {
  ControlsSkin skin;
  gleam::Control root;
  LevelButton button(root, "menu/map/level1", "garden", 1);
  EXPECT_EQ(button.level_id(), "garden");
  EXPECT_EQ(button.level_index(), 1);
  std::vector<std::string> sounds;
  button.set_sound_player([&sounds](const std::string& path) { sounds.push_back(path); });
  button.set_shown(true);
  button.set_alpha(200);
  button.fade(0.5f);
  EXPECT_EQ(button.alpha(), 255.0f);
  button.set_shown(false);
  button.fade(2.0f);
  EXPECT_EQ(button.alpha(), 0.0f);
  button.set_shown(true);
  button.set_alpha(254.9f);
  button.on_selected();
  button.on_activated();
  EXPECT_TRUE(sounds.empty());
  button.set_alpha(255);
  button.on_selected();
  button.on_activated();
  EXPECT_EQ(sounds, (std::vector<std::string>{"data/gui/sound/level_button_selected.ogg",
                                              "data/gui/sound/level_button_activated.ogg"}));
}

// A picture of two cells side by side (red, then blue): the button is one cell big and shows the
// first cell only.
TEST(GameControlsTest, LevelButtonDrawsItsPicturesFirstCell) {
  ControlsSkin skin;
  skin.level_picture = std::make_shared<Gleam::MemoryImage>();
  skin.level_picture->CreateBlank(20, 10);
  skin.level_picture->columns = 2;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) skin.level_picture->GetBits()[y * 20 + x] = x < 10 ? 0xFFFF0000u : 0xFF0000FFu;
  gleam::Control root;
  LevelButton button(root, "menu/map/level1", "garden", 1);
  button.set_position({5, 5});
  button.set_shown(true);
  button.set_alpha(255);
  Gleam::MemoryImage target;
  target.CreateBlank(40, 20);
  Gleam::Graphics g(&target);
  button.draw(g);
  EXPECT_EQ(button.dimensions(), (math::Dimensions2{10, 10}));
  // Red and blue as drawn, give or take the blend's rounding.
  const auto colour = [&target](int x, int y) {
    const uint32_t pixel = target.GetBits()[y * 40 + x];
    return std::string((pixel >> 16 & 0xFF) > 0xF0 ? "R" : "") + ((pixel & 0xFF) > 0xF0 ? "B" : "");
  };
  EXPECT_EQ(colour(5, 5), "R");
  EXPECT_EQ(colour(14, 14), "R");
  EXPECT_EQ(colour(15, 5), "") << "the second cell stays out";
  EXPECT_EQ(colour(24, 14), "");
}

// The installed application is handed out as it is; without one the caller hears of it.
TEST(GameControlsTest, GameAppIsTheInstalledAccess) {
  class App : public GameAppAccess {
   public:
    void play_music_playlist(const std::string&, bool) override {}
    void set_update_sleep(bool) override {}
    float update_step_seconds() const override { return 0.01f; }
    bool app_3d_enabled() const override { return false; }
    logic::GamePacketSender* game_packet_sender() override { return nullptr; }
  };
  GameAppAccess* const before = find_game_app_access();
  App app;
  {
    logic::test::LogCapture log;
    set_game_app_access(&app);
    EXPECT_EQ(game_app(), &app);
    EXPECT_FALSE(log.has("EXPECT:")) << log.text();
  }
  {
    logic::test::LogCapture log;
    set_game_app_access(nullptr);
    EXPECT_EQ(game_app(), nullptr);
    EXPECT_TRUE(log.has("EXPECT: dynamic_cast<GameApp*>(Gleam::gGleamAppBase)")) << log.text();
  }
  set_game_app_access(before);
}

}  // namespace
}  // namespace varok::game::gui
