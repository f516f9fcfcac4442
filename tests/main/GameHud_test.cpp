// The head-up display in the real program, headless on the software path: the garden opened
// from the campaign map with a fixed seed shows the bar with its buttons, clock, score, tip charge and
// three ghosts wandering in the fouls box, and the upper panel over the scene; a click on the
// bar stays there while one on the open middle reaches the game; leaving returns to the map,
// and a confirmed restart starts the level again. Golden pictures of the frames and of the head-up
// display's snapshot.
#include "Gui/play/HudInterface.h"

#include <gtest/gtest.h>

#include <memory>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/Session.h"
#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/play/GameControls.h"
#include "Gui/scene/TextRenderer.h"
#include "Gui/screens/TipBuyScreen.h"
#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/TaskList.h"
#include "main/GameScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "main/CampaignScreen.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/Strings.h"
#include "support/GameProgram.h"
#include "support/LevelObjects.h"
#include "support/PngFile.h"
#include "support/SoftwareGameRun.h"
#include "framework/graphics/Font.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/math/Rect.h"

namespace {

namespace gui = varok::game::gui;

class GameHudTest : public testing_support::SoftwareGameRun {
 protected:
  static uint32_t At(int x, int y) { return static_cast<uint32_t>((y << 16) | x); }

  // The garden from the map, its level started, with three fouls left.
  gui::GameScreen& ToGarden(testing_support::ProgramInItsFolder& app) {
    PastTheLogos(app);
    window = app.GetMainWindow();
    screens = app.game_screen_system();
    platform::srand(11);
    StartDemoLevel(app, '2');
    Step(app);
    auto* game = dynamic_cast<gui::GameScreen*>(screens->top_screen());
    EXPECT_NE(game, nullptr);
    game->desktop().game().campaign_data()->inc_fouls(0, 3 - game->desktop().game().fouls_left());
    return *game;
  }
  void MoveTo(int x, int y) { platform::send_message(window, platform::WM_MOUSEMOVE, 0, At(x, y)); }
  // A click as the player makes it: over the point, down, up.
  void Click(varok::game::GameApp& app, int x, int y) {
    MoveTo(x, y);
    Step(app);
    platform::send_message(window, platform::WM_LBUTTONDOWN, 1, At(x, y));
    Step(app);
    platform::send_message(window, platform::WM_LBUTTONUP, 0, At(x, y));
  }

  Gleam::WindowHandle window{};
  gui::ScreenSystem* screens = nullptr;
};

// The bar, its buttons, clock and score, the upper panel's rim and the task list at the start;
// after a tip the charge refills under the tip button, which offers to buy the next one, while
// three ghosts wander in their box.
TEST_F(GameHudTest, TheGardenShowsItsHeadUpDisplay) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& game = ToGarden(app);
  MoveTo(512, 300);
  Step(app, 2);
  gui::Interface* hud = game.desktop().interface_();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->ghost_count(), 3u);
  ASSERT_NE(hud->tip_button(), nullptr);
  EXPECT_EQ(game.desktop().play_area_rect(), (varok::math::Rect2<int>{0, 0, 1024, 768}));
  ExpectGolden(Area{"hud_garden_start", 0, 560, kWidth, 208});
  hud->on_tip_button();
  EXPECT_LT(game.desktop().game().tip_charge(), 1.0f);
  Settle(app, 60);
  ExpectGolden(Area{"hud_garden_later", 360, 560, 664, 208});
  const std::shared_ptr<Gleam::MemoryImage> snapshot = hud->snapshot();
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot->Width(), 1024);
  ExpectGoldenImage(Area{"hud_snapshot", 0, 560, kWidth, 208}, *snapshot);
}

// The tip button clicked: a charged tip shows and the charge starts again; while it charges the
// button wears its buy look, and a click opens the tip buying, whose Enter charges the tip.
TEST_F(GameHudTest, TheTipButtonGivesTheTipThenSellsTheNext) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& game = ToGarden(app);
  Step(app, 2);
  varok::game::logic::Game& level = game.desktop().game();
  ASSERT_EQ(level.tip_charge(), 1.0f);
  auto* tip = dynamic_cast<gui::GameTipButton*>(game.desktop().interface_()->tip_button());
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(tip->buy_look());
  Click(app, 900, 630);
  Step(app, 2);
  EXPECT_LT(level.tip_charge(), 1.0f) << "the tip was used";
  EXPECT_EQ(screens->top_screen(), &game);
  EXPECT_TRUE(tip->buy_look());
  MoveTo(512, 300);
  Step(app, 2);
  Click(app, 900, 630);
  Step(app, 2);
  ASSERT_NE(dynamic_cast<gui::TipBuyScreen*>(screens->top_screen()), nullptr);
  // The level's score pays the price.
  varok::game::core::Session* session = gui::session();
  ASSERT_NE(session, nullptr);
  ASSERT_NE(session->campaign_player(), nullptr);
  ASSERT_NE(session->campaign_player()->campaign_progress(), nullptr);
  session->campaign_player()->campaign_progress()->inc_score(level.tip_buy_cost(), varok::game::logic::score_coin);
  Step(app);
  platform::send_message(window, platform::WM_KEYDOWN, platform::VK_RETURN, 0);
  Settle(app, 20);
  EXPECT_EQ(screens->top_screen(), &game);
  EXPECT_EQ(level.tip_charge(), 1.0f);
}

// Under the session's cursor-hiding penalty the pointer fades as bad clicks fill the meter; under
// another penalty it stays whole.
TEST_F(GameHudTest, TheCursorHidingPenaltyFadesThePointer) {
  for (const auto type : {varok::game::core::fouls_type_cursor_hide, varok::game::core::fouls_type_ghosts}) {
    SCOPED_TRACE(type);
    testing_support::ProgramInItsFolder app;
    gui::GameScreen& game = ToGarden(app);
    Step(app, 2);
    varok::game::core::Session* session = gui::session();
    ASSERT_NE(session, nullptr);
    session->fouls_params().type = type;
    // The second run continues the first's autosave: its clicks must not make a foul, whose ghost
    // would take the next click.
    game.desktop().game().bad_clicks_meter().reset();
    MoveTo(512, 20);
    Step(app);
    for (int i = 0; i < 2; ++i) game.desktop().on_select_press();
    Step(app);
    ASSERT_GT(game.desktop().game().bad_clicks_meter().value(), 0.0f);
    const int alpha = app.game_screen_system()->cursor_manager().cursor_alpha();
    if (type == varok::game::core::fouls_type_cursor_hide) {
      EXPECT_LT(alpha, 255);
    } else {
      EXPECT_EQ(alpha, 255);
    }
  }
}

// Clicks on the bar are the head-up display's; the open middle passes them to the level, whose
// bad-click meter counts a click on nothing.
TEST_F(GameHudTest, ClicksOnTheBarStayThere) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& game = ToGarden(app);
  Step(app, 2);
  varok::game::logic::Game& level = game.desktop().game();
  const float before = level.bad_clicks_meter().value();
  MoveTo(700, 650);
  Step(app);
  EXPECT_TRUE(game.desktop().interface_()->hit_test({700, 650}));
  game.desktop().on_select_press();
  EXPECT_EQ(level.bad_clicks_meter().value(), before);
  MoveTo(512, 20);
  Step(app);
  EXPECT_FALSE(game.desktop().interface_()->hit_test({512, 20}));
  game.desktop().on_select_press();
  EXPECT_GT(level.bad_clicks_meter().value(), before);
}

// The buttons clicked: restart asks first and, confirmed with Enter, starts the level again; leave
// returns to the map.
TEST_F(GameHudTest, LeaveAndRestart) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& game = ToGarden(app);
  Settle(app, 30);
  const float played = game.desktop().play_time();
  EXPECT_GT(played, 0.0f);
  Click(app, 900, 712);
  Step(app, 2);
  ASSERT_NE(dynamic_cast<gui::ConfirmLevelRestartScreen*>(screens->top_screen()), nullptr);
  platform::send_message(window, platform::WM_KEYDOWN, platform::VK_RETURN, 0);
  Step(app, 2);
  auto* again = dynamic_cast<gui::GameScreen*>(screens->top_screen());
  ASSERT_EQ(again, &game);
  EXPECT_LT(game.desktop().play_time(), played);
  Click(app, 980, 712);
  Settle(app, 3);
  EXPECT_NE(dynamic_cast<gui::CampaignScreen*>(screens->top_screen()), nullptr);
}

// Where "Score: N" stands on the screen: its line in the skin's font, 10 pixels of margin on each
// side, centred on the skin's place, a font's height tall.
varok::math::Rect2<int> ScoreAsDrawn(const gui::Interface& hud) {
  varok::gleam::SkinAccess& skin = varok::gleam::skin_access();
  const std::string path = "menu/game/interface/score";
  Gleam::Font* font = skin.font_at(path + "/font");
  if (font == nullptr) return {};
  const varok::math::Point2<int> at = skin.position(path);
  const int width = font->StringWidth(hud.score_text()) + 20;
  return {at.x - width / 2, at.y, at.x - width / 2 + width, at.y + font->GetHeight()};
}

// A find's prize pops up where its coins land, at the score: the pop-ups rise beside the score,
// never over it, for as long as they live, while the score counts up.
TEST_F(GameHudTest, ScorePopUpsRiseClearOfTheScore) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& game = ToGarden(app);
  varok::game::logic::Game& level = game.desktop().game();
  gui::Interface* hud = game.desktop().interface_();
  ASSERT_NE(hud, nullptr);
  // The task list shows its first entries.
  Settle(app, 60);
  const std::shared_ptr<varok::game::logic::TaskList> task = level.task_list();
  ASSERT_NE(task, nullptr);
  int found = 0;
  int pop_ups = 0;
  for (const auto& obj : level.objs()) {
    auto material = std::dynamic_pointer_cast<varok::game::logic::MaterialObj>(obj);
    if (found == 2 || !material || !task->is_obj_in_task(*material)) continue;
    const std::optional<varok::math::Point2<int>> at = testing_support::VisiblePoint(*material);
    if (!at) continue;
    Click(app, at->x, at->y);
    ++found;
    for (int frame = 0; frame < 160; ++frame) {
      Step(app);
      const varok::math::Rect2<int> score = ScoreAsDrawn(*hud);
      ASSERT_GT(score.width(), 20) << "the score's line";
      for (const auto& renderer : game.desktop().renderers()) {
        const auto* text = dynamic_cast<const gui::TextRenderer*>(renderer.get());
        if (text == nullptr || text->alpha() <= 0) continue;
        ++pop_ups;
        const varok::math::Rect2<int> box = text->bounds();
        ASSERT_FALSE((varok::math::Rect2<int>::intersects(box, score)))
            << varok::to_narrow(text->lines().front()) << " at " << box.left << "," << box.top << " - " << box.right
            << "," << box.bottom << " over the score at " << score.left << "," << score.top << " - " << score.right
            << "," << score.bottom;
      }
    }
  }
  EXPECT_EQ(found, 2);
  EXPECT_GT(pop_ups, 0) << "the finds' prizes popped up";
}

}  // namespace
