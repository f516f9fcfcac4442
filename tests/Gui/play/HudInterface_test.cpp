#include "Gui/play/HudInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgress.h"
#include "Gui/play/GameControls.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/Ghost.h"
#include "Gui/play/HudPanels.h"
#include "Gui/play/HudTestSkin.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/CursorManager.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "Gui/play/TaskListInterface.h"
#include "logic/LevelFixture.h"
#include "logic/LogCapture.h"
#include "logic/TaskElement.h"
#include "logic/TaskListTitles.h"
#include "logic/Mission.h"
#include "platform/Random.h"
#include "src/varok/gleam/a3d/Animation.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/DataFolder.h"
#include "support/SpotTestFont.h"

namespace varok::game::gui {
namespace {

std::shared_ptr<Gleam::MemoryImage> picture(int w, int h, uint32_t colour) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(w, h);
  uint32_t* bits = image->GetBits();
  for (int i = 0; i < w * h; ++i) bits[i] = colour;
  return image;
}

// A campaign level's play field with its head-up display: a background of 100 x 50 at (0, 0)
// whose left half is opaque, a fouls box, the upper panel's picture and a current player.
class HudTest : public ::testing::Test {
 protected:
  HudTest() {
    platform::srand(3);
    const std::string root = "menu/game/interface";
    skin.set(root, "background", "hud/background");
    auto background = picture(100, 50, 0);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) background->GetBits()[y * 100 + x] = 0xff204060u;
    images["hud/background"] = background;
    images["data/Gui/backgrounds/interface1"] = picture(100, 10, 0xff806040u);
    images["data/gui/images/ghost"] = picture(16, 16, 0xffffffffu);
    for (const char* name : {"speed_average", "scale_time", "wait_time_min", "wait_time_max", "time_animation"})
      skin.set(root + "/fouls/ghost", name, "1");
    skin.set(root + "/fouls", "position", "60;10");
    skin.set(root + "/fouls", "dimensions", "30;20");
    skin.set(root + "/fouls", "p0", "60;10");
    skin.set(root + "/fouls", "p1", "90;10");
    skin.set(root + "/fouls", "p2", "90;30");
    skin.texts[root + "/score"] = u"Score: %value%";
    for (auto& [file, image] : images) skin.images[file] = image;
    progress->start_level(StrDup("garden"));
    player->set_campaign_progress(progress);
    GameDesktop::Setup setup;
    setup.level_info = std::make_shared<LevelInfo>(LevelInfo{core::LevelActionID(StrDup("garden"), 0), "garden", "d"});
    setup.bus = &bus;
    setup.player = player;
    setup.cursors = &cursors;
    setup.cursor_pos = [this] { return pointer; };
    desktop = std::make_unique<GameDesktop>(root_control, std::move(setup));
    desktop->game().set_campaign_data(progress.get());
    desktop->set_enabled(true);
    target.CreateBlank(200, 100);
  }
  ~HudTest() override { desktop.reset(); }

  Interface& hud() { return *desktop->interface_(); }
  void frame(float dt = 0.1f) {
    hud().update(dt);
    Gleam::Graphics g(&target);
    hud().draw(g, dt, 0);
  }

  test::HudSkin skin;
  std::map<std::string, std::shared_ptr<Gleam::Image>> images;
  logic::GamePacketSender bus;
  // A level outside any campaign graph keeps no score of its own: the test gives one.
  struct Progress : core::CampaignGraphProgress {
    int32_t score(int location) const override {
      return location == logic::location_level ? level_score : core::CampaignGraphProgress::score(location);
    }
    int32_t level_score = 0;
  };
  std::shared_ptr<Progress> progress = std::make_shared<Progress>();
  std::shared_ptr<core::CampaignPlayer> player = std::make_shared<core::CampaignPlayer>();
  CursorManager cursors;
  math::Point2<int> pointer;
  gleam::Control root_control;
  // Object data and shapes for a test that furnishes the play field's level; it outlives the
  // play field, whose level asks it for shapes.
  logic::test::LevelFixture level;
  std::unique_ptr<GameDesktop> desktop;
  Gleam::MemoryImage target;
};

TEST(HudClock, ShowsHoursMinutesAndSeconds) {
  const std::pair<float, const char*> cases[] = {
      {0, "00:00:00"}, {11, "00:00:11"}, {3599.9f, "00:59:59"}, {3600, "01:00:00"}, {500, "00:08:20"},
      {360000, "100:00:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(clock_text(seconds), text) << seconds;
}

TEST(HudClock, CatchesUpAtMostItsSpeedAndJumpsBack) {
  struct Case {
    float shown, target, dt, next;
  };
  const Case cases[] = {
      {-1, 500, 1, 500}, {500, 520, 1, 505}, {505, 520, 1, 510}, {518, 520, 1, 520}, {510, 400, 1, 400}, {500, 520, 0, 500}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(clock_step(c.shown, c.target, 5, c.dt), c.next) << c.shown;
}

TEST_F(HudTest, ClockAndScoreShowTheCampaignsValues) {
  progress->add_play_time(500);
  progress->level_score = 70;
  frame();
  EXPECT_EQ(hud().time_text(), u"00:08:20");
  EXPECT_EQ(hud().score_text(), u"Score: 70");
  progress->add_play_time(20);
  frame(1);
  EXPECT_EQ(hud().time_text(), u"00:08:25");
  auto mission = std::make_shared<logic::Mission>();
  mission->fail();
  desktop->game().set_mission(mission);
  frame();
  EXPECT_EQ(hud().score_text(), u"Score: 0");
}

TEST_F(HudTest, ButtonsFollowTheCursorAndTheCampaignMap) {
  struct Case {
    bool cursor_shown;
    bool map_usable;
    bool menu, leave, restart;
    bool live_ghost = false;
  };
  const Case cases[] = {{true, true, true, true, true},
                        {false, true, false, false, false},
                        {true, false, true, false, true},
                        {true, true, true, false, false, true}};
  class LiveGhost : public ClickGhost {
   public:
    bool is_alive() const override { return true; }
    void on_click(math::Point2<int>) override {}
  };
  for (const Case& c : cases) {
    auto ghost = std::make_shared<LiveGhost>();
    if (c.live_ghost) desktop->add_ghost(ghost);
    logic::GamePacketClient listener;
    listener.set_sender(&bus);
    listener.subscribe(logic::game_action_campaign_button_usable, [&c](logic::GameAction& a) {
      if (!c.map_usable) a.data<logic::GameActionData_Value<bool>>()->value = false;
    });
    if (c.cursor_shown) cursors.show_system_cursor(); else cursors.hide_system_cursor();
    frame();
    EXPECT_EQ(hud().menu_button().is_enabled(), c.menu);
    EXPECT_EQ(hud().leave_button().is_enabled(), c.leave);
    EXPECT_EQ(hud().restart_button().is_enabled(), c.restart);
    EXPECT_TRUE(hud().menu_button().is_visible());
    listener.disconnect_all();
    ghost.reset();
  }
  cursors.show_system_cursor();
  EXPECT_EQ(hud().tip_button(), nullptr) << "the skin has no tip picture";
  EXPECT_EQ(hud().tip_button_rect(), (math::Rect2<int>{}));
  desktop->game().set_edit_mode(1);
  frame();
  EXPECT_FALSE(hud().menu_button().is_visible());
}

// The display moves with the updates only: frames drawn again and again between updates leave
// the clock, the fouls' ghosts and the buttons as the last update left them, and the next update
// moves them on.
TEST_F(HudTest, DrawingMovesNothingTheUpdatesDo) {
  progress->add_play_time(500);
  progress->inc_fouls(logic::location_level, 3);
  frame();
  ASSERT_EQ(hud().time_text(), u"00:08:20");
  ASSERT_EQ(hud().ghost_count(), 3u);
  progress->add_play_time(20);
  progress->inc_fouls(logic::location_level, 2);
  Gleam::Graphics g(&target);
  for (int again = 0; again < 5; ++again) hud().draw(g, 1.0f, 0);
  EXPECT_EQ(hud().time_text(), u"00:08:20");
  EXPECT_EQ(hud().ghost_count(), 3u) << "no ghost is made by a draw";
  desktop->game().set_edit_mode(1);
  for (int again = 0; again < 5; ++again) hud().draw(g, 1.0f, 0);
  EXPECT_TRUE(hud().menu_button().is_visible()) << "no button is hidden by a draw";

  desktop->game().set_edit_mode(0);
  frame(1.0f);
  EXPECT_EQ(hud().time_text(), u"00:08:25");
  EXPECT_EQ(hud().ghost_count(), 5u);
  desktop->game().set_edit_mode(1);
  hud().update(0.0f);
  EXPECT_FALSE(hud().menu_button().is_visible());
}

TEST_F(HudTest, TheFoulsBoxHoldsAGhostPerFoulLeft) {
  progress->inc_fouls(logic::location_level, 3);
  frame();
  EXPECT_EQ(hud().ghost_count(), 3u);
  EXPECT_EQ(hud().fouls_rect(), (math::Rect2<int>{60, 10, 90, 30}));
  ASSERT_NE(hud().take_ghost(), nullptr);
  progress->dec_fouls(logic::location_level, 1);
  frame();
  EXPECT_EQ(hud().ghost_count(), 2u);
  hud().take_ghost();
  hud().take_ghost();
  logic::test::LogCapture log;
  EXPECT_EQ(hud().take_ghost(), nullptr);
  EXPECT_TRUE(log.has("!m_ghosts.empty()"));
}

// A damaged count of fouls makes no more ghosts than the box can show; each foul still flies one
// out, and the box stays full while more fouls are left than it holds.
TEST_F(HudTest, AHugeCountOfFoulsFillsTheBoxButNoMore) {
  progress->inc_fouls(logic::location_level, 1000);
  frame();
  const size_t full = hud().ghost_count();
  EXPECT_GT(full, 3u);
  EXPECT_LE(full, 50u);
  ASSERT_NE(hud().take_ghost(), nullptr);
  progress->dec_fouls(logic::location_level, 1);
  frame();
  EXPECT_EQ(hud().ghost_count(), full);
  progress->dec_fouls(logic::location_level, progress->num_fouls(logic::location_level) - 2);
  while (hud().ghost_count() > 2) hud().take_ghost();
  frame();
  EXPECT_EQ(hud().ghost_count(), 2u);
}

// A foul of the running level: with ghosts for fouls it costs the progress one foul and the box
// one ghost, down to the last, after which the level is out of fouls; other kinds leave both.
TEST_F(HudTest, AGhostFoulCostsOneFoulAndOneGhost) {
  const struct {
    const char* type;
    int32_t fouls_after[4];
    int reported_at;  // the foul that finds none left; -1 for none
  } cases[] = {{"ghosts", {2, 1, 0, 0}, 3}, {"empty", {3, 3, 3, 3}, -1}, {"score", {3, 3, 3, 3}, -1}};
  // The ghost taken flies over the play field.
  const std::string big = "menu/game/interface/fouls/ghost_big";
  skin.set(big, "speed_average", "100");
  skin.set(big, "num_points", "4");
  for (const char* name : {"segment_height", "wave_speed", "wave_amplitude_max", "wave_stretching"})
    skin.set(big + "/wave", name, "1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    skin.common.set("menu/game/fouls", "type", c.type);
    progress->inc_fouls(logic::location_level, 3 - progress->num_fouls(logic::location_level));
    frame();
    for (int i = 0; i < 4; ++i) {
      logic::test::LogCapture log;
      // As the running level sends its foul to the play field.
      desktop->post_game_action(logic::game_action_foul);
      frame();
      EXPECT_EQ(progress->num_fouls(logic::location_level), c.fouls_after[i]) << i;
      EXPECT_EQ(hud().ghost_count(), static_cast<size_t>(c.fouls_after[i])) << i;
      EXPECT_EQ(log.has("EXPECT: game_interface && player->campaign_progress().num_fouls"), i == c.reported_at) << i;
    }
    while (hud().ghost_count() > 0) hud().take_ghost();
  }
}

// Every click is announced on the bus; the level hears it only off the background's opaque part.
TEST_F(HudTest, OpaqueBackgroundTakesTheClick) {
  desktop->game().set_running(true);
  cursors.show_system_cursor();
  int announced = 0;
  logic::GamePacketClient listener;
  listener.set_sender(&bus);
  listener.subscribe(logic::game_action_on_click, [&announced](logic::GameAction&) { ++announced; });
  const std::pair<math::Point2<int>, bool> cases[] = {
      {{10, 10}, true}, {{49, 49}, true}, {{50, 10}, false}, {{70, 10}, false}, {{150, 10}, false}, {{-1, 0}, false}};
  for (const auto& [p, taken] : cases) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(hud().hit_test(p), taken);
    // A click the level hears on empty ground is a bad click.
    const float meter = desktop->game().bad_clicks_meter().value();
    pointer = p;
    const int before = announced;
    desktop->on_select_press();
    EXPECT_EQ(announced, before + 1);
    EXPECT_EQ(desktop->game().bad_clicks_meter().value() != meter, !taken);
  }
  EXPECT_EQ(desktop->play_area_rect(), (math::Rect2<int>{0, 0, 100, 50}));
}

TEST_F(HudTest, LeaveSavesThenLeavesAndNeedsItsCallback) {
  hud().set_screen_hooks([] { return true; }, nullptr);
  EXPECT_THROW(hud().on_leave_button(), std::bad_function_call);
  int left = 0;
  hud().set_on_leave([&left] { ++left; });
  hud().set_screen_hooks([] { return false; }, nullptr);
  hud().on_leave_button();
  EXPECT_EQ(left, 0) << "not while a screen command waits";
  int confirmations = 0;
  hud().set_screen_hooks([] { return true; }, [&confirmations] { ++confirmations; });
  hud().on_leave_button();
  hud().on_restart_button();
  EXPECT_EQ(left, 1);
  EXPECT_EQ(confirmations, 1);
}

TEST_F(HudTest, UpperPanelJoinsAtTheStartAndHidesWithTheHud) {
  EXPECT_TRUE(desktop->renderers().empty());
  desktop->post_game_action(logic::game_action_level_started);
  std::shared_ptr<BasicGameRenderer> upper;
  for (const auto& r : desktop->renderers())
    if (dynamic_cast<InterfaceUpper*>(r.get())) upper = r;
  ASSERT_NE(upper, nullptr);
  Gleam::Graphics g(&target);
  struct Case {
    bool hud;
    int edit_mode;
    bool drawn;
  };
  for (const Case& c : {Case{true, 0, true}, Case{false, 0, false}, Case{true, 1, false}, Case{true, 0, true}}) {
    target.GetBits()[0] = 0;
    desktop->game().set_edit_mode(c.edit_mode);
    desktop->draw_scene(g, c.hud);
    EXPECT_EQ(target.GetBits()[0] != 0, c.drawn) << c.hud << c.edit_mode;
  }
  EXPECT_TRUE(hud().shown()) << "a frame without the head-up display leaves it shown";
}

// The 3D tip charge plays as far into its animation as the tip is charged, also when full.
TEST_F(HudTest, TheThreeDimensionalTipChargeFollowsTheCharge) {
  skin.common.set("menu/game/interface/progress_a3d", "file_path", testing_support::RepositoryData() + "/anim/shine.a3d");
  skin.common.set("menu/game/interface/progress_a3d", "position", "40;30");
  auto hud3d = std::make_unique<Interface>(*desktop);
  const gleam::a3d::AnimationRender& render = hud3d->tip_progress_3d();
  ASSERT_TRUE(render.has_animation());
  EXPECT_EQ(render.position(), (math::Vector2<float>{40, 30}));
  const float duration = render.animation()->duration();
  Gleam::Graphics g(&target);
  for (float charge : {1.0f, 0.0f, 0.5f}) {
    desktop->game().add_tip_charge(charge - desktop->game().tip_charge());
    hud3d->draw(g, 0.1f, 0);
    EXPECT_FLOAT_EQ(render.time(), desktop->game().tip_charge() * duration) << charge;
  }
}

// The snapshot draws the buttons over the bar: the tip button only when the skin has its picture;
// without one its rectangle is empty and three buttons show.
TEST_F(HudTest, SnapshotShowsTheButtonsAndTheTipOnlyWithItsPicture) {
  const std::string root = "menu/game/interface";
  struct Button {
    const char* name;
    uint32_t colour;
    int x;
  };
  const Button buttons[] = {{"menu", 0xFFFF0000u, 4}, {"campaign", 0xFF00FF00u, 24}, {"restart", 0xFF0000FFu, 44},
                            {"tip", 0xFFFFFF00u, 64}};
  const auto near = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu)) > 8) return false;
    return true;
  };
  cursors.show_system_cursor();
  for (const bool with_tip : {false, true}) {
    skin.buttons.clear();
    for (const Button& b : buttons) {
      if (std::string(b.name) == "tip" && !with_tip) continue;
      for (const char* state : {"/normal", "/active", "/selected", "/buy-normal", "/buy-active", "/buy-selected"})
        skin.buttons[root + "/" + b.name + state] = picture(8, 8, b.colour);
      skin.set(root + "/" + b.name, "position", std::to_string(b.x) + ";30");
    }
    logic::test::LogCapture log;
    auto bar = std::make_unique<Interface>(*desktop);
    EXPECT_EQ(bar->tip_button() != nullptr, with_tip);
    EXPECT_EQ(bar->tip_button_rect(), with_tip ? (math::Rect2<int>{64, 30, 72, 38}) : (math::Rect2<int>{}));
    const std::shared_ptr<Gleam::MemoryImage> shot = bar->snapshot();
    ASSERT_EQ(shot->Width(), 100);
    int shown = 0;
    for (const Button& b : buttons) shown += near(shot->GetBits()[33 * 100 + b.x + 3], b.colour) ? 1 : 0;
    EXPECT_EQ(shown, with_tip ? 4 : 3);
    EXPECT_FALSE(log.has("image_dst_box.contains(button_box)"));
  }
}

// The tip button's look, pictures and all, follows the charge at each update of the display, with
// no frame drawn: buying while the tip charges, the tip itself once it is charged.
TEST_F(HudTest, TheTipButtonsLookFollowsTheChargeAtEachUpdate) {
  const std::string tip = "menu/game/interface/tip";
  skin.common.set("menu/game", "tip_buy", "true");
  for (const char* state : {"normal", "active", "selected"}) {
    skin.buttons[tip + "/" + state] = picture(8, 8, 0xFFFFFF00u);
    skin.buttons[tip + "/buy-" + state] = picture(8, 8, 0xFF00FFFFu);
  }
  skin.set(tip, "position", "64;30");
  auto bar = std::make_unique<Interface>(*desktop);
  auto* button = dynamic_cast<GameTipButton*>(bar->tip_button());
  ASSERT_NE(button, nullptr);
  struct Case {
    float charge;
    const char* look;
  };
  for (const Case& c : {Case{0.5f, "/buy-"}, Case{1.0f, "/"}, Case{0.0f, "/buy-"}}) {
    desktop->game().add_tip_charge(c.charge - desktop->game().tip_charge());
    bar->update(0.1f);
    EXPECT_EQ(button->state_image(0), skin.buttons[tip + c.look + "normal"].get()) << c.charge;
    EXPECT_EQ(button->state_image(2), skin.buttons[tip + c.look + "selected"].get()) << c.charge;
  }
}

// The tutor reads the task list through the head-up display: how many elements it holds and how
// opaque each is, as a whole number. Clearing the panels empties the list.
TEST_F(HudTest, TaskElementsShowThroughTheHudAndClearingThePanelsEmptiesThem) {
  const std::string panel = "menu/game/interface/tasks_list";
  skin.set(panel, "position", "0;60");
  skin.set(panel, "dimensions", "200;100");
  skin.set(panel, "elements_interval_y", "5");
  skin.set(panel + "/elements_font", "id", "f");
  testing_support::SpotTestFont font;
  skin.font = &font;
  level.furnish(desktop->game(), bus);
  const std::vector<std::string> titles = {"cup", "pen"};
  for (size_t i = 0; i < titles.size(); ++i) {
    level.add_static_data(titles[i]);
    level.data->presentations[StrDup(titles[i])]->title_key = StrDup(titles[i]);
    const auto x = static_cast<float>(50 * i);
    level.place_in(desktop->game(), titles[i], titles[i], {x, 0, x + 40, 40}, 1);
  }
  desktop->game().update(0);
  auto display = std::make_unique<Interface>(*desktop);
  auto list = std::make_shared<logic::TaskListTitles>();
  list->set_elements(logic::make_obj_by_title_elements(titles));
  list->set_output_group_size(2);
  desktop->game().set_task_list(list);
  display->task_list()->update(0);
  ASSERT_EQ(display->task_element_count(), 2u);
  display->task_list()->update(0.25f);  // half of the way in, at 510 a second
  EXPECT_EQ(display->task_element_alpha(0), 127);
  EXPECT_EQ(display->task_element_alpha(1), 127);
  EXPECT_EQ(display->task_element_alpha(2), 0) << "past the last";
  display->clear_panels();
  EXPECT_EQ(display->task_element_count(), 0u);
}

TEST_F(HudTest, HitTestWithoutBackgroundAnswersFalse) {
  skin.set("menu/game/interface", "background", "");
  auto bare = std::make_unique<Interface>(*desktop);
  EXPECT_FALSE(bare->hit_test({10, 10}));
  EXPECT_EQ(bare->background_rect(), (math::Rect2<int>{}));
}

}  // namespace
}  // namespace varok::game::gui
