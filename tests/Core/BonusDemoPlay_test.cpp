// The demo level with a bonus group played through the real running level: the level starts by
// init with its bonus objects, the schedule starts the bonus group on the way, and the group
// found in order wins its prize; the end-of-level bonuses settle from the same play.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "DemoLevel.h"
#include "Core/ObjsDataReader.h"
#include "logic/BonusGoodClicks.h"
#include "logic/BonusTaskManager.h"
#include "logic/CampaignProgressData.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/MaterialObj.h"
#include "logic/Mission.h"
#include "logic/Person.h"
#include "logic/Shape.h"
#include "logic/TaskListTitles.h"
#include "platform/Random.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game {
namespace {

class BonusDemoPlayTest : public test::DemoFixture {
 protected:
  void SetUp() override {
    DemoFixture::SetUp();
    for (int id : {logic::game_action_bonus_task_complete, logic::game_action_bonus_task_failed,
                   logic::game_action_confirm_take, logic::game_action_mission_complete}) {
      sender.subscribe(id, [this](logic::GameAction& a) {
        posted.push_back(a.id);
        if (auto d = a.data<logic::GameActionData_BonusTaskComplete>()) prizes += d->score_prize;
      });
    }
  }

  void start(unsigned seed) { start_level(seed, "data/logic/levels/orchard/orchard"); }
  logic::TaskListTitles& list() { return dynamic_cast<logic::TaskListTitles&>(*game.task_list()); }
  logic::Vector2F where_element(uint32_t e) {
    return test::where_title(game, static_cast<const logic::TaskElementObjByTitle&>(*list().elements().at(e)).title_key);
  }
  void click(const logic::Vector2F& p) { test::click_at(game, p); }
  // What the task-list panel shows next: the bonus group first, lowest element first.
  uint32_t next_element() {
    list().fill_output_group();
    const auto& cur = list().output_group_1_cur();
    return !cur.empty() ? *cur.begin() : *list().shown_elements().begin();
  }
  template <class T>
  size_t count_objs() const {
    return static_cast<size_t>(std::count_if(game.objs().begin(), game.objs().end(),
                                             [](const auto& o) { return std::dynamic_pointer_cast<T>(o) != nullptr; }));
  }
  int count(int id) const { return static_cast<int>(std::count(posted.begin(), posted.end(), id)); }
  int settle_good_clicks() {
    auto data = std::make_shared<logic::GameActionData_BonusGoodClicks>();
    logic::GameAction a(logic::game_action_bonus_good_clicks, data);
    sender.send(a);
    return data->result;
  }
  int settle_without_tips() {
    auto data = std::make_shared<logic::GameActionData_BonusWithoutTips>();
    logic::GameAction a(logic::game_action_bonus_without_tips, data);
    sender.send(a);
    return data->result;
  }

  std::vector<int> posted;
  int prizes = 0;
};

TEST_F(BonusDemoPlayTest, TheBonusGroupFoundInOrderWinsItsPrize) {
  start(5);
  EXPECT_EQ(list().size(), 8u);
  EXPECT_EQ(count_objs<logic::BonusTaskManager>(), 1u);
  EXPECT_EQ(count_objs<logic::BonusTasksScheduleManager>(), 1u);
  EXPECT_EQ(count_objs<logic::BonusGoodClicks>(), 1u);
  EXPECT_EQ(count_objs<logic::BonusWithoutTips>(), 1u);
  EXPECT_EQ(count_objs<logic::PersonsManager>(), 1u);

  std::vector<uint32_t> bonus_group;
  for (int taken = 0; taken < 8; ++taken) {
    // 8 elements, one group of 2 and two shown: the group is due after 8 - 2 - 2 elements.
    EXPECT_EQ(list().output_group_1_src().empty(), taken < 4) << taken;
    if (taken == 4) bonus_group.assign(list().output_group_1_src().begin(), list().output_group_1_src().end());
    EXPECT_EQ(game.mission()->status(), logic::Mission::in_progress);
    click(where_element(next_element()));
  }
  EXPECT_EQ(list().elements_left(), 0u);
  EXPECT_EQ(bonus_group.size(), 2u);
  EXPECT_EQ(list().output_group_1_src(), logic::TaskList::Group(bonus_group.begin(), bonus_group.end()));
  EXPECT_EQ(posted, (std::vector<int>{logic::game_action_bonus_task_complete, logic::game_action_mission_complete}));
  EXPECT_EQ(prizes, 150);
  EXPECT_EQ(settle_good_clicks(), 80);
  EXPECT_EQ(settle_without_tips(), 40);
}

TEST_F(BonusDemoPlayTest, AConfirmedTakeOutOfOrderLosesTheBonusButNotTheLevel) {
  start(5);
  for (int taken = 0; taken < 4; ++taken) click(where_element(next_element()));
  const auto cur = list().output_group_1_cur();
  ASSERT_EQ(cur.size(), 2u);
  // The second of the group first: asked, then taken on yes.
  click(where_element(*cur.rbegin()));
  EXPECT_EQ(posted, std::vector<int>{logic::game_action_confirm_take});
  EXPECT_EQ(list().elements_left(), 4u);
  logic::GameAction yes(logic::game_action_confirm_take_answer, std::make_shared<logic::GameActionData_Bool>(true));
  sender.send(yes);
  game.update(0.01f);
  EXPECT_EQ(posted, (std::vector<int>{logic::game_action_confirm_take, logic::game_action_bonus_task_failed}));
  EXPECT_EQ(list().elements_left(), 3u);
  // A bad click on the way costs the good-clicks bonus its best band.
  click({1000, 760});
  while (list().elements_left() > 0) click(where_element(next_element()));
  EXPECT_EQ(count(logic::game_action_mission_complete), 1);
  EXPECT_EQ(count(logic::game_action_bonus_task_complete), 0);
  EXPECT_EQ(prizes, 0);
  EXPECT_EQ(settle_good_clicks(), 30);
}

}  // namespace
}  // namespace varok::game
