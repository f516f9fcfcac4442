/*
 * Moves an object through its list of states and keeps its locks, pending changes and saved form.
 * A click or a finished unlock leads to change_state, which starts the curves of the state being
 * left or, without curves, goes straight to next_state; on_update plays the curves and then calls
 * next_state. The drawing parameters in the base class are the live ones, copied from the current
 * state by apply_state and moved by the curves. Changes and unlocks switch m_enable off, as does
 * arriving in a final state, so that clicks start nothing meanwhile.
 */
#include "logic/DynamicObj.h"

#include <bit>

#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/ObjData.h"
#include "logic/ObjsMap.h"
#include "logic/Report.h"
#include "logic/StreamHelpers.h"
#include "logic/TaskList.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/Profiler.h"

namespace varok::game::logic {

namespace {
Factory<DynamicObj> dynamic_obj_factory(DynamicObj::type_name);

// These numbers go into saves as they are, so changing one would misread a level in progress.
constexpr int32_t phase_resting = 0;
constexpr int32_t phase_changing = 2;
// 1: the transition player in the form of the curves it plays.
constexpr uint8_t body_version = 1;

// A state's smallest stored form: version, presentation, drawing parameters, flag, curves, place.
constexpr size_t dyn_obj_state_min_size = 1 + 4 + position_min_size + 1 + 13 + 4;
}  // namespace

DynamicObj::DynamicObj(std::string id, uint32_t states_num) : m_id(std::move(id)), m_states(states_num) {}

// A null pointer stays null through the cast, so an object without a level or without data also
// ends in the report and the fallback.
std::shared_ptr<const DynamicObjData> DynamicObj::dyn_obj_data() const {
  static const auto fallback = std::make_shared<const DynamicObjData>();
  const ObjDataPtr data = game() ? game()->objs_data_manager().obj_data(obj_data_name()) : nullptr;
  auto dynamic = std::dynamic_pointer_cast<const DynamicObjData>(data);
  if (dynamic) return dynamic;
  report("dynamic_cast<const DynamicObjData*>(&data)");
  return fallback;
}

// ---------------------------------------------------------------------------------------------
// States.

void DynamicObj::apply_state() {
  if (m_dyn_state_index < m_states.size()) set_drawing_params(m_states[m_dyn_state_index].drawing_params);
}

void DynamicObj::set_states(std::vector<DynObjState> states) {
  m_states = std::move(states);
  apply_state();
}

void DynamicObj::set_dyn_state_index(uint32_t index) {
  m_dyn_state_index = index;
  apply_state();
}

void DynamicObj::set_presentation(StrDup presentation) {
  if (m_dyn_state_index < m_states.size()) m_states[m_dyn_state_index].presentation = presentation;
}

StrDup DynamicObj::presentation_override() const {
  return m_dyn_state_index < m_states.size() ? m_states[m_dyn_state_index].presentation : StrDup();
}

std::vector<Position> DynamicObj::positions() const {
  std::vector<Position> all;
  all.reserve(m_states.size());
  for (const DynObjState& state : m_states) all.push_back(state.drawing_params);
  return all;
}

void DynamicObj::for_each_position(const std::function<void(Position&)>& f) {
  // The live parameters are a copy of the current state's, not a reference, so f has to see both,
  // or the next apply_state would undo its change.
  f(drawing_params());
  for (DynObjState& state : m_states) f(state.drawing_params);
}

void DynamicObj::on_added() {
  MaterialObj::on_added();
  // A restored object in the middle of a change keeps where its transition had taken it.
  if (m_phase != phase_changing) apply_state();
}

void DynamicObj::lock_with_key(const std::string& key_name) {
  m_locked = true;
  m_key_name = key_name;
}

void DynamicObj::lock_with_mini_game(const std::string& type, const std::string& id) {
  m_locked = true;
  m_mini_game_type = type;
  m_mini_game_id = id;
}

bool DynamicObj::is_final() const {
  // With three states only index 2 gets past this test; an object with no states is never final.
  // Edit mode 1 and cyclic data also keep the last state from being final, so the index can wrap
  // to 0.
  if (m_states.empty() || m_dyn_state_index + 1 < m_states.size()) return false;
  Game* level = game();
  if (level && level->edit_mode() == 1) return false;
  return !dyn_obj_data()->states_cyclic;
}

bool DynamicObj::has_live_children() const {
  Game* level = game();
  if (!level) return false;
  for (const Game::ObjPtr& obj : level->objs()) {
    const auto* material = dynamic_cast<const MaterialObj*>(obj.get());
    if (material && material->parent().lock().get() == this) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Behaviour.

bool DynamicObj::on_click() {
  const bool result = MaterialObj::on_click();
  if (!m_enable) return result;
  // Tested ahead of the lock, so objects still lying inside hold back an unlock as well as a
  // change.
  if (dyn_obj_data()->change_state_only_if_no_child && has_live_children()) return result;
  Game* level = game();
  if (m_locked) {
    // A mini-game goes before a key: with both set, the key item is not looked at.
    if (!m_mini_game_type.empty() && !m_mini_game_id.empty()) {
      auto data = std::make_shared<GameActionRunMiniGame>();
      data->mini_game_type = m_mini_game_type;
      data->mini_game_id = m_mini_game_id;
      // The object may be gone by the time the mini-game ends.
      std::weak_ptr<Obj> weak = weak_from_this();
      data->on_complete = [weak](bool won) {
        if (auto self = std::dynamic_pointer_cast<DynamicObj>(weak.lock())) self->on_mini_game_finished(won);
      };
      GameAction action(game_action_run_mini_game, data);
      if (level) level->send(action);
      return true;
    }
    if (level && level->spend_item(m_key_name)) {
      unlock();
      return true;
    }
    return result;
  }
  // A state shown in a separate window is not left by clicking the object; some other call has to
  // move it on.
  if (m_dyn_state_index < m_states.size() && !m_states[m_dyn_state_index].separate_window) {
    change_state();
    return true;
  }
  return result;
}

void DynamicObj::on_update(float dt) {
  ProfileBlock profile("DynamicObj::on_update()");
  MaterialObj::on_update(dt);
  // The change starts here, not in the callback that ended the unlock, and ahead of the phase test
  // so that its curves begin in the same update.
  if (m_start_pending) {
    m_start_pending = false;
    change_state();
  }
  if (m_phase == phase_changing) {
    // Asked before the step, so the update that reaches the end of the curves still applies their
    // last values, and the state changes one update later.
    if (m_player.is_finished()) {
      next_state();
    } else {
      m_player.update(dt);
      Position& params = drawing_params();
      if (!m_player.empty()) params.pos = m_player.position();
      if (!m_player.no_angles()) params.image.set_angle(m_player.angle());
      if (!m_player.no_alphas()) params.image.alpha = m_player.alpha();
    }
  }
  Game* level = game();
  if (!level) return;
  const bool in_window = m_dyn_state_index < m_states.size() && m_states[m_dyn_state_index].separate_window;
  if (m_enable && !in_window && level->is_obj_accessible(*this) && under_cursor()) {
    // Wraps as next_state does: of two states, 1 is followed by 0. A locked object shows the lock
    // whatever comes next.
    const uint32_t next = m_states.empty() ? 0 : (m_dyn_state_index + 1) % static_cast<uint32_t>(m_states.size());
    if (m_locked) {
      level->set_cursor_type(open_locked);
    } else if (next < m_states.size() && m_states[next].separate_window) {
      level->set_cursor_type(magnify);
    } else {
      level->set_cursor_type(open);
    }
  }
  // The flag limits the request to one per attempt; on_mini_game_finished clears it, so after a
  // loss, with the lock still on, the next update asks again.
  if (!m_mini_game_posted && m_enable && m_locked && !m_mini_game_type.empty() && !m_mini_game_id.empty()) {
    m_mini_game_posted = true;
    auto data = std::make_shared<GameActionRunMiniGame>();
    data->mini_game_type = m_mini_game_type;
    data->mini_game_id = m_mini_game_id;
    GameAction action(game_action_prepare_mini_game, data);
    level->send(action);
  }
}

void DynamicObj::change_state() {
  if (is_final()) return;
  if (!m_enable) {
    report("m_state.enable");
    return;
  }
  if (m_dyn_state_index >= m_states.size() || m_states[m_dyn_state_index].movement.empty()) {
    next_state();
    return;
  }
  m_phase = phase_changing;
  m_player.set_curves(m_states[m_dyn_state_index].movement);
  m_player.restart();
  m_enable = false;
}

void DynamicObj::next_state() {
  if (is_final()) return;
  Game* level = game();
  // Must come before the index moves, because both the test and the window belong to the state
  // being left.
  if (m_dyn_state_index < m_states.size() && m_states[m_dyn_state_index].separate_window) {
    if (level) level->reset_dyn_obj_in_separate_window(this);
    if (shape()) shape()->forget_presentation();
  }
  m_dyn_state_index = m_states.empty() ? 0 : (m_dyn_state_index + 1) % static_cast<uint32_t>(m_states.size());
  m_phase = phase_resting;
  m_enable = !is_final();
  apply_state();
  if (!level) return;
  if (m_dyn_state_index < m_states.size() && m_states[m_dyn_state_index].separate_window) {
    level->set_dyn_obj_in_separate_window(level->find_dyn_obj(m_id));
  }
  // Sent after index, drawing parameters and window have become those of the new state, so
  // receivers do not see a mix.
  post_state_changed();
  if (level->task_list()) level->task_list()->clear_necessary_action(m_id);
}

// Needs a level, which next_state has checked. The object is found by id, first match in list
// order, so ids must be unique among the level's dynamic objects.
void DynamicObj::post_state_changed() {
  Game* level = game();
  auto data = std::make_shared<GameActionData_DynObj>();
  data->obj = level->find_dyn_obj(m_id);
  GameAction action(game_action_dyn_obj_state_changed, data);
  level->send(action);
}

// The lock comes off at once, but the object stays disabled until on_unlock_finished, so a click
// in between gets no further than the base class.
void DynamicObj::unlock() {
  m_locked = false;
  m_enable = false;
  Game* level = game();
  auto data = std::make_shared<GameActionDynObjUnlock>();
  data->obj = this;
  std::weak_ptr<Obj> weak = weak_from_this();
  data->on_effect_done = [weak] {
    if (auto self = std::dynamic_pointer_cast<DynamicObj>(weak.lock())) self->on_unlock_finished();
  };
  GameAction action(game_action_dyn_obj_unlock, data);
  if (level) level->send(action);
  if (!data->handled) m_unlock_pending = true;
}

// Enabling goes with the pending start because change_state refuses a disabled object.
void DynamicObj::on_unlock_finished() {
  m_enable = true;
  m_start_pending = true;
  m_unlock_pending = false;
}

void DynamicObj::on_mini_game_finished(bool won) {
  if (won) unlock();
  m_mini_game_posted = false;
}

void DynamicObj::set_enable(bool enable) {
  if (enable == m_enable) return;
  m_enable = enable;
  Game* level = game();
  if (!enable || !level) return;
  auto data = std::make_shared<GameActionData_DynObj>();
  data->obj = std::dynamic_pointer_cast<DynamicObj>(level->obj_shared_ptr(this));
  GameAction action(game_action_dyn_obj_enabled, data);
  level->send(action);
}

// ---------------------------------------------------------------------------------------------
// Stream body.

void DynamicObj::write(io::OStream& out) const {
  MaterialObj::write(out);
  out.write_u8(body_version);
  out.write_string(m_id);
  write_list(out, m_states, [](io::OStream& s, const DynObjState& state) { state.write(s); });
  // The version of the change block, which runs from the phase to the end; read checks it apart
  // from the body version.
  out.write_u8(0);
  out.write_i32(m_phase);
  out.write_u32(m_dyn_state_index);
  out.write_bool(m_enable);
  out.write_bool(m_locked);
  out.write_string(m_key_name);
  out.write_string(m_mini_game_type);
  out.write_string(m_mini_game_id);
  io::write_interpolators_manager(out, m_player);
  out.write_bool(m_start_pending);
  out.write_bool(m_unlock_pending);
}

void DynamicObj::read(io::IStream& in) {
  MaterialObj::read(in);
  if (!in.ok()) return;
  uint8_t v = 0;
  if (!read_version(in, body_version, v, "DynamicObj: unknown version")) return;
  if (v < body_version) {
    // Version 0 kept its transition player as straight-line key lists, a form that no longer
    // plays.
    fail_stream(in, "DynamicObj: the transition player of an older form");
    return;
  }
  in.read_string(m_id);
  if (!read_list(in, m_states, dyn_obj_state_min_size, [](io::IStream& s, DynObjState& state) { state.read(s); })) {
    return;
  }
  if (!read_version(in, 0, v, "DynamicObj: unknown change block version")) return;
  m_phase = in.read_i32();
  m_dyn_state_index = in.read_u32();
  m_enable = in.read_bool();
  m_locked = in.read_bool();
  in.read_string(m_key_name);
  in.read_string(m_mini_game_type);
  in.read_string(m_mini_game_id);
  io::read_interpolators_manager(in, m_player);
  m_start_pending = in.read_bool();
  m_unlock_pending = in.read_bool();
  if (!in.ok()) return;
  // Every drawing-parameter lookup indexes the states by the current one.
  if (m_dyn_state_index >= m_states.size() && !m_states.empty()) {
    fail_stream(in, "DynamicObj: state index beyond its states");
    return;
  }
  // Not part of the saved form, so a loaded object still locked by a mini-game asks for its
  // preparation again.
  m_mini_game_posted = false;
  if (m_unlock_pending) {
    // An unlock interrupted by the save finishes at the first update.
    on_unlock_finished();
  }
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<DynamicObj> create_dyn_obj(Game& game, const DynObjInfo& info) {
  auto obj = std::make_shared<DynamicObj>();
  obj->set_obj_data_name(info.name);
  obj->set_id(info.id);
  obj->set_states(info.states);
  if (info.locked) obj->lock_with_key(info.key_name);
  // A mini-game locks the object even when info.locked is false.
  if (!info.mini_game_type.empty() && !info.mini_game_id.empty()) {
    obj->lock_with_mini_game(info.mini_game_type, info.mini_game_id);
  }
  // Comes last: add_obj runs on_added, which copies the first state's drawing parameters, so the
  // states must be in place by then.
  game.add_obj(obj);
  return obj;
}

void write_windows(io::OStream& out, const std::vector<LevelWindow>& windows) {
  out.write_u8(0);
  write_list(out, windows, [](io::OStream& s, const LevelWindow& w) {
    s.write_u8(0);
    s.write_f32(w.pos.x).write_f32(w.pos.y).write_f32(w.size.x).write_f32(w.size.y);
  });
}

bool read_windows(io::IStream& in, std::vector<LevelWindow>& windows) {
  windows.clear();
  uint8_t version = 0;
  if (!read_version(in, 0, version, "windows: unknown version")) return false;
  // 17 bytes a window: one version byte and four f32, 1 + 4 * 4.
  return read_list(in, windows, 17, [](io::IStream& s, LevelWindow& w) {
    s.read_u8();
    // A window is drawn at whole pixels and framed by its size: a damaged place or size fails the
    // save rather than open a window nowhere, or one no number wide.
    w.pos = read_vector_in(s, bounds::place_f, "window place");
    w.size = read_vector_in(s, bounds::size_f, "window size");
  });
}

}  // namespace varok::game::logic
