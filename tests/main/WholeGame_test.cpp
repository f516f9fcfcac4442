// The whole game as a new player meets it, in the real program, headless on the software path, by
// injected mouse and keyboard input only: the logos, the loading, a name typed, Play, the start
// comics, the map, the pier won by clicking the things it asks for (the view scrolled to them)
// and its records, the keeper's log and the diary from the map, the garden lost by careless clicks and then won by clicking what it asks for,
// the best results that close the campaign, options changed, the gallery, the best
// results from the menu, and exit. A second run in the same user folders greets the player and
// finds the progress, the options and the results kept. The screens are asked only where their
// controls are and what they show, and the program's log holds no error line.
//
// The copy of the data under test differs from the demo in three ways, so that one run can reach
// everything: a foul costs all the level's score (so that careless clicks lose a level), the
// campaign is its first chapter (so that it ends and files the player's score), and the default
// best results are low enough for that score to be among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/CampaignProgressBase.h"
#include "Core/Profile.h"
#include "Core/ResultsManager.h"
#include "Core/Session.h"
#include "Gui/screens/BestResultsScreen.h"
#include "Gui/screens/ComicsScreen.h"
#include "Gui/screens/GalleryScreen.h"
#include "Gui/screens/LevelCompleteScreen.h"
#include "Gui/screens/LoadingScreen.h"
#include "Gui/screens/LogoScreen.h"
#include "Gui/screens/MainMenuScreen.h"
#include "Gui/screens/OptionsScreen.h"
#include "Gui/screens/PauseScreens.h"
#include "Gui/screens/PlayerScreens.h"
#include "Gui/screens/ScalingGameScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/screens/DiaryScreen.h"
#include "Gui/play/GameControls.h"
#include "Gui/tutor/TutorTooltip.h"
#include "logic/Game.h"
#include "logic/LogCapture.h"
#include "logic/MaterialObj.h"
#include "logic/Mission.h"
#include "logic/ObjsMap.h"
#include "logic/Shape.h"
#include "logic/ObjsDataManager.h"
#include "logic/TaskElement.h"
#include "logic/TaskList.h"
#include "logic/Plane.h"
#include "logic/TaskListTitles.h"
#include "main/CampaignScreen.h"
#include "main/DialogScreen.h"
#include "main/EmptyScreen.h"
#include "main/GameApp.h"
#include "main/GameScreen.h"
#include "main/TrophyScreen.h"
#include "main/ScenarioActionScreen.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/gui/Slidebar.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace fs = std::filesystem;
namespace gui = varok::game::gui;
namespace logic = varok::game::logic;
using varok::StrDup;

constexpr const char* kPier = "0;0";
constexpr const char* kGarden = "0;1";
constexpr char16_t kName[] = u"Mira Holt";

class WholeGameTest : public testing_support::SoftwareGameRun {
 protected:
  void SetUp() override {
    SoftwareGameRun::SetUp();
    if (IsSkipped()) return;
    testing_support::EditProgramData(program.path(), "common_skin.xml", "<fouls type=\"empty\" value=\"10\"",
                    "<fouls type=\"score\" value=\"100000\"");
    CutCampaignToFirstChapter(fs::path(program.path()) / "data/logic/levels/campaign.xml");
    // The ten default rows at a tenth of their scores: 420 down to 60.
    for (int score : {4200, 3700, 3200, 2800, 2400, 2000, 1600, 1200, 900, 600})
      testing_support::EditProgramData(program.path(), "skin_en.xml", "score=\"" + std::to_string(score) + "\"",
                      "score=\"" + std::to_string(score / 10) + "\"");
  }

  // The program goes before the folder it runs in is left: what it writes at its end stays in
  // its own copy of the data, also when a step failed.
  void TearDown() override {
    app.reset();
    SoftwareGameRun::TearDown();
  }

  static void CutCampaignToFirstChapter(const fs::path& path) {
    std::string text = testing_support::ReadText(path);
    const size_t from = text.find("<chapter1");
    const size_t to = text.find("</campaign>");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    text.erase(from, to - from);
    testing_support::WriteText(path, text);
  }

  // `count` updates and then one frame, as the paced loop runs them when drawing falls behind: the
  // waits of the flow cost no more frames than they need.
  void Pass(int count) {
    for (int i = 0; i < count; ++i) {
      clock.ms += 32;
      app->RunUpdate();
    }
    app->DrawFrame();
  }

  // Steps until a screen of the kind is on top, clearing the lessons' veils a new player meets on
  // the way with their OK button; null after `limit` steps.
  template <class T>
  T* WaitPastLessons(int limit = 400) {
    for (int i = 0; i < limit && Top<T>(*app) == nullptr; i += 4) {
      if (!ClearLessonVeil()) Pass(4);
    }
    return Top<T>(*app);
  }
  bool ClearLessonVeil() {
    auto* veil = Top<gui::EmptyScreen>(*app);
    if (veil == nullptr || veil->tooltips().empty()) return false;
    ClickControl(*app, veil->tooltips().front()->ok_button());
    Step(*app, 2);
    return true;
  }
  gui::ScreenSystem& Screens() const { return *app->game_screen_system(); }
  varok::game::core::Session& Session() const { return *Screens().session_controller()->session(); }
  varok::game::core::CampaignProgressBase& Progress() const { return *Session().progress(); }
  const std::string& Player() const { return Session().profile()->name(); }

  void Mouse(uint32_t message, uint32_t buttons, int x, int y) {
    platform::send_message(app->GetMainWindow(), message, buttons, static_cast<uint32_t>((y << 16) | x));
    // The program's loop hands the mouse to the framework's widgets, the sliders among them.
    app->HandleQueuedMessage(false);
    Step(*app);
  }

  // The rows of a results table as "name score".
  template <class Table>
  static std::vector<std::string> Rows(const Table& table) {
    std::vector<std::string> rows;
    const auto& spots = table.spots();
    for (size_t i = 0; i + 1 < spots.size(); i += 2)
      rows.push_back(varok::to_narrow(spots[i]->text()) + " " + varok::to_narrow(spots[i + 1]->text()));
    return rows;
  }
  bool HasPlayersRow(const std::vector<std::string>& rows) const {
    const std::string name = varok::to_narrow(std::u16string(kName)) + " ";
    return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) { return row.rfind(name, 0) == 0; });
  }

  static std::vector<std::string> StoredOptions() {
    std::vector<std::string> texts;
    for (const char* key : {"screen/@custom_cursors", "music/@volume"}) {
      const varok::gleam::ConfigAttribute* attribute = varok::gleam::user_config().lookup(key);
      texts.push_back(attribute ? attribute->str() : "<missing>");
    }
    return texts;
  }

  // The steps of the flow, in the order a new player takes them; each begins and ends with the
  // screen it names on top.

  // The logos, clicked past, and the loading screen until the menu or the first question.
  void LogosAndLoading() {
    app->Init();
    varok::gleam::app_config().set<bool>("debug/@fast_level_loading", true);
    Step(*app, 2);
    ASSERT_NE(gui::current_logo_screen(), nullptr) << TopName(*app);
    EXPECT_EQ(Screens().top_screen(), gui::current_logo_screen()) << TopName(*app);
    Click(*app, 300, 200);
    Step(*app, 2);
    ASSERT_NE(Top<gui::LoadingScreen>(*app), nullptr) << TopName(*app);
    for (int i = 0; i < 300 && Top<gui::LoadingScreen>(*app) != nullptr; i += 4) Pass(4);
    // The question's push transition runs its course.
    Pass(20);
  }

  void NewPlayerTyped() {
    auto* question = Top<gui::NewPlayerScreen>(*app);
    ASSERT_NE(question, nullptr) << "a first run asks for a name: " << TopName(*app);
    Type(*app, kName);
    Press(*app, platform::VK_RETURN);
    Step(*app, 4);
    auto* menu = Top<gui::MainMenuScreen>(*app);
    ASSERT_NE(menu, nullptr) << TopName(*app);
    EXPECT_EQ(menu->welcome_text(), u"Welcome aboard, " + std::u16string(kName) + u"!");
    EXPECT_FALSE(menu->gallery_button().is_enabled()) << "nothing won yet";
  }

  // Play begins a new game with the start comics, read to their end; then the map opens and starts
  // the chapter's first level by itself: its intro dialog.
  void PlayOpensTheMap() {
    auto* menu = Top<gui::MainMenuScreen>(*app);
    ASSERT_NE(menu, nullptr) << TopName(*app);
    platform::srand(7);
    ClickControl(*app, menu->play_button());
    ASSERT_NE(Top<gui::ComicsScreen>(*app), nullptr) << "a new game opens with the start comics: " << TopName(*app);
    ReadTheStartComics(*app);
    ASSERT_NE(WaitPastLessons<gui::DialogScreen>(40), nullptr) << "the pier's intro: " << TopName(*app);
    EXPECT_NE(MapShown(*app), nullptr) << "the map under the dialog: Play opened it";
    EXPECT_EQ(Progress().level_id_curr(), StrDup(kPier));
  }

  // The pier: its intro skipped, its game won by clicks, its records, the dialog after it, and the
  // map with the garden's button.
  void PierWonWithItsRecords() {
    Pass(20);
    auto* intro = Top<gui::DialogScreen>(*app);
    ASSERT_NE(intro, nullptr) << TopName(*app);
    ClickControl(*app, intro->page().skip_button());
    gui::GameScreen* pier = WaitPastLessons<gui::GameScreen>();
    ASSERT_NE(pier, nullptr) << "the pier's game: " << TopName(*app);
    ASSERT_NO_FATAL_FAILURE(PierFoundByClicks(*pier));
    auto* complete = WaitPastLessons<gui::LevelCompleteScreen>(800);
    ASSERT_NE(complete, nullptr) << "the pier is won: " << TopName(*app);
    Pass(20);
    ClickControl(*app, complete->records_button());
    auto* records = WaitPastLessons<gui::LevelRecordsScreen>(30);
    ASSERT_NE(records, nullptr) << TopName(*app);
    Pass(20);
    EXPECT_FALSE(records->spots().empty()) << "the pier's records";
    bool stored = false;
    for (const auto& row : Session().results_manager().records_list(StrDup(kPier), 100))
      stored = stored || row->player_name().str() == Player();
    EXPECT_TRUE(stored) << "the player's score of the pier is among its records";
    ClickControl(*app, records->ok_button());
    Step(*app, 3);
    ASSERT_EQ(Top<gui::LevelCompleteScreen>(*app), complete) << TopName(*app);
    LeaveTheCompleteScreen(*complete);
    auto* after = WaitPastLessons<gui::DialogScreen>(30);
    ASSERT_NE(after, nullptr) << "the dialog after the pier: " << TopName(*app);
    Pass(20);
    ClickControl(*app, after->page().skip_button());
    // The keeper's log of the first night, which fills the diary's first page.
    auto* log_page = WaitPastLessons<varok::amber_vale::ScenarioActionScreen>(30);
    ASSERT_NE(log_page, nullptr) << "the keeper's log after the pier: " << TopName(*app);
    Pass(20);
    ClickControl(*app, log_page->page().next_button());
    gui::CampaignScreen* map = WaitPastLessons<gui::CampaignScreen>(30);
    ASSERT_NE(map, nullptr) << TopName(*app);
    EXPECT_TRUE(Progress().level_info(StrDup(kPier)).complete);
  }

  // A click where the object shows, and the steps of its take; false when it shows nowhere.
  bool ClickWhereShown(logic::Game& level, const std::shared_ptr<logic::MaterialObj>& obj) {
    const auto at = ClickablePoint(level, obj);
    if (!at) return false;
    Click(*app, at->first, at->second);
    Step(*app, 4);
    return true;
  }

  // Every picture the pier shows clicked where its object shows, the view moved with the arrow keys
  // towards one of them when none is in the window, until the level is won: with the last of them,
  // not before.
  void PierFoundByClicks(gui::GameScreen& game) {
    logic::Game& level = game.desktop().game();
    const std::shared_ptr<logic::TaskList> list = level.task_list();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->size(), 0u) << "the pier asks for its things";
    auto found = [&list] {
      uint32_t done = 0;
      for (uint32_t i = 0; i < list->size(); ++i) done += list->is_element_done(i);
      return done;
    };
    for (int round = 0; round < 200 && level.mission()->status() == logic::Mission::in_progress; ++round) {
      if (ClearLessonVeil()) continue;
      EXPECT_LT(found(), list->size()) << "still asking with everything found";
      uint32_t towards = 0;
      bool clicked = false;
      for (const auto& o : level.objs()) {
        auto obj = std::dynamic_pointer_cast<logic::MaterialObj>(o);
        const int i = obj ? list->element_index(*obj) : -1;
        if (i < 0 || !list->is_shown(static_cast<uint32_t>(i)) || list->is_element_done(static_cast<uint32_t>(i)))
          continue;
        if ((clicked = ClickWhereShown(level, obj))) break;
        if (obj->shape()) towards = obj->shape()->visible_box().left < 0 ? platform::VK_LEFT : platform::VK_RIGHT;
      }
      if (clicked || towards == 0) {
        if (!clicked) Step(*app, 4);  // the list shows its next pictures
        continue;
      }
      platform::send_message(app->GetMainWindow(), platform::WM_KEYDOWN, towards, 0);
      Step(*app, 8);
      platform::send_message(app->GetMainWindow(), platform::WM_KEYUP, towards, 0xC0000000u);
      Step(*app, 2);
    }
    ASSERT_EQ(level.mission()->status(), logic::Mission::completed) << found() << " found by clicks";
    EXPECT_EQ(found(), list->size());
  }

  // Continue, then the scaling screen's texts clicked past.
  void LeaveTheCompleteScreen(gui::LevelCompleteScreen& complete) {
    ClickControl(*app, complete.continue_button());
    auto* scaling = WaitPastLessons<gui::ScalingGameScreen>(20);
    ASSERT_NE(scaling, nullptr) << TopName(*app);
    for (int i = 0; i < 600 && scaling->state() != gui::ScalingGameScreen::state_complete; i += 4) Pass(4);
    ASSERT_EQ(scaling->state(), gui::ScalingGameScreen::state_complete);
    Click(*app, 500, 400);
    Step(*app, 2);
  }

  // The garden's button on the map, once it has faded in, clicked: the garden's game on top.
  gui::GameScreen* GardenFromItsMapButton() {
    auto* map = Top<gui::CampaignScreen>(*app);
    EXPECT_NE(map, nullptr) << TopName(*app);
    if (map == nullptr) return nullptr;
    for (int i = 0; i < 100 && (map->level_buttons().empty() || map->level_buttons()[0].button->alpha() < 255.0f); i += 4)
      Pass(4);
    EXPECT_EQ(map->level_buttons().size(), 1u);
    if (map->level_buttons().empty()) return nullptr;
    EXPECT_EQ(map->level_buttons()[0].level_id, StrDup(kGarden));
    platform::srand(11);
    ClickControl(*app, *map->level_buttons()[0].button);
    gui::GameScreen* game = WaitPastLessons<gui::GameScreen>(60);
    EXPECT_NE(game, nullptr) << TopName(*app);
    EXPECT_EQ(Progress().level_id_curr(), StrDup(kGarden));
    if (game) Settle(*app, 10);
    return game;
  }

  // Quick clicks on the sky until a foul takes the level's score and so fails the level: the
  // mission-failed screen, whose restart leaves the garden for the map.
  void GardenLostAndLeftForTheMap(gui::GameScreen& game) {
    gui::MissionFailedScreen* failed = nullptr;
    // A new player's clicks at the meter's edge wait for the bad-clicks lesson, which comes at
    // least ten seconds after the last lesson; a click every third of a second keeps the meter
    // there.
    for (int i = 0; i < 200 && failed == nullptr; ++i) {
      if (ClearLessonVeil()) continue;
      Click(*app, 300 + (i % 40) * 10, 20);
      failed = Top<gui::MissionFailedScreen>(*app);
      if (failed == nullptr) Pass(8);
    }
    if (failed == nullptr) failed = WaitPastLessons<gui::MissionFailedScreen>(60);
    ASSERT_NE(failed, nullptr) << "careless clicks lose the garden: " << TopName(*app);
    EXPECT_EQ(game.desktop().game().mission()->status(), logic::Mission::failed);
    Pass(20);
    ClickControl(*app, failed->restart_button());
    ASSERT_NE(WaitPastLessons<gui::CampaignScreen>(30), nullptr) << TopName(*app);
    EXPECT_EQ(Progress().level_id_curr(), StrDup()) << "the level was left";
  }

  // A point of the window where a click reaches the object: the object is the top one there, and
  // the head-up display at the bottom does not cover it.
  static std::optional<std::pair<int, int>> ClickablePoint(logic::Game& level, const std::shared_ptr<logic::MaterialObj>& obj) {
    if (!obj->shape()) return std::nullopt;
    const logic::RectF box = obj->shape()->visible_box();
    for (float y = box.top + 1; y < std::min(box.bottom, 600.0f); y += 2)
      for (float x = std::max(box.left + 1, 2.0f); x < std::min(box.right, 1022.0f); x += 2)
        if (level.objs_map().find_obj(level, {x, y}).lock() == obj)
          return std::make_pair(static_cast<int>(x), static_cast<int>(y));
    return std::nullopt;
  }

  // Every title the list asks for, clicked where its object shows, until the level is won; the
  // level-complete screen with its rows.
  void GardenWonByClicks(gui::GameScreen& game) {
    logic::Game& level = game.desktop().game();
    for (int round = 0; round < 40 && level.mission()->status() == logic::Mission::in_progress; ++round) {
      if (ClearLessonVeil()) continue;
      auto* list = dynamic_cast<logic::TaskListTitles*>(level.task_list().get());
      ASSERT_NE(list, nullptr) << "the garden asks by title";
      std::vector<std::string> titles;
      for (const auto& element : list->elements())
        titles.push_back(static_cast<logic::TaskElementObjByTitle&>(*element).title_key);
      bool clicked = false;
      for (const std::string& title : titles) {
        for (const auto& o : level.objs()) {
          auto obj = std::dynamic_pointer_cast<logic::MaterialObj>(o);
          if (!obj || logic::title_key_of_presentation(level.objs_data_manager(), obj->presentation_curr_name()) != title)
            continue;
          if ((clicked = ClickWhereShown(level, obj))) break;
        }
        if (clicked) break;
      }
      if (!clicked) Settle(*app, 10);
    }
    ASSERT_EQ(level.mission()->status(), logic::Mission::completed) << "every sought object clicked";
    auto* complete = WaitPastLessons<gui::LevelCompleteScreen>(800);
    ASSERT_NE(complete, nullptr) << TopName(*app);
    Pass(20);
    ASSERT_FALSE(complete->lines().empty());
    LeaveTheCompleteScreen(*complete);
  }

  // The garden's letter read and the keeper's question about the pantry answered: the campaign is
  // over, and its best results show the player's row; back leads to the menu.
  void LetterAndTheCampaignsBestResults() {
    auto* letter = WaitPastLessons<varok::amber_vale::ScenarioActionScreen>(30);
    ASSERT_NE(letter, nullptr) << "the garden's letter: " << TopName(*app);
    Pass(20);
    ClickControl(*app, letter->page().next_button());
    auto* question = WaitPastLessons<gui::DialogScreen>(30);
    ASSERT_NE(question, nullptr) << "the keeper's question: " << TopName(*app);
    Pass(20);
    ClickControl(*app, question->page().next_button());
    ASSERT_EQ(question->page().item_buttons().size(), 2u) << "an answer each";
    ClickControl(*app, *question->page().item_buttons()[1]);
    auto* best = WaitPastLessons<gui::BestResultsScreen>(60);
    ASSERT_NE(best, nullptr) << "the best results close the campaign: " << TopName(*app);
    EXPECT_TRUE(Progress().level_info(StrDup(kGarden)).complete);
    Pass(20);
    EXPECT_TRUE(HasPlayersRow(Rows(*best))) << "the campaign's score is filed";
    ClickControl(*app, best->cancel_button());
    ASSERT_NE(WaitPastLessons<gui::MainMenuScreen>(60), nullptr) << TopName(*app);
  }

  // The map's diary button opens the diary; its back button returns to the map.
  void DiaryFromTheMap() {
    auto* map = Top<gui::CampaignScreen>(*app);
    ASSERT_NE(map, nullptr) << TopName(*app);
    Pass(20);
    ClickControl(*app, map->diary());
    auto* diary = WaitPastLessons<gui::DiaryScreen>(30);
    ASSERT_NE(diary, nullptr) << TopName(*app);
    Pass(20);
    EXPECT_EQ(diary->chapter(), 0);
    EXPECT_EQ(diary->after_last_record(), 1) << "the first night's page";
    ClickControl(*app, diary->back_button());
    ASSERT_NE(WaitPastLessons<gui::CampaignScreen>(30), nullptr) << TopName(*app);
  }

  // The lines of the program's log written at its error level ("[category] error: ...").
  std::vector<std::string> ErrorLines() const {
    std::vector<std::string> lines;
    const std::string text = log->text();
    for (size_t at = 0; at < text.size();) {
      const size_t end = std::min(text.find('\n', at), text.size());
      const std::string line = text.substr(at, end - at);
      const size_t closed = line.rfind("] error: ");
      if (!line.empty() && line[0] == '[' && closed != std::string::npos && line.find(']') == closed) lines.push_back(line);
      at = end + 1;
    }
    return lines;
  }

  // The map's back button and the break screen's exit lead to the menu; after the trophy room,
  // Play opens the map again where the player left it.
  void MapLeftForTheTrophyRoomAndBack() {
    auto* map = Top<gui::CampaignScreen>(*app);
    ASSERT_NE(map, nullptr) << TopName(*app);
    ClickControl(*app, map->back());
    auto* ask = WaitPastLessons<gui::GameBreakScreen>(30);
    ASSERT_NE(ask, nullptr) << TopName(*app);
    Pass(30);
    ClickControl(*app, ask->button(gui::GameBreakScreen::kExit));
    ASSERT_NE(WaitPastLessons<gui::MainMenuScreen>(30), nullptr) << TopName(*app);
    ASSERT_NO_FATAL_FAILURE(TrophyRoomLookedAt());
    // The pier took play time, so Play asks whether to go on; going on opens the map.
    EXPECT_GT(Progress().play_time(), 0.0f);
    ClickControl(*app, Top<gui::MainMenuScreen>(*app)->play_button());
    auto* go_on = WaitPastLessons<gui::ContinueSavedGameScreen>(30);
    ASSERT_NE(go_on, nullptr) << TopName(*app);
    Pass(20);
    ClickControl(*app, go_on->load_button());
    ASSERT_NE(WaitPastLessons<gui::CampaignScreen>(30), nullptr) << TopName(*app);
  }

  // The menu's trophy room, to look at while the map is the campaign's hub: the shop's free
  // trophy is the player's on entry and stands in the room; nothing is for sale there.
  void TrophyRoomLookedAt() {
    auto* menu = Top<gui::MainMenuScreen>(*app);
    ASSERT_NE(menu, nullptr) << TopName(*app);
    ASSERT_TRUE(menu->trophy_room_button().is_enabled());
    ClickControl(*app, menu->trophy_room_button());
    auto* room = WaitPastLessons<gui::TrophyScreen>(30);
    ASSERT_NE(room, nullptr) << TopName(*app);
    Pass(20);
    EXPECT_EQ(room->mode(), gui::TrophyScreen::view_mode);
    trophies_owned = Session().campaign_player()->trophies().size();
    EXPECT_EQ(trophies_owned, 1u) << "the free trophy";
    EXPECT_EQ(room->renderers().size(), trophies_owned) << "it stands in the room";
    ClickControl(*app, room->back_button());
    ASSERT_NE(WaitPastLessons<gui::MainMenuScreen>(30), nullptr) << TopName(*app);
  }

  // The menu's options: the music slider clicked at a quarter, the custom cursors switched; both
  // stored in the user configuration at once.
  void OptionsChanged() {
    auto* menu = Top<gui::MainMenuScreen>(*app);
    ASSERT_NE(menu, nullptr) << TopName(*app);
    const std::vector<std::string> before = StoredOptions();
    ClickControl(*app, menu->options_button());
    auto* options = WaitPastLessons<gui::OptionsScreen>(30);
    ASSERT_NE(options, nullptr) << TopName(*app);
    Pass(30);
    const varok::gleam::Slidebar& slider = options->music_slider();
    const auto at = options->control().absolute_position();
    const int x = at.x + slider.x + slider.width / 4;
    const int y = at.y + slider.y + slider.height / 2;
    Mouse(platform::WM_MOUSEMOVE, 0, x, y);
    Mouse(platform::WM_LBUTTONDOWN, 1, x, y);
    Mouse(platform::WM_LBUTTONUP, 0, x, y);
    ClickControl(*app, options->custom_cursors_box());
    changed_options = StoredOptions();
    EXPECT_NE(changed_options[0], before[0]) << "custom cursors switched";
    EXPECT_NE(changed_options[1], before[1]) << "music volume moved";
    EXPECT_EQ(changed_options[1], "25");
    ClickControl(*app, options->ok_button());
    ASSERT_NE(WaitPastLessons<gui::MainMenuScreen>(30), nullptr) << TopName(*app);
  }

  // The gallery from the menu shows the won levels' pictures; back returns to the menu.
  void GalleryOfTheWonLevels() {
    auto* menu = Top<gui::MainMenuScreen>(*app);
    ASSERT_NE(menu, nullptr) << TopName(*app);
    ASSERT_TRUE(menu->gallery_button().is_enabled()) << "levels were won";
    ClickControl(*app, menu->gallery_button());
    auto* gallery = WaitPastLessons<gui::GalleryScreen>(30);
    ASSERT_NE(gallery, nullptr) << TopName(*app);
    Pass(20);
    std::vector<std::string> pictures;
    for (int i = 0; i < 3; ++i) pictures.push_back(gui::GalleryScreen::picture_level_name(-1, i));
    EXPECT_EQ(pictures, (std::vector<std::string>{"pier/pier", "garden/garden", ""})) << "the won levels, in order";
    // The garden's picture is the next one.
    ClickControl(*app, gallery->next_button());
    for (int i = 0; i < 200 && gallery->room_moving(); i += 4) Pass(4);
    ASSERT_EQ(gallery->picture_index(), 1);
    ASSERT_NE(gallery->picture(), nullptr) << "the garden's picture shows";
    EXPECT_EQ(gallery->picture()->Width(), kWidth);
    EXPECT_EQ(gallery->title(), u"The garden is in order again");
    ClickControl(*app, gallery->back_button());
    ASSERT_NE(WaitPastLessons<gui::MainMenuScreen>(30), nullptr) << TopName(*app);
  }

  // The menu's best results hold the player's row.
  void BestResultsFromTheMenu() {
    auto* menu = Top<gui::MainMenuScreen>(*app);
    ASSERT_NE(menu, nullptr) << TopName(*app);
    ClickControl(*app, menu->results_button());
    auto* best = WaitPastLessons<gui::BestResultsScreen>(30);
    ASSERT_NE(best, nullptr) << TopName(*app);
    Pass(20);
    results_shown = Rows(*best);
    EXPECT_TRUE(HasPlayersRow(results_shown));
    ClickControl(*app, best->cancel_button());
    ASSERT_NE(WaitPastLessons<gui::MainMenuScreen>(30), nullptr) << TopName(*app);
  }

  // The menu's exit button and the question answered with Enter.
  void ExitFromTheMenu() {
    auto* menu = Top<gui::MainMenuScreen>(*app);
    ASSERT_NE(menu, nullptr) << TopName(*app);
    ClickControl(*app, menu->exit_button());
    ASSERT_NE(WaitPastLessons<gui::ConfirmCloseGameScreen>(30), nullptr) << TopName(*app);
    Pass(20);
    Press(*app, platform::VK_RETURN);
    Step(*app, 2);
    EXPECT_TRUE(app->exiting());
  }

  std::unique_ptr<testing_support::ProgramInItsFolder> app;
  std::vector<std::string> changed_options;
  size_t trophies_owned = 0;
  std::vector<std::string> results_shown;
  std::unique_ptr<varok::game::logic::test::LogCapture> log;
};

TEST_F(WholeGameTest, ANewPlayersWholeGameAndTheNextRunKeepsIt) {
  log = std::make_unique<varok::game::logic::test::LogCapture>();
  app = std::make_unique<testing_support::ProgramInItsFolder>();
  ASSERT_NO_FATAL_FAILURE(LogosAndLoading());
  ASSERT_NO_FATAL_FAILURE(NewPlayerTyped());
  ASSERT_NO_FATAL_FAILURE(PlayOpensTheMap());
  ASSERT_NO_FATAL_FAILURE(PierWonWithItsRecords());
  ASSERT_NO_FATAL_FAILURE(DiaryFromTheMap());
  ASSERT_NO_FATAL_FAILURE(MapLeftForTheTrophyRoomAndBack());
  gui::GameScreen* garden = GardenFromItsMapButton();
  ASSERT_NE(garden, nullptr);
  ASSERT_NO_FATAL_FAILURE(GardenLostAndLeftForTheMap(*garden));
  // Its button begins it anew.
  garden = GardenFromItsMapButton();
  ASSERT_NE(garden, nullptr);
  EXPECT_EQ(garden->desktop().game().mission()->status(), logic::Mission::in_progress);
  ASSERT_NO_FATAL_FAILURE(GardenWonByClicks(*garden));
  ASSERT_NO_FATAL_FAILURE(LetterAndTheCampaignsBestResults());
  ASSERT_NO_FATAL_FAILURE(OptionsChanged());
  ASSERT_NO_FATAL_FAILURE(GalleryOfTheWonLevels());
  ASSERT_NO_FATAL_FAILURE(BestResultsFromTheMenu());
  ASSERT_NO_FATAL_FAILURE(ExitFromTheMenu());
  const std::vector<std::string> results_left = results_shown;
  app.reset();
  platform::clear_messages();

  // The next run: no question, the player greeted, the progress, options and results as left.
  app = std::make_unique<testing_support::ProgramInItsFolder>();
  ASSERT_NO_FATAL_FAILURE(LogosAndLoading());
  auto* menu = Top<gui::MainMenuScreen>(*app);
  ASSERT_NE(menu, nullptr) << "no new-player question: " << TopName(*app);
  EXPECT_EQ(menu->welcome_text(), u"Welcome aboard, " + std::u16string(kName) + u"!");
  EXPECT_EQ(varok::to_wide(Player()), std::u16string(kName));
  EXPECT_TRUE(Progress().level_info(StrDup(kPier)).complete);
  EXPECT_TRUE(Progress().level_info(StrDup(kGarden)).complete);
  EXPECT_TRUE(Progress().open_levels().empty()) << "the campaign stays complete";
  EXPECT_TRUE(menu->gallery_button().is_enabled());
  EXPECT_EQ(StoredOptions(), changed_options);
  EXPECT_EQ(Session().campaign_player()->trophies().size(), trophies_owned) << "the trophies kept";
  ASSERT_NO_FATAL_FAILURE(BestResultsFromTheMenu());
  EXPECT_EQ(results_shown, results_left);
  ASSERT_NO_FATAL_FAILURE(ExitFromTheMenu());

  // Nothing went wrong with the player's files or the data the program starts from.
  for (const char* fault : {"not saved", "before the damage", "the results start empty", "are damaged",
                            "the missing texts show their keys", "the resources it declares are missing",
                            "the logos and the title picture may be missing"})
    EXPECT_EQ(log->count(fault), 0) << fault;
  // Nor did the play: a missing file, font or sound list of the data, or a soft check that failed,
  // is written to the log at its error level.
  const std::vector<std::string> errors = ErrorLines();
  std::string listed;
  for (const std::string& line : errors) listed += line + "\n";
  EXPECT_TRUE(errors.empty()) << errors.size() << " error lines in the program's log:\n" << listed;
}

}  // namespace
