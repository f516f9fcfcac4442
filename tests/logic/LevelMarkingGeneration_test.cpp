// The markup's part in a new level: which places the generator gets, the score groups of every
// variant, the developer's checks that every asked-for object has a place and can be taken.
#include "logic/LevelMarking.h"

#include <gtest/gtest.h>

#include <fstream>

#include "LevelFixture.h"
#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/LogCapture.h"
#include "logic/LogicTestSupport.h"
#include "logic/Mission.h"
#include "logic/NecessaryObjectsTitles.h"
#include "logic/Report.h"
#include "logic/TaskList.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"
#include "src/varok/gleam/Config.h"
#include "support/TempFolder.h"

namespace varok::game::logic {
namespace {

// A developer switch of the configuration, on while it lives.
class Switch {
 public:
  explicit Switch(std::string key) : m_key(std::move(key)) { set(true); }
  // Turning it off in the destructor also covers a test that leaves early on a failed assertion.
  // The value goes to false, not back to what it was before.
  ~Switch() { set(false); }

 private:
  void set(bool on) {
    gleam::app_config().set<bool>(m_key, on);
    gleam::app_config().sync_values();
  }
  std::string m_key;
};

// The fixture is its own GameCreator: game.init(*this) asks it for the host, the object data and
// the level path, so a test writes the level's files and then starts a real game on them. Tests
// that need just the markup call load_level or check_marking themselves.
class MarkupWiringTest : public testing::Test, public GameCreator {
 protected:
  void SetUp() override {
    test::use_default_settings();
    // A fixed seed keeps the random choice of objects the same from run to run.
    platform::srand(3);
    for (const char* name : {"apple", "pear", "coin"}) {
      auto presentation = std::make_shared<PresentationData>();
      presentation->id = StrDup(name);
      presentation->title_key = StrDup(std::string("obj/") + name);
      data->presentations[presentation->id] = presentation;
      auto obj = std::make_shared<StaticObjData>();
      obj->name = StrDup(name);
      // Lets the object be drawn for a free place; the titles test relies on it for its extra
      // object.
      obj->randomable = true;
      obj->states.push_back(ObjState{StrDup(name), {}});
      data->objs[obj->name] = obj;
    }
    game.objs_data_manager() = ObjsDataManager(data);
    platform::set_message_box_handler([this](std::string_view text, std::string_view caption, unsigned) {
      boxes.push_back(std::string(caption) + ": " + std::string(text));
      return platform::kIdOk;
    });
    sender.subscribe(game_action_mission_complete, [this](GameAction&) { ++completions; });
  }
  void TearDown() override { platform::set_message_box_handler({}); }

  GameHost host() override {
    GameHost h;
    h.send = [this](GameAction& action) {
      // A request for the sender is answered by filling in its field before the action goes out,
      // so the pointer is set by the time send returns.
      if (auto request = action.data<GameActionData_GamePacketSender>()) request->game_packet_sender = &sender;
      sender.send(action);
    };
    // Every object is a square of its size at its position.
    h.obj_shape = [this](MaterialObj& obj) -> std::shared_ptr<Shape> {
      const Vector2F at = obj.creation_data().position().pos;
      // The side is looked up when the shape is asked for, so a test can change sides before the
      // next init. The count check keeps the lookup from inserting a side of 0 for objects without
      // an entry.
      const float side = sides.count(obj.obj_data_name().str()) ? sides[obj.obj_data_name().str()] : 40.0f;
      const RectF bounds{at.x, at.y, at.x + side, at.y + side};
      return std::make_shared<test::RectShape>(bounds, bounds);
    };
    h.load_obj_data_file = [this](const std::string&, const std::string& path) {
      auto record = std::make_shared<DynamicObjData>();
      record->name = StrDup("dyn_" + path);
      data->objs[record->name] = record;
      return record->name.str();
    };
    h.load_dyn_obj_data_file = [](const std::string&, const std::string&, const std::string& path) { return path; };
    return h;
  }
  ObjsDataManager objs_data_manager() override { return ObjsDataManager(data); }
  CampaignProgressData* campaign_data() override { return nullptr; }
  std::string level_path() override { return folder / "lev"; }

  // The level document (under <level>) and its markup.
  void write_level(const std::string& body, const Places& places) {
    std::ofstream(level_path() + ".xml") << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<level prize=\"1\">"
                                         << "<results-default result_default=\"1\" result_default_delta=\"1\"/>"
                                         << "<window0 position=\"0;0\" dimensions=\"1024;768\"/>"
                                         << "<plane0 dimensions=\"1024;768\"/>" << body << "</level>\n";
    LevelMarking m;
    m.places() = places;
    ASSERT_TRUE(m.save_to(level_path() + ".dat"));
  }
  // An empty name makes a free place, which the generator may fill; keys are what such a place
  // asks of the object put there.
  static Place place(int32_t id, const char* name, float x, std::initializer_list<const char*> keys = {}) {
    Place p(id, Position(0, 0, {x, 100}, id, true));
    p.obj_creation_data().obj_data_name = StrDup(name);
    for (const char* k : keys) p.keys().add(k);
    return p;
  }
  static std::string play_params(const std::string& name, const std::string& necessary) {
    return "<" + name +
           " play_mode=\"by_title\" random_filling_percentage=\"100\" not_everpresent_objects_percentage=\"100\">" +
           necessary + "</" + name + ">";
  }
  std::vector<float> objs_at_x() const {
    std::vector<float> xs;
    for (const auto& obj : game.objs()) {
      // The second cast leaves out dynamic objects, whose places are not the generator's; sorting
      // then makes the order of creation irrelevant.
      if (auto m = std::dynamic_pointer_cast<MaterialObj>(obj); m && !std::dynamic_pointer_cast<DynamicObj>(obj)) {
        xs.push_back(m->creation_data().position().pos.x);
      }
    }
    std::sort(xs.begin(), xs.end());
    return xs;
  }

  testing_support::TempFolder folder;
  std::shared_ptr<ObjsDataManager::Data> data = std::make_shared<ObjsDataManager::Data>();
  std::map<std::string, float> sides;
  GamePacketSender sender;
  Game game;
  std::vector<std::string> boxes;
  int completions = 0;
};

// num is the total asked for, titles included: with one title and num 2, one more object has to be
// drawn. can_fill is the answer expected from check_marking.
struct TitlesCase {
  const char* what;
  std::vector<std::string> titles;
  int num;
  Places places;
  bool can_fill;
};

// A fixed place serves its own object, while a free place takes one object whose keys fit. So
// apple and pear with one free place fail, but pass when a fixed pear place is added.
TEST_F(MarkupWiringTest, TitlesCheckGivesEveryObjectAPlaceOfItsOwn) {
  const TitlesCase cases[] = {
      {"title in a fixed place", {"obj/apple"}, 1, {place(0, "apple", 0)}, true},
      {"title into a free place", {"obj/apple"}, 1, {place(0, "", 0)}, true},
      {"free place asks for keys nothing has", {"obj/apple"}, 1, {place(0, "", 0, {"shelf"})}, false},
      {"two titles, one free place", {"obj/apple", "obj/pear"}, 2, {place(0, "", 0)}, false},
      {"two titles, one fixed", {"obj/apple", "obj/pear"}, 2, {place(0, "", 0), place(1, "pear", 50)}, true},
      // Beyond the titles, one more object: apple and coin carry no asked title but only one
      // free place is left after the pear.
      {"extra object without a place", {"obj/pear"}, 2, {place(0, "", 0)}, false},
      {"extra object with a place", {"obj/pear"}, 2, {place(0, "", 0), place(1, "", 50)}, true},
  };
  for (const TitlesCase& c : cases) {
    SCOPED_TRACE(c.what);
    NecessaryObjectsTitles titles;
    titles.num = c.num;
    titles.task_elements = make_obj_by_title_elements(c.titles);
    EXPECT_EQ(titles.check_marking(game, c.places), c.can_fill);
  }
  // With the pear the only randomable object beside the titles' own, the extra object must be
  // the pear: the titled apple is not drawn again.
  data->objs.erase(StrDup("coin"));
  NecessaryObjectsTitles titles;
  titles.num = 2;
  titles.task_elements = make_obj_by_title_elements({"obj/apple"});
  EXPECT_TRUE(titles.check_marking(game, {place(0, "", 0), place(1, "", 50)}));
  // With the pear gone too, the apple is the one object left and its title already uses it, so the
  // second free place cannot be filled and the check fails.
  data->objs.erase(StrDup("pear"));
  EXPECT_FALSE(titles.check_marking(game, {place(0, "", 0), place(1, "", 50)}));
}

TEST_F(MarkupWiringTest, GenerationLeavesThePlacesOfDynamicObjectsAlone) {
  // The coin's place belongs to the chest's open state; the chest's opening is the action that
  // finishes the level.
  write_level(play_params("play_params", "<necessary_objects num=\"1\" output_group=\"1\" obj0=\"obj/apple\"/>"
                                         "<necessary_action title_key=\"obj/coin\" dyn_obj_id=\"chest\"/>") +
                  "<dyn_obj0 id=\"chest\"><state0><presentation file_name=\"c.png\" plane_index=\"0\" "
                  "position=\"600;100\" level=\"0\"/></state0><state1 obj_name=\"coin\">"
                  "</state1></dyn_obj0>",
              {place(0, "apple", 0), place(1, "", 200), place(2, "coin", 400)});
  // The chest's first state is drawn at 600, but objs_at_x leaves the chest out; a value of 400 in
  // the result would mean the generator used the bound place.
  game.init(*this);
  // The apple's fixed place and the free place; nothing stands in the coin's place.
  EXPECT_EQ(objs_at_x(), (std::vector<float>{0, 200}));
  ASSERT_TRUE(game.task_list());
  EXPECT_EQ(game.task_list()->necessary_action_title_key(), "obj/coin");
  EXPECT_EQ(game.task_list()->necessary_action_dyn_obj_id(), "chest");
}

// Places are shared by the variants, so the groups of both land in one list after a single load:
// apple gets 3 from the first and pear 4 from the second, 4x being read as its leading number. The
// coin is named by neither and keeps the default.
TEST_F(MarkupWiringTest, EveryVariantSetsItsScoreGroups) {
  write_level(play_params("play_params0", "<necessary_objects num=\"1\" output_group=\"1\">"
                                          "<obj title_key=\"obj/apple\" score_group=\"3\"/></necessary_objects>") +
                  play_params("play_params1", "<necessary_objects num=\"1\" output_group=\"1\">"
                                              "<obj title_key=\"obj/pear\" score_group=\"4x\"/></necessary_objects>"),
              {place(0, "apple", 0), place(1, "pear", 200), place(2, "coin", 400)});
  LevelMarking marking;
  marking.load_level(game, level_path(), true);
  ASSERT_EQ(marking.play_params().size(), 2u);
  std::vector<int32_t> prizes;
  for (const Place& p : marking.places()) prizes.push_back(p.obj_creation_data().prize_index);
  EXPECT_EQ(prizes, (std::vector<int32_t>{3, 4, Place().obj_creation_data().prize_index}));
}

// The first variant asks for an apple, which has its place. The second also needs a pear, and the
// free place wants a shelf key that the pear lacks, so this one variant is enough to fail the
// markup.
TEST_F(MarkupWiringTest, AMarkupThatAVariantCannotFillIsShownWithTheSwitchOn) {
  const std::string variants =
      play_params("play_params0", "<necessary_objects num=\"1\" output_group=\"1\" obj0=\"obj/apple\"/>") +
      play_params("play_params1", "<necessary_objects num=\"2\" output_group=\"2\" obj0=\"obj/apple\" obj1=\"obj/pear\"/>");
  const std::string warning = "Error: Алгоритм авторазметки не всегда сможет заполнить уровень в соответствии с "
                              "заданием (m_level_file_path_without_ext = " + level_path() + ")";
  write_level(variants, {place(0, "apple", 0), place(1, "", 200, {"shelf"})});
  {
    // Loading with the switch off shows no box although a direct check fails: the check inside
    // load_level depends on the switch.
    LevelMarking marking;
    marking.load_level(game, level_path(), true);
    EXPECT_TRUE(boxes.empty());  // the switch is off
    EXPECT_FALSE(marking.check_marking(game));  // the pear fits no free place
  }
  // Stays on to the end of the test, so the last load, with the key taken off the free place, is
  // silent because the variants can be filled.
  Switch on("debug/@check_level_marking");
  LevelMarking marking;
  marking.load_level(game, level_path(), true);
  EXPECT_EQ(boxes, std::vector<std::string>{warning});
  boxes.clear();
  write_level(variants, {place(0, "apple", 0), place(1, "", 200)});
  marking.load_level(game, level_path(), true);
  EXPECT_TRUE(boxes.empty());
}

// An apple of side 40 has points enough to be taken; one of side 3 does not, and the log then
// names the apple and not the pear. The mission completes in either case.
TEST_F(MarkupWiringTest, CompletionAbilityIsCheckedOnceAndCompletesTheLevel) {
  write_level(play_params("play_params", "<necessary_objects num=\"2\" output_group=\"2\" obj0=\"obj/apple\" "
                                         "obj1=\"obj/pear\"/>"),
              {place(0, "apple", 0), place(1, "pear", 200)});
  Switch on("debug/@check_level_complete_ability");
  struct Case {
    float apple_side;
    std::string box;
    bool logged;
  };
  const Case cases[] = {
      {40, "level_complete_ability_checked: Все объекты задания можно взять", false},
      // At most 3 x 3 points, short of the 10 asked for.
      {3, "level_complete_ability_checked: Не все объекты задания можно взять. Смотрите log", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.apple_side);
    sides["apple"] = c.apple_side;
    boxes.clear();
    completions = 0;
    test::LogCapture log;
    // The same game serves both cases, so what the first one left must go before init.
    game.reset();
    game.init(*this);
    game.update(0.01f);
    // A second update with the switch still on must not check or complete again: one box and one
    // completion are expected after both.
    game.update(0.01f);
    EXPECT_EQ(boxes, std::vector<std::string>{c.box});
    EXPECT_EQ(log.has(ansi("Для объекта с obj_name = apple кол-во точек взятия = ")), c.logged);
    EXPECT_FALSE(log.has(ansi("obj_name = pear")));
    EXPECT_EQ(game.mission()->status(), Mission::completed);
    EXPECT_EQ(completions, 1);
  }
}

}  // namespace
}  // namespace varok::game::logic
