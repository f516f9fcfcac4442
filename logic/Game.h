#pragma once
// The running level as the level model sees it: the object list with its lifecycle, windows and
// planes, the hit map, the object data, the items kept across levels, the cursor, and the host
// callbacks through which the play screen serves it (hit shapes, the bus, the pointer).
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "logic/ObjDrawingParams.h"
#include "logic/ObjsDataManager.h"
#include "logic/Plane.h"
#include "src/varok/Strings.h"

namespace varok::game::logic {

class DynamicObj;
class GameAction;
class MaterialObj;
class Obj;
class ObjsMap;
class Shape;

// A window of the level: position and size, in screen coordinates.
struct LevelWindow {
  Vector2F pos;
  Vector2F size;
  // Bounds included on all four sides.
  bool contains(const Vector2F& p) const {
    return pos.x <= p.x && p.x <= pos.x + size.x && pos.y <= p.y && p.y <= pos.y + size.y;
  }
};

// What the play screen supplies; every callback may be empty (headless tests).
struct GameHost {
  std::function<std::shared_ptr<Shape>(MaterialObj&)> obj_shape;
  // Dispatches the action to the bus and handles it; the poster reads the payload afterwards.
  std::function<void(GameAction&)> send;
  // Reads the object data at the element of the level document; its name, or empty.
  std::function<std::string(const std::string& document_path, const std::string& element_path)>
      load_obj_data_file;
  // Reads the presentation at the element for the dynamic object's data; its id, or empty.
  std::function<std::string(const std::string& obj_name, const std::string& document_path,
                            const std::string& element_path)>
      load_dyn_obj_data_file;
};

// The items the campaign keeps across levels: names with counts, in the order first added.
struct ItemList {
  std::vector<std::pair<std::string, int>> items;
  void add(const std::string& name);
  bool has(const std::string& name) const;
  bool take(const std::string& name);
};

class Game {
 public:
  using ObjPtr = std::shared_ptr<Obj>;

  Game();
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  GameHost& host() { return m_host; }

  const std::vector<ObjPtr>& objs() const { return m_objs; }
  // Joins a new object: it gets the level, then on_added and attach_to_sender.
  void add_obj(ObjPtr obj);
  // Marks the object for removal at the end of the next update.
  void erase_obj(const Obj* obj);
  // Takes the object out at once (on_removed, level cleared).
  void remove_obj(const Obj* obj);
  std::shared_ptr<DynamicObj> find_dyn_obj(const std::string& id) const;
  bool is_obj_accessible(const MaterialObj& obj) const;

  // One frame: every object's on_update in list order, the removal of marked objects, the hit
  // map. The cursor type starts each frame as usual; objects ask for theirs while updating.
  void update(float dt);

  std::vector<LevelWindow>& windows() { return m_windows; }
  const std::vector<LevelWindow>& windows() const { return m_windows; }
  Planes& planes() { return m_planes; }
  const Planes& planes() const { return m_planes; }
  ObjsMap& objs_map() { return *m_objs_map; }
  ObjsDataManager& objs_data_manager() { return m_objs_data_manager; }
  const ObjsDataManager& objs_data_manager() const { return m_objs_data_manager; }

  std::shared_ptr<Shape> obj_shape(MaterialObj& obj);
  // Posts through the host; without one the action goes nowhere.
  void send(GameAction& action);

  float play_time() const { return m_play_time; }
  const Vector2F& cursor_pos() const { return m_cursor_pos; }
  void set_cursor_pos(const Vector2F& pos) { m_cursor_pos = pos; }
  int cursor_type() const { return m_cursor_type; }
  void set_cursor_type(int type) { m_cursor_type = type; }

  ItemList& items() { return m_items; }
  void add_item(const std::string& name) { m_items.add(name); }
  bool has_item(const std::string& name) const { return m_items.has(name); }
  bool spend_item(const std::string& name) { return m_items.take(name); }
  bool has_item_with_key(const std::string& key) const;
  bool spend_item_with_key(const std::string& key);

 private:
  GameHost m_host;
  std::vector<ObjPtr> m_objs;
  std::vector<const Obj*> m_erased;
  std::vector<LevelWindow> m_windows;
  Planes m_planes;
  std::unique_ptr<ObjsMap> m_objs_map;
  ObjsDataManager m_objs_data_manager;
  ItemList m_items;
  float m_play_time = 0;
  Vector2F m_cursor_pos;
  int m_cursor_type = 0;
};

}  // namespace varok::game::logic
