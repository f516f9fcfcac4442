// The levels played with injected input in the real program, headless on the software path:
// clicks take the garden's sought objects (their sound mixed on the dummy audio device, the tip
// charged, their prizes paid) and open the chest, bare ground counts a bad click, Esc opens the break screen, the
// Right key scrolls the pier, the twins show the second cursor, and the study's candlestick asks for
// its candle in a hover hint. Golden pictures of the garden after its takes, of the twins' second
// cursor and of the hint.
#include "main/GameScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/Session.h"
#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/scene/DifferencesMirror.h"
#include "Gui/play/HudPanels.h"
#include "Gui/screens/PauseScreens.h"
#include "Gui/screens/TipBuyScreen.h"
#include "logic/CampaignProgressData.h"
#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/MaterialObj.h"
#include "logic/TaskList.h"
#include "logic/Plane.h"
#include "logic/Shape.h"
#include "main/GameApp.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "platform/Audio.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/Config.h"
#include "support/GameProgram.h"
#include "support/LevelObjects.h"
#include "support/MixedLoudness.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
namespace logic = varok::game::logic;
namespace math = varok::math;

// The mean loudness of the next tenth of a second the device mixes, in sample steps.
double PlayLoudness() { return testing_support::MixedLoudness(2205); }

class GameScreenPlayTest : public testing_support::SoftwareGameRun {
 protected:
  static uint32_t At(int x, int y) { return static_cast<uint32_t>((y << 16) | x); }

  // The demo level of the key ('2' the garden), started from the map and moved on.
  gui::GameScreen* Open(testing_support::ProgramInItsFolder& app, char key) {
    PastTheLogos(app);
    window = app.GetMainWindow();
    screens = app.game_screen_system();
    platform::srand(7);
    StartDemoLevel(app, key);
    Settle(app, 3);
    auto* game = dynamic_cast<gui::GameScreen*>(screens->top_screen());
    if (game) bus = app.game_packet_sender();
    return game;
  }
  void Key(uint32_t key, uint32_t message = platform::WM_KEYDOWN) { platform::send_message(window, message, key, 0); }
  void Move(int x, int y) { platform::send_message(window, platform::WM_MOUSEMOVE, 0, At(x, y)); }
  void Click(int x, int y) {
    Move(x, y);
    platform::send_message(window, platform::WM_LBUTTONDOWN, 1, At(x, y));
    platform::send_message(window, platform::WM_LBUTTONUP, 0, At(x, y));
  }
  static std::optional<math::Point2<int>> VisiblePoint(const logic::MaterialObj& obj) {
    return testing_support::VisiblePoint(obj);
  }
  static std::shared_ptr<logic::MaterialObj> Named(logic::Game& level, const char* name) {
    return testing_support::NamedObject(level, name);
  }

  // The current player's progress, where the level being played keeps its score.
  static logic::CampaignProgressData& LevelProgress() {
    varok::game::core::Session* session = gui::session();
    EXPECT_NE(session, nullptr);
    EXPECT_NE(session->campaign_player(), nullptr);
    EXPECT_NE(session->campaign_player()->campaign_progress(), nullptr);
    return *session->campaign_player()->campaign_progress();
  }

  Gleam::WindowHandle window{};
  gui::ScreenSystem* screens = nullptr;
  logic::GamePacketSender* bus = nullptr;
};

// Clicks on the garden's sought objects take them with their sound, charge the tip and pay their
// prizes into the score; bare ground counts a bad click; a click on the chest opens it.
TEST_F(GameScreenPlayTest, GardenClicksTakeObjectsCountBadClicksAndOpenTheChest) {
  // The garden's ambient breeze would fill the silence the test listens in.
  std::filesystem::remove(std::filesystem::path(program / "data") / "sound/game/amb/garden.xml");
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = Open(app, '2');
  ASSERT_NE(game, nullptr);
  ASSERT_NE(bus, nullptr);
  logic::Game& level = game->desktop().game();
  std::map<int, int> seen;
  logic::GamePacketClient client;
  client.set_sender(bus);
  for (int id : {logic::game_action_take_obj, logic::game_action_bad_click}) {
    client.subscribe(id, [&seen, id](logic::GameAction&) { ++seen[id]; });
  }
  platform::AudioDevice::pause(true);  // the test takes the samples
  app.stop_music();
  Settle(app, 100);  // the music fades out
  for (int i = 0; i < 20; ++i) PlayLoudness();  // the start sound, never mixed yet, plays out
  EXPECT_LT(PlayLoudness(), 1.0) << "silence before the clicks";

  // The head-up display's task panel shows the sought objects; until it exists the test does.
  ASSERT_TRUE(level.task_list());
  level.task_list()->fill_output_group();
  level.add_tip_charge(-1.0f);
  const float charge = level.tip_charge();
  int taken = 0;
  for (const char* name : {"apple", "pear", "cup", "teapot", "book", "feather"}) {
    const std::shared_ptr<logic::MaterialObj> obj = Named(level, name);
    if (!obj) continue;
    const std::optional<math::Point2<int>> at = VisiblePoint(*obj);
    if (!at) continue;
    const int before = seen[logic::game_action_take_obj];
    Click(at->x, at->y);
    Step(app);
    if (seen[logic::game_action_take_obj] == before) continue;
    ++taken;
    EXPECT_GT(PlayLoudness(), 20.0) << "the take sound of " << name;
    for (int i = 0; i < 10; ++i) PlayLoudness();
    if (taken == 2) break;
  }
  ASSERT_EQ(taken, 2) << "two sought objects taken";
  EXPECT_NEAR(level.tip_charge(), charge + 0.5f, 1e-4) << "a quarter each";
  EXPECT_EQ(seen[logic::game_action_bad_click], 0);
  // Each find pays a prize of its place's score group (the garden's fruit 10 to 19, its cup,
  // teapot and book 20 to 39), which the purse's coins carry into the level's score.
  const logic::CampaignProgressData& progress = LevelProgress();
  UpdateWhile(app, 400, [&] { return progress.score(logic::location_level) < 20; });
  Settle(app, 100);
  EXPECT_GE(progress.score(logic::location_level), 20) << "the finds raised the score";
  EXPECT_LE(progress.score(logic::location_level), 78);

  Click(640, 480);  // bare ground on the path, above the head-up display
  Step(app);
  EXPECT_EQ(seen[logic::game_action_bad_click], 1);
  EXPECT_GT(level.bad_clicks_meter().value(), 0.0f);

  const auto chest = std::dynamic_pointer_cast<logic::DynamicObj>(Named(level, "garden_chest"));
  ASSERT_TRUE(chest);
  const std::optional<math::Point2<int>> lid = VisiblePoint(*chest);
  ASSERT_TRUE(lid);
  for (int i = 0; i < 10; ++i) PlayLoudness();
  Click(lid->x, lid->y);
  Settle(app, 40);
  EXPECT_GT(PlayLoudness(), 20.0) << "the chest's state sound";
  EXPECT_EQ(chest->dyn_state_index(), 1u) << "the chest opened";
  Move(1000, 20);
  Step(app);
  ExpectGolden(Area{"play_garden_taken", 0, 0, kWidth, kHeight});
}

// Esc on the level opens the break screen.
TEST_F(GameScreenPlayTest, EscapeOpensTheBreakScreen) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = Open(app, '2');
  ASSERT_NE(game, nullptr);
  Key(platform::VK_ESCAPE);
  Step(app, 2);
  EXPECT_NE(dynamic_cast<gui::GameBreakScreen*>(screens->top_screen()), nullptr);
  EXPECT_TRUE(game->desktop().is_paused());
}

// The take question opens over the level when the level asks for it; tip buying charges the tip
// on Enter when the level score pays for it, and closes.
TEST_F(GameScreenPlayTest, TheTakeQuestionAndTipBuyingOpenOverTheLevel) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = Open(app, '2');
  ASSERT_NE(game, nullptr);
  game->desktop().post_game_action(logic::game_action_confirm_take);
  Step(app, 2);
  EXPECT_NE(dynamic_cast<gui::ConfirmTakeObjScreen*>(screens->top_screen()), nullptr);
  Key(platform::VK_ESCAPE);
  Settle(app, 20);
  EXPECT_EQ(screens->top_screen(), game);
  logic::Game& level = game->desktop().game();
  level.add_tip_charge(-0.5f);
  LevelProgress().inc_score(level.tip_buy_cost(), logic::score_coin);
  game->desktop().open_tip_buy();
  Step(app, 2);
  EXPECT_NE(dynamic_cast<gui::TipBuyScreen*>(screens->top_screen()), nullptr);
  Key(platform::VK_RETURN);
  Settle(app, 20);
  EXPECT_EQ(screens->top_screen(), game);
  EXPECT_EQ(level.tip_charge(), 1.0f);
}

// A tip is bought in the garden for the demo's price of its level score: a score one below leaves
// OK disabled and Enter buys nothing, cancel only closes, and the price itself buys the tip and
// leaves nothing. Golden pictures of the question with its price and of the head-up display's
// score and full tip charge after the purchase.
TEST_F(GameScreenPlayTest, ATipBoughtInTheGardenLowersTheLevelScore) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = Open(app, '2');
  ASSERT_NE(game, nullptr);
  logic::Game& level = game->desktop().game();
  logic::CampaignProgressData& progress = LevelProgress();
  const int price = level.tip_buy_cost();
  ASSERT_EQ(price, 100) << "the demo's first price";
  ASSERT_EQ(progress.score(logic::location_level), 0);
  struct Case {
    const char* name;
    int score;
    uint32_t key;
    bool enabled;
    int score_after;
    float charge_after;
  };
  const Case cases[] = {
      {"one below the price", price - 1, platform::VK_RETURN, false, price - 1, 0.0f},
      {"cancelled", price, platform::VK_ESCAPE, true, price, 0.0f},
      {"bought", price, platform::VK_RETURN, true, 0, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    progress.inc_score(c.score - progress.score(logic::location_level), logic::score_coin);
    level.add_tip_charge(-level.tip_charge());
    game->desktop().open_tip_buy();
    Step(app, 2);
    auto* screen = dynamic_cast<gui::TipBuyScreen*>(screens->top_screen());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ok_button().is_enabled(), c.enabled);
    EXPECT_EQ(screen->text().text(), u"A tip costs 100 points of this place's score.");
    if (c.score_after == 0) {
      Move(1000, 20);
      Settle(app, 40);  // the question has waved in
      ExpectGolden(Area{"play_garden_tip_buy", 0, 0, kWidth, kHeight});
    }
    Key(c.key);
    Settle(app, 40);
    EXPECT_EQ(screens->top_screen(), game);
    EXPECT_EQ(progress.score(logic::location_level), c.score_after);
    EXPECT_EQ(level.tip_charge(), c.charge_after);
  }
  // The head-up display's score and tip charge after the purchase.
  ExpectGolden(Area{"play_garden_tip_bought", 540, 590, 484, 178});
}

// The Right key scrolls the pier while it is held.
TEST_F(GameScreenPlayTest, RightKeyScrollsThePier) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = Open(app, '1');
  ASSERT_NE(game, nullptr);
  Move(512, 384);
  Step(app);
  logic::Game& level = game->desktop().game();
  ASSERT_FALSE(level.planes().empty());
  const float start = level.planes()[0]->offset().x;
  Key(platform::VK_RIGHT);
  Settle(app, 10);
  const float held = level.planes()[0]->offset().x;
  EXPECT_NE(held, start) << "the view scrolled";
  Key(platform::VK_RIGHT, platform::WM_KEYUP);
  Step(app, 2);
  const float released = level.planes()[0]->offset().x;
  Settle(app, 10);
  EXPECT_EQ(level.planes()[0]->offset().x, released) << "and stops with the key";
}

// The pointer resting well inside the pier's sides, where a player aims at the things lying
// there, leaves the view still, so that a click hits what was under the pointer when it was
// aimed; only the pointer at the play area's very edge scrolls the view.
TEST_F(GameScreenPlayTest, OnlyThePlayAreasVeryEdgeScrollsThePier) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = Open(app, '1');
  ASSERT_NE(game, nullptr);
  logic::Game& level = game->desktop().game();
  ASSERT_FALSE(level.planes().empty());
  for (const int x : {40, 150, 900, 990}) {
    Move(x, 300);
    Step(app);
    const float before = level.planes()[0]->offset().x;
    Settle(app, 60);
    EXPECT_EQ(level.planes()[0]->offset().x, before) << "the view moved under the pointer at x " << x;
  }
  Move(2, 300);
  Step(app);
  const float before = level.planes()[0]->offset().x;
  Settle(app, 10);
  EXPECT_NE(level.planes()[0]->offset().x, before) << "the pointer at the left edge scrolls the view";
}

// With the developer switch on, F2 writes the level in progress to the player's autosave and F3
// puts the level back as it was then, the head-up display's panels with it; with the switch off F2
// writes nothing.
TEST_F(GameScreenPlayTest, DeveloperKeysSaveAndRestoreTheLevel) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = Open(app, '5');
  ASSERT_NE(game, nullptr);
  logic::Game& level = game->desktop().game();
  Settle(app, 4);
  const std::string save =
      gui::session()->saved_game_path(game->desktop().level_info().level_action_id.level_id.str());
  ASSERT_FALSE(save.empty());
  const auto take_one = [&]() -> std::shared_ptr<logic::MaterialObj> {
    for (const auto& obj : level.objs()) {
      auto material = std::dynamic_pointer_cast<logic::MaterialObj>(obj);
      if (!material || !level.task_list()->is_obj_in_task(*material)) continue;
      const std::optional<math::Point2<int>> at = VisiblePoint(*material);
      if (!at) continue;
      Click(at->x, at->y);
      Settle(app, 30);
      return material;
    }
    return nullptr;
  };
  ASSERT_NE(take_one(), nullptr);
  const uint32_t left = level.task_list()->elements_left();
  const auto panels = [&game] {
    int count = 0;
    for (const auto& renderer : game->desktop().renderers())
      count += dynamic_cast<gui::InterfaceElementBasicRenderer*>(renderer.get()) != nullptr ? 1 : 0;
    return count;
  };
  const int hud_panels = panels();
  ASSERT_GT(hud_panels, 0);
  Key(platform::VK_F2);
  Step(app);
  EXPECT_FALSE(std::filesystem::exists(save)) << "no developer switch, no save";

  varok::gleam::app_config().set<bool>("debug/@cheating", true);
  Key(platform::VK_F2);
  Step(app);
  varok::gleam::app_config().set<bool>("debug/@cheating", false);
  EXPECT_TRUE(std::filesystem::exists(save));
  const std::shared_ptr<logic::MaterialObj> second = take_one();
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(level.task_list()->elements_left(), left - 1);

  varok::gleam::app_config().set<bool>("debug/@cheating", true);
  Key(platform::VK_F3);
  Step(app);
  varok::gleam::app_config().set<bool>("debug/@cheating", false);
  Settle(app, 30);
  EXPECT_EQ(Top<gui::GameScreen>(app), game) << "the restored level's pictures are made: " << TopName(app);
  EXPECT_EQ(level.task_list()->elements_left(), left) << "the level as it was saved";
  EXPECT_EQ(panels(), hud_panels) << "the head-up display's panels are back on the scene";
  const std::shared_ptr<logic::MaterialObj> back = Named(level, second->obj_data_name().str().c_str());
  ASSERT_NE(back, nullptr) << "the second find is back on the scene";
  EXPECT_NE(game->desktop().renderer_of(*back), nullptr);
}

// In the twins the pointer at (100, 200) shows the second cursor at (612, 200).
TEST_F(GameScreenPlayTest, TwinsShowTheSecondCursor) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = Open(app, '7');
  ASSERT_NE(game, nullptr);
  Move(100, 200);
  Step(app, 2);
  const gui::DifferencesMirror& mirror = game->desktop().differences_mirror();
  ASSERT_TRUE(mirror.is_active());
  EXPECT_EQ(mirror.mirrored_position(), (logic::Vector2F{612, 200}));
  ExpectGolden(Area{"play_twins_cursor", 560, 150, 120, 120});
}

// Over the study's candlestick, which still waits for its candle, the hover hint asks for one.
TEST_F(GameScreenPlayTest, TheStudysCandlestickAsksForItsCandle) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = Open(app, '4');
  ASSERT_NE(game, nullptr);
  const std::shared_ptr<logic::MaterialObj> candlestick = Named(game->desktop().game(), "candlestick");
  ASSERT_NE(candlestick, nullptr);
  const std::optional<math::Point2<int>> at = VisiblePoint(*candlestick);
  ASSERT_TRUE(at);
  Move(at->x, at->y);
  Settle(app, 4);
  EXPECT_EQ(game->desktop().hint_key(), "menu/tips/need_candle");
  ExpectGolden(Area{"play_study_candle_hint", 624, std::max(0, at->y - 160), 400, 220});
}

}  // namespace
