// The running level's life: start, frame update, task list, campaign, tips and the bad-click
// meter.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "logic/BonusGoodClicks.h"
#include "logic/BonusTaskManager.h"
#include "logic/CampaignProgressData.h"
#include "logic/ConfigKeys.h"
#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/LevelMarking.h"
#include "logic/Mission.h"
#include "logic/NecessaryObjects.h"
#include "logic/ObjKinds.h"
#include "logic/ObjsMap.h"
#include "logic/Person.h"
#include "logic/PlayParams.h"
#include "logic/Report.h"
#include "logic/StreamHelpers.h"
#include "logic/TaskElementResolution.h"
#include "logic/TaskList.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::logic {

// The meter of careless clicks: a foul needs a share of it above zero (or every click would be
// one), and what a click adds and what falls each second are no more than a thousand of them.
gleam::ConfigValueReadOnly<float> config_keys::click_error("bad_clicks/@click_error", 2.0f, Range<float>{0.0f, 1000.0f});
gleam::ConfigValueReadOnly<float> config_keys::error_for_foul("bad_clicks/@error_for_foul", 5.0f,
                                                               Range<float>{0.01f, 1000.0f});

namespace {

using config_keys::click_error;
using config_keys::error_for_foul;
gleam::ConfigValueReadOnly<float> error_fall_speed("bad_clicks/@error_fall_speed", 1.0f, Range<float>{0.0f, 1000.0f});
gleam::ConfigValueReadOnly<int> num_lifes("game/@num_lifes", 3, Range<int>{0, 100});
gleam::ConfigValueReadOnly<bool> tips_infinity("debug/@tips_infinity", false);
gleam::ConfigValueReadOnly<bool> check_level_complete_ability("debug/@check_level_complete_ability", false);

float tip_restore_time() {
  gleam::SkinAccess& skin = gleam::common_skin_access();
  if (!skin.value_exist("menu/game", "tip_restore_time")) return std::numeric_limits<float>::infinity();
  // A tip that charges in no time, or backwards, is no tip to charge: a tenth of a second at least;
  // past an hour is as good as never.
  return skin.float_value_in("menu/game", "tip_restore_time", 60.0f, Range<float>{0.1f, 3600.0f});
}

}  // namespace

std::shared_ptr<Mission> GameCreator::create_mission() { return std::make_shared<Mission>(); }

bool BadClicksMeter::add_bad_click(float /*time*/, bool reset_on_foul) {
  m_value += click_error.value();
  if (m_value < error_for_foul.value()) return false;
  if (reset_on_foul) m_value = 0;
  return true;
}

void BadClicksMeter::update(float dt) { m_value = std::max(0.0f, m_value - error_fall_speed.value() * dt); }

void BadClicksMeter::write(io::OStream& out) const {
  out.write_u8(0);
  out.write_u32(std::bit_cast<uint32_t>(m_value));
}

void BadClicksMeter::read(io::IStream& in) {
  in.read_u8();
  // The meter only falls toward 0; a damaged level (no number, below 0, past any count of clicks)
  // fails the save.
  const float value = in.read_f32_in({0.0f, 1e9f}, "bad clicks meter");
  if (in.ok()) m_value = value;
}

void Game::reset() {
  for (const ObjPtr& obj : m_objs) obj->set_game(nullptr);
  m_objs.clear();
  m_erased.clear();
  m_objs_map->clear();
  m_mission.reset();
  m_host.obj_added = nullptr;
  m_host.obj_removed = nullptr;
  m_host.send = nullptr;
  m_running = false;
  m_meter.reset();
  m_tip_charge = 1.0f;
  m_cursor_type = 0;
  m_tips_used = 0;
  m_task_list.reset();
  m_dyn_obj_in_separate_window.reset();
  m_pairs_first.reset();
  m_play_mode = play_mode_none;
  m_pause_counter = 0;
  m_play_time = 0;
  m_limit = std::numeric_limits<float>::infinity();
  m_lives = num_lifes.value();
  m_points = 0;
  m_complete_ability_checked = false;
}

void Game::init(GameCreator& creator, io::IStream* saved) {
  m_host = creator.host();
  m_objs_data_manager = creator.objs_data_manager();
  m_marking->load_level(*this, creator.level_path(), true);
  m_campaign_data = creator.campaign_data();
  if (saved) {
    // The record holds the bonus objects and the persons among the level's objects.
    load(*saved, true);
  } else {
    *m_play_params = m_marking->play_params_rand();
    m_mission = creator.create_mission();
    if (m_mission) m_mission->set_game(this);
    create_level_objs();
    add_obj(std::make_shared<BonusTaskManager>());
    add_obj(std::make_shared<BonusTasksScheduleManager>());
    add_obj(std::make_shared<BonusGoodClicks>());
    add_obj(std::make_shared<BonusWithoutTips>());
    m_tip_charge = 1.0f;
    add_obj(std::make_shared<PersonsManager>());
  }

  auto request = std::make_shared<GameActionData_GamePacketSender>();
  GameAction ask(game_action_get_sender, request);
  send(ask);
  if (!request->game_packet_sender) {
    report("data->game_packet_sender");
  } else {
    // A level initialised again keeps one subscription per action.
    m_client.disconnect_all();
    m_client.set_sender(request->game_packet_sender);
    m_client.subscribe(game_action_reapply_dyn_objs, [this](GameAction& a) { on_dyn_objs_changed(a); });
    m_client.subscribe(game_action_editor_update, [this](GameAction& a) { on_dyn_objs_changed(a); });
  }
  m_running = true;
}

void Game::create_level_objs() {
  m_objs_map->clear();
  m_windows.clear();
  for (const WindowRect& w : m_marking->windows()) {
    m_windows.push_back({{static_cast<float>(w.x), static_cast<float>(w.y)},
                         {static_cast<float>(w.width), static_cast<float>(w.height)}});
  }
  m_planes = build_planes(m_marking->plane_sizes());
  for (const ObjPtr& obj : m_objs) obj->set_game(nullptr);
  m_objs.clear();
  m_erased.clear();
  for (const DynObjInfo& info : m_marking->dyn_objs()) create_dyn_obj(*this, info);
  m_task_shortfall = 0;
  if (m_edit_mode == 0) {
    const NecessaryObjectsResult result = m_marking->generate_necessary_objs(*this);
    m_task_shortfall = result.shortfall;
    for (size_t i = 0; i < result.objs.size(); ++i) {
      for (size_t j = i + 1; j < result.objs.size(); ++j) {
        if (result.objs[i].position().same_spot(result.objs[j].position())) {
          throw_runtime_error(SourcePlace{"logic\\Game", 943, "varok::game::logic::Game::create_level_objs"},
                              "В одной позиции несколько объектов");
        }
      }
    }
    for (const ObjCreationData& data : result.objs) create_obj(*this, data);
    if (result.task_list) set_task_list(result.task_list);
  }
  if (m_task_list && m_task_list->has_necessary_action()) {
    if (auto target = find_dyn_obj(m_task_list->necessary_action_dyn_obj_id())) target->set_enable(false);
  }
  auto ready = std::make_shared<GameActionData>();
  GameAction objs_created(game_action_objs_created, ready);
  send(objs_created);
}

void Game::set_edit_mode(int mode) {
  if (mode == m_edit_mode) return;
  m_edit_mode = mode;
  create_level_objs();
}

void Game::update(float dt) {
  ProfileBlock profile("Game::update()");
  if (!m_running || m_pause_counter > 0) return;
  m_cursor_type = 0;
  m_play_time += dt;
  if (m_task_list && m_task_list->elements_left() == 0 && m_task_list->has_necessary_action()) {
    // Only a resting object: one that is changing or unlocking is disabled for that time, and
    // enabling it then would let a click restart its change.
    auto target = find_dyn_obj(m_task_list->necessary_action_dyn_obj_id());
    if (target && target->phase() == 0 && !target->unlock_pending()) target->set_enable(true);
  }
  // By index: an object's update may add objects (an animation leaves one behind).
  for (size_t i = 0; i < m_objs.size(); ++i) {
    ObjPtr obj = m_objs[i];
    obj->on_update(dt);
  }
  if (m_mission) m_mission->update();
  remove_dead_objs();
  m_objs_map->update(m_objs_data_manager, m_objs);
  m_meter.update(dt);
  const float r = tip_restore_time();
  if (r != std::numeric_limits<float>::infinity()) m_tip_charge = std::min(1.0f, m_tip_charge + dt * (1.0f / r));
  if (check_level_complete_ability.value()) check_complete_ability();
}

void Game::set_task_list(std::shared_ptr<TaskList> list) {
  m_task_list = std::move(list);
  if (!m_task_list) return;
  m_task_list->attach(*this);
  m_play_mode = play_mode_from_task_list_type(m_task_list->type());
  GameAction action(game_action_task_list_set);
  send(action);
}

void Game::foul() {
  GameAction action(game_action_foul);
  send(action);
}

CampaignProgressData* Game::campaign_data() const {
  if (!m_campaign_data) report("m_campaign_data");
  return m_campaign_data;
}

int Game::fouls_left() const {
  if (!m_campaign_data) {
    report("m_campaign_data");
    return 0;
  }
  return m_campaign_data->num_fouls(location_level);
}

void Game::add_tip_charge(float x) { m_tip_charge = std::min(1.0f, m_tip_charge + x); }

std::vector<std::shared_ptr<MaterialObj>> Game::tip_objs(int element_index) {
  std::vector<std::shared_ptr<MaterialObj>> objs;
  if (m_tip_charge != 1.0f || !m_task_list) return objs;
  remove_dead_objs();
  if (element_index < 0) {
    objs = m_task_list->tip_objs(*this);
  } else {
    for (const TaskElementObj& entry :
         task_element_tip_objs(*this, *m_task_list, static_cast<uint32_t>(element_index))) {
      objs.push_back(entry.obj);
    }
  }
  if (objs.empty()) return objs;
  ++m_tips_used;
  if (!tips_infinity.value()) m_tip_charge = 0;
  GameAction action(game_action_tip_used);
  send(action);
  return objs;
}

int Game::tip_buy_cost() const {
  // Read once for the program's life, as the skin does not change while it runs.
  static const std::vector<int> costs = [] {
    std::vector<int> table;
    gleam::SkinAccess& skin = gleam::common_skin_access();
    for (int k = 0;; ++k) {
      const std::string name = "cost" + std::to_string(k);
      if (!skin.value_exist("menu/game/tips/buy", name)) break;
      table.push_back(skin.int_value_in("menu/game/tips/buy", name, 0, Range<int>{0, 1000000000}));
    }
    return table;
  }();
  if (costs.empty()) return 0;
  return costs[std::min(static_cast<size_t>(std::max(m_tips_used, 0)), costs.size() - 1)];
}

void Game::set_dyn_obj_in_separate_window(std::weak_ptr<DynamicObj> obj) {
  if (m_play_mode == search_differences) report("play_mode() != search_differences");
  // One window at a time: the object still shown moves on to its next state, which closes its
  // window unless that state opens one again.
  if (const auto shown = m_dyn_obj_in_separate_window.lock(); shown && shown != obj.lock()) {
    shown->next_state();
    if (!m_dyn_obj_in_separate_window.expired()) report("m_dyn_obj_in_separate_window.expired()");
  }
  m_dyn_obj_in_separate_window = std::move(obj);
}

void Game::reset_dyn_obj_in_separate_window(const MaterialObj* obj) {
  const auto shown = m_dyn_obj_in_separate_window.lock();
  if (static_cast<const MaterialObj*>(shown.get()) != obj) {
    report("m_dyn_obj_in_separate_window.lock().get() == obj");
    return;
  }
  m_dyn_obj_in_separate_window.reset();
}

void Game::on_dyn_objs_changed(GameAction& /*action*/) {
  for (const DynObjInfo& info : m_marking->dyn_objs()) {
    if (auto dyn = find_dyn_obj(info.id)) {
      dyn->set_states(info.states);
    } else {
      report("dyn_obj_");
    }
  }
}

}  // namespace varok::game::logic
