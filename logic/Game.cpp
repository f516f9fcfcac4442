#include "logic/Game.h"

#include <algorithm>

#include "logic/DynamicObj.h"
#include "logic/GameAction.h"
#include "logic/MaterialObj.h"
#include "logic/ObjKeys.h"
#include "logic/ObjsMap.h"
#include "logic/Report.h"
#include "src/varok/Profiler.h"

namespace varok::game::logic {

void ItemList::add(const std::string& name) {
  for (auto& [item, count] : items) {
    if (item == name) {
      ++count;
      return;
    }
  }
  items.emplace_back(name, 1);
}

bool ItemList::has(const std::string& name) const {
  return std::any_of(items.begin(), items.end(), [&](const auto& item) { return item.first == name; });
}

bool ItemList::take(const std::string& name) {
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (it->first != name) continue;
    if (--it->second <= 0) items.erase(it);
    return true;
  }
  return false;
}

Game::Game() : m_objs_map(std::make_unique<ObjsMap>()) {}

Game::~Game() {
  for (const ObjPtr& obj : m_objs) obj->set_game(nullptr);
}

void Game::add_obj(ObjPtr obj) {
  if (!obj) return;
  m_objs.push_back(obj);
  obj->set_game(this);
  obj->on_added();
  obj->attach_to_sender();
}

void Game::erase_obj(const Obj* obj) {
  if (std::find(m_erased.begin(), m_erased.end(), obj) == m_erased.end()) m_erased.push_back(obj);
}

void Game::remove_obj(const Obj* obj) {
  auto it = std::find_if(m_objs.begin(), m_objs.end(), [&](const ObjPtr& o) { return o.get() == obj; });
  if (it == m_objs.end()) return;
  ObjPtr keep = *it;
  m_objs.erase(it);
  keep->on_removed();
  keep->set_game(nullptr);
}

std::shared_ptr<DynamicObj> Game::find_dyn_obj(const std::string& id) const {
  for (const ObjPtr& obj : m_objs) {
    if (auto dyn = std::dynamic_pointer_cast<DynamicObj>(obj); dyn && dyn->id() == id) return dyn;
  }
  return nullptr;
}

bool Game::is_obj_accessible(const MaterialObj& obj) const {
  return obj.game() == this &&
         std::find(m_erased.begin(), m_erased.end(), static_cast<const Obj*>(&obj)) == m_erased.end();
}

void Game::update(float dt) {
  ProfileBlock profile("Game::update()");
  m_play_time += dt;
  m_cursor_type = 0;
  // By index: an object's update may add objects (an animation leaves one behind).
  for (size_t i = 0; i < m_objs.size(); ++i) {
    ObjPtr obj = m_objs[i];
    obj->on_update(dt);
  }
  if (!m_erased.empty()) {
    const std::vector<const Obj*> erased = std::move(m_erased);
    m_erased.clear();
    for (const Obj* obj : erased) remove_obj(obj);
  }
  m_objs_map->update(m_objs_data_manager, m_objs);
}

std::shared_ptr<Shape> Game::obj_shape(MaterialObj& obj) {
  return m_host.obj_shape ? m_host.obj_shape(obj) : nullptr;
}

void Game::send(GameAction& action) {
  if (m_host.send) m_host.send(action);
}

bool Game::has_item_with_key(const std::string& key) const {
  ObjKeys keys;
  keys.add(key);
  for (const auto& item : m_items.items) {
    const ObjDataPtr data = m_objs_data_manager.obj_data(StrDup(item.first));
    if (!data) {
      report("obj_data");
      continue;
    }
    if (is_any_state_contain_keys(m_objs_data_manager, *data, keys)) return true;
  }
  return false;
}

bool Game::spend_item_with_key(const std::string& key) {
  ObjKeys keys;
  keys.add(key);
  for (const auto& item : m_items.items) {
    const ObjDataPtr data = m_objs_data_manager.obj_data(StrDup(item.first));
    if (!data) continue;
    if (is_any_state_contain_keys(m_objs_data_manager, *data, keys)) {
      const std::string name = item.first;
      return spend_item(name);
    }
  }
  return false;
}

}  // namespace varok::game::logic
