#pragma once
// What the scene's renderers need of the field they draw in: the level and its bus, the pictures,
// the other renderers, the pointer and the few switches of play a renderer flips (a loupe blocks
// the clicks, a person's dialog pauses play). The play field implements it; the renderers know
// nothing above it, so the scene builds and tests without the play field's head-up display,
// editor or screens.
#include <memory>
#include <optional>
#include <string>

#include "logic/ObjDrawingParams.h"
#include "src/varok/math/Rect.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
}

namespace varok::gleam {
class Control;
}

namespace varok::game {
class CursorManager;
}

namespace varok::game::lib {
class ImagesCache;
}

namespace varok::game::logic {
class Game;
class GamePacketSender;
class Obj;
}  // namespace varok::game::logic

namespace varok::game::gui {

class BasicGameRenderer;
class Lighting;
class ObjRenderer;

class SceneHost {
 public:
  SceneHost() = default;
  SceneHost(const SceneHost&) = delete;
  SceneHost& operator=(const SceneHost&) = delete;
  virtual ~SceneHost() = default;

  virtual logic::Game& game() const = 0;
  // Null while no bus is set.
  virtual logic::GamePacketSender* game_packet_sender() const = 0;
  virtual lib::ImagesCache& resources() const = 0;
  virtual const std::string& objects_images_folder() const = 0;
  virtual Lighting& lighting() = 0;
  // Seconds of play the field has drawn.
  virtual float current_time() const = 0;
  // Whether the level has a name (the torch lights only there).
  virtual bool is_named_level() const = 0;

  virtual void add_renderer(std::shared_ptr<BasicGameRenderer> renderer) = 0;
  // The object's renderer; empty when it has none (or it is gone).
  virtual std::shared_ptr<ObjRenderer> renderer_of(const logic::Obj& obj) const = 0;
  // The scene as it stands, drawn into another context without advancing anything; mode 0 is the
  // field's own drawing.
  virtual void draw_scene_into(Gleam::Graphics& g, int mode = 0) = 0;

  virtual math::Point2<int> cursor_pos() const = 0;
  virtual logic::Vector2F cursor_pos_f() const = 0;
  // Whether the level takes the pointer: its clicks and its cursor.
  virtual bool game_input() const = 0;
  // Every blocker of game clicks switches them off and on again once.
  virtual void set_game_clicks_enabled(bool enabled) = 0;
  // None in a field without the game's screens.
  virtual CursorManager* cursor_manager() const = 0;

  virtual void pause() = 0;
  virtual void resume() = 0;
  // The field as a control: where it lies and how large it is, the parent of a renderer's own
  // controls (a tooltip, a debug key), and whether its screen is the active one.
  virtual gleam::Control& control() = 0;
  // Where the head-up display shows the score, which rising texts keep clear of; none without a
  // head-up display.
  virtual std::optional<math::Rect2<int>> hud_score_rect() const = 0;
};

}  // namespace varok::game::gui
