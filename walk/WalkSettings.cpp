/*
 * Reads the settings of the walk from XML attributes and builds the names of its images and data
 * files. The constructor fills every member from a path below key, and the local helpers refuse
 * unusable numbers by throwing MiniGameSettingsError with the key and the raw text. A refused
 * value therefore leaves no half-read object behind. The name methods only append to graphics_dir
 * and open nothing.
 */
#include "walk/WalkSettings.h"

#include <cmath>
#include <utility>

#include "Core/MiniGamesXml.h"
#include "logic/XmlValues.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::walk {

namespace {

// A negative speed would walk a person away from its goal and a negative radius reach nothing;
// neither is a room anyone drew.
float non_negative(const gleam::XmlAttributesReader& reader, const std::string& key) {
  const float value = game::gui::attr_float(reader, key);
  // Written as !(value >= 0) because NaN fails every comparison, and value < 0 would let it
  // through. Infinity passes that test and needs its own.
  if (!(value >= 0) || std::isinf(value))
    throw game::gui::MiniGameSettingsError("The walk needs a finite value of 0 or more", key, reader.value(key));
  return value;
}

// Every person moves from these; a point out of the floats' range would carry into every move.
math::Vector2<float> point_of(const gleam::XmlAttributesReader& reader, const std::string& key) {
  const math::Vector2<float> p = game::logic::string_to_vector2f(game::gui::attr_string(reader, key));
  // The limit applies to each coordinate, and exactly 1e6 is accepted. NaN > 1e6 is false, so the
  // isfinite tests are what catches NaN.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1e6f || std::fabs(p.y) > 1e6f)
    throw game::gui::MiniGameSettingsError("The walk needs a point within a million pixels", key, reader.value(key));
  return p;
}

// Unlike non_negative this accepts values below zero, as an angle may be negative.
float finite(const gleam::XmlAttributesReader& reader, const std::string& key) {
  const float value = game::gui::attr_float(reader, key);
  if (!std::isfinite(value))
    throw game::gui::MiniGameSettingsError("The walk needs a finite value", key, reader.value(key));
  return value;
}

}  // namespace

// key is the path of the element itself: with key + "/hero_speed_params" from the constructor, the
// first attribute read is key + "/hero_speed_params/@speed_max_abs".
WalkSpeedParams WalkSpeedParams::read(const gleam::XmlAttributesReader& reader, const std::string& key) {
  WalkSpeedParams params;
  params.speed_max_abs = non_negative(reader, key + "/@speed_max_abs");
  params.acceleration_abs = game::gui::attr_float(reader, key + "/@acceleration_abs");
  params.back_acceleration_abs = game::gui::attr_float(reader, key + "/@back_acceleration_abs");
  params.rotation_speed_abs = non_negative(reader, key + "/@rotation_speed_abs");
  return params;
}

// Only the start angle is optional: it is looked up with exists first and is 0 when absent, while
// a present but non-finite one still throws. No initializer reads another member, so their order
// only decides which bad value is reported first.
WalkSettings::WalkSettings(const gleam::XmlAttributesReader& reader, const std::string& key,
                           std::function<math::Point2<int>()> mouse_position_)
    : mouse_position(std::move(mouse_position_)),
      graphics_dir(game::gui::attr_string(reader, key + "/@graphics_dir")),
      hero_speed_params(WalkSpeedParams::read(reader, key + "/hero_speed_params")),
      enemy_speed_params(WalkSpeedParams::read(reader, key + "/enemy_speed_params")),
      enemy_turn_to_hero_radius(non_negative(reader, key + "/enemy/@turn_to_hero_radius")),
      enemy_turn_to_hero_speed(non_negative(reader, key + "/enemy/@turn_to_hero_speed")),
      hero_start_position(point_of(reader, key + "/hero_start/@position")),
      hero_start_angle(reader.exists(key + "/hero_start/@angle")
                           ? finite(reader, key + "/hero_start/@angle")
                           : 0.0f),
      hero_finish_position(point_of(reader, key + "/hero_finish/@position")),
      hero_finish_radius(non_negative(reader, key + "/hero_finish/@radius")),
      hero_finish_animation_play_time(game::gui::attr_float(reader, key + "/hero_finish/@animation_play_time")) {}

WalkSettings::~WalkSettings() = default;

// With graphics_dir "a/b" this gives "a/b/background". The slash is added here, so one at the end
// of the attribute would be doubled. Image names carry no extension, unlike the .dat files.
std::string WalkSettings::background_image_name() const { return graphics_dir + "/background"; }
std::string WalkSettings::obstacles_file() const { return graphics_dir + "/obstacles.dat"; }
std::string WalkSettings::enemies_file() const { return graphics_dir + "/enemies.dat"; }
std::string WalkSettings::hero_image_name() const { return graphics_dir + "/hero"; }
std::string WalkSettings::enemy_image_name() const { return graphics_dir + "/enemy"; }
std::string WalkSettings::vision_sector_image_name() const { return graphics_dir + "/vision_sector"; }
std::string WalkSettings::finish_image_name() const { return graphics_dir + "/finish"; }

}  // namespace varok::walk
