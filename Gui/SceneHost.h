#pragma once
// Stands in for the play field until the play screen is built: the least a level's scene needs
// from it. It holds the level's game, bus and picture store, one object renderer per material
// object (also listed for the level-loading worker), the darkenings the lighting will take, the
// play field's clock and pause, and its scene list, drawn with no head-up display and no blots.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Gui/Lighting.h"
#include "Gui/SceneList.h"

namespace varok::game::lib {
class ImagesCache;
}

namespace varok::game::logic {
class CampaignProgressData;
class Game;
class GamePacketClient;
class GamePacketSender;
class MaterialObj;
class Obj;
class Shape;
}  // namespace varok::game::logic

namespace varok::game::gui {

class CoinsDrawerRenderer;
class ObjRenderer;

class SceneHost {
 public:
  struct Services {
    logic::Game* game = nullptr;
    logic::GamePacketSender* bus = nullptr;
    lib::ImagesCache* resources = nullptr;
    std::string objects_images_folder;
    // The current player's campaign progress, into which prizes pay; null outside a campaign.
    logic::CampaignProgressData* campaign = nullptr;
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

  // One drawn frame: the renderers get the play time the game advanced since the previous pass.
  void draw_scene(Gleam::Graphics& g);
  SceneList& scene() { return m_scene; }

  // --- What prizes and set parts need of the play field ---
  logic::CampaignProgressData* campaign_progress() const { return m_services.campaign; }
  // The single coins drawer, which add_renderer takes when it is given one.
  std::weak_ptr<CoinsDrawerRenderer> coins_drawer() const { return m_coins_drawer; }
  math::Point2<int> cursor_pos() const { return m_cursor; }
  math::Vector2<float> cursor_pos_f() const {
    return {static_cast<float>(m_cursor.x), static_cast<float>(m_cursor.y)};
  }
  void set_cursor_pos(math::Point2<int> pos) { m_cursor = pos; }
  // The head-up display's coin area, where coins fly; none without a head-up display.
  const std::optional<math::Rect2<int>>& coin_area() const { return m_coin_area; }
  void set_coin_area(std::optional<math::Rect2<int>> area) { m_coin_area = area; }
  // Game action 8 with the prize: a living purse takes it, otherwise a new purse opens when the
  // common skin enables purses.
  void take_score_prize(int32_t prize);
  // Game action 27: true when nothing holds the end of the level back.
  bool effects_finished();
  // Game action 39: purses and coins pay what they hold at once.
  void pay_out_prizes();

 private:
  std::shared_ptr<ObjRenderer> add_obj_renderer(const std::shared_ptr<logic::MaterialObj>& obj);

  Services m_services;
  SceneList m_scene;
  Lighting m_lighting;
  std::map<const logic::Obj*, std::weak_ptr<ObjRenderer>> m_obj_renderers;
  std::vector<std::shared_ptr<BasicGameRenderer>> m_loading_list;
  float m_time = 0;
  float m_last_play_time = 0;
  std::weak_ptr<CoinsDrawerRenderer> m_coins_drawer;
  math::Point2<int> m_cursor;
  std::optional<math::Rect2<int>> m_coin_area;
  // Game action 62 makes the flight of a set part.
  std::unique_ptr<logic::GamePacketClient> m_client;
};

}  // namespace varok::game::gui
