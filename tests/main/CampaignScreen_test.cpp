// The campaign map in the real program, headless on the software path: the chapter's picture, a
// button for every open level fading in, their tooltips (with the objects a saved level still
// needs), a level started by its button or by the chapter's automatic start, and the map leaving.
#include "main/CampaignScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/ControlsArray.h"
#include "Core/Session.h"
#include "Gui/screens/BestResultsScreen.h"
#include "Gui/screens/CampaignBackgrounds.h"
#include "Gui/play/GameControls.h"
#include "Gui/screens/PauseScreens.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/LogCapture.h"
#include "logic/MaterialObj.h"
#include "logic/TaskList.h"
#include "main/GameApp.h"
#include "main/GameScreen.h"
#include "platform/WinMessages.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Statics.h"
#include "src/varok/gleam/Tooltip.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/Config.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
namespace core = varok::game::core;
using varok::StrDup;

class CampaignScreenTest : public testing_support::SoftwareGameRun {
 protected:
  // Past the menu, the levels given played to their end and the developer switches on, then the
  // map pushed.
  gui::CampaignScreen& ToTheMap(varok::game::GameApp& app, std::initializer_list<const char*> played,
                                std::initializer_list<const char*> switches = {}) {
    ToTheMainMenu(app);
    for (const char* key : switches) varok::gleam::app_config().set<bool>(key, true);
    screens = app.game_screen_system();
    session = screens->session_controller()->session();
    progress = session->progress();
    PlayThroughProgress(app, played);
    auto map = gui::CampaignScreen::create(*screens, false);
    screens->session_controller()->push_screen(map);
    Step(app, 2);
    return *map;
  }
  template <class T>
  T* Top() {
    return dynamic_cast<T*>(screens->top_screen());
  }
  gui::ScreenSystem* screens = nullptr;
  core::Session* session = nullptr;
  core::CampaignProgressBase* progress = nullptr;
};

TEST_F(CampaignScreenTest, AFreshCampaignStartsTheChaptersAutomaticLevel) {
  testing_support::ProgramInItsFolder app;
  // The pier's dialog is done unseen: its game follows at once.
  ToTheMap(app, {}, {"debug/@skip_dialogs"});
  EXPECT_NE(Top<gui::GameScreen>(), nullptr);
  EXPECT_EQ(progress->level_id_curr(), StrDup("0;0"));
}

TEST_F(CampaignScreenTest, ThePierPlayedTheGardensButtonFadesInOverTheHarbour) {
  testing_support::ProgramInItsFolder app;
  gui::CampaignScreen& map = ToTheMap(app, {"0;0"});
  ASSERT_EQ(Top<gui::CampaignScreen>(), &map);
  ASSERT_EQ(map.level_buttons().size(), 1u);
  EXPECT_EQ(map.level_buttons()[0].level_id, StrDup("0;1"));
  EXPECT_EQ(map.level_buttons()[0].button_id, "garden_button");
  EXPECT_EQ(map.backgrounds().view().picture_name, "chapter0");
  EXPECT_NE(map.backgrounds().view().picture, nullptr);
  // The gulls fly over the harbour.
  EXPECT_NE(map.backgrounds().view().animation, nullptr);
  gui::LevelButton& garden = *map.level_buttons()[0].button;
  Settle(app, 14);
  EXPECT_GT(garden.alpha(), 100.0f);
  EXPECT_LT(garden.alpha(), 160.0f);
  ExpectGolden({"campaign_map_fading", 0, 0, kWidth, kHeight});
  Settle(app, 20);
  EXPECT_EQ(garden.alpha(), 255.0f);
  ExpectGolden({"campaign_map_shown", 0, 0, kWidth, kHeight});
  // Under the pointer the button's tooltip names the place.
  const auto at = garden.absolute_position();
  const uint32_t middle = static_cast<uint32_t>(((at.y + 32) << 16) | (at.x + 32));
  platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, middle);
  Step(app);
  platform::send_message(app.GetMainWindow(), platform::WM_MOUSEHOVER, 0, middle);
  Step(app);
  const auto tooltip = garden.tooltip();
  ASSERT_NE(tooltip, nullptr);
  EXPECT_TRUE(tooltip->is_shown());
  ASSERT_NE(tooltip->content(), nullptr);
  ExpectGolden({"campaign_map_tooltip", 0, 240, 512, 280});
  // A click starts the garden.
  ClickControl(app, garden);
  Step(app, 3);
  gui::GameScreen* game = Top<gui::GameScreen>();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(progress->level_id_curr(), StrDup("0;1"));
  // The apple found, the garden left by the display's leave button: its saved game tells the
  // map's tooltip how many objects are still to find.
  Settle(app, 80);
  varok::game::logic::Game& played = game->desktop().game();
  for (const auto& o : played.objs()) {
    auto obj = std::dynamic_pointer_cast<varok::game::logic::MaterialObj>(o);
    if (obj && obj->obj_data_name().str() == "apple") {
      played.take_obj(obj.get());
      break;
    }
  }
  Settle(app, 30);
  const uint32_t left = played.task_list()->objs_left_num();
  Click(app, 980, 712);
  Step(app, 3);
  ASSERT_EQ(Top<gui::CampaignScreen>(), &map);
  EXPECT_TRUE(session->saved_game_exists("0;1"));
  Step(app, 2);
  ASSERT_EQ(map.level_buttons().size(), 1u);
  gui::LevelButton& again = *map.level_buttons()[0].button;
  platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, middle);
  Step(app);
  platform::send_message(app.GetMainWindow(), platform::WM_MOUSEHOVER, 0, middle);
  Step(app);
  const auto with_left = again.tooltip();
  ASSERT_NE(with_left, nullptr);
  auto* lines = dynamic_cast<varok::game::lib::ControlsArray*>(with_left->content().get());
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->controls().size(), 2u);
  auto* line = dynamic_cast<varok::gleam::StaticText*>(lines->controls()[1].get());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), u"Still to find: " + varok::to_wide(std::to_string(left)));
  ExpectGolden({"campaign_map_tooltip_objs_left", 0, 240, 512, 280});
}

// Action 61 is answered from the open levels; a level button's click starts its level in the
// campaign mode only.
TEST_F(CampaignScreenTest, ActionSixtyOneAndALevelClickByMode) {
  testing_support::ProgramInItsFolder app;
  gui::CampaignScreen& map = ToTheMap(app, {"0;0"});
  auto usable = std::make_shared<varok::game::logic::GameActionData_Value<bool>>(false);
  varok::game::logic::GameAction action(varok::game::logic::game_action_campaign_button_usable, usable);
  session->game_packet_sender().send(action);
  EXPECT_TRUE(usable->value);
  EXPECT_TRUE(map.can_choose_level());
  struct Case {
    core::CampaignPlayer::Mode mode;
    bool starts;
  };
  for (const Case& c : {Case{core::CampaignPlayer::single_mode, false}, Case{core::CampaignPlayer::campaign_mode, true}}) {
    session->campaign_player()->set_mode(c.mode);
    map.on_level_button_click(StrDup("0;1"));
    Step(app, 3);
    EXPECT_EQ(progress->level_id_curr() == StrDup("0;1"), c.starts) << c.mode;
    EXPECT_EQ(Top<gui::CampaignScreen>() == &map, !c.starts) << c.mode;
  }
}

TEST_F(CampaignScreenTest, TheMapLeavesWhenTheCampaignIsComplete) {
  testing_support::ProgramInItsFolder app;
  ToTheMap(app, {"0;0", "0;1", "1;0", "1;1", "1;2", "1;3", "2;0", "2;1", "2;2"});
  Step(app, 3);
  EXPECT_EQ(Top<gui::CampaignScreen>(), nullptr);
  EXPECT_NE(Top<gui::BestResultsScreen>(), nullptr) << "the best results close the campaign";
}

// Back asks through the break screen: continue stays on the map, exit returns to the menu; Escape
// leaves the map at once.
TEST_F(CampaignScreenTest, BackBreakAndEscape) {
  struct Case {
    const char* name;
    int answer;  // a break screen's button, or -1 for Escape on the map
    bool map_stays;
  };
  testing_support::ProgramInItsFolder app;
  gui::CampaignScreen* map = &ToTheMap(app, {"0;0"});
  for (const Case& c : {Case{"continue", gui::GameBreakScreen::kContinue, true},
                        Case{"exit", gui::GameBreakScreen::kExit, false}, Case{"escape", -1, false}}) {
    if (map == nullptr) {
      auto again = gui::CampaignScreen::create(*screens, false);
      screens->session_controller()->push_screen(again);
      map = again.get();
    }
    Settle(app, 30);
    ASSERT_EQ(Top<gui::CampaignScreen>(), map) << c.name;
    if (c.answer < 0) {
      Press(app, platform::VK_ESCAPE);
    } else {
      ClickControl(app, map->back());
      Settle(app, 30);
      auto* ask = Top<gui::GameBreakScreen>();
      ASSERT_NE(ask, nullptr) << c.name;
      ClickControl(app, ask->button(c.answer));
    }
    Step(app, 4);
    EXPECT_EQ(Top<gui::CampaignScreen>() == map, c.map_stays) << c.name;
    EXPECT_EQ(MenuOnTop(app), !c.map_stays) << c.name;
    if (!c.map_stays) map = nullptr;
  }
}

// Levels won while a screen stands over the map count once the map is back on top: the campaign
// won beneath the break menu leads to the best results when the menu goes.
TEST_F(CampaignScreenTest, ACampaignWonWhileTheMapIsCoveredLeadsToTheBestResults) {
  testing_support::ProgramInItsFolder app;
  gui::CampaignScreen& map = ToTheMap(app, {"0;0"});
  Settle(app, 30);
  ClickControl(app, map.back());
  Settle(app, 30);
  auto* ask = Top<gui::GameBreakScreen>();
  ASSERT_NE(ask, nullptr);
  PlayThroughProgress(app, {"0;1", "1;0", "1;1", "1;2", "1;3", "2;0", "2;1", "2;2"});
  Step(app, 3);
  EXPECT_EQ(Top<gui::GameBreakScreen>(), ask) << "the map beneath the menu stays";
  ClickControl(app, ask->button(gui::GameBreakScreen::kContinue));
  Step(app, 6);
  EXPECT_EQ(Top<gui::CampaignScreen>(), nullptr);
  EXPECT_NE(Top<gui::BestResultsScreen>(), nullptr);
}

// A chapter whose picture and animation are both gone is reported once, and the map draws no
// background.
TEST_F(CampaignScreenTest, AChapterWithoutPictureOrAnimationIsReported) {
  testing_support::ProgramInItsFolder app;
  ToTheMainMenu(app);
  screens = app.game_screen_system();
  session = screens->session_controller()->session();
  progress = session->progress();
  PlayThroughProgress(app, {"0;0"});
  // The program runs in its own copy of the data.
  std::filesystem::remove("data/gui/backgrounds/chapter0.png");
  std::filesystem::remove("data/gui/backgrounds/gulls/animation.a3d");
  varok::game::logic::test::LogCapture log;
  auto map = gui::CampaignScreen::create(*screens, false);
  screens->session_controller()->push_screen(map);
  Step(app, 3);
  ASSERT_EQ(Top<gui::CampaignScreen>(), map.get());
  EXPECT_EQ(log.count("EXPECT: !campaign_progress().chapter_curr() || m_background_image || m_background_a3d->animation()"), 1);
  EXPECT_EQ(map->backgrounds().view().picture, nullptr);
  EXPECT_EQ(map->backgrounds().view().animation, nullptr);
}

// The developer's start makes the map to resume a level; a campaign just begun has none in
// progress, and the map is then the player's: it takes the click on a place at once.
TEST_F(CampaignScreenTest, AMapMadeToResumeWithNoLevelInProgressTakesClicks) {
  testing_support::ProgramInItsFolder app;
  ToTheMainMenu(app);
  screens = app.game_screen_system();
  session = screens->session_controller()->session();
  progress = session->progress();
  PlayThroughProgress(app, {"0;0"});
  ASSERT_TRUE(progress->level_id_curr().empty());
  auto map = gui::CampaignScreen::create(*screens, true);
  screens->session_controller()->push_screen(map);
  Step(app, 3);
  ASSERT_EQ(Top<gui::CampaignScreen>(), map.get());
  EXPECT_TRUE(map->control().is_enabled());
  ASSERT_FALSE(map->level_buttons().empty());
  ClickControl(app, *map->level_buttons().front().button);
  Step(app, 3);
  EXPECT_NE(Top<gui::CampaignScreen>(), map.get()) << "the click on " << map->level_buttons().front().level_id.str();
}

// Walked one action at a time through the whole demo campaign, every open level's tooltip says
// what waits at its next action, in a text of its own for that action.
TEST_F(CampaignScreenTest, EveryOpenLevelsTooltipSaysWhatWaitsAtItsNextAction) {
  testing_support::ProgramInItsFolder app;
  gui::CampaignScreen& map = ToTheMap(app, {"0;0"});
  varok::gleam::SkinAccess& skin = varok::gleam::skin_access();
  int tooltips = 0;
  for (int stage = 0; stage < 40 && !progress->open_levels().empty(); ++stage) {
    map.request_refresh();
    Step(app);
    ASSERT_EQ(Top<gui::CampaignScreen>(), &map) << stage;
    const std::vector<StrDup> open = progress->open_levels();
    ASSERT_EQ(map.level_buttons().size(), open.size()) << stage;
    for (const gui::CampaignScreen::ShownButton& shown : map.level_buttons()) {
      const std::string key = "menu/campaign/levels/" + shown.button_id + "/tooltip/level_action_" +
                              std::to_string(progress->level_action_curr_index(shown.level_id));
      const std::string where = shown.level_id.str() + " " + key;
      ASSERT_TRUE(skin.text_exist(key)) << where;
      // The button hands out its tooltip only under the pointer; the one set is asked for here.
      const auto tooltip = shown.button->varok::gleam::Control::tooltip();
      ASSERT_NE(tooltip, nullptr) << where;
      auto* lines = dynamic_cast<varok::game::lib::ControlsArray*>(tooltip->content().get());
      ASSERT_NE(lines, nullptr) << where;
      auto* line = dynamic_cast<varok::gleam::StaticText*>(lines->controls().at(0).get());
      ASSERT_NE(line, nullptr) << where;
      EXPECT_EQ(line->text(), skin.text(key)) << where;
      // The element's own text, after its children, is still the whole fallback.
      const std::u16string fallback = skin.text("menu/campaign/levels/" + shown.button_id + "/tooltip");
      EXPECT_NE(skin.text(key), fallback) << where;
      EXPECT_TRUE(!fallback.empty() && fallback.front() != u' ' && fallback.front() != u'\n') << where;
      ++tooltips;
    }
    // The first open level's next action done.
    const StrDup level = open.front();
    progress->start_level(level);
    progress->on_level_action_done(level, progress->level_action_curr_index(level));
    progress->finish_level(level);
  }
  EXPECT_TRUE(progress->open_levels().empty());
  // The garden at its three actions; the pantry (three) beside the study, the study (four) beside
  // the cellar, the orchard (three) beside the cellar, the cellar (three) alone; the attic (three),
  // the twins (six) alone, the loft (three) alone.
  EXPECT_EQ(tooltips, 3 + 3 * 2 + 4 * 2 + 3 * 2 + 3 + 3 + 6 + 3);
}

}  // namespace
