// The demo levels of the keys, images, pairs and differences modes played through the real
// running level: the object documents through the real reader, the level started by init, every
// click judged by the level, until the mission completes.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "DemoLevel.h"
#include "Core/ObjsDataReader.h"
#include "logic/CampaignProgressData.h"
#include "logic/FoulsOnlyProgress.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/LogCapture.h"
#include "logic/GamePacketSender.h"
#include "logic/MaterialObj.h"
#include "logic/Mission.h"
#include "logic/Shape.h"
#include "logic/TaskElementResolution.h"
#include "logic/TaskList.h"
#include "logic/TasksListPairs.h"
#include "platform/Random.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game {
namespace {

namespace fs = std::filesystem;

using test::SquareShape;

struct Campaign : logic::test::FoulsOnlyProgress {
  Campaign() { fouls = 1; }
};

// One level session: the object data, the bus, the level and the play screen's side of it.
class Session : public logic::GameCreator {
 public:
  explicit Session(std::string level) : m_level(std::move(level)) {
    reader.reread(false);
    sender.subscribe(logic::game_action_mission_complete, [this](logic::GameAction&) { ++completions; });
    sender.subscribe(logic::game_action_bad_click, [this](logic::GameAction&) { ++bad_clicks; });
    sender.subscribe(logic::game_action_take_obj, [this](logic::GameAction&) { ++takes; });
  }
  logic::GameHost host() override {
    logic::GameHost host;
    host.send = [this](logic::GameAction& action) {
      if (auto request = action.data<logic::GameActionData_GamePacketSender>()) request->game_packet_sender = &sender;
      sender.send(action);
    };
    host.obj_shape = [this](logic::MaterialObj& obj) -> std::shared_ptr<logic::Shape> {
      return std::make_shared<SquareShape>(game, obj);
    };
    return host;
  }
  logic::ObjsDataManager objs_data_manager() override { return logic::ObjsDataManager(reader.data()); }
  logic::CampaignProgressData* campaign_data() override { return &campaign; }
  std::string level_path() override { return "data/logic/levels/" + m_level + "/" + m_level; }

  void start(unsigned seed) {
    platform::srand(seed);
    game.init(*this);
    game.update(0.01f);
  }
  logic::TaskList& list() { return *game.task_list(); }
  // What the level made: each object's name, window and place.
  std::string objects() {
    std::ostringstream out;
    for (const auto& o : game.objs()) {
      auto obj = std::dynamic_pointer_cast<logic::MaterialObj>(o);
      if (!obj) continue;
      out << obj->obj_data_name().str() << "@" << obj->position().window_index << ":" << obj->position().pos.x << ","
          << obj->position().pos.y << " ";
    }
    return out.str();
  }
  void click(const logic::MaterialObj& obj) {
    const logic::RectF r = obj.shape()->box();
    game.set_cursor_pos({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    game.on_click();
    game.update(0.01f);
  }
  // As the task-list panel and the player would: top up the shown elements, take the objects of
  // the lowest shown element, until the mission ends. The number of rounds played.
  int play_to_the_end() {
    int rounds = 0;
    while (game.mission()->status() == logic::Mission::in_progress && rounds < 40) {
      ++rounds;
      list().fill_output_group();
      if (list().shown_elements().empty()) break;
      const uint32_t element = *list().shown_elements().begin();
      const auto variants = logic::task_element_objs_variants(game, list(), element);
      if (variants.empty()) break;
      for (const logic::TaskElementObj& entry : variants.front()) click(*entry.obj);
    }
    return rounds;
  }

  core::ObjsDataReader reader;
  logic::GamePacketSender sender;
  Campaign campaign;
  logic::Game game;
  int completions = 0;
  int bad_clicks = 0;
  int takes = 0;

 private:
  std::string m_level;
};

struct DemoCase {
  const char* level;
  logic::PlayMode mode;
  uint32_t elements;
  size_t objects;
};

class DemoModesTest : public testing::TestWithParam<DemoCase> {
 protected:
  void SetUp() override {
    m_old = fs::current_path();
    fs::current_path(VAROK_REPOSITORY);
    gleam::app_config().sync_values();
  }
  void TearDown() override { fs::current_path(m_old); }

  fs::path m_old;
};

TEST_P(DemoModesTest, TheSameSeedBuildsTheSameLevel) {
  Session first(GetParam().level);
  first.start(5);
  Session second(GetParam().level);
  second.start(5);
  EXPECT_EQ(first.game.play_mode(), GetParam().mode);
  EXPECT_EQ(first.list().size(), GetParam().elements);
  EXPECT_EQ(first.objects(), second.objects());
  size_t material = 0;
  for (const auto& o : first.game.objs()) material += std::dynamic_pointer_cast<logic::MaterialObj>(o) ? 1 : 0;
  EXPECT_EQ(material, GetParam().objects) << first.objects();
}

// Enough seeds that a level one seed in forty cannot finish does not pass.
TEST_P(DemoModesTest, PlaysToCompletion) {
  std::vector<unsigned> seeds{2026};
  for (unsigned seed = 1; seed <= 200; ++seed) seeds.push_back(seed);
  logic::test::LogCapture log;
  for (unsigned seed : seeds) {
    Session session(GetParam().level);
    session.start(seed);
    ASSERT_GT(session.list().elements_left(), 0u);
    session.play_to_the_end();
    EXPECT_EQ(session.game.mission()->status(), logic::Mission::completed) << seed << ": " << session.objects();
    EXPECT_EQ(session.list().elements_left(), 0u) << seed;
    EXPECT_EQ(session.completions, 1) << seed;
    EXPECT_EQ(session.bad_clicks, 0) << seed;
  }
  // Every title the level's task may draw can be laid out, whichever titles a seed draws.
  EXPECT_FALSE(log.has("Could not add pair")) << log.text();
}

INSTANTIATE_TEST_SUITE_P(Modes, DemoModesTest,
                         testing::Values(DemoCase{"pantry", logic::by_keys, 2, 11},
                                         DemoCase{"study", logic::by_image, 3, 7},
                                         DemoCase{"attic", logic::search_pairs, 3, 11},
                                         DemoCase{"twins", logic::search_differences, 1, 12}),
                         [](const testing::TestParamInfo<DemoCase>& p) { return std::string(p.param.level); });

// An object the level may draw into a task must still be takeable after the click that picks it
// (in the pairs mode the first click of a pair also runs the object's click reactions): a vase
// that breaks into a picture nobody can take leaves its pair unfinishable.
TEST_F(DemoModesTest, RandomObjectsStayTakeableWhenClicked) {
  core::ObjsDataReader reader;
  reader.reread(false);
  const logic::ObjsDataManager manager(reader.data());
  size_t looked_at = 0;
  for (const logic::ObjDataPtr& record : manager.all_objs(true, true)) {
    if (record->states.empty()) continue;
    ++looked_at;
    for (const logic::ObjReaction& reaction : record->states.front().reactions) {
      if (reaction.event.type() != logic::obj_event_click || reaction.action.type() != logic::obj_action_set_state)
        continue;
      const auto set_state = std::dynamic_pointer_cast<logic::ObjActionSetState>(reaction.action.data());
      if (!set_state || !set_state->obj_name.empty()) continue;
      ASSERT_GE(set_state->state_index, 0) << record->name.str();
      ASSERT_LT(static_cast<size_t>(set_state->state_index), record->states.size()) << record->name.str();
      const auto presentation =
          manager.presentation(record->states[static_cast<size_t>(set_state->state_index)].presentation_name);
      EXPECT_TRUE(presentation && presentation->takeable) << record->name.str() << " is randomable";
    }
  }
  EXPECT_GT(looked_at, 10u);
}

// The attic's key is an item: taken alone between pairs it leaves the pairs as they were, and
// the level still asks for every pair.
TEST_F(DemoModesTest, TheAtticKeyTakenAloneCountsForNoPair) {
  Session session("attic");
  session.start(5);
  auto& pairs = dynamic_cast<logic::TasksListPairs&>(session.list());
  pairs.fill_output_group();
  const uint32_t before = pairs.num_left();
  for (const auto& o : session.game.objs()) {
    auto obj = std::dynamic_pointer_cast<logic::MaterialObj>(o);
    if (obj && obj->obj_data_name() == StrDup("key")) {
      session.click(*obj);
      break;
    }
  }
  EXPECT_EQ(session.takes, 1);
  EXPECT_TRUE(session.game.has_item("key"));
  EXPECT_EQ(pairs.num_left(), before);
  session.play_to_the_end();
  EXPECT_EQ(session.game.mission()->status(), logic::Mission::completed);
  EXPECT_EQ(session.takes, 1 + 2 * static_cast<int>(before));
}

}  // namespace
}  // namespace varok::game
