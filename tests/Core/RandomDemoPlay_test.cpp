// Every demo level played by random clicks over many seeds, without drawing: objects clicked
// once or twice in a frame, clicks beside them, takes vetoed, confirmations answered either way,
// time passing, a save read back into a fresh level; then the level finished as a player would,
// the view scrolled to what lies beyond the window.
// After every step the level must keep what it promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "DemoLevel.h"
#include "Core/ObjsDataReader.h"
#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/MaterialObj.h"
#include "logic/Mission.h"
#include "logic/Plane.h"
#include "logic/ObjData.h"
#include "logic/TaskElementResolution.h"
#include "logic/TaskList.h"
#include "logic/TasksListDifferences.h"
#include "platform/Random.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"

namespace varok::game {
namespace {

namespace fs = std::filesystem;

constexpr unsigned seeds_per_level = 1000;

std::string saved_record(logic::Game& game) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  game.save(out);
  return std::string(buffer.data(), buffer.size());
}

bool is_item(const logic::MaterialObj& obj) {
  const logic::ObjDataPtr data = obj.obj_data();
  return data && data->item;
}

std::vector<std::shared_ptr<logic::MaterialObj>> material_objs(const logic::Game& game) {
  std::vector<std::shared_ptr<logic::MaterialObj>> objs;
  for (const auto& o : game.objs()) {
    if (auto obj = std::dynamic_pointer_cast<logic::MaterialObj>(o)) objs.push_back(obj);
  }
  return objs;
}

// One level played from one seed, with what it has promised so far.
class Play {
 public:
  Play(core::ObjsDataReader& reader, const std::string& level_path, int fouls)
      : creator(reader, sender, game, &campaign, level_path) {
    campaign.fouls = fouls;
    sender.subscribe(logic::game_action_foul, [this](logic::GameAction&) { campaign.fouls = std::max(0, campaign.fouls - 1); });
    sender.subscribe(logic::game_action_mission_complete, [this](logic::GameAction&) {
      ++completions;
      if (failed_once) broken("a failed mission completes");
    });
    sender.subscribe(logic::game_action_before_take_obj, [this](logic::GameAction& a) {
      if (veto) a.data<logic::GameActionBeforeTakeObj>()->allowed = false;
    });
    sender.subscribe(logic::game_action_confirm_take, [this](logic::GameAction&) { confirmation = true; });
    // A person's dialog is read to its end by the frame that started it, as the play field's
    // dialog screen would end it.
    sender.subscribe(logic::game_action_start_dialog, [this](logic::GameAction& a) {
      if (const auto dialog = a.data<logic::GameActionData_StartDialog>(); dialog && dialog->on_done)
        dialogs.push_back(dialog->on_done);
    });
    sender.subscribe(logic::game_action_take_obj, [this](logic::GameAction& a) {
      const auto* take = a.data<logic::GameActionTakeObj>().get();
      std::weak_ptr<logic::Obj>& earlier = taken[take->obj];
      if (earlier.lock().get() == take->obj) broken("an object taken twice: " + take->obj->obj_data_name().str());
      earlier = game.obj_shared_ptr(take->obj);
      if (take->item) ++item_takes;
    });
  }

  void start(unsigned seed) {
    platform::srand(seed);
    game.init(creator);
    frame(0.01f);
  }
  // A frame of the running level, with the task-list panel topping up the shown elements.
  void frame(float dt) {
    game.update(dt);
    for (const std::function<void()>& done : std::exchange(dialogs, {})) done();
    if (game.task_list()) game.task_list()->fill_output_group();
    check();
  }
  void click(const logic::Vector2F& p) {
    game.set_cursor_pos(p);
    game.on_click();
  }
  void click(const logic::MaterialObj& obj) {
    const logic::RectF r = obj.shape()->box();
    click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  // The player's answer to the question a vetoed take asked.
  void answer(bool yes) {
    confirmation = false;
    logic::GameAction a(logic::game_action_confirm_take_answer, std::make_shared<logic::GameActionData_Bool>(yes));
    sender.send(a);
  }

  logic::Mission::Status status() const { return game.mission()->status(); }
  void broken(const std::string& what) {
    if (problem.empty()) problem = what;
  }
  void check() {
    if (status() == logic::Mission::failed) failed_once = true;
    if (completions > 1) broken("the completion posted " + std::to_string(completions) + " times");
    int held = 0;
    for (const auto& [name, count] : game.items().items) held += count;
    if (held > item_takes) broken("items held " + std::to_string(held) + " after " + std::to_string(item_takes) + " taken");
    if (status() != logic::Mission::completed) return;
    if (game.task_list()->elements_left() != 0) broken("completed with elements left");
    if (game.play_mode() != logic::search_differences) return;
    for (const auto& obj : material_objs(game)) {
      if (!game.is_obj_accessible(*obj) || is_item(*obj) || std::dynamic_pointer_cast<logic::DynamicObj>(obj)) continue;
      if (!logic::has_counterpart(game, *obj)) broken("completed with a difference left: " + obj->obj_data_name().str());
    }
  }

  logic::GamePacketSender sender;
  test::DemoCampaign campaign;
  logic::Game game;
  test::DemoCreator creator;
  std::map<const logic::MaterialObj*, std::weak_ptr<logic::Obj>> taken;
  int item_takes = 0;
  int completions = 0;
  bool failed_once = false;
  bool veto = false;
  bool confirmation = false;
  std::vector<std::function<void()>> dialogs;
  std::string problem;
};

// The fixture's own level is not used: each seed plays a level of its own over the shared object
// data.
class RandomDemoPlayTest : public test::DemoFixture, public testing::WithParamInterface<std::string> {
 protected:
  std::string level_path() const { return "data/logic/levels/" + GetParam() + "/" + GetParam(); }

  // The level's record read into a fresh level must give the same record and the same items.
  void check_restore(Play& play) {
    const std::string record = saved_record(play.game);
    Play copy(reader, level_path(), play.campaign.fouls);
    io::MemBuf buffer;
    buffer.sputn(record.data(), static_cast<std::streamsize>(record.size()));
    buffer.pubseekpos(0, std::ios_base::in);
    io::IStream in(&buffer);
    try {
      copy.game.init(copy.creator, &in);
    } catch (const std::exception& e) {
      return play.broken(std::string("the record does not read: ") + e.what());
    }
    if (saved_record(copy.game) != record) play.broken("the restored level saves another record");
    if (copy.game.items().items != play.game.items().items) play.broken("the restored level holds other items");
  }

  // Random steps, then the level finished by taking what the task shows. Empty when every
  // promise held.
  std::string play(unsigned seed) {
    std::mt19937 rng(seed);
    auto chance = [&rng](int percent) { return static_cast<int>(rng() % 100) < percent; };
    // A few plays run out of fouls on the way.
    Play play(reader, level_path(), seed % 8 == 0 ? 1 : 1000000);
    play.start(seed);
    const int steps = static_cast<int>(rng() % 30);
    // Reading a record back starts a second level: a third of the plays do it.
    const int restore_at = seed % 3 == 0 ? static_cast<int>(rng() % 30) : -1;
    for (int step = 0; step < steps && play.problem.empty(); ++step) {
      if (step == restore_at) check_restore(play);
      const auto objs = material_objs(play.game);
      const int kind = static_cast<int>(rng() % 100);
      play.veto = chance(10);
      if (kind < 50 && !objs.empty()) {
        const auto& obj = objs[rng() % objs.size()];
        play.click(*obj);
        if (chance(30)) play.click(*obj);  // twice before the next frame
      } else if (kind < 70) {
        play.click({static_cast<float>(rng() % 1024), static_cast<float>(rng() % 768)});
      } else if (kind < 80 && play.confirmation) {
        play.answer(chance(50));
      }
      play.veto = false;
      play.frame(chance(20) ? 1.0f : 0.01f);
    }
    // As a player would finish: the bonus group first, the lowest shown element first.
    for (int round = 0; round < 200 && play.problem.empty(); ++round) {
      if (play.status() != logic::Mission::in_progress) break;
      if (play.confirmation) {
        play.answer(true);
        play.frame(0.01f);
        continue;
      }
      logic::TaskList& list = *play.game.task_list();
      const auto& bonus = list.output_group_1_cur();
      if (bonus.empty() && list.shown_elements().empty()) {
        play.broken("nothing shown with " + std::to_string(list.elements_left()) + " elements left");
        break;
      }
      const uint32_t element = !bonus.empty() ? *bonus.begin() : *list.shown_elements().begin();
      const auto variants = logic::task_element_objs_variants(play.game, list, element);
      if (variants.empty()) {
        play.broken("element " + std::to_string(element) + " can no longer be done");
        break;
      }
      for (const logic::TaskElementObj& entry : variants[rng() % variants.size()]) {
        // A player scrolls a scene wider than the window to what lies beyond it.
        const logic::RectF r = entry.obj->shape()->box();
        const float middle = (r.left + r.right) / 2;
        if (middle < 0 || middle >= 1024) {
          logic::scroll_planes(play.game.planes(), middle - 512, 1024);
          play.frame(0.01f);
        }
        play.click(*entry.obj);
      }
      // Time for animations and the objects they leave.
      play.frame(0.5f);
    }
    if (play.problem.empty() && play.status() == logic::Mission::in_progress) play.broken("the level was not finished");
    if (play.problem.empty() && play.status() == logic::Mission::completed && play.completions != 1) {
      play.broken("completed without the completion posted once");
    }
    return play.problem;
  }
};

TEST_P(RandomDemoPlayTest, EverySeedKeepsThePromisesAndCanBeFinished) {
  std::map<std::string, std::vector<unsigned>> problems;
  for (unsigned seed = 1; seed <= seeds_per_level; ++seed) {
    const std::string problem = play(seed);
    if (!problem.empty()) problems[problem].push_back(seed);
  }
  for (const auto& [problem, seeds] : problems) {
    std::ostringstream first;
    for (size_t i = 0; i < std::min<size_t>(seeds.size(), 5); ++i) first << " " << seeds[i];
    ADD_FAILURE() << problem << ": " << seeds.size() << " of " << seeds_per_level << " seeds, first" << first.str();
  }
}

std::vector<std::string> demo_levels() {
  std::vector<std::string> levels;
  // Read while the tests are listed: a missing folder lists none rather than stopping the program.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(VAROK_REPOSITORY) / "data/logic/levels", error)) {
    // The folder of the dialogs' backdrops holds levels that are shown, not played.
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && fs::exists(entry.path() / (name + ".xml"))) levels.push_back(name);
  }
  std::sort(levels.begin(), levels.end());
  return levels;
}

INSTANTIATE_TEST_SUITE_P(EachLevel, RandomDemoPlayTest, testing::ValuesIn(demo_levels()),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
}  // namespace varok::game
