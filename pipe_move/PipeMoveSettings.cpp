/*
 * Fills the settings object of one pipe game from the XML attributes below its key and refuses
 * values the game could not run with. The plain attributes are copied first, then the numbered
 * creation zones are gathered into one compound, and the times are checked last. A bad value ends
 * the reading with a MiniGameSettingsError that names the attribute's path and its text. The
 * fields are assigned before the checks, so after a throw the object is left partly filled.
 */
#include "pipe_move/PipeMoveSettings.h"

#include <cmath>
#include <memory>
#include <utility>

#include "Core/MiniGamesXml.h"
#include "logic/XmlValues.h"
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

Point2I point_at(const gleam::XmlAttributesReader& reader, const std::string& key) {
  const auto v = game::logic::string_to_vector2i(attr_string(reader, key), false);
  return {v.x, v.y};
}

// "r;g;b", a missing part 0; always opaque.
Gleam::Color color_at(const gleam::XmlAttributesReader& reader, const std::string& key) {
  const auto rgb = game::logic::string_to_ints3(attr_string(reader, key));
  return {rgb[0], rgb[1], rgb[2], 255};
}

}  // namespace

void PipeMoveSettings::read(const gleam::XmlAttributesReader& reader, const std::string& game_key) {
  // Stored before anything else, because every path below is built from the member and not from
  // the parameter.
  key = game_key;
  graphics_dir = attr_string(reader, key + "/@graphics_dir");
  visible_pixel_alpha = attr_uint(reader, key + "/@visible_pixel_alpha");
  attach_radius = attr_uint(reader, key + "/@attach_radius");
  attaching_time = attr_float(reader, key + "/@attaching_time");
  attaching_animation_play_time = attr_float(reader, key + "/@attaching_animation_play_time");
  attaching_animation_image_path = attr_string(reader, key + "/@attaching_animation_image_path");
  // From here on some values sit on the child node "element" and others on the game's own node, so
  // the path of each line matters.
  down_shadow_shift = point_at(reader, key + "/element/@down_shadow_shift");
  up_shadow_shift = point_at(reader, key + "/element/@up_shadow_shift");
  pipe_relative_path = attr_string(reader, key + "/@pipe_relative_path");
  cutting_mask_relative_path = attr_string(reader, key + "/@cutting_mask_relative_path");
  marking_mask_relative_path = attr_string(reader, key + "/@marking_mask_relative_path");
  element_shadow_alpha = attr_int(reader, key + "/@element_shadow_alpha");
  leak_spots_per_sec = attr_float(reader, key + "/@leak_spots_per_sec");
  leak_spot_play_time = attr_float(reader, key + "/@leak_spot_play_time");
  leak_spot_speed_interval = game::logic::string_to_vector2f(attr_string(reader, key + "/@leak_spot_speed_interval"));
  leak_image_path = attr_string(reader, key + "/@leak_image_path");
  shift_mover_params = game::lib::Mover1D::read_params(reader, key + "/element/shift_mover_params");
  detach_radius = attr_int(reader, key + "/element/@detach_radius");
  up_scale = attr_float(reader, key + "/element/@up_scale");
  color_change_time = attr_float(reader, key + "/element/@color_change_time");
  not_attached_color = color_at(reader, key + "/element/@not_attached_color");
  connected_with_begin_color = color_at(reader, key + "/element/@connected_with_begin_color");
  connected_with_end_color = color_at(reader, key + "/element/@connected_with_end_color");
  connected_with_begin_and_end_color = color_at(reader, key + "/element/@connected_with_begin_and_end_color");

  // Starts from an empty compound, so that reading into the same object again does not add to the
  // zones of the reading before.
  elements_creation_zones = ZoneCompound();
  // The numbers must run from 0 without a gap: with zones 0, 1 and 3 in the XML the loop stops at
  // 2 and zone 3 is never read. A zone that lacks either attribute ends the list in the same way.
  for (int n = 0;; ++n) {
    const std::string zone = key + "/elements_creation_zone_" + std::to_string(n);
    if (!reader.exists(zone + "/@position") || !reader.exists(zone + "/@dimensions")) break;
    // The position is the left top corner and the dimensions are added to it: position 10, 20 with
    // dimensions 100, 50 gives the box from 10, 20 to 110, 70.
    const auto at = game::logic::string_to_vector2f(reader.value(zone + "/@position"));
    const auto size = game::logic::string_to_vector2f(reader.value(zone + "/@dimensions"));
    // Bounding both the position and the size keeps the far corner within 200000 of 0 on each
    // axis. The comparisons are negated so that a NaN, which fails every comparison, is refused
    // too.
    for (const auto& [name, v] : {std::pair{"/@position", at}, std::pair{"/@dimensions", size}})
      if (!(std::fabs(v.x) <= kFarthestPixel) || !(std::fabs(v.y) <= kFarthestPixel))
        throw game::gui::MiniGameSettingsError("A creation zone lies far off any screen", zone + name,
                                               reader.value(zone + name));
    elements_creation_zones.add(std::make_shared<ZoneBox>(RectF(at.x, at.y, at.x + size.x, at.y + size.y)));
  }
  // Every loose piece starts in a box picked from these: without one it has no place at all.
  if (elements_creation_zones.members().empty()) {
    expect_failed("!elements_creation_zones.zones().empty()");
    // With no zone added, the loop stopped at number 0, so the error points to that zone's
    // position.
    const std::string first = key + "/elements_creation_zone_0/@position";
    throw game::gui::MiniGameSettingsError("No creation zone for the loose pieces", first, reader.value(first));
  }
  // A weld that never reaches its end keeps the game busy for ever: nothing could be caught again.
  const std::string weld_key = key + "/@attaching_time";
  // Written as a negated comparison so that a NaN is refused along with 0 and negative times.
  if (!(attaching_time > 0))
    throw game::gui::MiniGameSettingsError("A welding time that is not above 0", weld_key, reader.value(weld_key));
  // The tint moves by dt * 255 / color_change_time a frame.
  const std::string change_key = key + "/element/@color_change_time";
  // With a time of 0.5 and a frame of 0.016 the tint moves by about 8 of 255. A time of 0 would
  // divide by zero, and an infinite one would give a step of 0, so the tint would never change.
  if (!(color_change_time > 0) || !std::isfinite(color_change_time))
    throw game::gui::MiniGameSettingsError("A colour change time that is not above 0", change_key,
                                           reader.value(change_key));
}

}  // namespace varok::pipe_move
