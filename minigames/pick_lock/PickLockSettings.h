#pragma once
// What the pick lock reads under its key in the mini-games document: its pictures, the keyhole, the
// key's start pose and the arc it may turn in, the lock's iterations with their tolerance bands,
// the key's return after a foul, the door handle's frames and motions, the action hint, and the
// tilted plate with its light and eye. Values the lock cannot be played with raise
// MiniGameSettingsError naming their key: no iteration, a start depth inside the foul band, a band
// of no width, an arc of no length or a target outside it, a motion that never arrives, a scene
// whose shadow does not exist.
#include <functional>
#include <string>
#include <vector>

#include "Core/TextParams.h"
#include "logic/Mover1D.h"
#include "minigames/pick_lock/Projection.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/math/Vector.h"

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::pick_lock {

// What the key's current iteration asks for.
enum class KeyAction : int { rotation = 0, pushing = 1 };
// "action_rotation" or "action_pushing", as file and text keys name them.
const char* key_action_name(KeyAction action);

struct PickIteration {
  float angle_xoy = 0;
  float depth = 0;
};

class PickLockSettings : public gleam::MiniGameSettingsBase {
 public:
  PickLockSettings(const gleam::XmlAttributesReader& reader, const std::string& key,
                   std::function<math::Point2<int>()> position, std::function<void(int)> on_action_changed,
                   std::function<void(int)> on_warning, std::function<void()> on_success_click,
                   std::function<void()> on_foul);
  ~PickLockSettings() override;

  // The key's action changed (at every reset and success); a warning click has swung back; a
  // success click has finished; the key is back at its start after a foul.
  std::function<void(int)> on_action_changed;
  std::function<void(int)> on_warning;
  std::function<void()> on_success_click;
  std::function<void()> on_foul;

  // Iterations read at most: a lock of more is a chore no player finishes.
  static constexpr size_t max_iterations = 64;

  // The mini-game's key, for the reports of what the game cannot load.
  std::string key;
  std::string graphics_dir;
  // The prefix of the hint texts' language keys.
  std::string lang_xml_path;
  // The key's pivot.
  math::Vector2<float> keyhole_pos;
  math::Point2<int> background_1_pos;
  std::vector<PickIteration> pick_iterations;
  // Radians and pixels.
  float key_angle_initial = 0;
  float key_depth_initial = 0;
  float angle_valid_threshold = 0;
  float angle_warning_threshold = 0;
  float angle_foul_threshold = 0;
  float depth_valid_threshold = 0;
  float depth_warning_threshold = 0;
  float depth_foul_threshold = 0;
  // The arc from first to second with growing angle, both in [0, 2π); it wraps through 0 when
  // second < first.
  math::Vector2<float> key_angle_interval;
  float key_catch_dist = 0;
  game::lib::Mover1DParams foul_angle_return_params;
  game::lib::Mover1DParams foul_depth_return_params;
  struct DoorHandleParams {
    math::Point2<int> position;
    // Frames the handle advances per successful action.
    unsigned success_click_frames = 0;
    // Frames a warning swings back; also the frame at rest before any success.
    unsigned warning_click_frames = 0;
    game::lib::Mover1DParams warning_click_movement_0;
    game::lib::Mover1DParams warning_click_movement_1;
    game::lib::Mover1DParams success_click_movement;
    game::lib::Mover1DParams foul_movement_params;
  };
  DoorHandleParams door_handle_params;
  math::Point2<int> action_hint_image_pos;
  game::gui::TextParams action_hint_text;
  Projection pick_lock_plane;
};

}  // namespace varok::pick_lock
