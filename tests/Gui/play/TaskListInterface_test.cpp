/*
 * Drives TaskListInterface and its elements through a skin written by the tests: placing in cells,
 * fading, gliding, clicks, texts and a change of list. The usual path is to write skin values,
 * give the host's game a task list, build the panel with make() and advance it with update() or
 * run(). Skin values and the first list are in place before make(). Messages 55 and 56 sent on the
 * level are gathered in posted, where the tests read what the panel announced.
 */
#include "Gui/play/TaskListInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "logic/LogCapture.h"
#include "Gui/play/TaskListTestHost.h"
#include "Gui/scene/TaskListTestSkin.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/GameAction.h"
#include "logic/PlayParams.h"
#include "logic/TaskList.h"
#include "logic/TasksListDifferences.h"
#include "logic/TasksListPairs.h"
#include "platform/Random.h"
#include "src/varok/gleam/Config.h"
#include "support/SpotTestFont.h"

namespace varok::game::gui {
namespace {

using logic::test::LogCapture;

const std::string kTaskListInterfacePanel = "menu/game/interface/tasks_list";

class TaskListInterfaceTest : public ::testing::Test {
 protected:
  TaskListInterfaceTest() {
    // A fixed seed makes the platform's random draws repeat from run to run.
    platform::srand(1);
    gleam::set_skin_access(&skin);
    gleam::set_common_skin_access(&common);
    skin.font = &font;
    grid("2", "3", "20");
    skin.set(kTaskListInterfacePanel, "appear_alpha_speed", "510");
    skin.set(std::string(kTaskListInterfacePanel) + "/elements_font", "id", "f");
    skin.set(std::string(kTaskListInterfacePanel) + "/title_font", "id", "f");
    joining("1000", "500", "1000");
    // The fades come from the common skin, one for a finished element and one for a change of
    // list. At 510 a second an alpha of 255 reaches 0 in half a second, which is why the tests
    // wait 0.6.
    for (const char* fade : {"/DisappearanceByAlphaParams", "/on_change_task_list/DisappearanceByAlphaParams"}) {
      common.set(kTaskListInterfacePanel + fade, "alpha_dst", "0");
      common.set(kTaskListInterfacePanel + fade, "alpha_speed", "510");
    }
    for (int id : {55, 56})
      host.level.sender.subscribe(id, [this](logic::GameAction& a) {
        // A message is kept as its id and value, so "56:0" is message 56 for element 0.
        posted.push_back(std::to_string(a.id) + ":" + std::to_string(a.data<logic::GameActionData_Value<int>>()->value));
      });
  }
  // The panel is destroyed before the global skin pointers are cleared, and these are cleared
  // before the skins themselves go.
  ~TaskListInterfaceTest() override {
    panel.reset();
    gleam::set_skin_access(nullptr);
    gleam::set_common_skin_access(nullptr);
  }
  // The compact form at (10, 20): text rows of `ly`, interval 5.
  void grid(const std::string& cols, const std::string& rows, const std::string& ly) {
    skin.set(kTaskListInterfacePanel, "position", "10;20");
    skin.set(kTaskListInterfacePanel, "dimensions", "200;400");
    skin.set(kTaskListInterfacePanel, "rows_num", rows);
    skin.set(kTaskListInterfacePanel, "cols_num", cols);
    skin.set(kTaskListInterfacePanel, "element_ly_type", "const");
    skin.set(kTaskListInterfacePanel, "elements_interval_y", "5");
    skin.set(kTaskListInterfacePanel, "element_text_ly", ly);
    skin.set(kTaskListInterfacePanel, "element_image_ly", "60");
  }
  void joining(const char* a, const char* v, const char* b) {
    skin.set(std::string(kTaskListInterfacePanel) + "/joining", "acceleration", a);
    skin.set(std::string(kTaskListInterfacePanel) + "/joining", "speed_max", v);
    skin.set(std::string(kTaskListInterfacePanel) + "/joining", "back_acceleration", b);
  }
  // Replaces the panel of an earlier call, so references taken from that one are dead afterwards.
  // Skin changes meant for the new panel have to be made before this.
  TaskListInterface& make() {
    panel = std::make_unique<TaskListInterface>(host, kTaskListInterfacePanel);
    return *panel;
  }
  std::vector<int> indices() const {
    std::vector<int> out;
    for (const TaskElementInterface& e : panel->elements()) out.push_back(e.index);
    return out;
  }
  // The result of find_element is dereferenced unchecked: ask only for an index the panel holds at
  // that moment.
  const TaskElementInterface& element(int index) const { return *panel->find_element(index); }
  // Advances in steps of a hundredth of a second, so 0.6 is about sixty updates; rounding in the
  // summed float can shift the count by one.
  void run(float seconds) {
    for (float t = 0; t < seconds; t += 0.01f) panel->update(0.01f);
  }

  // The language skin and the common skin.
  test::PanelSkin skin;
  // Kept apart from the language skin so that a test can give the two different values and see
  // which one the panel reads.
  test::PanelSkin common;
  testing_support::SpotTestFont font;
  test::PanelHost host;
  std::unique_ptr<TaskListInterface> panel;
  std::vector<std::string> posted;
};

TEST_F(TaskListInterfaceTest, ColumnsFillFromTheLeftAndTheSeventhIsTrimmed) {
  auto list = host.groups(7, 7);
  host.level.game.set_task_list(list);
  TaskListInterface& p = make();
  LogCapture log;
  p.update(0.01f);
  ASSERT_EQ(p.elements_count(), 6u);
  // Columns are 200 / 2 = 100 wide and rows 20 + 5 = 25 apart. Element 4 falls in column 1, row 1,
  // at x = 10 + 100 and y = 20 + 25.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(element(i).column, i / 3);
    EXPECT_EQ(element(i).row, i % 3);
    EXPECT_FLOAT_EQ(element(i).x, static_cast<float>(10 + 100 * (i / 3)));
    EXPECT_FLOAT_EQ(element(i).y, static_cast<float>(20 + 25 * (i % 3)));
  }
  // Two columns of three rows give six cells, so the seventh element has none and is taken out of
  // the shown group.
  EXPECT_FALSE(list->is_shown(6));
  // The interval lies only between rows: three rows of 20 and two gaps of 5 end at 90.
  EXPECT_EQ(p.elements_out_box().bottom, 20 + 3 * 20 + 2 * 5);
}

// Whatever the elements' own heights, a cell fits when the constant height fits below its top. In
// one column of two rows 5 apart, rows of the elements' picture height fill the box exactly; one
// pixel less per row leaves the second row's cell a pixel past the box, and its element out of
// the shown group.
TEST_F(TaskListInterfaceTest, AnElementOnePixelTooLowIsNotAdded) {
  grid("1", "2", "20");
  skin.set(kTaskListInterfacePanel, "element_ly_type", "fit");
  // A first panel with a single element serves to measure the picture's height, which depends on
  // the font.
  host.level.game.set_task_list(host.groups(1, 1, "m"));
  make().update(0);
  ASSERT_EQ(panel->elements_count(), 1u);
  const int picture = panel->elements().front().content.image->Height();
  ASSERT_GT(picture, 1);
  for (const int row_ly : {picture, picture - 1}) {
    SCOPED_TRACE(row_ly);
    // With a picture of 16 the second cell starts at 20 + 16 + 5 = 41. Rows of 16 give a box down
    // to 57, and 41 + 16 just fits; rows of 15 give a box down to 55, and 41 + 15 is one pixel
    // past it.
    grid("1", "2", std::to_string(row_ly));
    skin.set(kTaskListInterfacePanel, "element_ly_type", "fit");
    auto list = host.groups(2, 2, row_ly == picture ? "a" : "b");
    host.level.game.set_task_list(list);
    TaskListInterface& p = make();
    p.update(0);
    const bool fits = row_ly == picture;
    EXPECT_EQ(p.elements_out_box().bottom, 20 + 2 * row_ly + 5);
    // The cell's top follows the height of the element above it, not the constant row height, so
    // it is the same in both rounds.
    EXPECT_EQ(p.cell_position(0, 1).y, static_cast<float>(20 + picture + 5));
    EXPECT_EQ(p.elements_count(), fits ? 2u : 1u);
    EXPECT_EQ(list->is_shown(1), fits);
  }
}

TEST_F(TaskListInterfaceTest, ElementsFadeInAndShowAfterHalfASecond) {
  host.level.game.set_task_list(host.groups(2, 2));
  TaskListInterface& p = make();
  p.update(0);
  ASSERT_EQ(p.elements_count(), 2u);
  float t = 0;
  // The bound on t ends the loop if the element never finishes appearing; the check on t below
  // then fails instead of the test hanging.
  while (element(0).state == TaskElementInterface::appearing && t < 1) {
    p.update(0.01f);
    t += 0.01f;
  }
  // From 0 to 255 at 510 a second is half a second; the tolerance allows for one update more or
  // less.
  EXPECT_NEAR(t, 0.5f, 0.011f);
  EXPECT_EQ(p.element_alpha(0), 255.f);
  // One update adds 510 * 0.01 = 5.1, which brings this element to 254.9. That is still short of
  // 255, so it has to stay in the appearing state.
  TaskElementInterface e(p, 9, 1, 0);
  e.alpha = 254.9f - 5.1f;
  p.elements().push_back(e);
  // The panel holds a copy of e, so it is the copy that is updated and checked.
  p.elements().back().update(0.01f);
  EXPECT_EQ(p.elements().back().state, TaskElementInterface::appearing);
}

TEST_F(TaskListInterfaceTest, ADoneElementFadesAndTheOnesBelowGlideUpAndLand) {
  auto list = host.groups(3, 3);
  host.level.game.set_task_list(list);
  TaskListInterface& p = make();
  // Longer than the half-second fade-in, so the elements are fully shown before one is taken.
  run(0.6f);
  host.take(0);
  p.update(0.01f);
  EXPECT_EQ(element(0).state, TaskElementInterface::disappearing);
  EXPECT_NE(std::find(posted.begin(), posted.end(), "56:0"), posted.end());
  float last = element(2).y;
  float t = 0;
  // Three things must hold together: the finished element is gone, element 2 has stopped, and it
  // rests at 20 + 25 = 45, the top of the second row.
  while (p.find_element(0) || element(2).joining_speed != 0 || element(2).y != 45.f) {
    p.update(0.01f);
    ASSERT_LE(element(2).y, last);  // only upwards
    last = element(2).y;
    t += 0.01f;
    // Five seconds is far more than the fade and the glide need; past that the test stops and
    // prints where the elements got stuck.
    ASSERT_LT(t, 5.f) << (p.find_element(0) ? p.find_element(0)->state : -1) << " " << element(2).y << " "
                      << element(2).joining_speed << " " << element(1).y;
  }
  EXPECT_EQ(element(1).row, 0);
  EXPECT_EQ(element(2).row, 1);
  EXPECT_FLOAT_EQ(element(1).y, 20.f);
  EXPECT_EQ(element(2).joining_speed, 0.f);
  EXPECT_TRUE(p.stable());
}

TEST_F(TaskListInterfaceTest, JoiningOverAHundredPixelsBrakesAndLandsExactly) {
  host.level.game.set_task_list(host.groups(1, 1));
  TaskListInterface& p = make();
  p.update(0);
  TaskElementInterface& e = p.elements().front();
  // Only the drawn position is moved, not the cell, so the element has a hundred pixels to glide
  // back. It is updated directly, without the panel.
  e.y += 100;
  float peak = 0;
  bool braked = false;
  for (int i = 0; i < 200 && e.y != 20.f; ++i) {
    const float before = e.joining_speed;
    e.update(0.01f);
    peak = std::max(peak, e.joining_speed);
    // The speed must drop while still above zero. Landing sets it to 0 in one go, and that alone
    // must not count as braking.
    if (e.joining_speed < before && e.joining_speed > 0) braked = true;
  }
  EXPECT_FLOAT_EQ(e.y, 20.f);
  EXPECT_EQ(e.joining_speed, 0.f);
  // With 1000 for both speeding up and braking, an even split of the hundred pixels peaks near
  // 316, the root of 2 * 1000 * 50, which is below the cap of 500.
  EXPECT_LE(peak, 500.f);
  EXPECT_TRUE(braked);
  // Above its target it snaps.
  e.y -= 30;
  // One update is enough to bring an element back down; upward the same distance would be a glide.
  e.update(0.01f);
  EXPECT_FLOAT_EQ(e.y, 20.f);
}

// Without braking the speed would be divided by zero: the element glides and lands.
TEST_F(TaskListInterfaceTest, JoiningWithoutBrakingLandsOnTheTarget) {
  joining("1000", "500", "0");
  host.level.game.set_task_list(host.groups(1, 1));
  TaskListInterface& p = make();
  p.update(0);
  TaskElementInterface& e = p.elements().front();
  e.y += 100;
  // The loop ends early only at exactly 20, so the landing has to set the position to the target
  // rather than stop near it.
  for (int i = 0; i < 200 && e.y != 20.f; ++i) e.update(0.01f);
  EXPECT_FLOAT_EQ(e.y, 20.f);
  EXPECT_EQ(e.joining_speed, 0.f);
}

// Glide numbers past their ends are kept to them: an element a hundred pixels off its cell lands
// on it within the minute, moving only toward it, however slow, fast or unreadable the skin's
// numbers are.
TEST_F(TaskListInterfaceTest, GlidesOfNumbersPastTheirEndsLandWithinTheMinute) {
  // At 40 pixels a second the distance takes two and a half seconds, but at 0.001 it would take
  // over a day, so landing in time shows that low numbers are raised. At 20000 one update could
  // cover 200 pixels, twice the distance, and must be cut short at the target.
  const struct {
    const char* acceleration;
    const char* speed_max;
    const char* back_acceleration;
  } cases[] = {
      {"1", "40", "0"},          {"0.001", "0.001", "0"}, {"-5", "-5", "-5"},
      {"1e30", "1e30", "1e30"}, {"nan", "nan", "nan"},   {"1000000", "20000", "1000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.acceleration) + " " + c.speed_max + " " + c.back_acceleration);
    joining(c.acceleration, c.speed_max, c.back_acceleration);
    host.level.game.set_task_list(host.groups(1, 1));
    TaskListInterface& p = make();
    p.update(0);
    TaskElementInterface& e = p.elements().front();
    e.y += 100;
    int updates = 0;
    // The loop runs past the allowed 6000 updates, a minute of hundredths, so an element that
    // lands late can be told from one that does not land.
    for (; updates < 7000 && e.y != 20.f; ++updates) {
      const float before = e.y;
      e.update(0.01f);
      ASSERT_LE(e.y, before) << updates;
      ASSERT_GE(e.y, 20.f) << updates;
    }
    EXPECT_FLOAT_EQ(e.y, 20.f);
    EXPECT_LE(updates, 6000);
  }
}

TEST_F(TaskListInterfaceTest, ClicksPostTheIndexOfEveryElementUnderThePoint) {
  host.level.game.set_task_list(host.groups(2, 2));
  TaskListInterface& p = make();
  p.update(0);
  // Messages sent while the elements came in are dropped, leaving just those of the click.
  posted.clear();
  // The first cell starts at (10, 20) and contains the point; the second starts at y = 45 and does
  // not.
  p.on_click(15, 25);
  EXPECT_EQ(posted, std::vector<std::string>{"55:0"});
  // Overlapping rectangles: both are handled.
  p.elements().back().x = 12;
  // Moved to (12, 22), the second element covers the point as well, and the messages come in the
  // order of the elements.
  p.elements().back().y = 22;
  posted.clear();
  p.on_click(15, 25);
  EXPECT_EQ(posted, (std::vector<std::string>{"55:0", "55:1"}));
  // The necessary-action entry posts nothing.
  p.elements().front().index = -1;
  // The index -1 marks the necessary-action entry, which has no place in the list to report.
  p.elements().back().index = -1;
  posted.clear();
  p.on_click(15, 25);
  EXPECT_TRUE(posted.empty());
}

// A click on an element shows its tip when the common skin asks for it, and the developer's switch
// completes the element by taking its object as the player would.
TEST_F(TaskListInterfaceTest, AClickTipsByTheCommonSkinsFlagAndTheDeveloperSwitchTakes) {
  struct Case {
    const char* common_tip;
    const char* language_tip;
    bool complete;
    size_t tips;
  };
  // The first two cases give the skins opposite flags, so reading the wrong one would turn the
  // result around. The third has both flags off and the developer's switch on, which must take the
  // object without a tip.
  const Case cases[] = {{"true", "false", false, 1}, {"false", "true", false, 0}, {"false", "false", true, 0}};
  std::vector<logic::MaterialObj*> taken;
  host.level.sender.subscribe(logic::game_action_take_obj, [&taken](logic::GameAction& a) {
    taken.push_back(a.data<logic::GameActionTakeObj>()->obj);
  });
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    common.set("menu/game", "tip_if_click_on_task_element", c.common_tip);
    skin.set("menu/game", "tip_if_click_on_task_element", c.language_tip);
    gleam::app_config().set<bool>("debug/@complete_task_element_by_click", c.complete);
    gleam::app_config().sync_values();
    // The running number in the prefix gives the objects of each round names of their own.
    auto list = host.groups(1, 1, "c" + std::to_string(n++) + "_");
    host.level.game.set_task_list(list);
    TaskListInterface& p = make();
    p.update(0);
    host.tips.clear();
    taken.clear();
    p.on_click(15, 25);
    EXPECT_EQ(host.tips.size(), c.tips);
    // The list just made has one object and it was added last, so the back of host.objs is the one
    // the click should take.
    EXPECT_EQ(taken, c.complete ? std::vector<logic::MaterialObj*>{host.objs.back().get()}
                                : std::vector<logic::MaterialObj*>{});
    EXPECT_EQ(list->is_element_done(0), c.complete);
  }
  // The configuration outlives the test, so the switch is put back for those that run after it.
  gleam::app_config().set<bool>("debug/@complete_task_element_by_click", false);
  gleam::app_config().sync_values();
}

// With the developer's output on, the panel writes how many elements it holds.
TEST_F(TaskListInterfaceTest, TheDebugOutputCountsTheElements) {
  host.level.game.set_task_list(host.groups(2, 2));
  TaskListInterface& p = make();
  p.update(0);
  testing_support::SpotTestFont debug_font;
  skin.fonts["DebugFont"] = &debug_font;
  Gleam::MemoryImage target;
  target.CreateBlank(300, 300);
  // Off comes first, to show that without the switch nothing is written in the debug font; the
  // record is cleared before each drawing.
  for (const bool on : {false, true}) {
    gleam::app_config().set<bool>("debug/@debug_out", on);
    gleam::app_config().sync_values();
    debug_font.drawn.clear();
    Gleam::Graphics g(&target);
    p.draw(g);
    ASSERT_EQ(debug_font.drawn.size(), on ? 1u : 0u);
    if (!on) continue;
    // The text is compared letter for letter, spelling included.
    EXPECT_EQ(debug_font.drawn[0].text, u"TaskListInterface::elments.size() = 2");
    EXPECT_EQ(debug_font.drawn[0].x, 0);
    EXPECT_EQ(debug_font.drawn[0].y, 100);
    EXPECT_EQ(debug_font.drawn[0].colour, Gleam::Color(255, 255, 255));
  }
  gleam::app_config().set<bool>("debug/@debug_out", false);
  gleam::app_config().sync_values();
}

TEST_F(TaskListInterfaceTest, TheNecessaryActionTakesTheFirstCellAndHidesTheTitle) {
  host.level.game.play_params().set_tasks_list_title_key("menu/title");
  auto list = host.groups(1, 1);
  host.level.game.set_task_list(list);
  TaskListInterface& p = make();
  p.update(0);
  EXPECT_TRUE(p.title_image());
  // The title's picture stands above the first row and pushes the elements down by its height.
  EXPECT_EQ(element(0).y, 20.f + static_cast<float>(p.title_image()->Height()));
  // The action is set before the last object is taken, so it is already waiting when the list runs
  // out of elements.
  list->set_necessary_action("open_chest", "chest");
  host.take(0);
  // Leaves time for the finished element to fade out and for the action's entry to come in.
  run(1.5f);
  ASSERT_EQ(indices(), std::vector<int>{-1});
  EXPECT_FALSE(p.title_image());
  EXPECT_EQ(element(-1).x, 10.f);
  // With the title gone the entry starts at the panel's own corner, with no title height added.
  EXPECT_EQ(element(-1).y, 20.f);
  EXPECT_EQ(p.element_title_key(-1), "menu/actions/open_chest");
}

TEST_F(TaskListInterfaceTest, ANewListFadesTheOldElementsAndComesInOnceThePanelIsEmpty) {
  auto first = host.groups(2, 2, "a");
  host.level.game.set_task_list(first);
  TaskListInterface& p = make();
  run(0.6f);
  auto second = host.groups(3, 3, "b");
  host.level.game.set_task_list(second);
  // Announcing the new list starts the fade of the old elements, but the panel keeps working with
  // the old list until they are gone. That is why one update later elements_task_list() is still
  // the first.
  p.on_task_list_set();
  for (const TaskElementInterface& e : p.elements()) EXPECT_EQ(e.state, TaskElementInterface::disappearing);
  p.update(0.01f);
  EXPECT_EQ(p.elements_task_list(), first);
  // The fade for a change of list takes 255 / 510 = 0.5 seconds, so by now the panel has emptied
  // and taken up the second list.
  run(0.6f);
  EXPECT_EQ(p.elements_task_list(), second);
  EXPECT_EQ(p.elements_count(), 3u);
  EXPECT_EQ(p.play_mode(), logic::by_keys);
}

TEST_F(TaskListInterfaceTest, GroupTextsCarryTheirCountAndDrawing) {
  skin.texts["menu/groups/g0"] = u"Spoons";
  host.level.game.set_task_list(host.groups(1, 1));
  TaskListInterface& p = make();
  run(0.6f);
  // The text of the group's key is followed by a space and the count still to find.
  EXPECT_EQ(element(0).text, u"Spoons 1");
  auto target = std::make_shared<Gleam::MemoryImage>();
  target->CreateBlank(300, 300);
  Gleam::Graphics g(target.get());
  p.draw(g);
  EXPECT_FALSE(font.drawn.empty());
}

// Covers the placeholder at the end and at the start, then texts without one: there the count is
// joined directly, so "Left:" with 3 becomes "Left:3" and an empty text leaves the bare number.
TEST(CountLeftText, PlacesTheCountAtItsPlaceholderOrAfterTheText) {
  const struct {
    std::u16string text;
    uint32_t left;
    std::u16string shown;
  } cases[] = {
      {u"Left: %value%", 2, u"Left: 2"},
      {u"%value% to find", 12, u"12 to find"},
      {u"Left:", 3, u"Left:3"},
      {u"", 0, u"0"},
  };
  for (const auto& c : cases) EXPECT_EQ(count_left_text(c.text, c.left), c.shown);
}

// The differences and the counted pairs show their count apart from its word.
TEST_F(TaskListInterfaceTest, TheCountsLeftStandApartFromTheirWord) {
  skin.texts["menu/game/interface/tasks_list/differences/left"] = u"Left: %value%";
  skin.texts["menu/game/interface/tasks_list/pairs/left"] = u"Pairs left: %value%";
  host.level.game.set_task_list(std::make_shared<logic::TasksListDifferences>(2));
  make();
  run(0.1f);
  EXPECT_EQ(panel->element_skin_text_key(0), u"Left: 2");
  host.level.game.set_task_list(std::make_shared<logic::TasksListPairs>(1));
  // A new panel takes the new list at once, whereas the existing one would first have to fade out
  // the old elements.
  make();
  run(0.1f);
  EXPECT_EQ(panel->element_skin_text_key(0), u"Pairs left: 0");
}

TEST_F(TaskListInterfaceTest, WithoutAShownHeadUpDisplayNothingHappens) {
  host.level.game.set_task_list(host.groups(1, 1));
  TaskListInterface& p = make();
  // A hidden display and a missing one are told apart: the first just leaves the panel without
  // elements, the second is reported in the log.
  host.shown = false;
  p.update(0.01f);
  EXPECT_EQ(p.elements_count(), 0u);
  host.interface_exists = false;
  LogCapture log;
  p.update(0.01f);
  EXPECT_TRUE(log.has("game_desktop.interface_()"));
}

// Over many seeds of takes: one element per index, rows equal the elements above, and the panel
// empties once the list is done.
TEST_F(TaskListInterfaceTest, RandomTakesKeepTheGridInvariants) {
  // Every seed gets its own host, list and panel, and seeds both random sources, so a failure can
  // be repeated from the seed in the trace.
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    test::PanelHost fresh;
    platform::srand(seed);
    auto list = fresh.groups(8, 5, "s" + std::to_string(seed) + "_");
    fresh.level.game.set_task_list(list);
    TaskListInterface p(fresh, kTaskListInterfacePanel);
    std::mt19937 rng(seed);
    for (int step = 0; step < 400; ++step) {
      // About one update in twenty draws an element to take, some twenty draws in the 400 updates.
      // Draws that hit a finished element are skipped.
      if (rng() % 20 == 0) {
        const int i = static_cast<int>(rng() % 8);
        if (!list->is_element_done(static_cast<uint32_t>(i))) fresh.take(i);
      }
      p.update(0.01f);
      std::set<int> seen;
      for (const TaskElementInterface& e : p.elements()) {
        ASSERT_TRUE(seen.insert(e.index).second);
        // An element that stays must have as many elements above it in its column as its row says,
        // otherwise there would be a gap or an overlap. Disappearing ones are exempt, since the
        // elements below may already have moved up.
        if (e.state != TaskElementInterface::disappearing) ASSERT_EQ(e.row, p.count_in_column(e.column, e.row));
        ASSERT_LT(e.row, 3);
        ASSERT_FALSE(std::isnan(e.y));
      }
    }
    for (int i = 0; i < 8; ++i)
      if (!list->is_element_done(static_cast<uint32_t>(i))) fresh.take(i);
    // Three seconds let the remaining elements, and those that came in after them, finish fading.
    for (int step = 0; step < 300; ++step) p.update(0.01f);
    EXPECT_EQ(p.elements_count(), 0u);
  }
}

}  // namespace
}  // namespace varok::game::gui
