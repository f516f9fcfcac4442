// The play field's lessons in the real program, headless on the software path: a new player in
// the garden is shown the task list with the panel unveiled, then, after quick bad clicks, the
// bad-clicks lesson, and never the candle's, as the garden's candle only burns there; the same
// player's next run shows neither. In the cellar, whose dark corners want the candle, the candle
// lesson once closed stays away a minute.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/Session.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/HudInterface.h"
#include "Gui/play/TaskElementHintImage.h"
#include "Gui/play/TaskListInterface.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "Gui/tutor/Tutor.h"
#include "Gui/tutor/TutorGameLessons.h"
#include "Gui/tutor/TutorTooltip.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "logic/LogCapture.h"
#include "logic/MaterialObj.h"
#include "logic/TaskElementResolution.h"
#include "logic/TaskList.h"
#include "main/EmptyScreen.h"
#include "main/GameScreen.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Statics.h"
#include "support/GameProgram.h"
#include "support/LevelObjects.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
namespace lesson_id = varok::game::tutor_lesson_id;

constexpr const char16_t* kTasksList = u"Here is your task list. Find the objects it names in the picture.";
constexpr const char16_t* kBadClicks = u"Careless clicks are punished: click only on what you are looking for.";
constexpr const char16_t* kCandle = u"Take the candle: it will light up the dark corners.";

class GameTutorTest : public testing_support::SoftwareGameRun {
 protected:
  GameTutorTest() { play_field_lessons_taught = false; }
  static uint32_t At(int x, int y) { return static_cast<uint32_t>((y << 16) | x); }

  gui::GameScreen* ToGarden(testing_support::ProgramInItsFolder& app) { return ToLevel(app, '2'); }
  // The demo level of the developer key, started from the map.
  gui::GameScreen* ToLevel(testing_support::ProgramInItsFolder& app, char key) {
    PastTheLogos(app);
    window = app.GetMainWindow();
    screens = app.game_screen_system();
    StartDemoLevel(app, key);
    Step(app, 2);
    shown.clear();
    return dynamic_cast<gui::GameScreen*>(screens->top_screen());
  }
  gui::EmptyScreen* Veil() const { return dynamic_cast<gui::EmptyScreen*>(screens->top_screen()); }
  static std::u16string Text(const gui::EmptyScreen& veil) { return veil.tooltips().front()->text_control().text(); }
  void PressOk(gui::EmptyScreen& veil) {
    const varok::gleam::ImageTextPushButton& ok = veil.tooltips().front()->ok_button();
    const varok::math::Point2<int> at = ok.absolute_position();
    const int x = at.x + ok.dimensions().width / 2;
    const int y = at.y + ok.dimensions().height / 2;
    platform::send_message(window, platform::WM_MOUSEMOVE, 0, At(x, y));
    platform::send_message(window, platform::WM_LBUTTONDOWN, 1, At(x, y));
    platform::send_message(window, platform::WM_LBUTTONUP, 0, At(x, y));
  }
  // Plays until `done` or a veil with the text shows (returned); the other lessons that come
  // meanwhile (the tip's) are noted and closed.
  gui::EmptyScreen* PlayUntil(testing_support::ProgramInItsFolder& app, const std::function<bool()>& done,
                              const std::u16string& wanted = u"") {
    for (int frame = 0; frame < 3000 && !done(); ++frame) {
      Update(app);
      gui::EmptyScreen* veil = Veil();
      if (veil == nullptr) continue;
      app.DrawFrame();
      if (!wanted.empty() && Text(*veil) == wanted) return veil;
      shown.push_back(Text(*veil));
      PressOk(*veil);
      Step(app, 2);
    }
    return nullptr;
  }
  // Clicks on the open sky, one a frame: each one a bad click.
  void BadClicks(testing_support::ProgramInItsFolder& app, gui::GameDesktop& desktop, int count) {
    desktop.set_cursor_pos({512, 20});
    for (int i = 0; i < count; ++i) {
      desktop.on_select_press();
      Step(app);
    }
  }
  // The pixels of the part that the veil darkens: outside the mask or where it is not opaque.
  static int Darkened(const gui::RegionWithoutDark& region, const varok::math::Rect2<int>& part) {
    Gleam::MemoryImage& mask = *region.mask;
    int dark = 0;
    for (int y = part.top; y < part.bottom; ++y) {
      for (int x = part.left; x < part.right; ++x) {
        const int mx = x - region.x;
        const int my = y - region.y;
        const bool inside = mx >= 0 && my >= 0 && mx < mask.Width() && my < mask.Height();
        if (!inside || (mask.GetBits()[static_cast<size_t>(my * mask.Width() + mx)] >> 24) != 0xFF) ++dark;
      }
    }
    return dark;
  }
  // The part clear of the veil, or a failure that says where the mask stood.
  static void ExpectClear(const gui::RegionWithoutDark& region, const varok::math::Rect2<int>& part,
                          const std::string& key) {
    ASSERT_NE(region.mask, nullptr) << key;
    EXPECT_GT(part.width(), 0) << key;
    EXPECT_EQ(Darkened(region, part), 0)
        << key << ": the part (" << part.left << ", " << part.top << ")-(" << part.right << ", " << part.bottom
        << ") under the mask at (" << region.x << ", " << region.y << ") of " << region.mask->Width() << " x "
        << region.mask->Height();
  }
  // The tip's lesson clears the tip button by the button's own picture, where it stands.
  static void ExpectTheTipButtonsPicture(const gui::RegionWithoutDark& region, const gui::Interface& hud) {
    const varok::math::Rect2<int> button = hud.tip_button_rect();
    EXPECT_EQ(region.x, button.left);
    EXPECT_EQ(region.y, button.top);
    ASSERT_NE(region.mask, nullptr);
    EXPECT_EQ(region.mask->Width(), button.width());
    EXPECT_EQ(region.mask->Height(), button.height());
  }
  std::shared_ptr<varok::game::core::CampaignPlayer> Player() const {
    return screens->session_controller()->session()->campaign_player();
  }

  Gleam::WindowHandle window{};
  gui::ScreenSystem* screens = nullptr;
  std::vector<std::u16string> shown;
};

TEST_F(GameTutorTest, ANewPlayerIsShownTheTaskListThenTheBadClicksOnce) {
  {
    testing_support::ProgramInItsFolder app;
    gui::GameScreen* game = ToGarden(app);
    ASSERT_NE(game, nullptr);
    varok::game::logic::Game& level = game->desktop().game();
    varok::game::Tutor& tutor = *varok::game::play_field_tutor(game->desktop());
    varok::game::logic::test::LogCapture log;
    gui::EmptyScreen* veil = PlayUntil(app, [&] { return level.play_time() > 30; }, kTasksList);
    ASSERT_NE(veil, nullptr) << "the task-list lesson comes 10 s into the level";
    EXPECT_GE(level.play_time(), 10.0f);
    ASSERT_EQ(veil->tooltips().size(), 1u);
    const gui::TutorTooltip& hint = *veil->tooltips()[0];
    EXPECT_EQ(hint.region_without_dark().x, 16);
    EXPECT_EQ(hint.region_without_dark().y, 588);
    ASSERT_NE(hint.region_without_dark().mask, nullptr);
    EXPECT_EQ(hint.region_without_dark().mask->Width(), 336);
    Step(app);
    ExpectGolden(Area{"tutor_garden_tasks_list", 0, 0, kWidth, kHeight});
    PressOk(*veil);
    Step(app, 2);
    ASSERT_EQ(screens->top_screen(), game);
    // The hint paused the level, so the tutor was not asked while it showed; the skin's missing
    // tooltip font is an ordinary choice, not an error.
    EXPECT_FALSE(log.has("!m_hint_exists")) << log.text();
    EXPECT_FALSE(log.has("Font resource not found")) << log.text();
    // Its own reminder allows it a minute later.
    const float closed = level.play_time();
    veil = PlayUntil(app, [&] { return level.play_time() > closed + 80; }, kTasksList);
    ASSERT_NE(veil, nullptr) << "the task-list lesson comes back until a take";
    EXPECT_GE(level.play_time(), closed + 59.9f) << "held by the reminder";
    PressOk(*veil);
    Step(app, 2);
    // A take in the level's mode ends the task-list lesson for good.
    const std::shared_ptr<varok::game::logic::TaskList> list = level.task_list();
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->output_group(0).empty());
    varok::game::logic::take_task_element(level, *list, *list->output_group(0).begin());
    Step(app, 2);
    EXPECT_TRUE(Player()->tutor_record_shown(lesson_id::tasks_list_by_title));

    // No lesson for 10 s after a hint: the clicks come just before that ends, so that the meter
    // still stands at the foul's edge when the bad-clicks lesson is asked.
    PlayUntil(app, [&] { return !tutor.hint_exists() && tutor.time_since_last_hint() > 9.6f; });
    const int fouls = level.campaign_data() != nullptr ? level.fouls_left() : 0;
    BadClicks(app, game->desktop(), 3);
    EXPECT_GE(level.bad_clicks_meter().value(), 3.0f) << "the third click is not counted";
    EXPECT_LT(level.bad_clicks_meter().value(), 5.0f);
    veil = PlayUntil(app, [&] { return tutor.time_since_last_hint() > 11; }, kBadClicks);
    ASSERT_NE(veil, nullptr);
    if (level.campaign_data() != nullptr) EXPECT_EQ(level.fouls_left(), fouls) << "no foul";
    Step(app);
    ExpectGolden(Area{"tutor_garden_bad_clicks", 0, 0, kWidth, kHeight});
    PressOk(*veil);
    Step(app, 2);
    EXPECT_EQ(screens->top_screen(), game);
    EXPECT_TRUE(Player()->tutor_record_shown(lesson_id::bad_clicks));
    for (const std::u16string& text : shown) {
      EXPECT_NE(text, kBadClicks);
      EXPECT_NE(text, kCandle) << "the garden's candle is no part of its task";
    }
    app.Shutdown();
  }
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = ToGarden(app);
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(Player()->tutor_record_shown(lesson_id::bad_clicks)) << "the records were kept";
  varok::game::logic::Game& level = game->desktop().game();
  varok::game::Tutor& tutor = *varok::game::play_field_tutor(game->desktop());
  PlayUntil(app, [&] { return level.play_time() > 12; });
  PlayUntil(app, [&] { return !tutor.hint_exists() && tutor.time_since_last_hint() > 9.6f; });
  for (int i = 0; i < 3 && level.bad_clicks_meter().value() < 3.0f; ++i) BadClicks(app, game->desktop(), 1);
  EXPECT_GE(level.bad_clicks_meter().value(), 3.0f) << "where the untaught lesson would teach";
  const float clicked = level.play_time();
  PlayUntil(app, [&] { return level.play_time() > clicked + 1; });
  for (const std::u16string& text : shown) {
    EXPECT_NE(text, kTasksList);
    EXPECT_NE(text, kBadClicks);
  }
}

// A lesson whose time comes while the player holds the button down (a drag, a click under way)
// waits for the release: it never takes the pointer out of the player's hand.
TEST_F(GameTutorTest, NoLessonOpensWhileTheButtonIsHeld) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = ToGarden(app);
  ASSERT_NE(game, nullptr);
  varok::game::logic::Game& level = game->desktop().game();
  platform::send_message(window, platform::WM_MOUSEMOVE, 0, At(512, 20));
  platform::send_message(window, platform::WM_LBUTTONDOWN, 1, At(512, 20));
  for (int frame = 0; frame < 3000 && level.play_time() < 30; ++frame) {
    Step(app);
    ASSERT_EQ(Veil(), nullptr) << "a lesson opened under the held button at " << level.play_time() << " s";
  }
  EXPECT_GE(level.play_time(), 30.0f) << "past the task list's time to teach";
  platform::send_message(window, platform::WM_LBUTTONUP, 0, At(512, 20));
  UpdateWhile(app, 20, [&] { return Veil() == nullptr; });
  ASSERT_NE(Veil(), nullptr) << "let go, the lesson comes";
  EXPECT_EQ(Text(*Veil()), kTasksList);
}

// A lesson that opens just as the player clicks on the scene takes that click, but only to close:
// the click goes on to the scene, where the thing clicked is found.
TEST_F(GameTutorTest, AClickOnTheVeilClosesTheLessonAndReachesTheScene) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = ToGarden(app);
  ASSERT_NE(game, nullptr);
  varok::game::logic::Game& level = game->desktop().game();
  gui::EmptyScreen* veil = PlayUntil(app, [&] { return level.play_time() > 30; }, kTasksList);
  ASSERT_NE(veil, nullptr) << "the task list is taught";
  const std::shared_ptr<varok::game::logic::TaskList> task = level.task_list();
  ASSERT_NE(task, nullptr);
  // A thing the list shows, where the scene shows it, clear of the panels above and below.
  std::optional<varok::math::Point2<int>> at;
  for (uint32_t element : task->output_group(0)) {
    for (const auto& variant : varok::game::logic::task_element_objs_variants(level, *task, element)) {
      if (variant.empty() || variant.front().kind != varok::game::logic::task_element_obj_take) continue;
      const std::optional<varok::math::Point2<int>> point = testing_support::VisiblePoint(*variant.front().obj);
      if (point && point->y > 200 && point->y < 540) at = point;
    }
    if (at) break;
  }
  ASSERT_TRUE(at) << "a sought object shows";
  const uint32_t left = task->elements_left();
  Click(app, at->x, at->y);
  UpdateWhile(app, 10, [&] { return Veil() != nullptr; });

  EXPECT_EQ(Veil(), nullptr) << "the click closed the lesson";
  Step(app, 4);
  EXPECT_EQ(task->elements_left(), left - 1u) << "and found the object it was made on";
  EXPECT_TRUE(Player()->tutor_record_shown(lesson_id::tasks_list_by_title)) << "the lesson counts as taught";
}

// The time lesson says what the clock shows, the whole campaign's play time, and promises no
// bonus for speed: no result of a level pays one (its bonuses are for careful clicks and for
// finding without tips).
TEST_F(GameTutorTest, TheTimeLessonTellsWhatTheClockShows) {
  testing_support::ProgramInItsFolder app;
  PastTheLogos(app);
  window = app.GetMainWindow();
  screens = app.game_screen_system();
  // An hour of the campaign played before the garden.
  Player()->campaign_progress()->add_play_time(3600);
  StartDemoLevel(app, '2');
  Step(app, 2);
  auto* game = dynamic_cast<gui::GameScreen*>(screens->top_screen());
  ASSERT_NE(game, nullptr);
  varok::game::logic::Game& level = game->desktop().game();
  gui::EmptyScreen* veil =
      PlayUntil(app, [&] { return level.play_time() > 60; },
                u"Here is your play time, counted over the whole campaign. Careful clicks and finding without tips "
                u"earn the bonuses.");
  ASSERT_NE(veil, nullptr) << "the time lesson comes within a minute";
  const std::u16string clock = game->desktop().interface_()->time_text();
  EXPECT_EQ(clock.substr(0, 3), u"01:") << "the clock counts the campaign's hour, not the level's minute";
  EXPECT_EQ(Text(*veil).find(u"faster"), std::u16string::npos);
}

// Each lesson of the head-up display leaves clear what it points at: every pixel of the part as
// it is drawn lies where the veil's mask is opaque (the tip's lesson clears the tip button by the
// button's own picture). The score stands at five digits, wider than any level of the demo makes.
TEST_F(GameTutorTest, EveryLessonOfTheDisplayLeavesWhatItPointsAtClear) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = ToGarden(app);
  ASSERT_NE(game, nullptr);
  varok::game::logic::Game& level = game->desktop().game();
  const gui::Interface& hud = *game->desktop().interface_();
  varok::game::core::CampaignProgressBase& progress = *Player()->campaign_progress();
  progress.inc_score(12345 - progress.score(varok::game::logic::location_level), varok::game::logic::score_coin);
  varok::gleam::SkinAccess& texts = varok::gleam::skin_access();
  struct Lesson {
    const char* key;
    std::function<varok::math::Rect2<int>()> part;
    bool seen = false;
  };
  std::vector<Lesson> lessons = {
      {"menu/tutor/search_by_title", [&] { return hud.task_list()->elements_out_box(); }},
      {"menu/tutor/time", [&] { return hud.time_rect(); }},
      {"menu/tutor/score", [&] { return hud.score_rect(); }},
      {"menu/tutor/ghosts", [&] { return hud.fouls_rect(); }},
      {"menu/tutor/TutorLesson_TaskElementHintImage", [&] { return hud.task_list()->hint_image().box(); }},
  };
  bool tip_seen = false;
  for (int frame = 0; frame < 12000 && level.play_time() < 100; ++frame) {
    Update(app);
    gui::EmptyScreen* veil = Veil();
    if (veil == nullptr) continue;
    app.DrawFrame();
    const gui::TutorTooltip& hint = *veil->tooltips().front();
    const gui::RegionWithoutDark& region = hint.region_without_dark();
    const std::u16string text = Text(*veil);
    if (text == texts.text("menu/tutor/tip")) {
      tip_seen = true;
      ExpectTheTipButtonsPicture(region, hud);
    }
    for (Lesson& lesson : lessons) {
      if (text != texts.text(lesson.key)) continue;
      lesson.seen = true;
      ExpectClear(region, lesson.part(), lesson.key);
    }
    PressOk(*veil);
    Step(app, 2);
  }
  EXPECT_TRUE(tip_seen);
  for (const Lesson& lesson : lessons) EXPECT_TRUE(lesson.seen) << lesson.key;
  EXPECT_EQ(hud.score_text(), u"Score: 12345");
}

// In every scene of the demo, met by a new player, each lesson of the display lights what its
// words name, clear of the veil: the task list, the clock, the score, the ghosts, the tip button
// and the box where the entry under the resting pointer shows what it looks like. That last lesson
// comes only where an entry can show its picture, and there resting the pointer on an entry shows
// it in the lit box; a list of pictures or of pairs shows none, and the lesson waits.
TEST_F(GameTutorTest, EveryLessonOfEveryDemoSceneLightsWhatItNames) {
  for (const char key : std::string("12345678")) {
    SCOPED_TRACE(DemoLevelOfKey(key));
    testing_support::ProgramInItsFolder app;
    PastTheLogos(app);
    window = app.GetMainWindow();
    screens = app.game_screen_system();
    // Each scene as a new player meets it: every lesson untaught.
    Player()->set_tutor_records({});
    StartDemoLevel(app, key);
    Step(app, 2);
    auto* game = dynamic_cast<gui::GameScreen*>(screens->top_screen());
    ASSERT_NE(game, nullptr);
    varok::game::logic::Game& level = game->desktop().game();
    const gui::Interface& hud = *game->desktop().interface_();
    gui::TaskListInterface& panel = *hud.task_list();
    varok::gleam::SkinAccess& texts = varok::gleam::skin_access();
    const std::string hint_image_key = "menu/tutor/TutorLesson_TaskElementHintImage";
    const std::vector<std::pair<std::string, std::function<varok::math::Rect2<int>()>>> parts = {
        {"menu/tutor/search_by_title", [&] { return panel.elements_out_box(); }},
        {"menu/tutor/search_by_image", [&] { return panel.elements_out_box(); }},
        {"menu/tutor/search_by_keys", [&] { return panel.elements_out_box(); }},
        {"menu/tutor/search_pairs", [&] { return panel.elements_out_box(); }},
        {"menu/tutor/search_differences", [&] { return panel.elements_out_box(); }},
        {"menu/tutor/time", [&] { return hud.time_rect(); }},
        {"menu/tutor/score", [&] { return hud.score_rect(); }},
        {"menu/tutor/ghosts", [&] { return hud.fouls_rect(); }},
        {hint_image_key, [&] { return panel.hint_image().box(); }},
    };
    bool hint_image_taught = false;
    for (int frame = 0; frame < 12000 && level.play_time() < 60; ++frame) {
      Update(app);
      gui::EmptyScreen* veil = Veil();
      if (veil == nullptr) continue;
      app.DrawFrame();
      const gui::RegionWithoutDark& region = veil->tooltips().front()->region_without_dark();
      const std::u16string text = Text(*veil);
      if (text == texts.text("menu/tutor/tip")) ExpectTheTipButtonsPicture(region, hud);
      for (const auto& [text_key, part_of] : parts) {
        if (text != texts.text(text_key)) continue;
        hint_image_taught = hint_image_taught || text_key == hint_image_key;
        ExpectClear(region, part_of(), text_key);
      }
      PressOk(*veil);
      Step(app, 2);
    }
    EXPECT_EQ(hint_image_taught, panel.hint_image().shows_pictures()) << "the hint picture's lesson where it shows";
    if (!panel.hint_image().shows_pictures()) continue;
    // The pointer rests on the first entry that stands in the list: its picture fades in, inside
    // the box the lesson lit.
    const varok::math::Rect2<int> list = panel.elements_out_box();
    std::optional<varok::math::Point2<int>> entry;
    for (int y = list.top; y < list.bottom && !entry; y += 4)
      for (int x = list.left; x < list.right && !entry; x += 4)
        if (const gui::TaskElementInterface* at = panel.element_at({static_cast<float>(x), static_cast<float>(y)});
            at != nullptr && !panel.is_element_done(*at))
          entry = varok::math::Point2<int>{x, y};
    ASSERT_TRUE(entry.has_value()) << "an entry to rest on";
    game->desktop().set_cursor_pos(*entry);
    Step(app, 30);
    ASSERT_NE(panel.hint_image().shown_picture(), nullptr) << "the entry's picture";
    const varok::math::Point2<int> at = panel.hint_image().place_of(*panel.hint_image().shown_picture());
    const varok::math::Rect2<int> box = panel.hint_image().box();
    EXPECT_GE(at.x, box.left);
    EXPECT_GE(at.y, box.top);
    EXPECT_LE(at.x + panel.hint_image().shown_picture()->Width(), box.right);
    EXPECT_LE(at.y + panel.hint_image().shown_picture()->Height(), box.bottom);
    app.Shutdown();
  }
}

// The cellar's candle lesson, closed without taking the candle, comes back as a reminder, but not
// within a minute of play: sooner it would veil the scene again before the player could act.
TEST_F(GameTutorTest, TheCandleLessonStaysAwayAMinuteOnceClosed) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = ToLevel(app, '8');
  ASSERT_NE(game, nullptr);
  varok::game::logic::Game& level = game->desktop().game();
  gui::EmptyScreen* veil = PlayUntil(app, [&] { return level.play_time() > 40; }, kCandle);
  ASSERT_NE(veil, nullptr) << "the cellar teaches its candle";
  PressOk(*veil);
  Step(app, 2);
  const float closed = level.play_time();
  veil = PlayUntil(app, [&] { return level.play_time() > closed + 80; }, kCandle);
  ASSERT_NE(veil, nullptr) << "the candle, still not taken, is taught again";
  EXPECT_GE(level.play_time(), closed + 60.0f) << "not within a minute";
}

}  // namespace
