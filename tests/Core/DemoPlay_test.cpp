// The demo by-title level played through the real running level: the object documents through
// the real reader, the level started by init with a creator, clicks judged by the level.
#include <gtest/gtest.h>

#include <filesystem>

#include "DemoLevel.h"
#include "Core/ObjsDataReader.h"
#include "logic/CampaignProgressData.h"
#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LevelMarking.h"
#include "logic/MaterialObj.h"
#include "logic/Mission.h"
#include "logic/Shape.h"
#include "logic/TaskListTitles.h"
#include "platform/Random.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game {
namespace {

// Loses one foul per foul action, as the campaign's penalty does, with one foul to spare.
class DemoPlayTest : public test::DemoFixture {
 protected:
  void SetUp() override {
    DemoFixture::SetUp();
    campaign.fouls = 1;
    sender.subscribe(logic::game_action_mission_complete, [this](logic::GameAction&) { ++completions; });
    sender.subscribe(logic::game_action_foul, [this](logic::GameAction&) { campaign.fouls = std::max(0, campaign.fouls - 1); });
  }

  void start(unsigned seed) { start_level(seed, "data/logic/levels/garden/garden"); }
  logic::TaskListTitles& list() { return dynamic_cast<logic::TaskListTitles&>(*game.task_list()); }
  std::vector<std::string> task_titles() {
    std::vector<std::string> titles;
    for (const auto& e : list().elements()) titles.push_back(static_cast<logic::TaskElementObjByTitle&>(*e).title_key);
    return titles;
  }
  logic::Vector2F where(const std::string& title) { return test::where_title(game, title); }
  void click(const logic::Vector2F& p) { test::click_at(game, p); }

  int completions = 0;
};

TEST_F(DemoPlayTest, TheSameSeedGivesTheSameTaskList) {
  start(27);
  EXPECT_EQ(task_titles(), (std::vector<std::string>{"obj/book", "obj/teapot", "obj/apple", "obj/feather"}));
  EXPECT_EQ(list().output_group_size(), 4u);
  EXPECT_EQ(game.play_mode(), logic::by_title);
  // Every fixed place of the garden keeps its object, the coin in the chest included, and the one
  // free place gets a random object.
  size_t material = 0;
  for (const auto& o : game.objs()) material += std::dynamic_pointer_cast<logic::MaterialObj>(o) ? 1 : 0;
  EXPECT_EQ(material, 13u);
}

TEST_F(DemoPlayTest, TheGardenChestOpensAlongItsCurvedPathAndFades) {
  start(27);
  auto chest = game.find_dyn_obj("chest");
  ASSERT_TRUE(chest);
  chest->change_state();
  ASSERT_EQ(chest->phase(), 2);
  // The document's keys: x 760, 748, 760 and y 520, 502, 500 at 0, 0.25 and 0.5; alpha 1, 0.5,
  // 1. Halfway through each segment the cubic blend leaves the straight line.
  struct Sample {
    float x, y, alpha;
  };
  for (const Sample& want : {Sample{754, 512.25f, 0.75f}, Sample{748, 502, 0.5f}, Sample{754, 499.75f, 0.75f}}) {
    game.update(0.125f);
    EXPECT_FLOAT_EQ(chest->drawing_params().pos.x, want.x);
    EXPECT_FLOAT_EQ(chest->drawing_params().pos.y, want.y);
    EXPECT_FLOAT_EQ(chest->drawing_params().image.alpha, want.alpha);
  }
  game.update(0.25f);
  game.update(0.01f);
  EXPECT_EQ(chest->dyn_state_index(), 1u);
  EXPECT_EQ(chest->drawing_params().pos, (logic::Vector2F{760, 500}));
}

TEST_F(DemoPlayTest, TheGardenMarkupCanAlwaysBeFilled) {
  start(27);
  EXPECT_TRUE(game.marking().check_marking(game));
}

TEST_F(DemoPlayTest, ClicksOnTheTaskObjectsCompleteTheLevel) {
  start(27);
  list().fill_output_group();
  ASSERT_EQ(list().shown_elements().size(), 4u);
  for (const std::string& title : task_titles()) {
    EXPECT_EQ(game.mission()->status(), logic::Mission::in_progress);
    click(where(title));
  }
  EXPECT_EQ(list().elements_left(), 0u);
  EXPECT_EQ(game.mission()->status(), logic::Mission::completed);
  EXPECT_EQ(completions, 1);
}

TEST_F(DemoPlayTest, ThreeBadClicksFailTheLevel) {
  start(27);
  list().fill_output_group();
  for (int i = 0; i < 3; ++i) click({5, 5});
  EXPECT_EQ(campaign.fouls, 0);
  EXPECT_EQ(game.mission()->status(), logic::Mission::failed);
  EXPECT_EQ(completions, 0);
}

TEST_F(DemoPlayTest, AVetoedTakeKeepsTheObject) {
  start(27);
  list().fill_output_group();
  sender.subscribe(logic::game_action_before_take_obj,
                   [](logic::GameAction& a) { a.data<logic::GameActionBeforeTakeObj>()->allowed = false; });
  const size_t before = game.objs().size();
  click(where("obj/book"));
  EXPECT_EQ(game.objs().size(), before);
  EXPECT_EQ(list().elements_left(), 4u);
  EXPECT_EQ(game.bad_clicks_meter().value(), 0.0f);
}

}  // namespace
}  // namespace varok::game
