#pragma once
// One hidden-object level while it is played: the object list with its lifecycle, windows and
// planes, the hit map, the object data, the markup and play parameters, the mission, the task
// list, the bad-click meter and the tip charge. It draws nothing: the play screen serves it
// through host callbacks, forwards clicks and reads its state.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "logic/GamePacketSender.h"
#include "logic/ObjDrawingParams.h"
#include "logic/ObjsDataManager.h"
#include "logic/Plane.h"
#include "logic/PlayMode.h"
#include "src/varok/Strings.h"

namespace varok::game::logic {

class CampaignProgressData;
class DynamicObj;
class GameAction;
class LevelMarking;
class MaterialObj;
class Mission;
class Obj;
class ObjsMap;
class PlayParams;
class Shape;
class TaskList;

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
  // Told of every object added and removed (the play field keeps a renderer per object).
  std::function<void(std::weak_ptr<Obj>)> obj_added;
  std::function<void(std::weak_ptr<Obj>)> obj_removed;
  // The pointer on the play field; without one the position set by set_cursor_pos serves.
  std::function<Vector2F()> cursor_pos;
  // Makes the play field drop the renderers of a changed object and make it one anew; the level
  // keeps it and never calls it.
  std::function<void(Obj&)> recreate_renderers;
  // The size and anchor of a presentation's picture, as the play screen draws it.
  std::function<ObjDrawingImageParams(StrDup presentation)> image_params;
};

// What the play screen gives a new level.
class GameCreator {
 public:
  virtual ~GameCreator() = default;
  virtual std::shared_ptr<Mission> create_mission();
  virtual GameHost host() = 0;
  virtual ObjsDataManager objs_data_manager() = 0;
  // May be null (a level played outside a campaign).
  virtual CampaignProgressData* campaign_data() = 0;
  // The level's path without extension.
  virtual std::string level_path() = 0;
};

// Bad clicks fill it; a foul when it reaches bad_clicks/@error_for_foul. It falls with time.
class BadClicksMeter {
 public:
  // True on a foul; the meter empties then when `reset_on_foul` is set.
  bool add_bad_click(float time, bool reset_on_foul);
  void update(float dt);
  void reset() { m_value = 0; }
  float value() const { return m_value; }
  // u8 0; the meter as a float.
  void write(io::OStream& out) const;
  void read(io::IStream& in);

 private:
  float m_value = 0;
};

// The items the campaign keeps across levels: names with counts, in the order first added.
struct ItemList {
  std::vector<std::pair<std::string, int>> items;
  void add(const std::string& name);
  bool has(const std::string& name) const;
  bool take(const std::string& name);
  // Kept with the level in progress until the campaign keeps them: u8 1; u32 count; per item
  // its name and i32 count. Version 0 (no items) holds nothing more.
  void write(io::OStream& out) const;
  void read(io::IStream& in);
};

class Game {
 public:
  using ObjPtr = std::shared_ptr<Obj>;

  Game();
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  GameHost& host() { return m_host; }

  // A new level: loads the markup, copies a play-parameters variant, creates the objects and the
  // task list, asks for the bus and starts running. With a saved state the level in progress is
  // read from it instead of being generated.
  void init(GameCreator& creator, io::IStream* saved = nullptr);
  // The level in progress (the dead objects are removed first).
  void save(io::OStream& out);
  // Reads a level in progress; nothing changes when the stream fails. With `restore` the objects,
  // the mission and the task list join this level and action 2 is posted.
  void load(io::IStream& in, bool restore);
  // Back to the state of construction: no objects, no mission, no task list, not running.
  void reset();
  // Windows, planes, dynamic objects and (outside edit mode) the generated objects with the task
  // list; then action 2.
  void create_level_objs();
  void set_edit_mode(int mode);
  int edit_mode() const { return m_edit_mode; }
  bool running() const { return m_running; }
  // Levels built by hand (tests, tools) start running without init.
  void set_running(bool on) { m_running = on; }
  void pause() { ++m_pause_counter; }
  void resume() { --m_pause_counter; }
  bool is_paused() const { return m_pause_counter > 0; }

  // Judges one click at the pointer by the play mode.
  void on_click();
  // The take with its veto (action 6); true when the object was taken.
  bool before_take_obj(MaterialObj* obj);
  void take_obj(MaterialObj* obj);
  // Takes both objects of a pair, the pairs task list told which two they are; true when both
  // were taken.
  bool take_pair(MaterialObj* first, MaterialObj* second);
  // The object the pairs search picked first (kept with a level in progress).
  std::weak_ptr<MaterialObj> pairs_first() const { return m_pairs_first; }
  void set_pairs_first(std::weak_ptr<MaterialObj> obj) { m_pairs_first = std::move(obj); }
  // Action 3.
  void foul();
  // Whether an object of the name stands at the position in the window (the twin test of the
  // differences search).
  bool obj_matches_key(int32_t window_index, const Position& position, StrDup name) const;
  BadClicksMeter& bad_clicks_meter() { return m_meter; }

  void set_task_list(std::shared_ptr<TaskList> list);
  // Why the level as made cannot be won (empty when it can): a task list that asks for nothing,
  // or an element of it that no object on the field satisfies.
  std::string task_list_shortfall();
  const std::shared_ptr<TaskList>& task_list() const { return m_task_list; }
  PlayMode play_mode() const { return m_play_mode; }
  // The task list sets it; levels built by hand set it themselves.
  void set_play_mode(PlayMode mode) { m_play_mode = mode; }
  const std::shared_ptr<Mission>& mission() const { return m_mission; }
  // Levels built by hand (tests, tools) get their mission here; init takes the creator's.
  void set_mission(std::shared_ptr<Mission> mission) { m_mission = std::move(mission); }
  LevelMarking& marking() { return *m_marking; }
  const PlayParams& play_params() const { return *m_play_params; }
  PlayParams& play_params() { return *m_play_params; }

  // Reported and null when missing.
  CampaignProgressData* campaign_data() const;
  // 0 (reported) without campaign data.
  int fouls_left() const;
  // The campaign has no fouls left (none, or fewer than none: a foul beyond the last one spends
  // past zero); never without campaign data.
  bool out_of_fouls() const { return m_campaign_data && fouls_left() <= 0; }
  void set_campaign_data(CampaignProgressData* data) { m_campaign_data = data; }

  float tip_charge() const { return m_tip_charge; }
  void add_tip_charge(float x);
  int tips_used() const { return m_tips_used; }
  // The objects a tip shows for the element, or for the whole task when the index is negative;
  // nothing unless the charge is full.
  std::vector<std::shared_ptr<MaterialObj>> tip_objs(int element_index);
  std::vector<std::shared_ptr<MaterialObj>> tip_objs_all() { return tip_objs(-1); }
  int tip_buy_cost() const;

  int lives() const { return m_lives; }
  void set_lives(int n) { m_lives = n; }
  int points() const { return m_points; }
  void set_points(int n) { m_points = n; }
  float limit() const { return m_limit; }

  bool complete_ability_checked() const { return m_complete_ability_checked; }
  void set_complete_ability_checked(bool checked) { m_complete_ability_checked = checked; }

  std::weak_ptr<DynamicObj> dyn_obj_in_separate_window() const { return m_dyn_obj_in_separate_window; }
  void set_dyn_obj_in_separate_window(std::weak_ptr<DynamicObj> obj);
  void reset_dyn_obj_in_separate_window(const MaterialObj* obj);

  const std::vector<ObjPtr>& objs() const { return m_objs; }
  // Joins a new object: it gets the level, then on_added and attach_to_sender.
  void add_obj(ObjPtr obj);
  // Marks the object for removal at the end of the next update.
  void erase_obj(const Obj* obj);
  std::shared_ptr<Obj> obj_shared_ptr(const Obj* obj) const;
  // Takes the object out at once (on_removed, level cleared).
  void remove_obj(const Obj* obj);
  std::shared_ptr<DynamicObj> find_dyn_obj(const std::string& id) const;
  // The n-th dynamic object in list order; empty past the last.
  std::weak_ptr<DynamicObj> dyn_obj_by_index(size_t n) const;
  // The material objects, in list order, whose live parent is the dynamic object with the id.
  std::vector<std::shared_ptr<MaterialObj>> objs_by_name(const std::string& id) const;
  bool is_obj_accessible(const MaterialObj& obj) const;

  // One frame, while running and not paused: every object's on_update in list order, the
  // mission, the removal of marked objects, the hit map, the meter and the tip charge. The cursor
  // type starts each frame as usual; objects ask for theirs while updating.
  void update(float dt);

  std::vector<LevelWindow>& windows() { return m_windows; }
  const std::vector<LevelWindow>& windows() const { return m_windows; }
  Planes& planes() { return m_planes; }
  const Planes& planes() const { return m_planes; }
  ObjsMap& objs_map() { return *m_objs_map; }
  ObjsDataManager& objs_data_manager() { return m_objs_data_manager; }
  const ObjsDataManager& objs_data_manager() const { return m_objs_data_manager; }

  std::shared_ptr<Shape> obj_shape(MaterialObj& obj);
  // The host's quad for the presentation; a default quad (reported) without a host callback.
  ObjDrawingImageParams image_params(StrDup presentation) const;
  // Scrolls the planes by the play field's horizontal request, in screen pixels (positive moves
  // the view to the right).
  void set_camera_pos(float x);
  // Posts through the host; without one the action goes nowhere.
  void send(GameAction& action);

  float play_time() const { return m_play_time; }
  Vector2F cursor_pos() const { return m_host.cursor_pos ? m_host.cursor_pos() : m_cursor_pos; }
  void set_cursor_pos(const Vector2F& pos) { m_cursor_pos = pos; }
  int cursor_type() const { return m_cursor_type; }
  void set_cursor_type(int type) { m_cursor_type = type; }

  ItemList& items() { return m_items; }
  void add_item(const std::string& name) { m_items.add(name); }
  // Held in the level, or kept by the campaign across levels (the torch a new campaign gives).
  bool has_item(const std::string& name) const;
  bool spend_item(const std::string& name) { return m_items.take(name); }
  bool has_item_with_key(const std::string& key) const;
  bool spend_item_with_key(const std::string& key);

 private:
  bool usual_search(const Vector2F& p);
  bool differences_search(const Vector2F& p);
  bool pairs_search(const Vector2F& p);
  void remove_dead_objs();
  void on_dyn_objs_changed(GameAction& action);
  // A developer's aid, once per level: can every object of the task be taken at enough points?
  void check_complete_ability();

  GameHost m_host;
  GamePacketClient m_client;
  std::unique_ptr<LevelMarking> m_marking;
  std::unique_ptr<PlayParams> m_play_params;
  std::shared_ptr<Mission> m_mission;
  std::shared_ptr<TaskList> m_task_list;
  CampaignProgressData* m_campaign_data = nullptr;
  std::weak_ptr<DynamicObj> m_dyn_obj_in_separate_window;
  std::weak_ptr<MaterialObj> m_pairs_first;
  BadClicksMeter m_meter;
  PlayMode m_play_mode = play_mode_none;
  int m_pause_counter = 0;
  bool m_running = false;
  int m_edit_mode = 0;
  float m_limit;
  int m_lives = 3;
  int m_points = 0;
  float m_tip_charge = 1.0f;
  int m_tips_used = 0;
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
  bool m_complete_ability_checked = false;
  // How many of the objects asked for the level as made could not give.
  size_t m_task_shortfall = 0;
};

}  // namespace varok::game::logic
