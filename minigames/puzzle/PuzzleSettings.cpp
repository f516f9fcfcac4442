#include "minigames/puzzle/PuzzleSettings.h"

#include <cmath>

#include "Core/MiniGamesXml.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::puzzle {

namespace {

using game::gui::MiniGameSettingsError;

namespace mb = game::gui::mini_game_bounds;

// "x;y", each within its range (absent: the origin).
Point2I point(const gleam::XmlAttributesReader& reader, const std::string& key, Range<int> xs, Range<int> ys) {
  return game::gui::attr_point(reader, key, xs, ys);
}

}  // namespace

void PuzzleSettings::read(const gleam::XmlAttributesReader& reader, const std::string& game_key) {
  using namespace game::gui;
  key = game_key;
  image_fname = attr_string(reader, key + "/@image_fname");
  mask_fname = attr_string(reader, key + "/@mask_fname");
  back_fname = attr_string(reader, key + "/@back_fname");
  // The pieces scatter within this area, which the window shows whole.
  screen_size = point(reader, key + "/@screen_size", {0, mb::screen_width}, {0, mb::screen_height});
  image_pos = point(reader, key + "/@image_pos", mb::screen_place, mb::screen_place);
  shadow_shift = point(reader, key + "/piece/shadow/@shift", mb::screen_place, mb::screen_place);
  // The shadow's alpha is a byte.
  shadow_alpha = attr_uint(reader, key + "/piece/shadow/@alpha", {0, 255});
  attach_distance = attr_uint(reader, key + "/piece/attach/@distance", {0, mb::screen_width});
  attach_initial_speed = attr_float(reader, key + "/piece/attach/@initial_speed", {-1e6f, 1e6f});
  attach_acceleration = attr_float(reader, key + "/piece/attach/@acceleration", {-1e6f, 1e6f});
  // A piece whose glide never reaches its place would leave the game unwinnable.
  const std::string speed_key = key + "/piece/attach/@initial_speed";
  const std::string acceleration_key = key + "/piece/attach/@acceleration";
  if (!(attach_initial_speed >= 0) || !std::isfinite(attach_initial_speed))
    throw MiniGameSettingsError("A glide speed below 0 never reaches its place", speed_key, reader.value(speed_key));
  if (!(attach_acceleration >= 0) || !std::isfinite(attach_acceleration))
    throw MiniGameSettingsError("A glide acceleration below 0 never reaches its place", acceleration_key,
                                reader.value(acceleration_key));
  // Far slower glides are no better: the player waits on a piece that all but stands still.
  const float seconds = attach_acceleration > 0
                            ? (std::sqrt(attach_initial_speed * attach_initial_speed + 2 * attach_acceleration) -
                               attach_initial_speed) /
                                  attach_acceleration
                            : 1 / attach_initial_speed;
  require_rest_within(seconds, "A piece's glide to its place takes longer", speed_key, reader.value(speed_key));
}

}  // namespace varok::puzzle
