#include "Gui/tutor/TutorGameLessons.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Gui/play/BonusTaskInterface.h"
#include "Gui/play/FairyRenderer.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/HudInterface.h"
#include "Gui/scene/Lighting.h"
#include "Gui/play/TaskElementHintImage.h"
#include "Gui/play/TaskListInterface.h"
#include "Gui/play/TrophyAction.h"
#include "Gui/tutor/Tutor.h"
#include "Gui/play/TutorTestHost.h"
#include "Gui/play/HudTestSkin.h"
#include "Gui/scene/SceneLevelFixture.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/CursorManager.h"
#include "logic/GameAction.h"
#include "logic/DynamicObj.h"
#include "logic/LevelFixture.h"
#include "logic/LogCapture.h"
#include "logic/ObjData.h"
#include "logic/Shape.h"
#include "logic/ObjKeys.h"
#include "logic/TaskElement.h"
#include "logic/TaskListTitles.h"
#include "logic/TasksListImages.h"
#include "logic/TasksListPairs.h"
#include "logic/TasksListGroups.h"
#include "logic/ObjKinds.h"
#include "logic/PresentationData.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "support/SpotTestFont.h"

namespace varok::game::gui {
namespace {

std::shared_ptr<Gleam::MemoryImage> picture(int w, int h) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(w, h);
  return image;
}

std::string text_of(const TutorTooltip& hint) {
  const std::u16string text = hint.text_control().text();
  return {text.begin(), text.end()};
}

// Whether the pointing tooltip points at the point: it stands where one made for it stands.
bool points_at(const TutorTooltip& hint, math::Point2<int> point) {
  const std::shared_ptr<TutorTooltip> probe = make_tooltip_with_pointer(hint.text_control().text(), point, {});
  return hint.position() == probe->position();
}

class AliveGhost : public ClickGhost {
 public:
  bool is_alive() const override { return true; }
  void on_click(math::Point2<int>) override {}
};

// A campaign level's play field with its head-up display and the tutor of a test session whose
// bus the level uses; the player is new unless a test gives the session another one.
class GameLessonsTest : public ::testing::Test {
 public:
  GameLessonsTest() {
    skin.common.set("menu/tutor/TutorLesson_Score", "time_to_teach", "60");
    skin.common.set("menu/tutor/TutorLesson_TaskElementHintImage", "time_to_teach", "45");
    config_keys({{"bad_clicks/@click_error", 2}, {"bad_clicks/@error_for_foul", 5}});
    skin.font = &font;
    skin.common.font = &font;
  }
  ~GameLessonsTest() override {
    desktop.reset();
    config_keys({{"bad_clicks/@click_error", 2}, {"bad_clicks/@error_for_foul", 5}});
  }

  // Builds the play field (and its tutor) from the skin as the test has set it.
  void start() {
    session.top = &screen.screen;
    GameDesktop::Setup setup;
    setup.level_info = std::make_shared<LevelInfo>(LevelInfo{core::LevelActionID(StrDup("garden"), 0), "garden", "d"});
    setup.bus = &session.bus;
    setup.player = session.player;
    setup.cursors = &cursors;
    setup.cursor_pos = [] { return math::Point2<int>{}; };
    setup.make_tutor = play_field_tutor_maker(session);
    desktop = std::make_unique<GameDesktop>(root_control, std::move(setup));
    desktop->game().set_running(true);
    desktop->set_enabled(true);
    desktop->set_game_input(true);
    if (after_start) after_start();
    after_start = nullptr;
  }
  // The meter reads its settings as the program's start-up synced them.
  static void config_keys(const std::vector<std::pair<std::string, float>>& values) {
    for (const auto& [key, value] : values) gleam::app_config().set<float>(key, value);
    gleam::app_config().sync_values();
  }
  void play(float seconds) { desktop->game().update(seconds); }
  void post(int id, std::shared_ptr<logic::GameActionData> data = nullptr) {
    logic::GameAction action(id, std::move(data));
    session.bus.send(action);
  }
  TutorLesson& lesson(int id) {
    for (const auto& l : play_field_tutor(*desktop)->lessons()) {
      if (l->lesson_id() == id) return *l;
    }
    throw std::logic_error("no lesson " + std::to_string(id));
  }
  void set_fouls_box() {
    const std::string root = "menu/game/interface/fouls";
    for (const char* name : {"speed_average", "scale_time", "wait_time_min", "wait_time_max", "time_animation"})
      skin.set(root + "/ghost", name, "1");
    skin.set(root, "position", "460;310");
    skin.set(root, "dimensions", "30;20");
    skin.set(root, "p0", "460;310");
    skin.set(root, "p1", "490;310");
    skin.set(root, "p2", "490;330");
    skin.images["data/gui/images/ghost"] = picture(16, 16);
  }
  // The clock and the score in the test font.
  void set_texts() {
    for (const char* part : {"time", "score"}) {
      const std::string path = std::string("menu/game/interface/") + part;
      skin.set(path + "/font", "id", "f");
      skin.set(path, "position", std::string(part) == "time" ? "300;400" : "400;400");
    }
  }
  // The hint picture's box beside a task list of the kind given, which the panel shows.
  void set_hint_image_box(std::function<std::shared_ptr<logic::TaskList>()> make_list = [] {
    return std::make_shared<logic::TaskListTitles>();
  }) {
    after_start = [this, make_list] {
      const std::shared_ptr<logic::TaskList> list = make_list();
      desktop->game().set_task_list(list);
      desktop->interface_()->task_list()->update(0);
      ASSERT_EQ(desktop->interface_()->task_list()->elements_task_list(), list);
    };
    const std::string path = "menu/game/interface/tasks_list/element_hint_image";
    skin.common.set(path, "position", "700;600");
    skin.common.set(path, "dimensions", "120;90");
    for (const char* params : {"element_appearance_params", "element_disappearance_params"}) {
      skin.common.set(path + "/" + params, "alpha_dst", "255");
      skin.common.set(path + "/" + params, "alpha_speed", "510");
    }
  }
  // A bonus-task panel of 100 x 120 whose group of a titles list fills at the start; the panel
  // slides in once the play field has started.
  void show_bonus_task() {
    const std::string path = BonusTaskInterface::skin_path;
    test::PanelSkin& common = skin.common;
    common.set(path, "position_src", "-100;50");
    common.set(path, "position_dst", "300;300");
    common.set(path, "cross_time", "0.5");
    for (const char* colour : {"title_color", "items_color"}) common.set(path, colour, "255;255;255");
    for (const char* font_path : {"/title", "/items"}) common.set(path + font_path, "id", "f");
    common.set(path + "/elements_box", "dimensions", "80;200");
    for (const char* gap : {"title_interval_y", "items_interval_y"}) common.set(path + "/elements_box", gap, "2");
    for (auto [name, value] :
         {std::pair{"cross_time", "0.5"}, std::pair{"alpha_dst", "128"}, std::pair{"alpha_speed", "255"}})
      common.set(path + "/Element/DisappearanceByCrossParams", name, value);
    skin.images["data/Gui/images/bonus_task"] = picture(100, 120);
    after_start = [this] {
      bonus_level = std::make_unique<logic::test::LevelFixture>();
      for (const char* title : {"t0", "t1"}) {
        bonus_level->add_static_data(title);
        bonus_level->data->presentations[StrDup(title)]->title_key = StrDup(title);
        bonus_level->place(title, title, {0, 0, 40, 40}, 1);
      }
      bonus_level->game.update(0);
      auto list = std::make_shared<logic::TaskListTitles>();
      list->set_elements(logic::make_obj_by_title_elements({"t0", "t1"}));
      list->set_output_group_size(0);
      list->attach(bonus_level->game);
      desktop->game().set_task_list(list);
      ASSERT_TRUE(list->start_output_group_1(1));
      BonusTaskInterface& panel = *desktop->interface_()->bonus_task();
      for (int step = 0; step < 500 && panel.state() != BonusTaskInterface::shown; ++step) panel.update(0.01f);
      ASSERT_TRUE(desktop->interface_()->bonus_task_shown());
    };
  }
  void draw_hud() {
    Gleam::MemoryImage target;
    target.CreateBlank(64, 64);
    Gleam::Graphics g(&target);
    desktop->interface_()->draw(g, 0, 0);
  }

  test::HudSkin skin;
  testing_support::SpotTestFont font;
  varok::game::test::FakeTutorSession session;
  varok::game::test::FakeScreen screen;
  CursorManager cursors;
  gleam::Control root_control;
  std::unique_ptr<GameDesktop> desktop;
  std::unique_ptr<logic::test::LevelFixture> bonus_level;
  std::function<void()> after_start;
};

TEST_F(GameLessonsTest, ThePlayFieldHasItsLessonsInOrder) {
  start();
  std::vector<int> ids;
  for (const auto& l : play_field_tutor(*desktop)->lessons()) ids.push_back(l->lesson_id());
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 20, 29, 21, 22, 23, 24, 25, 26, 27, 28, 30, 31, 33, 41}));
}

// A lesson the player was taught stays silent; a new profile gets it.
TEST_F(GameLessonsTest, ATaughtLessonNeverShowsWhileANewProfileSeesIt) {
  for (const bool taught : {true, false}) {
    session.player = std::make_shared<core::CampaignPlayer>();
    if (taught) session.player->set_tutor_record_shown(tutor_lesson_id::ghost);
    start();
    EXPECT_EQ(lesson(tutor_lesson_id::ghost).enabled(), !taught);
    post(logic::game_action_ghost);
    EXPECT_EQ(lesson(tutor_lesson_id::ghost).teach().size(), taught ? 0u : 1u) << taught;
    EXPECT_TRUE(session.player->tutor_record_shown(tutor_lesson_id::ghost));
    desktop.reset();
  }
}

// The bad-click lesson keeps the click that would cause the first foul while it is untaught,
// and teaches once the meter stands there.
TEST_F(GameLessonsTest, TheBadClickAtTheFoulsEdgeIsNotCountedAndTheLessonTeaches) {
  struct Case {
    float click_error, error_for_foul;
    int clicks_before;
    float fall;  // seconds of play after them: the meter falls by 1 a second
    bool taught;
    bool counted;
  };
  const Case cases[] = {
      {2, 5, 0, 0, false, true},    {2, 5, 1, 0, false, true}, {2, 5, 2, 0, false, false},
      {2, 5, 2, 0, true, true},     {1, 5, 3, 0, false, true}, {1, 5, 4, 0, false, false},
      {2, 5, 2, 1, false, false},   {2, 5, 2, 1.5f, false, true},
  };
  for (const Case& c : cases) {
    config_keys({{"bad_clicks/@click_error", c.click_error}, {"bad_clicks/@error_for_foul", c.error_for_foul}});
    session.player = std::make_shared<core::CampaignPlayer>();
    if (c.taught) session.player->set_tutor_record_shown(tutor_lesson_id::bad_clicks);
    start();
    for (int i = 0; i < c.clicks_before; ++i) desktop->game().bad_clicks_meter().add_bad_click(0, false);
    play(c.fall);
    if (c.fall == 1) ASSERT_FLOAT_EQ(desktop->game().bad_clicks_meter().value(), 3);
    auto click = std::make_shared<logic::GameActionData_BadClick>();
    logic::GameAction action(logic::game_action_bad_click, click);
    desktop->on_game_action(action);
    EXPECT_EQ(click->add_to_meter, c.counted) << c.clicks_before << " " << c.fall << " " << c.taught;
    const TutorTooltips hints = lesson(tutor_lesson_id::bad_clicks).teach();
    EXPECT_EQ(hints.size(), !c.counted ? 1u : 0u);
    if (!hints.empty()) {
      EXPECT_EQ(text_of(*hints[0]), "menu/tutor/bad_clicks");
      EXPECT_TRUE(session.player->tutor_record_shown(tutor_lesson_id::bad_clicks));
    }
    desktop.reset();
  }
}

// The lessons that point at parts of the display give nothing while their part is empty, and
// once it is there and their time has come point at its centre with their mask at the skin's
// place (the bonus task's at the panel's corner); closing marks them taught.
TEST_F(GameLessonsTest, DisplayLessonsPointAtTheirPartOnlyWhenItIsThere) {
  using Part = math::Rect2<int> (*)(Interface&);
  const Part fouls = [](Interface& hud) { return hud.fouls_rect(); };
  const Part clock = [](Interface& hud) { return hud.time_rect(); };
  const Part score = [](Interface& hud) { return hud.score_rect(); };
  const Part hint_box = [](Interface& hud) { return hud.task_list()->hint_image().box(); };
  const Part bonus = [](Interface& hud) { return hud.bonus_task_rect(); };
  struct Case {
    const char* name;
    int id;
    std::function<void(GameLessonsTest&)> setup;
    float seconds;
    const char* text;  // none: no hint
    Part part = nullptr;
    math::Point2<int> region{};  // {-1, -1}: at the part's corner
    const char* mask = nullptr;
  };
  const auto none = [](GameLessonsTest&) {};
  const auto fouls_box = [](GameLessonsTest& t) { t.set_fouls_box(); };
  const auto texts = [](GameLessonsTest& t) { t.set_texts(); };
  const auto hint_image = [](GameLessonsTest& t) { t.set_hint_image_box(); };
  const auto bonus_task = [](GameLessonsTest& t) { t.show_bonus_task(); };
  const char* const ghosts_mask = "data\\Gui\\Images\\ghosts_region_without_dark";
  const char* const time_mask = "data\\Gui\\Images\\game_time_region_without_dark";
  const char* const score_mask = "data\\Gui\\Images\\score_region_without_dark";
  const char* const hint_mask = "data\\Gui\\Images\\task_element_hint_image_region_without_dark";
  const char* const bonus_mask = "data\\Gui\\Images\\bonus_task_region_without_dark";
  const Case cases[] = {
      {"ghosts without a fouls box", tutor_lesson_id::ghosts, none, 100, nullptr},
      {"ghosts before their time", tutor_lesson_id::ghosts, fouls_box, 80, nullptr},
      {"ghosts", tutor_lesson_id::ghosts, fouls_box, 91, "menu/tutor/ghosts", fouls, {52, 2}, ghosts_mask},
      {"time without a clock", tutor_lesson_id::time, none, 100, nullptr},
      {"time before its time", tutor_lesson_id::time, texts, 29, nullptr},
      {"time", tutor_lesson_id::time, texts, 31, "menu/tutor/time", clock, {300, 4}, time_mask},
      {"score without its text", tutor_lesson_id::score, none, 100, nullptr},
      {"score before its time", tutor_lesson_id::score, texts, 59, nullptr},
      {"score", tutor_lesson_id::score, texts, 61, "menu/tutor/score", score, {400, 4}, score_mask},
      {"score without its mask", tutor_lesson_id::score,
       [score_mask](GameLessonsTest& t) {
         t.set_texts();
         t.skin.images.erase(score_mask);
       },
       61, "menu/tutor/score", score, {400, 4}, nullptr},
      {"hint picture without its box", tutor_lesson_id::task_element_hint_image, none, 100, nullptr},
      {"hint picture before its time", tutor_lesson_id::task_element_hint_image, hint_image, 44, nullptr},
      {"hint picture", tutor_lesson_id::task_element_hint_image, hint_image, 46,
       "menu/tutor/TutorLesson_TaskElementHintImage", hint_box, {690, 590}, hint_mask},
      // Entries that are pictures already, or pairs of one kind, never show one in the box.
      {"hint picture over a list of pictures", tutor_lesson_id::task_element_hint_image,
       [](GameLessonsTest& t) { t.set_hint_image_box([] { return std::make_shared<logic::TasksListImages>(); }); }, 46,
       nullptr},
      {"hint picture over a list of pairs", tutor_lesson_id::task_element_hint_image,
       [](GameLessonsTest& t) { t.set_hint_image_box([] { return std::make_shared<logic::TasksListPairs>(); }); }, 46,
       nullptr},
      {"bonus task not shown", tutor_lesson_id::bonus_task, none, 100, nullptr},
      {"bonus task", tutor_lesson_id::bonus_task, bonus_task, 0, "menu/tutor/TutorLesson_BonusTask", bonus, {-1, -1},
       bonus_mask},
      {"tip without a button", tutor_lesson_id::tip, none, 100, nullptr},
  };
  const auto values = skin.values;
  const auto common_values = skin.common.values;
  const auto images = skin.images;
  for (const Case& c : cases) {
    skin.values = values;
    skin.common.values = common_values;
    skin.images = images;
    skin.common.set("menu/game/interface/ghosts/region_without_dark", "position", "52;2");
    skin.common.set("menu/game/interface/time/region_without_dark", "position", "300;4");
    skin.common.set("menu/game/interface/score/region_without_dark", "position", "400;4");
    skin.common.set("menu/tutor/TutorLesson_TaskElementHintImage/region_without_dark", "position", "690;590");
    const auto mask = picture(46, 36);
    for (const char* file : {ghosts_mask, time_mask, score_mask, hint_mask, bonus_mask}) skin.images[file] = mask;
    c.setup(*this);
    start();
    draw_hud();
    play(c.seconds);
    TutorLesson& taught = lesson(c.id);
    logic::test::LogCapture log;
    const TutorTooltips hints = taught.can_teach() ? taught.teach() : TutorTooltips{};
    ASSERT_EQ(hints.size(), c.text != nullptr ? 1u : 0u) << c.name;
    EXPECT_EQ(log.has("region_without_dark.mask"), c.text != nullptr && c.mask == nullptr) << c.name;
    if (c.text != nullptr) {
      const RegionWithoutDark& region = hints[0]->region_without_dark();
      const math::Rect2<int> part = c.part(*desktop->interface_());
      ASSERT_TRUE(part.width() >= 1 && part.height() >= 1) << c.name;
      const math::Point2<int> at = c.region.x >= 0 ? c.region : math::Point2<int>{part.left, part.top};
      EXPECT_EQ(text_of(*hints[0]), c.text);
      EXPECT_EQ(region.x, at.x) << c.name;
      EXPECT_EQ(region.y, at.y) << c.name;
      EXPECT_EQ(region.mask, c.mask != nullptr ? mask : nullptr) << c.name;
      EXPECT_TRUE(points_at(*hints[0], {(part.left + part.right) / 2, (part.top + part.bottom) / 2})) << c.name;
      EXPECT_FALSE(session.player->tutor_record_shown(static_cast<size_t>(c.id))) << c.name;
      hints[0]->on_ok();
      EXPECT_TRUE(session.player->tutor_record_shown(static_cast<size_t>(c.id))) << c.name;
    }
    desktop.reset();
    session.player = std::make_shared<core::CampaignPlayer>();
  }
}

// The game's basic conditions: no live ghost, no object in the separate window, and input.
TEST_F(GameLessonsTest, GameLessonsWaitWhileTheFieldTakesNoInputOrAGhostLivesOrAWindowIsOpen) {
  set_fouls_box();
  start();
  play(100);
  TutorLesson& ghosts = lesson(tutor_lesson_id::ghosts);
  EXPECT_TRUE(ghosts.can_teach());
  desktop->set_game_input(false);
  EXPECT_FALSE(ghosts.can_teach());
  desktop->set_game_input(true);
  auto ghost = std::make_shared<AliveGhost>();
  desktop->add_ghost(ghost);
  EXPECT_FALSE(ghosts.can_teach());
  ghost.reset();
  EXPECT_TRUE(ghosts.can_teach());
  auto box = std::make_shared<logic::DynamicObj>("box", 2);
  desktop->game().set_dyn_obj_in_separate_window(box);
  EXPECT_FALSE(ghosts.can_teach()) << "an object in its own window";
  box.reset();
  EXPECT_TRUE(ghosts.can_teach());
}

// Shown at most three times in all; the fourth time it would teach it marks itself taught.
TEST_F(GameLessonsTest, TheTipTeachesThreeTimesThenMarksItselfTaught) {
  skin.common.set("menu/game", "tip_if_click_on_task_element", "true");
  start();
  TutorLesson& tip = lesson(tutor_lesson_id::tip);
  for (int round = 1; round <= 4; ++round) {
    post(logic::game_action_objs_created);
    play(9);
    EXPECT_TRUE(tip.teach().empty()) << round;
    play(2);
    const TutorTooltips hints = tip.teach();
    ASSERT_EQ(hints.size(), round <= 3 ? 1u : 0u) << round;
    if (!hints.empty()) {
      EXPECT_EQ(text_of(*hints[0]), "menu/tutor/tip");
      hints[0]->on_ok();
    }
  }
  EXPECT_EQ(session.player->tutor_record_show_count(tutor_lesson_id::tip), 3);
  EXPECT_TRUE(session.player->tutor_record_shown(tutor_lesson_id::tip));
}

// The task-list lessons start counting at the level's start, end with a take in their own
// mode only, and there is none for the keys mode.
TEST_F(GameLessonsTest, TaskListLessonsEndWithATakeInTheirMode) {
  start();
  desktop->game().set_play_mode(logic::search_pairs);
  play(5);
  post(logic::game_action_level_started);
  for (int id = tutor_lesson_id::tasks_list_by_title; id <= tutor_lesson_id::tasks_list_by_image; ++id) {
    auto& list = dynamic_cast<TutorLesson_TasksList&>(lesson(id));
    EXPECT_EQ(list.play_mode(), id - 1);
    EXPECT_FLOAT_EQ(list.next_teach_time(), 15.0f);
    // No panel entries yet: nothing to point at.
    EXPECT_TRUE(list.teach().empty());
  }
  EXPECT_THROW(lesson(5), std::logic_error);
  auto take = std::make_shared<logic::GameActionTakeObj>();
  post(logic::game_action_take_obj, take);
  for (int id = tutor_lesson_id::tasks_list_by_title; id <= tutor_lesson_id::tasks_list_by_image; ++id) {
    EXPECT_EQ(lesson(id).enabled(), id != 2) << id;
  }
}

// A lesson's wait past its ends is kept to them: it comes within the hour (1e30 s would never
// come), and never before the level that starts it (a negative or NaN wait).
TEST_F(GameLessonsTest, ALessonsWaitPastItsEndsComesWithinTheHour) {
  start();
  desktop->game().set_play_mode(logic::search_pairs);
  play(5);
  const struct {
    const char* text;
    float wait;
  } cases[] = {{"3600", 3600}, {"3601", 3600}, {"1e30", 3600}, {"0", 0}, {"-1", 0}, {"nan", 0}};
  auto& list = dynamic_cast<TutorLesson_TasksList&>(lesson(tutor_lesson_id::tasks_list_by_title));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    skin.common.set("menu/tutor/TutorLesson_TasksList", "time_to_teach", c.text);
    post(logic::game_action_level_started);
    EXPECT_FLOAT_EQ(list.next_teach_time(), desktop->game().play_time() + c.wait);
  }
}

// A tip button points there with a copy of its picture unveiled; without one the tooltip is
// centred when a click on the task list gives tips, and there is none otherwise. Both at once
// is the skin's fault, reported.
TEST_F(GameLessonsTest, TheTipPointsAtItsButtonOrIsCentredWithoutIt) {
  struct Case {
    bool button;
    bool on_task_element;
    int hints;
    bool reported;
  };
  const Case cases[] = {
      {false, false, 0, false}, {false, true, 1, false}, {true, false, 1, false}, {true, true, 1, true}};
  const std::string root = "menu/game/interface/tip";
  const auto face = picture(40, 30);
  for (const Case& c : cases) {
    skin.buttons.clear();
    if (c.button) {
      for (const char* state : {"/normal", "/active", "/selected", "/buy-normal", "/buy-active", "/buy-selected"})
        skin.buttons[root + state] = face;
      skin.set(root, "position", "500;400");
    }
    skin.common.set("menu/game", "tip_if_click_on_task_element", c.on_task_element ? "true" : "false");
    start();
    logic::test::LogCapture log;
    const TutorTooltips hints = lesson(tutor_lesson_id::tip).teach();
    ASSERT_EQ(hints.size(), static_cast<size_t>(c.hints)) << c.button << c.on_task_element;
    EXPECT_EQ(log.has("!tip_button_exists || !tip_if_click_on_task_element_"), c.reported);
    if (c.hints != 0) {
      EXPECT_EQ(text_of(*hints[0]), "menu/tutor/tip");
      const RegionWithoutDark& region = hints[0]->region_without_dark();
      EXPECT_EQ(region.mask != nullptr, c.button);
      if (c.button) {
        EXPECT_EQ(region.x, 500);
        EXPECT_EQ(region.y, 400);
        EXPECT_NE(region.mask, face) << "a copy";
        EXPECT_EQ(region.mask->Width(), 40);
        EXPECT_TRUE(points_at(*hints[0], {520, 415}));
      }
    }
    desktop.reset();
    session.player = std::make_shared<core::CampaignPlayer>();
  }
}

// The tip's schedule: the level's objects make it wait 10 s, a take or a used tip 180 s (a used
// tip also takes the hint back), and so does closing it.
TEST_F(GameLessonsTest, TheTipWaitsForItsTimesAfterItsActions) {
  skin.common.set("menu/game", "tip_if_click_on_task_element", "true");
  start();
  auto& tip = dynamic_cast<TutorLesson_Tip&>(lesson(tutor_lesson_id::tip));
  struct Step {
    float play;
    int action;  // -1: the hint is closed
    float wait;
  };
  play(1);
  post(logic::game_action_objs_created);
  EXPECT_FLOAT_EQ(tip.next_teach_time(), 11);
  const Step steps[] = {{1, logic::game_action_take_obj, 180}, {181, logic::game_action_tip_used, 180}, {181, -1, 180}};
  for (const Step& s : steps) {
    play(s.play);
    TutorTooltips hints = tip.teach();
    ASSERT_EQ(hints.size(), s.play > 180 ? 1u : 0u) << s.action;
    if (s.action < 0) {
      hints[0]->on_ok();
    } else {
      post(s.action, s.action == logic::game_action_take_obj ? std::make_shared<logic::GameActionTakeObj>() : nullptr);
    }
    EXPECT_FLOAT_EQ(tip.next_teach_time(), desktop->game().play_time() + s.wait) << s.action;
    EXPECT_FALSE(tip.is_tooltip_active()) << s.action;
  }
}

// The task-list lesson points at the panel's elements once the first has fully appeared. After a
// close its own reminder would allow it 3 s later, but the tutor waits more than 10 s since the
// hint ended; it comes back until a take in its mode.
TEST_F(GameLessonsTest, TheTaskListLessonComesBackHeldByTheTutorsInterval) {
  skin.common.set("menu/game/interface/tasks_list/region_without_dark", "position", "600;300");
  skin.set("menu/game/interface/tasks_list", "position", "300;500");
  skin.set("menu/game/interface/tasks_list", "dimensions", "200;100");
  skin.set("menu/game/interface/tasks_list", "elements_interval_y", "4");
  const auto mask = picture(30, 30);
  skin.images["data\\Gui\\Images\\tasks_list_region_without_dark"] = mask;
  session.game_screen = &screen.screen;
  start();
  desktop->game().set_play_mode(logic::by_title);
  Tutor& tutor = *play_field_tutor(*desktop);
  TaskListInterface& panel = *desktop->interface_()->task_list();
  auto& list = dynamic_cast<TutorLesson_TasksList&>(lesson(tutor_lesson_id::tasks_list_by_title));
  play(5);
  post(logic::game_action_level_started);
  panel.elements().emplace_back(panel, 0, 0, 0);
  struct Step {
    float play;
    float alpha;  // of the first element
    bool shown;
  };
  // From the start at 5 s: first after 15 s once the element is opaque; closed at once, so again
  // after 10 s more each time.
  const Step steps[] = {{9.9f, 255, false}, {0.2f, 254, false}, {0, 255, true},  {3.5f, 255, false},
                        {6.4f, 255, false}, {0.3f, 255, true},  {10.2f, 255, true}};
  for (const Step& s : steps) {
    play(s.play);
    panel.elements().back().alpha = s.alpha;
    const size_t before = session.shown.size();
    tutor.update();
    ASSERT_EQ(session.shown.size(), before + (s.shown ? 1 : 0)) << desktop->game().play_time();
    if (!s.shown) continue;
    const TutorTooltip& hint = *session.shown.back().front();
    EXPECT_EQ(text_of(hint), "menu/tutor/search_by_title");
    EXPECT_EQ(hint.region_without_dark().x, 600);
    EXPECT_EQ(hint.region_without_dark().y, 300);
    EXPECT_EQ(hint.region_without_dark().mask, mask);
    const math::Rect2<int> box = panel.elements_out_box();
    EXPECT_TRUE(points_at(hint, {(box.left + box.right) / 2, (box.top + box.bottom) / 2}));
    session.close_hint();
    EXPECT_FLOAT_EQ(list.next_teach_time(), desktop->game().play_time() + 3);
  }
  post(logic::game_action_take_obj, std::make_shared<logic::GameActionTakeObj>());
  EXPECT_FALSE(list.enabled());
  play(20);
  const size_t before = session.shown.size();
  tutor.update();
  EXPECT_EQ(session.shown.size(), before);
}

// The ghost of a foul teaches once; the fairy only while it is wholly on the screen.
TEST_F(GameLessonsTest, TheGhostAndTheFairyTeachOnceSeen) {
  struct Case {
    float x, y;
    bool teaches;
  };
  // The fairy's cell is 30 x 30: wholly inside means 15 <= x <= 1008 and 15 <= y <= 752.
  const Case cases[] = {{500, 400, true},  {14, 400, false},  {15, 400, true},  {1008, 400, true},
                        {1009, 400, false}, {500, 753, false}, {500, 15, true}, {500, 14.5f, false}};
  for (const auto& [name, value] : {std::pair<const char*, const char*>{"speed_average", "200"}, {"num_points", "4"},
                                    {"speed_after_click", "400"}, {"animation_num_rows", "2"},
                                    {"animation_time", "0.5"}}) {
    skin.common.set("menu/game/fairy", name, value);
  }
  skin.images["data/gui/images/fairy_hint"] = picture(30, 60);
  const auto light = picture(80, 80);
  skin.images["data/gui/images/fairy_hint_light"] = light;
  for (const Case& c : cases) {
    session.player = std::make_shared<core::CampaignPlayer>();
    start();
    TutorLesson& fairy = lesson(tutor_lesson_id::fairy);
    EXPECT_TRUE(fairy.teach().empty());
    auto renderer = std::make_shared<FairyRenderer>(desktop.get());
    renderer->set_position({c.x, c.y});
    ASSERT_EQ(renderer->width(), 30);
    ASSERT_EQ(renderer->height(), 30);
    post(logic::game_action_fairy, std::make_shared<GameActionData_Fairy>(renderer));
    const TutorTooltips hints = fairy.teach();
    ASSERT_EQ(hints.size(), c.teaches ? 1u : 0u) << c.x << " " << c.y;
    EXPECT_EQ(session.player->tutor_record_shown(tutor_lesson_id::fairy), c.teaches);
    if (c.teaches) {
      EXPECT_EQ(text_of(*hints[0]), "menu/tutor/fairy");
      EXPECT_EQ(hints[0]->region_without_dark().x, static_cast<int>(c.x) - 40);
      EXPECT_EQ(hints[0]->region_without_dark().mask, light);
    }
    renderer.reset();
    EXPECT_TRUE(fairy.teach().empty());
    desktop.reset();
  }
  start();
  TutorLesson& ghost = lesson(tutor_lesson_id::ghost);
  EXPECT_TRUE(ghost.teach().empty());
  post(logic::game_action_ghost);
  const TutorTooltips hints = ghost.teach();
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_EQ(text_of(*hints[0]), "menu/tutor/ghost");
  EXPECT_FALSE(ghost.enabled());
}

// The compound-object and lighting lessons are fed but never teach.
TEST_F(GameLessonsTest, TheCompoundAndLightingLessonsNeverTeach) {
  start();
  post(logic::game_action_objs_created);
  play(1000);
  for (const int id : {tutor_lesson_id::compound_obj, tutor_lesson_id::lighting_obj}) {
    EXPECT_TRUE(lesson(id).teach().empty()) << id;
  }
  EXPECT_THROW(dynamic_cast<TutorLesson_CompoundObj&>(lesson(tutor_lesson_id::compound_obj)).make_hints(),
               std::exception);
  EXPECT_THROW(dynamic_cast<TutorLesson_LightingObj&>(lesson(tutor_lesson_id::lighting_obj)).make_hints(),
               std::exception);
}

}  // namespace
}  // namespace varok::game::gui

namespace varok::game::gui {
namespace {

// A scene with the candle set: the candle, the matches and a candlestick shown without and with
// its candle; the tutor is the play field's, with the test session's bus.
class CandleLessonsTest : public test::SceneLevelTest {
 protected:
  CandleLessonsTest() {
    skin.values["menu/tutor/TutorLesson_Score/@time_to_teach"] = "60";
    for (const char* name : {"candle", "matches", "stick_empty", "stick_lit"}) add_object_data(name, 0xff806040u);
    auto& presentations = level.data->presentations;
    presentations[StrDup("candle")]->keys.add("fire");
    presentations[StrDup("candle")]->light_source = std::make_shared<logic::presentation_data::LightSource>();
    presentations[StrDup("matches")]->keys.add("fire");
    presentations[StrDup("stick_lit")]->light_source = std::make_shared<logic::presentation_data::LightSource>();
    auto stick = std::make_shared<logic::StaticObjData>();
    stick->name = StrDup("candlestick");
    stick->states = {logic::ObjState{StrDup("stick_empty"), {}}, logic::ObjState{StrDup("stick_lit"), {}}};
    level.data->objs[StrDup("candlestick")] = stick;
    candle = place("candle", 100, 100);
    place("matches", 200, 100);
    candlestick = place("candlestick", 300, 100);
    frame(0.01f);
  }
  void post(int id, std::shared_ptr<logic::GameActionData> data = nullptr) {
    logic::GameAction action(id, std::move(data));
    session.bus.send(action);
  }
  TutorLesson& lesson(Tutor& tutor, int id) {
    for (const auto& l : tutor.lessons()) {
      if (l->lesson_id() == id) return *l;
    }
    throw std::logic_error("no lesson " + std::to_string(id));
  }

  // A task list of three entries, the first `inside` of them in the chest; the names end in the tag.
  std::vector<std::shared_ptr<logic::MaterialObj>> list_entries(const std::shared_ptr<logic::DynamicObj>& chest,
                                                                int inside, const std::string& tag) {
    std::vector<std::shared_ptr<logic::MaterialObj>> entries;
    auto list = std::make_shared<logic::TasksListGroups>();
    for (int i = 0; i < 3; ++i) {
      const std::string name = "entry" + std::to_string(i) + "_" + tag;
      add_object_data(name, 0xff204060u);
      logic::ObjKeys keys;
      keys.add("k" + name);
      level.data->presentations[StrDup(name)]->keys = keys;
      auto obj = place(name, 40.0f * static_cast<float>(i), 300);
      if (i < inside) obj->set_parent(chest, {obj->drawing_params()});
      list->add_group(name, keys, 1);
      entries.push_back(obj);
    }
    list->set_output_group_size(3);
    level.game.set_task_list(list);
    list->fill_output_group();
    return entries;
  }

  varok::game::test::FakeTutorSession session;
  std::shared_ptr<logic::MaterialObj> candle;
  std::shared_ptr<logic::MaterialObj> candlestick;
};

// The candle and the match teach at once; the candlestick only for the step the player can do
// with what is held: the candle into the empty one, the match to the one with its candle.
TEST_F(CandleLessonsTest, TheCandlestickLessonFollowsItsPresentationAndTheItemsHeld) {
  struct Case {
    int id;
    bool with_candle;
    std::vector<std::string> held;
    const char* text;  // none: no hint
  };
  const Case cases[] = {
      {tutor_lesson_id::candle, false, {}, "menu/tutor/candle"},
      {tutor_lesson_id::match, false, {}, "menu/tutor/match"},
      {tutor_lesson_id::candlestick, false, {}, nullptr},
      {tutor_lesson_id::candlestick, false, {"matches"}, nullptr},
      {tutor_lesson_id::candlestick, false, {"candle"}, "menu/tutor/candlestick"},
      {tutor_lesson_id::candlestick, true, {"candle"}, nullptr},
      {tutor_lesson_id::candlestick, true, {"matches"}, "menu/tutor/candlestick_with_candle"},
  };
  for (const Case& c : cases) {
    candlestick->set_state_index(c.with_candle ? 1 : 0);
    level.game.items() = {};
    for (const std::string& item : c.held) level.game.add_item(item);
    frame(0.01f);
    Tutor tutor(session, host);
    post(logic::game_action_objs_created);
    const TutorTooltips hints = lesson(tutor, c.id).teach();
    ASSERT_EQ(hints.size(), c.text != nullptr ? 1u : 0u) << c.id << " " << c.with_candle;
    if (c.text == nullptr) continue;
    EXPECT_EQ(text_of(*hints[0]), c.text);
    ASSERT_NE(hints[0]->region_without_dark().mask, nullptr);
    EXPECT_EQ(hints[0]->region_without_dark().mask->Width(), 20);
  }
}

// Closing reminds after 3 s of play; a compound change of the target takes the hint back without
// moving that; taking the object ends the lesson.
TEST_F(CandleLessonsTest, TheCandleLessonRemindsUntilTheCandleIsTaken) {
  Tutor tutor(session, host);
  post(logic::game_action_objs_created);
  auto& lesson_candle = dynamic_cast<TutorLesson_Obj&>(lesson(tutor, tutor_lesson_id::candle));
  EXPECT_EQ(lesson_candle.target(), candle);
  TutorTooltips hints = lesson_candle.teach();
  ASSERT_EQ(hints.size(), 1u);
  hints[0]->on_ok();
  EXPECT_FLOAT_EQ(lesson_candle.next_teach_time(), level.game.play_time() + 3);
  EXPECT_TRUE(lesson_candle.teach().empty());
  frame(3.0f);
  hints = lesson_candle.teach();
  ASSERT_EQ(hints.size(), 1u);
  const float next = lesson_candle.next_teach_time();
  logic::CompoundObj compound;
  compound.set_obj_data_name(StrDup("candle"));
  auto changed = std::make_shared<logic::GameActionCompoundObjChanged>();
  changed->obj = &compound;
  post(logic::game_action_compound_obj_changed, changed);
  EXPECT_FALSE(lesson_candle.is_tooltip_active());
  EXPECT_FLOAT_EQ(lesson_candle.next_teach_time(), next) << "no reminder moved";
  auto take = std::make_shared<logic::GameActionTakeObj>();
  take->obj = candle.get();
  post(logic::game_action_take_obj, take);
  EXPECT_FALSE(lesson_candle.enabled());
  EXPECT_TRUE(session.player->tutor_record_shown(tutor_lesson_id::candle));
}

// The chest lesson waits while no entry of the task list lies inside a dynamic object, teaches at
// once when every entry does, and after 30 s of play when some do; opening the chest ends it.
TEST_F(CandleLessonsTest, TheChestLessonWaitsForEntriesInsideDynamicObjects) {
  struct Case {
    int inside;
    float wait;
  };
  const Case cases[] = {{0, std::numeric_limits<float>::infinity()}, {1, 30}, {2, 30}, {3, 0}};
  for (const Case& c : cases) {
    auto chest = std::make_shared<logic::DynamicObj>("chest", 2);
    level.game.add_obj(chest);
    list_entries(chest, c.inside, std::to_string(c.inside));
    Tutor tutor(session, host);
    auto& dyn_obj = dynamic_cast<TutorLesson_DynObj&>(lesson(tutor, tutor_lesson_id::dyn_obj));
    post(logic::game_action_objs_created);
    EXPECT_EQ(dyn_obj.target(), chest) << "the level's leading enabled dynamic object";
    EXPECT_FLOAT_EQ(dyn_obj.next_teach_time(), level.game.play_time() + c.wait) << c.inside;
    auto opened = std::make_shared<logic::GameActionData_DynObj>();
    opened->obj = chest;
    post(logic::game_action_dyn_obj_state_changed, opened);
    EXPECT_FALSE(dyn_obj.enabled());
    session.player = std::make_shared<core::CampaignPlayer>();
  }
}

// When the task list changes the lesson counts again: from none inside it waits 30 s, more
// inside keeps its time until all are, and none inside puts it off for good. A chest marked as
// the one to open becomes its target.
TEST_F(CandleLessonsTest, TheChestLessonCountsAgainWhenTheListChanges) {
  struct Case {
    int inside, then;
    float wait;  // from the change
  };
  const float never = std::numeric_limits<float>::infinity();
  const Case cases[] = {{0, 1, 30}, {1, 2, 25}, {1, 3, 0}, {3, 0, never}, {0, 0, never}};
  for (const Case& c : cases) {
    auto chest = std::make_shared<logic::DynamicObj>("chest", 2);
    level.game.add_obj(chest);
    const std::string tag = "c" + std::to_string(c.inside) + std::to_string(c.then);
    const auto entries = list_entries(chest, c.inside, tag);
    Tutor tutor(session, host);
    auto& dyn_obj = dynamic_cast<TutorLesson_DynObj&>(lesson(tutor, tutor_lesson_id::dyn_obj));
    post(logic::game_action_objs_created);
    level.game.update(5);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (static_cast<int>(i) < c.then)
        entries[i]->set_parent(chest, {entries[i]->drawing_params()});
      else
        entries[i]->set_parent(nullptr, {});
    }
    post(logic::game_action_output_group_changed);
    EXPECT_FLOAT_EQ(dyn_obj.next_teach_time(), level.game.play_time() + c.wait) << c.inside << " " << c.then;
    auto marked = std::make_shared<logic::GameActionData_DynObj>();
    auto other = std::make_shared<logic::DynamicObj>("other_" + tag, 2);
    marked->obj = other;
    post(logic::game_action_dyn_obj_enabled, marked);
    EXPECT_EQ(dyn_obj.target(), other);
  }
}

// Once every entry waits inside it, the chest lesson points at the chest's hit box with the
// chest's picture unveiled where it is drawn and a light spot there; closing reminds after 30 s.
TEST_F(CandleLessonsTest, TheChestLessonPointsAtTheChest) {
  auto record = std::make_shared<logic::DynamicObjData>();
  record->name = StrDup("chest");
  level.data->objs[StrDup("chest")] = record;
  add_object_data("chest_shut", 0xff603010u, 40, 30);
  auto chest = std::make_shared<logic::DynamicObj>("chest", 0);
  chest->set_obj_data_name(StrDup("chest"));
  std::vector<logic::DynObjState> states(2);
  for (logic::DynObjState& state : states) {
    state.presentation = StrDup("chest_shut");
    state.drawing_params = logic::Position(0, 0, {400, 420}, 1, true);
  }
  chest->set_states(states);
  logic::ObjCreationData creation;
  creation.positions = {states[0].drawing_params};
  chest->set_creation_data(creation);
  level.game.add_obj(chest);
  host.create_obj_renderers();
  list_entries(chest, 3, "hint");
  frame(0.01f);
  Tutor tutor(session, host);
  auto& dyn_obj = dynamic_cast<TutorLesson_DynObj&>(lesson(tutor, tutor_lesson_id::dyn_obj));
  post(logic::game_action_objs_created);
  ASSERT_EQ(dyn_obj.target(), chest);
  ASSERT_TRUE(chest->shape() && chest->shape()->is_ready());
  const TutorTooltips hints = dyn_obj.teach();
  ASSERT_EQ(hints.size(), 1u);
  const TutorTooltip& hint = *hints[0];
  EXPECT_EQ(text_of(hint), "menu/tutor/dyn_obj");
  EXPECT_EQ(hint.region_without_dark().x, 400);
  EXPECT_EQ(hint.region_without_dark().y, 420);
  ASSERT_NE(hint.region_without_dark().mask, nullptr);
  EXPECT_EQ(hint.region_without_dark().mask->Width(), 40);
  const logic::RectF box = chest->shape()->box();
  const math::Point2<int> centre{(static_cast<int>(box.left) + static_cast<int>(box.right)) / 2,
                                 (static_cast<int>(box.top) + static_cast<int>(box.bottom)) / 2};
  EXPECT_EQ(centre, (math::Point2<int>{420, 435}));
  EXPECT_TRUE(points_at(hint, centre));
  EXPECT_EQ(host.lighting().light_spots(), std::vector<math::Point2<int>>{centre});
  EXPECT_TRUE(dyn_obj.teach().empty()) << "one hint at a time";
  hints[0]->on_ok();
  EXPECT_TRUE(host.lighting().light_spots().empty());
  EXPECT_FLOAT_EQ(dyn_obj.next_teach_time(), level.game.play_time() + 30);
}

}  // namespace
}  // namespace varok::game::gui
