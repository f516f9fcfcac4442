#include "minigames/pick_lock/PickLockSettings.h"

#include <cmath>
#include <tuple>
#include <utility>

#include "Core/MiniGamesXml.h"
#include "minigames/pick_lock/PickLockKey.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::pick_lock {

namespace {

using game::gui::attr_float;
using game::gui::attr_string;
using game::gui::attr_uint;
using game::gui::MiniGameSettingsError;

void require(bool holds, const std::string& message, const gleam::XmlAttributesReader& reader, const std::string& key) {
  if (!holds) throw MiniGameSettingsError(message, key, reader.value(key));
}

// A motion with a negative (or no) acceleration or speed limit never reaches its target, and the
// key or the handle would wait on it for ever; over its longest way it comes to rest in time.
game::lib::Mover1DParams motion(const gleam::XmlAttributesReader& reader, const std::string& key, float way) {
  const game::lib::Mover1DParams p = game::gui::attr_mover_params(reader, key, way);
  require(std::isfinite(p.accel_abs) && p.accel_abs > 0, "A motion accelerates by more than 0", reader,
          key + "/@accel_abs");
  require(std::isfinite(p.speed_max_abs) && p.speed_max_abs > 0, "A motion's speed limit lies above 0", reader,
          key + "/@speed_max_abs");
  require(std::isfinite(p.back_accel_abs) && p.back_accel_abs >= 0, "A motion brakes by 0 or more", reader,
          key + "/@back_accel_abs");
  return p;
}

namespace mb = game::gui::mini_game_bounds;

// Frames of the handle's animation: no picture holds more rows, and the frame check's sums stay
// far within an unsigned.
constexpr Range<uint32_t> kHandleFrames{0, mb::frame_rows.high};
// Angles in radians, read before they are wrapped into a turn.
constexpr Range<float> kAngle{-64.0f, 64.0f};
// A depth the key is pushed by, or a tolerance about one: pixels of the key's picture.
constexpr Range<float> kDepth{-4096.0f, 4096.0f};

math::Vector2<float> screen_point(const gleam::XmlAttributesReader& reader, const std::string& key) {
  return game::gui::attr_point_f(reader, key, mb::screen_place_f);
}

math::Vector2<float> angles(const gleam::XmlAttributesReader& reader, const std::string& key) {
  return game::gui::attr_point_f(reader, key, kAngle);
}

}  // namespace

const char* key_action_name(KeyAction action) {
  return action == KeyAction::pushing ? "action_pushing" : "action_rotation";
}

PickLockSettings::PickLockSettings(const gleam::XmlAttributesReader& reader, const std::string& key_,
                                   std::function<math::Point2<int>()> position,
                                   std::function<void(int)> action_changed, std::function<void(int)> warning,
                                   std::function<void()> success_click, std::function<void()> foul)
    : on_action_changed(std::move(action_changed)),
      on_warning(std::move(warning)),
      on_success_click(std::move(success_click)),
      on_foul(std::move(foul)),
      key(key_) {
  mouse_position = std::move(position);
  const std::string& k = key;
  graphics_dir = attr_string(reader, k + "/@graphics_dir");
  lang_xml_path = attr_string(reader, k + "/@lang_xml_path");
  keyhole_pos = screen_point(reader, k + "/@keyhole_pos");
  key_angle_initial = attr_float(reader, k + "/@key_angle_initial", kAngle);
  key_depth_initial = attr_float(reader, k + "/@key_depth_initial", bounds::size_f);
  key_angle_interval = angles(reader, k + "/@key_angle_interval");
  key_catch_dist = attr_float(reader, k + "/@key_catch_dist", bounds::size_f);
  background_1_pos = game::gui::attr_point(reader, k + "/@background_1_pos", mb::screen_place);
  // The key turns back by at most half a turn; its depth's way is its picture's length (the game
  // holds it to that once the picture is in).
  foul_angle_return_params = motion(reader, k + "/key/foul_angle_return_params", kTwoPi / 2);
  foul_depth_return_params = motion(reader, k + "/key/foul_depth_return_params", 0);
  const std::string handle = k + "/door_handle";
  door_handle_params.position = game::gui::attr_point(reader, handle + "/@position", mb::screen_place);
  door_handle_params.success_click_frames = attr_uint(reader, handle + "/@success_click_frames", kHandleFrames);
  door_handle_params.warning_click_frames = attr_uint(reader, handle + "/@warning_click_frames", kHandleFrames);
  const std::string bands_path = k + "/PickIterations";
  size_t iterations = 0;
  while (iterations < max_iterations && reader.exists(bands_path + "/@angle_xoy_" + std::to_string(iterations)) &&
         reader.exists(bands_path + "/@depth_" + std::to_string(iterations)))
    ++iterations;
  // The handle swings by its warning frames, advances by its success frames, and falls back from
  // as far as every success takes it.
  const auto swing = static_cast<float>(door_handle_params.warning_click_frames);
  const auto advance = static_cast<float>(door_handle_params.success_click_frames);
  door_handle_params.warning_click_movement_0 = motion(reader, handle + "/warning_click_movement_0", swing);
  door_handle_params.warning_click_movement_1 = motion(reader, handle + "/warning_click_movement_1", swing);
  door_handle_params.success_click_movement = motion(reader, handle + "/success_click_movement", advance);
  door_handle_params.foul_movement_params =
      motion(reader, handle + "/foul_movement_params", advance * static_cast<float>(2 * iterations) + 1);
  action_hint_image_pos = game::gui::attr_point(reader, k + "/action_hint/image/@position", mb::screen_place);
  action_hint_text.read(reader, k + "/action_hint/text");
  pick_lock_plane.read(reader, k + "/pick_lock_plane");
  pick_lock_plane.set_origin(keyhole_pos);
  const std::string bands = k + "/PickIterations";
  angle_valid_threshold = attr_float(reader, bands + "/@angle_valid_threshold", kAngle);
  angle_warning_threshold = attr_float(reader, bands + "/@angle_warning_threshold", kAngle);
  angle_foul_threshold = attr_float(reader, bands + "/@angle_foul_threshold", kAngle);
  depth_valid_threshold = attr_float(reader, bands + "/@depth_valid_threshold", kDepth);
  depth_warning_threshold = attr_float(reader, bands + "/@depth_warning_threshold", kDepth);
  depth_foul_threshold = attr_float(reader, bands + "/@depth_foul_threshold", kDepth);
  for (int n = 0; n < static_cast<int>(max_iterations); ++n) {
    const std::string angle = bands + "/@angle_xoy_" + std::to_string(n);
    const std::string depth = bands + "/@depth_" + std::to_string(n);
    if (!reader.exists(angle) || !reader.exists(depth)) break;
    pick_iterations.push_back({attr_float(reader, angle, kAngle), attr_float(reader, depth, kDepth)});
  }

  require(!pick_iterations.empty(), "A lock has at least one iteration (an angle and a depth)", reader,
          bands + "/@angle_xoy_0");
  // The warning factor divides the deviation by the band's width; success needs a band to land in.
  for (const auto& [valid, warn, foul_at, name] :
       {std::tuple{angle_valid_threshold, angle_warning_threshold, angle_foul_threshold, "angle"},
        std::tuple{depth_valid_threshold, depth_warning_threshold, depth_foul_threshold, "depth"}}) {
    const std::string prefix = bands + "/@" + name;
    require(std::isfinite(valid) && valid > 0, "A success band is wider than 0", reader, prefix + "_valid_threshold");
    require(std::isfinite(warn) && warn >= 0, "A warning starts at 0 or more", reader,
            prefix + "_warning_threshold");
    require(std::isfinite(foul_at) && foul_at > warn, "A foul lies beyond its warning", reader,
            prefix + "_foul_threshold");
  }
  // A success lands within its band, and the next action holds it within its foul band: a success
  // band wider than the foul band would foul the moment it succeeded.
  require(angle_valid_threshold < angle_foul_threshold, "An angle's success band lies within its foul band", reader,
          bands + "/@angle_valid_threshold");
  require(depth_valid_threshold < depth_foul_threshold, "A depth's success band lies within its foul band", reader,
          bands + "/@depth_valid_threshold");
  require(depth_valid_threshold >= 1, "A depth's success band is a pixel or more", reader,
          bands + "/@depth_valid_threshold");
  // A key that starts inside the foul band of its own start depth could foul by being drawn out
  // to no depth before any play; the lock's depths are measured from this start.
  require(std::isfinite(key_depth_initial) && key_depth_initial >= depth_foul_threshold,
          "The key starts at least as deep as the depth foul threshold", reader, k + "/@key_depth_initial");
  const float first = wrap_angle(key_angle_interval.x);
  const float second = wrap_angle(key_angle_interval.y);
  require(std::isfinite(key_angle_interval.x) && std::isfinite(key_angle_interval.y) && first != second,
          "The key's arc has a length", reader, k + "/@key_angle_interval");
  require(std::isfinite(key_catch_dist) && key_catch_dist > 0, "The key is caught within a distance above 0", reader,
          k + "/@key_catch_dist");
  for (size_t n = 0; n < pick_iterations.size(); ++n) {
    const std::string angle = bands + "/@angle_xoy_" + std::to_string(n);
    require(std::isfinite(pick_iterations[n].angle_xoy) &&
                clamp_to_arc(pick_iterations[n].angle_xoy, key_angle_interval) ==
                    wrap_angle(pick_iterations[n].angle_xoy),
            "An iteration's angle lies in the key's arc", reader, angle);
    require(std::isfinite(pick_iterations[n].depth), "An iteration's depth is a number", reader,
            bands + "/@depth_" + std::to_string(n));
    // Each step asks for a move: a turn from where the last one left the key (its start for the
    // first), and a push of more than the success band. A key held still would pass it.
    const float from = n == 0 ? key_angle_initial : pick_iterations[n - 1].angle_xoy;
    require(circular_distance(pick_iterations[n].angle_xoy, from) > angle_valid_threshold,
            "An iteration's angle lies beyond the success band from where the key stands", reader, angle);
    require(std::fabs(pick_iterations[n].depth) > depth_valid_threshold,
            "An iteration's push is deeper than the success band", reader, bands + "/@depth_" + std::to_string(n));
  }
}

PickLockSettings::~PickLockSettings() = default;

}  // namespace varok::pick_lock
