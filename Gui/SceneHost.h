#pragma once
// Stands in for the play field until the play screen is built: the least a level's scene needs
// from it. It holds the level's game, bus and picture store, one object renderer per material
// object (also listed for the level-loading worker), the darkenings the lighting will take, the
// play field's clock and pause, and its scene list, drawn with no head-up display and no blots.
// An object's request for a tooltip (game action 58) puts a tooltip renderer on the list.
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

namespace varok::game::logic {
class Game;
class GamePacketSender;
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

  // The mouse over the play field; the host has no mouse of its own, so its owner sets it.
  math::Point2<int> cursor_pos() const { return m_cursor_pos; }
  void set_cursor_pos(math::Point2<int> pos) { m_cursor_pos = pos; }
  // What the head-up display leaves free; without one, the whole screen.
  math::Rect2<int> play_area_rect() const { return m_play_area; }
  void set_play_area_rect(const math::Rect2<int>& rect) { m_play_area = rect; }

  // One drawn frame: the renderers get the play time the game advanced since the previous pass.
  void draw_scene(Gleam::Graphics& g);
  SceneList& scene() { return m_scene; }

 private:
  std::shared_ptr<ObjRenderer> add_obj_renderer(const std::shared_ptr<logic::MaterialObj>& obj);

  Services m_services;
  SceneList m_scene;
  Lighting m_lighting;
  std::map<const logic::Obj*, std::weak_ptr<ObjRenderer>> m_obj_renderers;
  std::vector<std::shared_ptr<BasicGameRenderer>> m_loading_list;
  logic::GamePacketClient m_client;
  float m_time = 0;
  float m_last_play_time = 0;
  math::Point2<int> m_cursor_pos;
  math::Rect2<int> m_play_area{0, 0, 1024, 768};
};

}  // namespace varok::game::gui
