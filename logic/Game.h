#pragma once
// The running level as the level model sees it: its object list, windows and planes, the hit
// map, and the host callbacks through which the play screen serves it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logic/ObjDrawingParams.h"
#include "logic/Plane.h"
#include "src/varok/math/Rect.h"

namespace varok::game::logic {

class DynamicObj;
class MaterialObj;
class Obj;

// A window of the level: position and size, in screen coordinates.
struct LevelWindow {
  Vector2F pos;
  Vector2F size;
  // Bounds included on all four sides.
  bool contains(const Vector2F& p) const {
    return pos.x <= p.x && p.x <= pos.x + size.x && pos.y <= p.y && p.y <= pos.y + size.y;
  }
};

class Game {
 public:
  using ObjPtr = std::shared_ptr<Obj>;

  Game();
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  const std::vector<ObjPtr>& objs() const { return m_objs; }
  // Joins a new object: it gets the level, then on_added and attach_to_sender.
  void add_obj(ObjPtr obj);
  // Takes the object out of the list at once (on_removed, level cleared).
  void remove_obj(const Obj* obj);
  std::shared_ptr<DynamicObj> find_dyn_obj(const std::string& id) const;

  std::vector<LevelWindow>& windows() { return m_windows; }
  const std::vector<LevelWindow>& windows() const { return m_windows; }
  Planes& planes() { return m_planes; }
  const Planes& planes() const { return m_planes; }

 private:
  std::vector<ObjPtr> m_objs;
  std::vector<LevelWindow> m_windows;
  Planes m_planes;
};

}  // namespace varok::game::logic
