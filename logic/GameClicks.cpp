// Clicks by play mode: the usual top-down walk, the pairs search and the differences search, the
// take with its veto, and bad clicks.
#include "logic/ConfigKeys.h"
#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/MaterialObj.h"
#include "logic/ObjsMap.h"
#include "logic/Report.h"
#include "logic/TaskList.h"
#include "logic/TasksListPairs.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/Config.h"

namespace varok::game::logic {

namespace {

bool is_item(const MaterialObj& obj) {
  const ObjDataPtr data = obj.obj_data();
  return data && data->item;
}

int window_of(const std::vector<LevelWindow>& windows, const Vector2F& p) {
  for (size_t i = 0; i < windows.size(); ++i) {
    if (windows[i].contains(p)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

void Game::on_click() {
  ProfileBlock profile("Game::on_click()");
  const Vector2F p = cursor_pos();
  bool used = false;
  if (m_play_mode == search_differences) {
    used = differences_search(p);
  } else if (m_play_mode == search_pairs) {
    used = pairs_search(p);
  } else {
    used = usual_search(p);
  }
  if (used) return;
  auto bad_click = std::make_shared<GameActionData_BadClick>();
  GameAction action(game_action_bad_click, bad_click);
  send(action);
  if (bad_click->add_to_meter && m_meter.add_bad_click(m_play_time, bad_click->reset_meter_on_foul)) foul();
}

bool Game::usual_search(const Vector2F& p) {
  const std::vector<ObjsMap::Weak> hits = m_objs_map->find(*this, p);
  if (hits.empty()) return false;
  const auto top = hits.front().lock();
  bool top_accessible = top && is_obj_accessible(*top);
  bool outside = false;
  bool used = false;
  const auto shown = m_dyn_obj_in_separate_window.lock();
  for (const ObjsMap::Weak& weak : hits) {
    const auto o = weak.lock();
    if (!o) continue;
    if (shown && o != shown && o->parent().lock() != shown) {
      outside = true;
      continue;
    }
    // An object taken by an earlier click of this frame waits for its removal: it is not there
    // to take again.
    if (!is_obj_accessible(*o)) continue;
    if (is_item(*o) || (m_task_list && m_task_list->is_obj_in_task(*o))) {
      // The item joins the player's items only when the take happens: a vetoed take would
      // otherwise add another one with every click.
      const std::string item_name = is_item(*o) ? o->obj_data_name().str() : std::string();
      if (before_take_obj(o.get()) && !item_name.empty()) add_item(item_name);
      used = true;
      top_accessible = false;
      break;
    }
  }
  if (outside) {
    if (!shown) {
      report("!dyn_obj_in_separate_window().expired()");
    } else {
      // Leaving the separate window moves its object on, which closes the window.
      shown->change_state();
      used = true;
    }
  }
  if (top_accessible && top && is_obj_accessible(*top)) used = top->on_click();
  return used;
}

bool Game::pairs_search(const Vector2F& p) {
  const std::vector<ObjsMap::Weak> hits = m_objs_map->find(*this, p);
  auto* list = dynamic_cast<TasksListPairs*>(m_task_list.get());
  if (!list) {
    report("tasks_list");
    return false;
  }
  auto first = m_pairs_first.lock();
  for (const ObjsMap::Weak& weak : hits) {
    const auto o = weak.lock();
    if (!o || !is_obj_accessible(*o)) continue;
    if (is_item(*o)) {
      const std::string name = o->obj_data_name().str();
      if (before_take_obj(o.get())) add_item(name);
      return true;
    }
    if (is_pair_of(first.get(), o.get(), *list, m_objs_data_manager)) {
      take_pair(first.get(), o.get());
      m_pairs_first.reset();
      return true;
    }
  }
  bool result = false;
  if (!hits.empty()) {
    const auto h = hits.front().lock();
    if (h && is_obj_accessible(*h)) {
      const ObjDataPtr data = h->obj_data();
      const PresentationDataPtr presentation = m_objs_data_manager.presentation(h->presentation_curr_name());
      const bool can_pick = data && data->kind != obj_kind_dynamic && presentation && presentation->takeable;
      if (can_pick && first != h) {
        m_pairs_first = h;
        result = true;
      }
      result = h->on_click() || result;
    }
  }
  return result;
}

bool Game::take_pair(MaterialObj* first, MaterialObj* second) {
  auto* list = dynamic_cast<TasksListPairs*>(m_task_list.get());
  if (list) list->begin_pair(first, second);
  // Each take is judged on its own; the list counts the pair once both have happened, here or
  // after a veto the player overrode.
  const bool first_taken = before_take_obj(first);
  const bool second_taken = before_take_obj(second);
  return first_taken && second_taken;
}

bool Game::differences_search(const Vector2F& p) {
  const float s = config_keys::objs_box_search_size.value();
  bool hit_window = false;
  for (float dx : {-0.5f, 0.0f, 0.5f}) {
    for (float dy : {-0.5f, 0.0f, 0.5f}) {
      const Vector2F q{p.x + dx * s, p.y + dy * s};
      const int e = window_of(m_windows, q);
      if (e < 0) continue;
      hit_window = true;
      const int other = 1 - e;
      if (other < 0 || static_cast<size_t>(other) >= m_windows.size()) continue;
      const Vector2F q2 = q - m_windows[static_cast<size_t>(e)].pos + m_windows[static_cast<size_t>(other)].pos;
      // An object taken by an earlier click of this frame is gone, though the hit map still
      // shows it until the next update.
      const auto present = [this](std::shared_ptr<MaterialObj> o) {
        return o && is_obj_accessible(*o) ? o : nullptr;
      };
      const auto h = present(m_objs_map->find_obj(*this, q).lock());
      const auto m = present(m_objs_map->find_obj(*this, q2).lock());
      bool taken = false;
      bool h_taken = false;
      bool m_taken = false;
      // An item joins the player's items only when its take happens, as in the usual walk.
      if (h && is_item(*h)) {
        if (before_take_obj(h.get())) add_item(h->obj_data_name().str());
        taken = h_taken = true;
      }
      if (m && is_item(*m)) {
        if (before_take_obj(m.get())) add_item(m->obj_data_name().str());
        // Marked taken here too, or the same object would be taken again below.
        taken = m_taken = true;
      }
      if (taken) return true;
      {
        if (h && !m) {
          before_take_obj(h.get());
          h_taken = true;
        } else if (h && m && h != m &&
                   (h->obj_data_name() != m->obj_data_name() ||
                    h->position().plane_index != m->position().plane_index || h->position().pos != m->position().pos)) {
          if (obj_matches_key(other, h->position(), h->obj_data_name())) {
            if (!obj_matches_key(e, m->position(), m->obj_data_name())) {
              before_take_obj(m.get());
              m_taken = true;
            } else {
              report("difference_found");
            }
          } else {
            before_take_obj(h.get());
            h_taken = true;
          }
        } else if (!h && m) {
          before_take_obj(m.get());
          m_taken = true;
        }
      }
      const bool a = h && !h_taken ? h->on_click() : false;
      const bool b = m && !m_taken ? m->on_click() : false;
      if (!h_taken && !m_taken && !a && !b) continue;
      return true;
    }
  }
  return !hit_window;
}

bool Game::obj_matches_key(int32_t window_index, const Position& position, StrDup name) const {
  for (const ObjPtr& o : m_objs) {
    const auto* obj = dynamic_cast<const MaterialObj*>(o.get());
    if (!obj || obj->obj_data_name() != name) continue;
    const Position& at = obj->position();
    if (at.window_index == window_index && at.plane_index == position.plane_index && at.pos == position.pos) return true;
  }
  return false;
}

bool Game::before_take_obj(MaterialObj* obj) {
  if (!obj) return false;
  auto before = std::make_shared<GameActionBeforeTakeObj>();
  before->obj = std::dynamic_pointer_cast<MaterialObj>(obj_shared_ptr(obj));
  before->task_element_index = m_task_list ? m_task_list->element_index_of(*obj) : -1;
  GameAction action(game_action_before_take_obj, before);
  send(action);
  if (!before->allowed) return false;
  take_obj(obj);
  return true;
}

void Game::take_obj(MaterialObj* obj) {
  auto take = std::make_shared<GameActionTakeObj>();
  take->obj = obj;
  take->item = is_item(*obj);
  GameAction action(game_action_take_obj, take);
  send(action);
  erase_obj(obj);
}

}  // namespace varok::game::logic
