/*
 * Exercises the bonus-task panel inside a real play field: its lines, its slide in and out, its
 * sounds, its strikes and its clicks. The fixture fills a test skin, and make_desktop then builds
 * the level, the desktop and a task list with one object per title. start_group draws a chosen
 * bonus group in that list, and the panel notices it on its next update and begins to appear.
 * Erasures and new task lists reach the panel as actions on the level's bus. A test that changes
 * the skin has to do so before make_desktop.
 */
#include "Gui/play/BonusTaskInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Gui/play/GameDesktop.h"
#include "Gui/play/HudInterface.h"
#include "Gui/play/HudTestSkin.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/CursorManager.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LevelFixture.h"
#include "logic/TaskElement.h"
#include "logic/TaskListTitles.h"
#include "platform/Random.h"
#include "src/varok/gleam/Config.h"
#include "support/SpotTestFont.h"

namespace varok::game::gui {
namespace {

const std::string kB = BonusTaskInterface::skin_path;

// Makes a picture of a single colour. For the panel it is the size that counts: the 100 x 120 of
// its background is the size of its rect and sets how far left it starts when the skin gives no
// ends.
std::shared_ptr<Gleam::MemoryImage> picture(int w, int h, uint32_t colour) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(w, h);
  uint32_t* bits = image->GetBits();
  for (int i = 0; i < w * h; ++i) bits[i] = colour;
  return image;
}

// A campaign level's play field whose head-up display has a bonus-task panel of 100 x 120 that
// slides from (-100, 50) to (20, 50), its lines in a box at (10, 5) of 80 x 200 within it, and a
// titles task list of thirteen elements "t0".."t12".
class BonusTaskTest : public ::testing::Test {
 protected:
  // Only the skin is filled here; the desktop is left to make_desktop, so a test can still change
  // or remove values first.
  BonusTaskTest() {
    test::PanelSkin& common = skin.common;
    common.font = &font;
    common.set(kB, "position_src", "-100;50");
    common.set(kB, "position_dst", "20;50");
    common.set(kB, "cross_time", "0.5");
    common.set(kB, "title_color", "255;255;255");
    common.set(kB, "items_color", "250;240;210");
    common.set(kB + "/title", "id", "f");
    common.set(kB + "/items", "id", "f");
    common.set(kB + "/elements_box", "position", "10;5");
    common.set(kB + "/elements_box", "dimensions", "80;200");
    common.set(kB + "/elements_box", "title_interval_y", "4");
    common.set(kB + "/elements_box", "items_interval_y", "2");
    for (auto [name, value] : {std::pair{"cross_time", "0.5"}, std::pair{"alpha_dst", "128"}, std::pair{"alpha_speed", "255"}})
      common.set(kB + "/Element/DisappearanceByCrossParams", name, value);
    skin.images["data/Gui/images/bonus_task"] = picture(100, 120, 0xff604020u);
    skin.images["data/gui/images/bonus_task_item_cross"] = picture(8, 4, 0xffff0000u);
    skin.images["data/gui/images/bonus_task_item_cross_instrument"] = picture(6, 6, 0xff0000ffu);
    skin.texts[kB + "/title"] = u"Bonus";
    // Element i is shown as "thing" and the letter i places after a: t3 reads "thing d" and t12
    // "thing m".
    for (int i = 0; i < 13; ++i) {
      titles.push_back("t" + std::to_string(i));
      skin.texts["menu/objs/" + titles.back()] = u"thing " + std::u16string(1, static_cast<char16_t>(u'a' + i));
    }
  }
  // The desktop goes first because its bus is the sender inside level. Left to the order of
  // declaration, level would be destroyed before it.
  ~BonusTaskTest() override {
    desktop.reset();
    list.reset();
    objs.clear();
    level.reset();
  }

  // The play field's own level holds one object per title, which the list asks for.
  void make_desktop() {
    // Clears away the previous play field, so a test may call this repeatedly. The old desktop
    // goes before its level is replaced, as in the destructor.
    objs.clear();
    desktop.reset();
    list.reset();
    // Has to exist before the setup below, because bus() returns the sender inside it.
    level = std::make_unique<logic::test::LevelFixture>();
    GameDesktop::Setup setup;
    setup.level_info = std::make_shared<LevelInfo>(LevelInfo{core::LevelActionID(StrDup("garden"), 0), "garden", "d"});
    setup.bus = &bus();
    setup.cursors = &cursors;
    setup.cursor_pos = [this] { return pointer; };
    desktop = std::make_unique<GameDesktop>(root_control, std::move(setup));
    // Sound paths are collected in the order played instead of being heard; the record carries on
    // across desktops until a test clears it.
    desktop->set_sound_player([this](const std::string& path) { sounds.push_back(path); });
    logic::Game& game = desktop->game();
    level->furnish(game, bus());
    for (size_t i = 0; i < titles.size(); ++i) {
      level->add_static_data(titles[i]);
      level->data->presentations[StrDup(titles[i])]->title_key = StrDup(titles[i]);
      // Objects are 40 wide and start 50 apart, so they do not overlap: t3 covers 150 to 190.
      const auto x = static_cast<float>(50 * i);
      objs.push_back(level->place_in(game, titles[i], titles[i], {x, 0, x + 40, 40}, 1));
    }
    game.update(0);
    list = std::make_shared<logic::TaskListTitles>();
    list->set_elements(logic::make_obj_by_title_elements(titles));
    list->set_output_group_size(0);
    game.set_task_list(list);
  }
  logic::GamePacketSender& bus() { return level->sender; }
  // Looked up anew on each call, since make_desktop replaces the panel; a reference kept from
  // before that call would dangle.
  BonusTaskInterface& panel() { return *desktop->interface_()->bonus_task(); }

  // The bonus group drawn from the seed that gives exactly these elements.
  void start_group(const std::set<uint32_t>& wanted) {
    // The draw is random, so seeds are tried in turn until one gives the wanted set, and that
    // group is left running in the list. Each try first clears the group of the one before. FAIL
    // leaves only this function, so the test itself goes on after recording the failure.
    for (uint32_t seed = 1; seed < 100000; ++seed) {
      list->clear_output_group_1();
      platform::srand(seed);
      if (list->start_output_group_1(static_cast<uint32_t>(wanted.size())) && list->output_group_1_cur() == wanted)
        return;
    }
    FAIL() << "no seed draws the group";
  }
  // Steps until the panel's state changes (at most `limit` seconds), returning the steps taken.
  int run_until_not(int state, float dt = 0.01f, float limit = 20) {
    // The limit keeps a panel that never changes state from hanging the test: 20 seconds at 0.01
    // are 2000 steps. Reaching it is not reported, so the caller has to check the state if it
    // matters.
    int steps = 0;
    while (panel().state() == state && static_cast<float>(steps) * dt < limit) {
      panel().update(dt);
      ++steps;
    }
    return steps;
  }

  test::HudSkin skin;
  testing_support::SpotTestFont font;
  CursorManager cursors;
  math::Point2<int> pointer;
  gleam::Control root_control;
  std::unique_ptr<GameDesktop> desktop;
  std::vector<std::string> titles;
  std::shared_ptr<logic::TaskListTitles> list;
  std::unique_ptr<logic::test::LevelFixture> level;
  // In the order of titles, so objs[3] is the object behind element 3.
  std::vector<std::shared_ptr<logic::MaterialObj>> objs;
  std::vector<std::string> sounds;
};

TEST_F(BonusTaskTest, TheLinesNumberTheGroupInAscendingOrderBelowTheTitle) {
  make_desktop();
  // The wanted numbers are given out of order on purpose; the lines are expected as 3, 7, 12.
  start_group({7, 3, 12});
  // One update is enough to see the new group, build its lines, play the sound and start the
  // slide.
  panel().update(0.01f);
  ASSERT_EQ(panel().state(), BonusTaskInterface::appearing);
  const std::vector<BonusTaskInterface::Element>& lines = panel().lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, u"Bonus");
  EXPECT_EQ(lines[0].number, -1);
  const std::pair<const char16_t*, int> expected[] = {{u"1. thing d", 3}, {u"2. thing h", 7}, {u"3. thing m", 12}};
  for (size_t n = 0; n < 3; ++n) {
    EXPECT_EQ(lines[n + 1].text, expected[n].first);
    EXPECT_EQ(lines[n + 1].index, expected[n].second);
    EXPECT_EQ(lines[n + 1].number, static_cast<int>(n) + 1);
    // The first item follows the title at title_interval_y, 4 pixels, and the later ones follow
    // each other at items_interval_y, 2.
    const int gap = n == 0 ? 4 : 2;
    EXPECT_EQ(lines[n + 1].offset, lines[n].offset + lines[n].height() + gap) << n;
    EXPECT_GT(lines[n + 1].height(), 0);
  }
  EXPECT_EQ(lines[0].offset, 0);
  EXPECT_EQ(sounds, std::vector<std::string>{"data/sound/game/BonusTask/appear"});
}

// Gaps between the lines that are no sensible number of pixels are taken at the scene's ends.
TEST_F(BonusTaskTest, DamagedGapsBetweenTheLinesAreTakenAtTheirEnds) {
  skin.common.set(kB + "/elements_box", "title_interval_y", "1e30");
  skin.common.set(kB + "/elements_box", "items_interval_y", "-1e30");
  make_desktop();
  start_group({7, 3});
  panel().update(0.01f);
  const std::vector<BonusTaskInterface::Element>& lines = panel().lines();
  ASSERT_EQ(lines.size(), 3u);
  // 1e30 is cut to 4096 and -1e30 to -4096, so the second item even lies above the first.
  EXPECT_EQ(lines[1].offset, lines[0].offset + lines[0].height() + 4096);
  EXPECT_EQ(lines[2].offset, lines[1].offset + lines[1].height() - 4096);
}

TEST_F(BonusTaskTest, WithoutBothEndsThePanelComesFromItsOwnWidthToTheLeft) {
  // A null end is left out of the skin. One missing end is enough to discard the other: both then
  // come from position, 30;300, and the start lies one panel width to the left, 30 - 100 = -70.
  struct Case {
    const char* src;
    const char* dst;
    math::Point2<int> from, to;
  };
  const Case cases[] = {
      {"-100;50", "20;50", {-100, 50}, {20, 50}},
      {nullptr, "20;50", {-70, 300}, {30, 300}},
      {"-100;50", nullptr, {-70, 300}, {30, 300}},
      {nullptr, nullptr, {-70, 300}, {30, 300}},
  };
  skin.common.set(kB, "position", "30;300");
  for (const Case& c : cases) {
    // The fixture and the earlier cases leave their values behind, so both ends are removed before
    // this case sets its own.
    skin.common.values.erase(kB + "/@position_src");
    skin.common.values.erase(kB + "/@position_dst");
    if (c.src) skin.common.set(kB, "position_src", c.src);
    if (c.dst) skin.common.set(kB, "position_dst", c.dst);
    make_desktop();
    EXPECT_EQ(panel().position_src(), c.from) << (c.src ? c.src : "-") << (c.dst ? c.dst : "-");
    EXPECT_EQ(panel().position_dst(), c.to);
    EXPECT_EQ(panel().position().x, static_cast<float>(c.from.x));
    // The rect is that of the shown place, although the panel still stands at its hidden one.
    EXPECT_EQ(panel().rect(), (math::Rect2<int>{c.to.x, c.to.y, c.to.x + 100, c.to.y + 120}));
  }
}

TEST_F(BonusTaskTest, TheSlideInBrakesToItsStopAndTheSlideOutSnapsHome) {
  make_desktop();
  start_group({1, 2});
  panel().update(0.01f);
  // In: the last steps slow down and the panel stops on its shown place.
  float last = panel().position().x;
  // After the loop this is the length of the final step. Below 0.5 it is well short of the 1.2
  // pixels of a step at full speed.
  float last_step = 0;
  while (panel().state() == BonusTaskInterface::appearing) {
    panel().update(0.01f);
    last_step = panel().position().x - last;
    last = panel().position().x;
  }
  EXPECT_EQ(panel().state(), BonusTaskInterface::shown);
  EXPECT_EQ(panel().position().x, 20.0f);
  EXPECT_LT(last_step, 0.5f) << "braked";
  EXPECT_TRUE(desktop->interface_()->bonus_task_shown());
  // Out: the group empties, the panel leaves at full speed and ends on its hidden place.
  list->clear_output_group_1();
  // The first update after the group empties only has to change the state; the steps are measured
  // from the next one on.
  panel().update(0.01f);
  ASSERT_EQ(panel().state(), BonusTaskInterface::disappearing);
  last = panel().position().x;
  std::vector<float> steps;
  while (panel().state() == BonusTaskInterface::disappearing) {
    panel().update(0.01f);
    // The panel moves left, so the old place minus the new one gives a positive step.
    steps.push_back(last - panel().position().x);
    last = panel().position().x;
  }
  EXPECT_EQ(panel().state(), BonusTaskInterface::hidden);
  EXPECT_TRUE(panel().lines().empty());
  EXPECT_EQ(last, -100.0f);
  // Needed for the step before the last, which is read by index below.
  ASSERT_GT(steps.size(), 2u);
  // At full speed (one panel's way a second, 1.2 pixels a step) up to the step that snaps.
  EXPECT_NEAR(steps[steps.size() - 2], 1.2f, 0.01f) << "no braking before the snap";
  // The snap covers whatever distance is left, which may be less than a full step; the small
  // addition allows for rounding.
  EXPECT_LE(steps.back(), 1.2f + 1e-3f);
  EXPECT_EQ(sounds, (std::vector<std::string>{"data/sound/game/BonusTask/appear", "data/sound/game/BonusTask/disappear"}));
}

TEST_F(BonusTaskTest, AnErasedElementIsStruckAndEachEraseSoundsAgain) {
  make_desktop();
  start_group({3, 7, 12});
  panel().update(0.01f);
  run_until_not(BonusTaskInterface::appearing);
  sounds.clear();
  // The same element is erased twice: each action has to sound, though the line is already struck
  // the second time. Only the action is sent and the list is not changed, so the group stays full
  // and the panel stays open.
  for (int n = 0; n < 2; ++n) {
    auto data = std::make_shared<logic::GameActionData_EraseFromTask>();
    data->output_group = 1;
    data->element = 7;
    logic::GameAction action(logic::game_action_erased_from_task, data);
    bus().send(action);
    panel().update(0.1f);
  }
  EXPECT_EQ(sounds, (std::vector<std::string>(2, "data/sound/game/BonusTask/element_cross")));
  for (const BonusTaskInterface::Element& line : panel().lines()) {
    // The title's index is -1, so it counts as a line that must not be struck.
    EXPECT_EQ(line.crossed, line.index == 7) << line.index;
    ASSERT_TRUE(line.effect);
    // Every line owns an effect from the start, and only the struck one has been set going by the
    // updates.
    EXPECT_EQ(line.effect->progress() > 0, line.index == 7) << line.index;
  }
}

// A click on a line, with the common skin's flag, shows the tip of its element, and the
// developer's switch completes the element by taking its object as the player would; the line's
// right and bottom edges lie outside it.
TEST_F(BonusTaskTest, AClickOnALineTipsAndTakesItsElementButNotOnItsRightOrBottomEdge) {
  gleam::app_config().set<bool>("debug/@complete_task_element_by_click", true);
  gleam::app_config().sync_values();
  skin.common.set("menu/game", "tip_if_click_on_task_element", "true");
  // The skin's own value says the opposite, so a tip shows that the flag came from the common
  // skin.
  skin.set("menu/game", "tip_if_click_on_task_element", "false");
  // Builds everything afresh for each click, because a hit completes element 3 and would change
  // the outcome of the next case.
  const auto shown_group = [this] {
    make_desktop();
    start_group({3, 7});
    panel().update(0.01f);
    run_until_not(BonusTaskInterface::appearing);
  };
  shown_group();
  // Used only to work out the edges below, which are kept as plain numbers: the next shown_group
  // destroys the panel this refers to.
  const BonusTaskInterface::Element& first = panel().lines()[1];
  // The panel's shown place plus the box's place within it, 20 + 10 = 30 across and 50 + 5 down to
  // the title. The box is 80 wide, so x from 30 to 109 hits and 110 misses.
  const int left = 20 + 10;
  const int top = 50 + 5 + first.offset;
  const int bottom = top + first.height();
  struct Case {
    math::Point2<int> p;
    bool hits;
  };
  const Case cases[] = {{{left, top}, true},          {{left + 79, bottom - 1}, true}, {{left + 80, top}, false},
                        {{left, bottom}, false},      {{left - 1, top}, false},        {{left, top - 1}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
    shown_group();
    desktop->game().add_tip_charge(1);
    std::vector<logic::MaterialObj*> taken;
    int tips = 0;
    logic::GamePacketClient listener;
    listener.set_sender(&bus());
    listener.subscribe(logic::game_action_take_obj, [&taken](logic::GameAction& a) {
      taken.push_back(a.data<logic::GameActionTakeObj>()->obj);
    });
    listener.subscribe(logic::game_action_tip_used, [&tips](logic::GameAction&) { ++tips; });
    panel().on_click(c.p);
    EXPECT_EQ(tips, c.hits ? 1 : 0);
    // The group is 3 and 7 in ascending order, so the first line under the title stands for
    // element 3. A miss must take nothing.
    EXPECT_EQ(taken, c.hits ? std::vector<logic::MaterialObj*>{objs[3].get()} : std::vector<logic::MaterialObj*>{});
    EXPECT_EQ(list->is_element_done(3), c.hits);
    // Leaves the bus before the next case replaces the level that owns it.
    listener.disconnect_all();
  }
  // The configuration is shared beyond this test, so the switch is turned off again for those that
  // follow.
  gleam::app_config().set<bool>("debug/@complete_task_element_by_click", false);
  gleam::app_config().sync_values();
}

TEST_F(BonusTaskTest, HideWhileTheGroupIsFullStartsANewAppearance) {
  make_desktop();
  start_group({3, 7});
  panel().update(0.01f);
  run_until_not(BonusTaskInterface::appearing);
  ASSERT_EQ(panel().state(), BonusTaskInterface::shown);
  sounds.clear();
  // Hides the panel at once and silently but leaves the list's group alone, so the next update
  // finds it still full and starts over with new lines.
  panel().hide();
  EXPECT_EQ(panel().state(), BonusTaskInterface::hidden);
  EXPECT_TRUE(panel().lines().empty());
  EXPECT_TRUE(sounds.empty());
  panel().update(0.01f);
  EXPECT_EQ(panel().state(), BonusTaskInterface::appearing);
  EXPECT_EQ(panel().lines().size(), 3u);
  // Less than a pixel from the hidden place at -100: the slide begins again from its start and
  // does not resume where it was.
  EXPECT_LT(panel().position().x, -99.0f);
  EXPECT_EQ(sounds, std::vector<std::string>{"data/sound/game/BonusTask/appear"});
}

TEST_F(BonusTaskTest, ANewTaskListAndARestartHideThePanel) {
  make_desktop();
  start_group({3, 7});
  panel().update(0.01f);
  ASSERT_EQ(panel().state(), BonusTaskInterface::appearing);
  // The action alone hides the panel, with no update in between.
  logic::GameAction list_set(logic::game_action_task_list_set);
  bus().send(list_set);
  EXPECT_EQ(panel().state(), BonusTaskInterface::hidden);
  // The group is still full, so this update lets the panel come back before reset_panels has to
  // hide it.
  panel().update(0.01f);
  desktop->interface_()->reset_panels();
  EXPECT_EQ(panel().state(), BonusTaskInterface::hidden);
  EXPECT_TRUE(panel().lines().empty());
}

// Random runs of frames, hides, erases and group changes: the panel stays between its ends,
// holds lines exactly while it is not hidden, numbers them 1.. after the title, and strikes only
// what was erased.
TEST_F(BonusTaskTest, RandomSequencesKeepTheLinesAndThePlaceInOrder) {
  make_desktop();
  // What was erased since the lines were last built: the panel outlives each run.
  std::set<int> erased;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    for (int step = 0; step < 80; ++step) {
      // Of eight equally likely values, 0 hides, 1 draws a new group, 2 erases and the other five
      // run a frame.
      switch (random() % 8) {
        case 0:
          panel().hide();
          erased.clear();
          break;
        case 1: {
          list->clear_output_group_1();
          // Every step of every run gets a seed of its own, since step stays below 100: run 2,
          // step 5 uses 205. A failure can therefore be repeated.
          platform::srand(seed * 100 + static_cast<uint32_t>(step));
          list->start_output_group_1(1 + random() % 3);
          break;
        }
        case 2: {
          auto data = std::make_shared<logic::GameActionData_EraseFromTask>();
          // Any of the thirteen elements, whether or not it is in the group shown, so some
          // erasures strike no line.
          data->element = static_cast<int>(random() % 13);
          erased.insert(data->element);
          logic::GameAction action(logic::game_action_erased_from_task, data);
          bus().send(action);
          break;
        }
        default:
          // Frames of 0.05 to 0.2 seconds, much longer than in the other tests, so a slide that
          // overshot its end would show in the checks below.
          panel().update(0.05f * static_cast<float>(1 + random() % 4));
      }
      const float x = panel().position().x;
      ASSERT_GE(x, -100.0f) << seed;
      ASSERT_LE(x, 20.0f) << seed;
      const std::vector<BonusTaskInterface::Element>& lines = panel().lines();
      // A hidden panel has dropped its lines, and the next appearance builds unstruck ones, so the
      // erasures seen so far no longer count.
      if (panel().state() == BonusTaskInterface::hidden) {
        ASSERT_TRUE(lines.empty()) << seed << " step " << step;
        erased.clear();
        continue;
      }
      ASSERT_FALSE(lines.empty()) << seed;
      EXPECT_EQ(lines[0].index, -1);
      for (size_t n = 1; n < lines.size(); ++n) {
        EXPECT_EQ(lines[n].number, static_cast<int>(n)) << seed;
        EXPECT_GT(lines[n].offset, lines[n - 1].offset) << seed;
        // Checked in one direction only: a struck line must have been erased, but an erased
        // element need not have a line.
        if (lines[n].crossed) EXPECT_TRUE(erased.count(lines[n].index)) << seed;
      }
    }
  }
}

}  // namespace
}  // namespace varok::game::gui
