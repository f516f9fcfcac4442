#include "logic/BonusTaskManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "LevelFixture.h"
#include "LogCapture.h"
#include "LogicTestSupport.h"
#include "logic/GameAction.h"
#include "logic/PlayParams.h"
#include "logic/Report.h"
#include "logic/TaskElement.h"
#include "logic/TaskListTitles.h"
#include "platform/Random.h"

namespace varok::game::logic::test {
namespace {

// A level of n titled objects ("o0", "o1", ...) with a titles list of all of them, one element
// each, and a record of the bonus announcements.
class BonusLevel {
 public:
  // `extra` more objects stand in the level outside the task.
  BonusLevel(uint32_t n, uint32_t shown, uint32_t extra = 0) {
    platform::srand(7);
    std::vector<std::string> titles;
    for (uint32_t i = 0; i < n + extra; ++i) {
      const std::string name = "o" + std::to_string(i);
      fixture.add_static_data(name);
      fixture.data->presentations[StrDup(name)]->title_key = StrDup("obj/" + name);
      objs.push_back(fixture.place(name, name, {float(i) * 10, 0, float(i) * 10 + 10, 10}, 1));
      if (i < n) titles.push_back("obj/" + name);
    }
    fixture.game.update(0);
    list = std::make_shared<TaskListTitles>();
    list->set_elements(make_obj_by_title_elements(titles));
    list->set_output_group_size(shown);
    fixture.game.set_task_list(list);
    for (int id : {game_action_bonus_task_complete, game_action_bonus_task_failed, game_action_confirm_take}) {
      fixture.sender.subscribe(id, [this](GameAction& a) {
        posted.push_back(a.id);
        if (auto d = a.data<GameActionData_BonusTaskComplete>()) prize = d->score_prize;
      });
    }
  }

  void set_bonus(uint32_t groups_num, uint32_t group_size, int32_t prize_value) {
    fixture.game.play_params().set_bonus_group_params({true, group_size, groups_num, prize_value});
  }
  std::shared_ptr<BonusTaskManager> add_manager() {
    auto manager = std::make_shared<BonusTaskManager>();
    fixture.game.add_obj(manager);
    return manager;
  }
  // The player's click on the object of element i: the take with its veto.
  bool click(uint32_t i) { return fixture.game.before_take_obj(objs.at(i).get()); }
  int count(int id) const { return static_cast<int>(std::count(posted.begin(), posted.end(), id)); }

  LevelFixture fixture;
  std::vector<std::shared_ptr<MaterialObj>> objs;
  std::shared_ptr<TaskListTitles> list;
  std::vector<int> posted;
  int prize = 0;
};

TEST(BonusGroupThresholdTest, ScheduleTable) {
  constexpr uint32_t never = std::numeric_limits<uint32_t>::max();
  struct Case {
    uint32_t total, groups_num, group_size, shown, started, threshold;
  };
  const Case cases[] = {
      {20, 2, 3, 5, 0, 2},       // step 10: the first group after 2 elements
      {20, 2, 3, 5, 1, 12},      // the second after 12
      {20, 2, 3, 5, 2, 21},      // every group started: never
      {30, 3, 6, 5, 0, never},  // step 10 < 11: the threshold wraps below zero
      {10, 0, 2, 3, 0, 11},      // no groups at all: never, and no division by zero
      {8, 1, 2, 2, 0, 4},
  };
  for (const Case& c : cases) {
    const uint32_t t = bonus_group_threshold(0, c.total, c.groups_num, c.group_size, c.shown, c.started);
    if (c.threshold == never) {
      EXPECT_GT(t, c.total) << "total " << c.total;
    } else {
      EXPECT_EQ(t, c.threshold) << "total " << c.total << " started " << c.started;
    }
  }
}

// Plays a level to its end, always taking what the order allows, and returns at how many erased
// elements each bonus group started.
struct ScheduleCase {
  uint32_t elements, groups_num, group_size, shown;
  std::vector<uint32_t> starts;
  bool shortage_reported;
};

class BonusScheduleTest : public testing::TestWithParam<ScheduleCase> {};

TEST_P(BonusScheduleTest, GroupsStartAtTheirThresholds) {
  const ScheduleCase& c = GetParam();
  LogCapture log;
  BonusLevel level(c.elements, c.shown);
  level.set_bonus(c.groups_num, c.group_size, 70);
  level.add_manager();
  auto schedule = std::make_shared<BonusTasksScheduleManager>();
  level.fixture.game.add_obj(schedule);
  std::vector<uint32_t> starts;
  uint32_t started = 0;
  for (uint32_t guard = 0; guard < 3 * c.elements && level.list->elements_left() > 0; ++guard) {
    level.fixture.game.update(0.01f);
    if (schedule->groups_started() != started) {
      started = schedule->groups_started();
      starts.push_back(schedule->elements_erased());
    }
    level.list->fill_output_group();
    const auto& cur = level.list->output_group_1_cur();
    const auto& shown = level.list->shown_elements();
    if (!cur.empty()) {
      ASSERT_TRUE(level.click(*cur.begin()));
    } else if (!shown.empty()) {
      ASSERT_TRUE(level.click(*shown.begin()));
    }
  }
  EXPECT_EQ(level.list->elements_left(), 0u);
  EXPECT_EQ(starts, c.starts);
  EXPECT_EQ(level.count(game_action_bonus_task_complete), static_cast<int>(c.starts.size()));
  EXPECT_EQ(level.count(game_action_bonus_task_failed), 0);
  if (!c.starts.empty()) {
    EXPECT_EQ(level.prize, 70);
  }
  if (!c.shortage_reported) {
    EXPECT_FALSE(log.has(ansi("Не хватает объектов")));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BonusScheduleTest,
                         testing::Values(ScheduleCase{20, 2, 3, 5, {2, 12}, false},
                                         ScheduleCase{8, 1, 2, 2, {4}, false},
                                         ScheduleCase{10, 0, 2, 3, {}, false},
                                         ScheduleCase{30, 3, 6, 5, {}, true}));

TEST(BonusScheduleShortageTest, TooFewElementsIsSaidOnceAndNoGroupStarts) {
  // The report is once per run of the program: a fresh run of this test alone shows it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        LogCapture log;
        BonusLevel level(30, 5);
        level.set_bonus(3, 6, 10);
        level.add_manager();
        auto schedule = std::make_shared<BonusTasksScheduleManager>();
        level.fixture.game.add_obj(schedule);
        for (int i = 0; i < 5; ++i) level.fixture.game.update(0.01f);
        const bool ok = schedule->groups_started() == 0u &&
                        log.count(ansi("Не хватает объектов в задании на все бонусные группы")) == 1;
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(BonusScheduleLeaveTest, WithoutTheBonusTheScheduleLeavesTheLevel) {
  BonusLevel level(4, 2);
  auto schedule = std::make_shared<BonusTasksScheduleManager>();
  level.fixture.game.add_obj(schedule);
  level.fixture.game.update(0.01f);
  EXPECT_EQ(level.fixture.game.obj_shared_ptr(schedule.get()), nullptr);
}

// Eleven elements and one object outside the task: the bonus task is {4, 7, 9}, the main group
// shows element 10, object 11 belongs to no element.
class BonusOrderTest : public testing::Test {
 protected:
  BonusOrderTest() : level(11, 0, 1) {
    level.set_bonus(1, 3, 55);
    manager = level.add_manager();
    for (uint32_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u}) level.list->complete_element_silently(i);
    // The draw is random: draw again until it gives the set under test.
    for (int tries = 0; level.list->output_group_1_cur() != TaskList::Group{4, 7, 9} && tries < 1000; ++tries) {
      level.list->clear_output_group_1();
      EXPECT_TRUE(manager->start_bonus_task(3));
    }
    level.list->set_output_group_size(1);
    level.list->fill_output_group();
    EXPECT_EQ(level.list->shown_elements(), TaskList::Group{10});
    level.posted.clear();
  }
  void answer(bool yes) {
    GameAction a(game_action_confirm_take_answer, std::make_shared<GameActionData_Bool>(yes));
    level.fixture.sender.send(a);
  }
  bool in_level(uint32_t i) {
    level.fixture.game.update(0.01f);
    return level.fixture.game.obj_shared_ptr(level.objs.at(i).get()) != nullptr;
  }

  BonusLevel level;
  std::shared_ptr<BonusTaskManager> manager;
};

TEST_F(BonusOrderTest, OnlyTheExpectedElementOrNoElementIsTakenAtOnce) {
  struct Case {
    uint32_t obj;
    bool allowed;
  };
  // Each click on a fresh level state: the expected element is 4 throughout.
  const Case cases[] = {{7, false}, {9, false}, {10, false}, {11, true}, {4, true}};
  for (const Case& c : cases) EXPECT_EQ(level.click(c.obj), c.allowed) << "object " << c.obj;
  // Three vetoes, one question.
  EXPECT_EQ(level.count(game_action_confirm_take), 1);
  EXPECT_EQ(manager->confirmations_pending(), 3u);
  EXPECT_EQ(level.count(game_action_bonus_task_failed), 0);
}

TEST_F(BonusOrderTest, InOrderTheGroupWinsItsPrize) {
  for (uint32_t i : {4u, 7u, 9u}) {
    EXPECT_EQ(level.count(game_action_bonus_task_complete), 0);
    EXPECT_TRUE(level.click(i));
  }
  EXPECT_EQ(level.posted, std::vector<int>{game_action_bonus_task_complete});
  EXPECT_EQ(level.prize, 55);
  EXPECT_EQ(level.list->output_group_1_src(), (TaskList::Group{4, 7, 9}));
}

// Takes that bypass the veto (a confirmed take, a take by another route), in a given order.
class BonusBrokenOrderTest : public BonusOrderTest, public testing::WithParamInterface<std::vector<uint32_t>> {};

TEST_P(BonusBrokenOrderTest, TheFirstTakeOutOfOrderEndsTheBonusTask) {
  for (uint32_t i : GetParam()) level.fixture.game.take_obj(level.objs.at(i).get());
  EXPECT_EQ(level.posted, std::vector<int>{game_action_bonus_task_failed});
  EXPECT_TRUE(level.list->output_group_1_cur().empty());
  EXPECT_TRUE(level.list->output_group_1_src().empty());
}

INSTANTIATE_TEST_SUITE_P(Orders, BonusBrokenOrderTest,
                         testing::Values(std::vector<uint32_t>{7}, std::vector<uint32_t>{4, 9},
                                         std::vector<uint32_t>{10}, std::vector<uint32_t>{4, 7, 10}));

TEST_F(BonusOrderTest, YesTakesTheVetoedObjectsAndTheFirstWrongOneFails) {
  level.click(7);
  level.click(10);
  level.click(9);
  level.click(7);
  answer(true);
  EXPECT_EQ(level.count(game_action_bonus_task_failed), 1);
  EXPECT_TRUE(level.list->output_group_1_cur().empty());
  EXPECT_TRUE(level.list->output_group_1_src().empty());
  // In the order of the vetoes: 7 breaks the order, 10 is still shown and is taken; 9's element
  // went back with the bonus group, so its object stays to be found later.
  EXPECT_FALSE(in_level(7));
  EXPECT_FALSE(in_level(10));
  EXPECT_TRUE(in_level(9));
  EXPECT_TRUE(level.list->is_element_done(7));
  EXPECT_TRUE(level.list->is_element_done(10));
  EXPECT_FALSE(level.list->is_element_done(9));
  EXPECT_EQ(manager->confirmations_pending(), 0u);
}

TEST_F(BonusOrderTest, NoTakesNothingAndAsksAgainNextTime) {
  level.click(7);
  answer(false);
  EXPECT_TRUE(in_level(7));
  EXPECT_EQ(manager->confirmations_pending(), 0u);
  level.click(9);
  EXPECT_EQ(level.count(game_action_confirm_take), 2);
  EXPECT_EQ(level.list->output_group_1_cur(), (TaskList::Group{4, 7, 9}));
}

TEST_F(BonusOrderTest, AttachingTwiceSubscribesOnce) {
  const size_t before = level.fixture.sender.listeners_count(game_action_before_take_obj);
  manager->on_loaded();
  manager->on_added();
  EXPECT_EQ(level.fixture.sender.listeners_count(game_action_before_take_obj), before);
  level.click(7);
  EXPECT_EQ(level.count(game_action_confirm_take), 1);
}

TEST_F(BonusOrderTest, ANewTaskWaitsForTheRunningOne) {
  LogCapture log;
  EXPECT_FALSE(manager->start_bonus_task(1));
  EXPECT_FALSE(manager->start_bonus_task(0));
  EXPECT_EQ(log.count("EXPECT: bonus_task_size > 0 && tasks_list->output_group_1_cur().empty()"), 2);
  level.list->clear_output_group_1();
  EXPECT_FALSE(manager->start_bonus_task(9));
  EXPECT_TRUE(log.has(ansi("EXPECT: tasks_list не смог создать output_group_1")));
}

// The groups started and the elements taken are each never more than a level holds: past that
// (where the thresholds' sums would wrap) only damage goes, and the read fails naming the field.
TEST(BonusScheduleSaveTest, ACountPastALevelFailsTheRead) {
  const struct {
    size_t at;
    uint32_t word;
    bool ok;
  } cases[] = {{2, 0, true},     {2, 1000, true},         {2, 1001, false}, {2, 0xFFFFFFFFu, false},
               {6, 1000, true}, {6, 0x80000000u, false}, {6, 1001, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at << " " << c.word);
    const char* what = c.at == 2 ? "bonus groups started" : "bonus elements erased";
    const Bytes body = with_word(Bytes(10, '\0'), c.at, c.word);
    BonusTasksScheduleManager back;
    std::string reason;
    bool read = false;
    try {
      read = read_back(body, [&](io::IStream& in) { back.read(in); }, io::Stream::failbit);
    } catch (const std::exception& e) {
      reason = e.what();
    }
    EXPECT_EQ(read, c.ok) << reason;
    EXPECT_EQ(reason.find(what) != std::string::npos, !c.ok) << reason;
    if (read) EXPECT_EQ(c.at == 2 ? back.groups_started() : back.elements_erased(), c.word);
  }
}

}  // namespace
}  // namespace varok::game::logic::test
