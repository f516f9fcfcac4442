// The running level judged through its clicks: takes with their veto, items, bad clicks and
// fouls, the differences search, pausing and the mission.
#include "logic/Game.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "LevelFixture.h"
#include "LogCapture.h"
#include "LogicTestSupport.h"
#include "logic/CampaignProgressData.h"
#include "logic/FoulsOnlyProgress.h"
#include "logic/Mission.h"
#include "logic/TaskListTitles.h"
#include "logic/TasksListDifferences.h"
#include "platform/Random.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::logic::test {
namespace {

using Campaign = FoulsOnlyProgress;

class GameRunningTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::srand(7);
    for (const char* name : {"apple", "pear", "key"}) {
      fixture.add_static_data(name);
      fixture.data->presentations[StrDup(name)]->title_key = StrDup(std::string("obj/") + name);
    }
    fixture.data->objs[StrDup("key")]->item = true;
    apple = fixture.place("apple", "apple", {0, 0, 50, 50}, 1);
    pear = fixture.place("pear", "pear", {100, 0, 150, 50}, 1);
    key = fixture.place("key", "key", {200, 0, 250, 50}, 1);
    game().update(0);
    auto list = std::make_shared<TaskListTitles>();
    list->set_elements(make_obj_by_title_elements({"obj/apple", "obj/pear"}));
    list->set_output_group_size(2);
    game().set_task_list(list);
    list->fill_output_group();
    fixture.sender.subscribe(game_action_foul, [this](GameAction&) { ++fouls; });
    fixture.sender.subscribe(game_action_take_obj, [this](GameAction&) { ++takes; });
    fixture.sender.subscribe(game_action_mission_complete, [this](GameAction&) { ++completions; });
    fixture.sender.subscribe(game_action_before_take_obj, [this](GameAction& a) {
      if (veto) a.data<GameActionBeforeTakeObj>()->allowed = false;
    });
    fixture.sender.subscribe(game_action_bad_click, [this](GameAction& a) {
      auto data = a.data<GameActionData_BadClick>();
      data->add_to_meter = add_to_meter;
      data->reset_meter_on_foul = reset_on_foul;
      ++bad_clicks;
    });
  }

  Game& game() { return fixture.game; }
  void click(float x, float y) {
    game().set_cursor_pos({x, y});
    game().on_click();
  }
  bool alive(const std::shared_ptr<MaterialObj>& obj) {
    const auto& objs = game().objs();
    return std::find(objs.begin(), objs.end(), obj) != objs.end();
  }

  LevelFixture fixture;
  std::shared_ptr<MaterialObj> apple, pear, key;
  int fouls = 0, takes = 0, completions = 0, bad_clicks = 0;
  bool veto = false, add_to_meter = true, reset_on_foul = true;
};

TEST_F(GameRunningTest, ATaskObjectIsTakenAndLeavesAtTheNextUpdate) {
  click(10, 10);
  EXPECT_EQ(takes, 1);
  EXPECT_EQ(bad_clicks, 0);
  EXPECT_TRUE(game().task_list()->is_element_done(0));
  EXPECT_TRUE(alive(apple));
  game().update(0.01f);
  EXPECT_FALSE(alive(apple));
}

TEST_F(GameRunningTest, AVetoedTakeKeepsTheObjectAndCountsAsUsed) {
  veto = true;
  click(10, 10);
  game().update(0.01f);
  EXPECT_EQ(takes, 0);
  EXPECT_EQ(bad_clicks, 0);
  EXPECT_TRUE(alive(apple));
  EXPECT_FALSE(game().task_list()->is_element_done(0));
}

TEST_F(GameRunningTest, AnItemJoinsTheItemsOnlyWhenTaken) {
  veto = true;
  click(210, 10);
  click(210, 10);
  EXPECT_FALSE(game().has_item("key"));
  veto = false;
  click(210, 10);
  EXPECT_EQ(takes, 1);
  ASSERT_EQ(game().items().items.size(), 1u);
  EXPECT_EQ(game().items().items[0].second, 1);
}

// Two clicks before the next frame took the item twice: the walk took the hit that already
// waited for its removal.
TEST_F(GameRunningTest, AnItemClickedTwiceInOneFrameIsTakenOnce) {
  click(210, 10);
  click(210, 10);
  EXPECT_EQ(takes, 1);
  ASSERT_EQ(game().items().items.size(), 1u);
  EXPECT_EQ(game().items().items[0].second, 1);
}

TEST_F(GameRunningTest, BadClicksFillTheMeterIntoAFoul) {
  click(500, 500);
  EXPECT_EQ(game().bad_clicks_meter().value(), 2.0f);
  click(500, 500);
  EXPECT_EQ(game().bad_clicks_meter().value(), 4.0f);
  click(500, 500);
  EXPECT_EQ(fouls, 1);
  EXPECT_EQ(game().bad_clicks_meter().value(), 0.0f);
  // One second lowers it by one, never below zero.
  click(500, 500);
  game().update(1.0f);
  EXPECT_FLOAT_EQ(game().bad_clicks_meter().value(), 1.0f);
  game().update(5.0f);
  EXPECT_EQ(game().bad_clicks_meter().value(), 0.0f);
}

TEST_F(GameRunningTest, ListenersDecideWhetherABadClickCounts) {
  add_to_meter = false;
  click(500, 500);
  EXPECT_EQ(bad_clicks, 1);
  EXPECT_EQ(game().bad_clicks_meter().value(), 0.0f);
  add_to_meter = true;
  reset_on_foul = false;
  for (int i = 0; i < 4; ++i) click(500, 500);
  EXPECT_EQ(fouls, 2);
  EXPECT_EQ(game().bad_clicks_meter().value(), 8.0f);
}

TEST_F(GameRunningTest, PausedUpdatesChangeNothing) {
  game().pause();
  game().pause();
  game().update(1.0f);
  game().resume();
  game().update(1.0f);
  EXPECT_EQ(game().play_time(), 0.0f);
  game().resume();
  game().update(1.0f);
  EXPECT_EQ(game().play_time(), 1.0f);
}

class MissionTest : public GameRunningTest {
 protected:
  void SetUp() override {
    GameRunningTest::SetUp();
    mission->set_game(&game());
  }
  Mission::Status after_update() {
    mission->update();
    return mission->status();
  }
  std::shared_ptr<Mission> mission = std::make_shared<Mission>();
  Campaign campaign;
};

TEST_F(MissionTest, CompletesOnceWhenTheTaskIsDone) {
  EXPECT_EQ(after_update(), Mission::in_progress);
  click(10, 10);
  click(110, 10);
  EXPECT_EQ(after_update(), Mission::completed);
  mission->complete();
  mission->update();
  EXPECT_EQ(completions, 1);
}

TEST_F(MissionTest, APendingNecessaryActionOrAHoldKeepsItInProgress) {
  game().task_list()->set_necessary_action("t", "chest");
  click(10, 10);
  click(110, 10);
  EXPECT_EQ(after_update(), Mission::in_progress);
  game().task_list()->clear_necessary_action("chest");
  mission->hold();
  EXPECT_EQ(after_update(), Mission::in_progress);
  mission->release();
  EXPECT_EQ(after_update(), Mission::completed);
}

TEST_F(MissionTest, FailsWhenTheCampaignHasNoFoulsLeftButNotWithoutCampaign) {
  LogCapture log;
  EXPECT_EQ(after_update(), Mission::in_progress);
  EXPECT_EQ(log.count("m_campaign_data"), 0);
  game().set_campaign_data(&campaign);
  EXPECT_EQ(after_update(), Mission::in_progress);
  campaign.fouls = 0;
  click(10, 10);
  click(110, 10);
  // Completed and failed in one frame: action 15 goes out, the status ends failed.
  EXPECT_EQ(after_update(), Mission::failed);
  EXPECT_EQ(completions, 1);
}

// The tips' numbers from the common skin, as its file gives them.
class TipsSkin : public gleam::SkinAccess {
 public:
  TipsSkin() { gleam::set_common_skin_access(this); }
  ~TipsSkin() override { gleam::set_common_skin_access(nullptr); }
  bool value_exist(const std::string& path, const std::string& attribute) override {
    return values.count(path + "/@" + attribute) != 0;
  }
  std::string string(const std::string& path, const std::string& attribute, const std::string& fallback) override {
    auto it = values.find(path + "/@" + attribute);
    return it == values.end() ? fallback : it->second;
  }
  std::map<std::string, std::string> values;
};

// A tip price past what an int holds was converted from a float out of range, and a restore time
// of 0, below it or no number charged the tip backwards or to no number: each keeps to its ends.
TEST_F(GameRunningTest, TipNumbersFromTheSkinKeepToTheirEnds) {
  TipsSkin skin;
  skin.values["menu/game/tips/buy/@cost0"] = "1e12";
  EXPECT_EQ(game().tip_buy_cost(), 1000000000);
  for (const char* restore : {"-5", "0", "nan", "0.0001"}) {
    SCOPED_TRACE(restore);
    skin.values["menu/game/@tip_restore_time"] = restore;
    game().add_tip_charge(-1.0f);
    const float before = game().tip_charge();
    game().update(0.05f);
    EXPECT_FLOAT_EQ(game().tip_charge(), std::min(1.0f, before + 0.5f)) << "a tenth of a second at least";
  }
  skin.values["menu/game/@tip_restore_time"] = "1e30";
  game().add_tip_charge(-1.0f);
  const float before = game().tip_charge();
  game().update(36.0f);
  EXPECT_NEAR(game().tip_charge(), before + 0.01f, 1e-4f) << "an hour at most";
}

// Fewer than no fouls left (a foul spent past the last one, or a count that stood at -1) is out
// of fouls too: that player fails as the one with none left.
TEST_F(MissionTest, FewerThanNoFoulsLeftFailsToo) {
  for (const int32_t fouls : {-1, -2147483647 - 1}) {
    SCOPED_TRACE(fouls);
    game().set_campaign_data(&campaign);
    campaign.fouls = fouls;
    EXPECT_TRUE(game().out_of_fouls());
    EXPECT_EQ(after_update(), Mission::failed);
  }
  campaign.fouls = 1;
  EXPECT_FALSE(game().out_of_fouls());
}

// A failed mission whose task list then emptied posted the completion in every frame, the
// failure taking the status back each time.
TEST_F(MissionTest, AFailedMissionStaysFailedAndPostsNoCompletion) {
  game().set_campaign_data(&campaign);
  campaign.fouls = 0;
  EXPECT_EQ(after_update(), Mission::failed);
  click(10, 10);
  click(110, 10);
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(after_update(), Mission::failed);
  EXPECT_EQ(completions, 0);
}

TEST_F(MissionTest, TheBodyKeepsTheStatus) {
  mission->fail();
  const Bytes bytes = written([&](io::OStream& out) { mission->write(out); });
  EXPECT_EQ(bytes, std::string("\0\3\0\0\0", 5));
  Mission back;
  EXPECT_TRUE(read_back(bytes, [&](io::IStream& in) { back.read(in); }));
  EXPECT_EQ(back.status(), Mission::failed);
}

// Two windows side by side; an object in each at the same place is a twin pair.
class DifferencesTest : public testing::Test {
 protected:
  void SetUp() override {
    fixture.add_static_data("cup");
    fixture.add_static_data("ring");
    fixture.data->objs[StrDup("ring")]->item = true;
    fixture.game.windows().clear();
    fixture.game.windows().push_back({{0, 0}, {512, 768}});
    fixture.game.windows().push_back({{512, 0}, {512, 768}});
    fixture.game.set_running(true);
    fixture.sender.subscribe(game_action_take_obj, [this](GameAction& a) {
      taken.push_back(a.data<GameActionTakeObj>()->obj->obj_data_name().str());
    });
  }
  // An object of the data at the same spot of the window's plane (screen x = window x + 100).
  std::shared_ptr<MaterialObj> put(const char* name, int window) {
    const float x = 512.0f * static_cast<float>(window);
    auto obj = fixture.place(name, name, {x + 100, 100, x + 150, 150}, 1);
    obj->drawing_params().window_index = window;
    obj->drawing_params().pos = {100, 100};
    return obj;
  }
  void click_at(float x) {
    fixture.game.set_cursor_pos({x, 120});
    fixture.game.on_click();
    fixture.game.update(0.01f);
  }
  LevelFixture fixture;
  std::vector<std::string> taken;
};

// A vetoed take of an item in the differences search added the item all the same, once per click.
TEST_F(DifferencesTest, AVetoedItemIsNotAdded) {
  put("ring", 1);
  fixture.game.update(0);
  fixture.game.set_play_mode(search_differences);
  fixture.sender.subscribe(game_action_before_take_obj,
                           [](GameAction& a) { a.data<GameActionBeforeTakeObj>()->allowed = false; });
  click_at(120);
  click_at(120);
  EXPECT_TRUE(taken.empty());
  EXPECT_FALSE(fixture.game.has_item("ring"));
}

// An item standing in both windows is taken from both; each take lowered the differences left,
// and the level completed with differences still there.
TEST_F(DifferencesTest, OnlyANonItemWithoutTwinCountsAsADifference) {
  put("ring", 0);
  put("ring", 1);
  auto cup = fixture.place("cup", "cup", {300, 300, 350, 350}, 1);
  cup->drawing_params().pos = {300, 300};
  fixture.game.update(0);
  fixture.game.set_play_mode(search_differences);
  auto list = std::make_shared<TasksListDifferences>(1);
  list->set_output_group_size(1);
  fixture.game.set_task_list(list);
  list->fill_output_group();
  click_at(120);
  EXPECT_EQ(taken, (std::vector<std::string>{"ring", "ring"}));
  EXPECT_EQ(list->num_left(), 1u);
  EXPECT_EQ(list->elements_left(), 1u);
  fixture.game.set_cursor_pos({320, 320});
  fixture.game.on_click();
  EXPECT_EQ(taken.back(), "cup");
  EXPECT_EQ(list->num_left(), 0u);
  EXPECT_EQ(list->elements_left(), 0u);
}

TEST_F(DifferencesTest, AnItemInTheOtherWindowIsTakenOnce) {
  // The ring stands in the right window only, at the spot that mirrors the click.
  auto ring = fixture.place("ring", "ring", {612, 100, 662, 150}, 1);
  ring->drawing_params().window_index = 1;
  ring->drawing_params().pos = {100, 100};
  fixture.game.update(0);
  fixture.game.set_play_mode(search_differences);
  fixture.game.set_cursor_pos({120, 120});
  fixture.game.on_click();
  EXPECT_EQ(taken, (std::vector<std::string>{"ring"}));
  EXPECT_TRUE(fixture.game.has_item("ring"));
}

}  // namespace
}  // namespace varok::game::logic::test
