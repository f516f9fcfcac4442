#include "minigames/pipe_move/PipeMoveSettings.h"

#include <cmath>
#include <memory>
#include <utility>

#include "Core/MiniGamesXml.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::pipe_move {

namespace {

using game::gui::attr_float;
using game::gui::attr_int;
using game::gui::attr_string;
using game::gui::attr_uint;

// Zone corners and sizes are pixels of the game's field: within this they lie about any screen,
// and the pieces' integer corners made from them cannot overflow.
constexpr float kFarthestPixel = 100000;

// A shift of a shadow: within the screen.
Point2I point_at(const gleam::XmlAttributesReader& reader, const std::string& key) {
  return game::gui::attr_point(reader, key, game::gui::mini_game_bounds::screen_place);
}

}  // namespace

void PipeMoveSettings::read(const gleam::XmlAttributesReader& reader, const std::string& game_key) {
  namespace mb = game::gui::mini_game_bounds;
  // Radii of pixels about a piece: within the screen.
  constexpr Range<uint32_t> radius{0, mb::screen_width};
  key = game_key;
  graphics_dir = attr_string(reader, key + "/@graphics_dir");
  // Pixels at or above this alpha overlap: at 0 every transparent pixel would, and no piece could
  // ever be laid beside another.
  visible_pixel_alpha = attr_uint(reader, key + "/@visible_pixel_alpha", {1, 255});
  attach_radius = attr_uint(reader, key + "/@attach_radius", radius);
  // A weld that never reaches its end keeps the game busy for ever: nothing could be caught again.
  attaching_time = attr_float(reader, key + "/@attaching_time", {0.001f, mb::rest_seconds});
  attaching_animation_play_time = attr_float(reader, key + "/@attaching_animation_play_time", mb::motion_seconds);
  attaching_animation_image_path = attr_string(reader, key + "/@attaching_animation_image_path");
  down_shadow_shift = point_at(reader, key + "/element/@down_shadow_shift");
  up_shadow_shift = point_at(reader, key + "/element/@up_shadow_shift");
  pipe_relative_path = attr_string(reader, key + "/@pipe_relative_path");
  cutting_mask_relative_path = attr_string(reader, key + "/@cutting_mask_relative_path");
  marking_mask_relative_path = attr_string(reader, key + "/@marking_mask_relative_path");
  element_shadow_alpha = attr_int(reader, key + "/@element_shadow_alpha", {0, 255});
  leak_spots_per_sec = attr_float(reader, key + "/@leak_spots_per_sec", {0.0f, 1000.0f});
  leak_spot_play_time = attr_float(reader, key + "/@leak_spot_play_time", mb::motion_seconds);
  const std::string leak_speed_key = key + "/@leak_spot_speed_interval";
  leak_spot_speed_interval = game::gui::attr_point_f(reader, leak_speed_key, bounds::size_f);
  leak_image_path = attr_string(reader, key + "/@leak_image_path");
  detach_radius = attr_int(reader, key + "/element/@detach_radius", {0, mb::screen_width});
  // A piece's glide onto its place, its rise and its sinking each run from none to the whole of
  // their way, whatever its length.
  shift_mover_params = game::gui::attr_mover_params(reader, key + "/element/shift_mover_params", 1);
  up_scale = attr_float(reader, key + "/element/@up_scale", {0.0f, 16.0f});
  // The tint moves by dt * 255 / color_change_time a frame.
  color_change_time = attr_float(reader, key + "/element/@color_change_time", {0.001f, mb::rest_seconds});
  not_attached_color = game::gui::attr_color(reader, key + "/element/@not_attached_color");
  connected_with_begin_color = game::gui::attr_color(reader, key + "/element/@connected_with_begin_color");
  connected_with_end_color = game::gui::attr_color(reader, key + "/element/@connected_with_end_color");
  connected_with_begin_and_end_color = game::gui::attr_color(reader, key + "/element/@connected_with_begin_and_end_color");

  elements_creation_zones = ZoneCompound();
  for (int n = 0;; ++n) {
    const std::string zone = key + "/elements_creation_zone_" + std::to_string(n);
    if (!reader.exists(zone + "/@position") || !reader.exists(zone + "/@dimensions")) break;
    constexpr Range<float> far{-kFarthestPixel, kFarthestPixel};
    const Vector2F at = game::gui::attr_point_f(reader, zone + "/@position", far);
    const Vector2F size = game::gui::attr_point_f(reader, zone + "/@dimensions", far);
    elements_creation_zones.add(std::make_shared<ZoneBox>(RectF(at.x, at.y, at.x + size.x, at.y + size.y)));
  }
  // Every loose piece starts in a box picked from these: without one it has no place at all.
  if (elements_creation_zones.members().empty()) {
    expect_failed("!elements_creation_zones.zones().empty()");
    const std::string first = key + "/elements_creation_zone_0/@position";
    throw game::gui::MiniGameSettingsError("No creation zone for the loose pieces", first, reader.value(first));
  }
}

}  // namespace varok::pipe_move
