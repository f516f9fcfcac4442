/*
 * Keeps the level's list of objects and the items held in it, and answers questions about both.
 * Objects join through add_obj and leave through remove_obj, or are marked by erase_obj and taken
 * out together by remove_dead_objs, so that a walk over the list is not disturbed. Lookups follow
 * list order. Shapes, picture sizes and actions are left to the host's callbacks, which are tested
 * before use because they may be empty.
 */
#include "logic/Game.h"

#include <algorithm>

#include <limits>

#include "logic/DynamicObj.h"
#include "logic/GameAction.h"
#include "logic/LevelMarking.h"
#include "logic/Mission.h"
#include "logic/PlayParams.h"
#include "logic/TaskList.h"
#include "logic/CampaignProgressData.h"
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
    // An entry goes when its last count is spent, so has can test the name alone: an item added
    // twice takes two calls to disappear.
    if (--it->second <= 0) items.erase(it);
    return true;
  }
  return false;
}

Game::Game()
    : m_marking(std::make_unique<LevelMarking>()),
      m_play_params(std::make_unique<PlayParams>()),
      m_limit(std::numeric_limits<float>::infinity()),
      m_objs_map(std::make_unique<ObjsMap>()) {
  reset();
}

Game::~Game() {
  // The task list's and the mission's bus endpoints go before the objects they refer to.
  m_client.disconnect_all();
  m_task_list.reset();
  m_mission.reset();
  // Objects may outlive the level through other shared pointers and must not keep a pointer to it.
  for (const ObjPtr& obj : m_objs) obj->set_game(nullptr);
}

std::shared_ptr<Obj> Game::obj_shared_ptr(const Obj* obj) const {
  for (const ObjPtr& o : m_objs) {
    if (o.get() == obj) return o;
  }
  return nullptr;
}

void Game::add_obj(ObjPtr obj) {
  if (!obj) return;
  // Joins the list before the later calls, so that on_added can already find the object through
  // the level; the level pointer is set ahead of on_added for the same reason.
  m_objs.push_back(obj);
  if (m_host.obj_added) m_host.obj_added(obj);
  obj->set_game(this);
  obj->on_added();
  obj->attach_to_sender();
}

void Game::erase_obj(const Obj* obj) {
  // Marks an object once however often it is asked. From here on is_obj_accessible refuses it,
  // though it stays in the list.
  if (std::find(m_erased.begin(), m_erased.end(), obj) == m_erased.end()) m_erased.push_back(obj);
}

void Game::remove_obj(const Obj* obj) {
  auto it = std::find_if(m_objs.begin(), m_objs.end(), [&](const ObjPtr& o) { return o.get() == obj; });
  if (it == m_objs.end()) return;
  // Keeps the object alive past the erase: on_removed still runs with the level set, and the host
  // receives a weak pointer that can be locked.
  ObjPtr keep = *it;
  m_objs.erase(it);
  keep->on_removed();
  keep->set_game(nullptr);
  if (m_host.obj_removed) m_host.obj_removed(keep);
}

std::shared_ptr<DynamicObj> Game::find_dyn_obj(const std::string& id) const {
  for (const ObjPtr& obj : m_objs) {
    if (auto dyn = std::dynamic_pointer_cast<DynamicObj>(obj); dyn && dyn->id() == id) return dyn;
  }
  return nullptr;
}

std::weak_ptr<DynamicObj> Game::dyn_obj_by_index(size_t n) const {
  for (const ObjPtr& obj : m_objs) {
    auto dyn = std::dynamic_pointer_cast<DynamicObj>(obj);
    if (!dyn) continue;
    if (n == 0) return dyn;
    --n;
  }
  return {};
}

std::vector<std::shared_ptr<MaterialObj>> Game::objs_by_name(const std::string& id) const {
  std::vector<std::shared_ptr<MaterialObj>> found;
  for (const ObjPtr& obj : m_objs) {
    auto material = std::dynamic_pointer_cast<MaterialObj>(obj);
    if (!material) continue;
    const auto parent = material->parent().lock();
    if (parent && parent->id() == id) found.push_back(std::move(material));
  }
  return found;
}

bool Game::is_obj_accessible(const MaterialObj& obj) const {
  if (obj.game() != this ||
      std::find(m_erased.begin(), m_erased.end(), static_cast<const Obj*>(&obj)) != m_erased.end()) {
    return false;
  }
  // While a dynamic object is shown in its own window only it and its children can be reached.
  const auto shown = m_dyn_obj_in_separate_window.lock();
  if (!shown) return true;
  // Direct children only; an object whose parent is one of those children is not reached.
  return static_cast<const Obj*>(&obj) == static_cast<const Obj*>(shown.get()) || obj.parent().lock() == shown;
}

void Game::remove_dead_objs() {
  if (m_erased.empty()) return;
  // In list order, after every object's update.
  const std::vector<const Obj*> erased = std::move(m_erased);
  // Objects marked while the removals run go into a fresh list and wait for the next call.
  m_erased.clear();
  // Collected first because remove_obj changes m_objs, which would break a walk over it.
  std::vector<const Obj*> in_order;
  for (const ObjPtr& obj : m_objs) {
    if (std::find(erased.begin(), erased.end(), obj.get()) != erased.end()) in_order.push_back(obj.get());
  }
  for (const Obj* obj : in_order) remove_obj(obj);
}

std::shared_ptr<Shape> Game::obj_shape(MaterialObj& obj) {
  return m_host.obj_shape ? m_host.obj_shape(obj) : nullptr;
}

ObjDrawingImageParams Game::image_params(StrDup presentation) const {
  if (!m_host.image_params) {
    report("m_image_params_func");
    return {};
  }
  return m_host.image_params(presentation);
}

void Game::set_camera_pos(float x) { scroll_planes(m_planes, x); }

void Game::send(GameAction& action) {
  if (m_host.send) m_host.send(action);
}

bool Game::has_item(const std::string& name) const {
  if (m_items.has(name)) return true;
  if (m_campaign_data == nullptr) return false;
  // The count is tested here, unlike in m_items, where take erases an entry that drops to zero.
  const ItemCounts& kept = m_campaign_data->items(0);
  return std::any_of(kept.begin(), kept.end(),
                     [&](const ItemCount& item) { return item.count > 0 && item.name.str() == name; });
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
      // Copied because take may erase the entry that item refers to; returning at once also
      // matters, since the erase invalidates the loop's iterators. One piece of the first matching
      // item is spent.
      const std::string name = item.first;
      return spend_item(name);
    }
  }
  return false;
}

}  // namespace varok::game::logic
