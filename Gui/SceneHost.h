#pragma once
// Stands in for the play field until the play screen is built: the least a level's scene needs
// from it. It holds the level's game, bus and picture store, one object renderer per material
// object (also listed for the level-loading worker), the darkenings the lighting will take, the
// play field's clock and pause, and its scene list, drawn with no head-up display and no blots.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Gui/Lighting.h"
#include "Gui/SceneList.h"
#include "logic/GamePacketSender.h"

namespace varok::game::lib {
class ImagesCache;
}

namespace varok::game {
class CursorManager;
}

namespace varok::game::logic {
class Game;
class MaterialObj;
class Obj;
class Shape;
}  // namespace varok::game::logic

namespace varok::game::gui {

class ObjRenderer;

class SceneHost {
 public:
  struct Services {
    logic::Game* game = nullptr;
    logic::GamePacketSender* bus = nullptr;
    lib::ImagesCache* resources = nullptr;
    std::string objects_images_folder;
  };

  explicit SceneHost(Services services);
  ~SceneHost();
  SceneHost(const SceneHost&) = delete;
  SceneHost& operator=(const SceneHost&) = delete;

  logic::Game& game() const { return *m_services.game; }
  logic::GamePacketSender* game_packet_sender() const { return m_services.bus; }
  lib::ImagesCache& resources() const { return *m_services.resources; }
  const std::string& objects_images_folder() const { return m_services.objects_images_folder; }
  Lighting& lighting() { return m_lighting; }
  // Seconds of play the host has drawn.
  float current_time() const { return m_time; }

  void add_renderer(std::shared_ptr<BasicGameRenderer> renderer);
  // One object renderer for every material object of the game that has none yet.
  void create_obj_renderers();
  // The hit shape of the object's renderer, made with the renderer when it has none yet: the
  // level asks for it as the object joins.
  std::shared_ptr<logic::Shape> obj_shape(logic::MaterialObj& obj);
  // The object's renderer; empty when it has none (or it is gone).
  std::shared_ptr<ObjRenderer> renderer_of(const logic::Obj& obj) const;
  // What the level-loading worker prepares, in the order created.
  const std::vector<std::shared_ptr<BasicGameRenderer>>& loading_list() const { return m_loading_list; }
  void clear_loading_list() { m_loading_list.clear(); }

  void pause();
  void resume();

  // Whether primary clicks reach the level. Every blocker (a loupe, a ghost) switches them off
  // and on again once; they come back when the last blocker lets go.
  void set_game_clicks_enabled(bool enabled);
  bool game_clicks_enabled() const { return m_click_blockers == 0; }
  // A primary click on the play field: announced with action 24, then handed to the level when
  // clicks reach it and no listener kept it.
  void on_select_press();
  // The game screens' cursor manager; none in a host without screens.
  CursorManager* cursor_manager() const { return m_cursors; }
  void set_cursor_manager(CursorManager* cursors) { m_cursors = cursors; }
  // Plays a sound of the data folder by path; nothing is played without one.
  void set_sound_player(std::function<void(const std::string&)> play_sound) { m_play_sound = std::move(play_sound); }

  // One drawn frame: the renderers get the play time the game advanced since the previous pass.
  void draw_scene(Gleam::Graphics& g);
  SceneList& scene() { return m_scene; }
  // The scene as it stands, drawn into another context without advancing anything (the loupe's
  // glass); mode 0 is the play field's own drawing.
  void draw_scene_into(Gleam::Graphics& g, int mode = 0);

 private:
  std::shared_ptr<ObjRenderer> add_obj_renderer(const std::shared_ptr<logic::MaterialObj>& obj);
  // Actions 0, 7 and 9: an object's animation, a taken object's effects, an unlocked object's
  // stars.
  void on_obj_animation(logic::GameAction& action);
  void on_take_obj(logic::GameAction& action);
  void on_dyn_obj_unlock(logic::GameAction& action);

  Services m_services;
  SceneList m_scene;
  Lighting m_lighting;
  std::map<const logic::Obj*, std::weak_ptr<ObjRenderer>> m_obj_renderers;
  std::vector<std::shared_ptr<BasicGameRenderer>> m_loading_list;
  float m_time = 0;
  float m_last_play_time = 0;
  int m_click_blockers = 0;
  CursorManager* m_cursors = nullptr;
  std::function<void(const std::string&)> m_play_sound;
  logic::GamePacketClient m_packet_client;
};

}  // namespace varok::game::gui
