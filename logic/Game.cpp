#include "logic/Game.h"

#include <algorithm>

#include "logic/DynamicObj.h"
#include "logic/Obj.h"

namespace varok::game::logic {

Game::Game() = default;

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

}  // namespace varok::game::logic
