/*
 * Fills the walk's settings from attributes under one key, passing an allowed range with each
 * number, and derives the names of the room's pictures and data files from its folder. The
 * constructor does all the reading, so the name methods only join strings afterwards. The block
 * for a hero who has been seen is read last and has fallbacks for its flag and show time.
 */
#include "minigames/walk/WalkSettings.h"

#include <cmath>
#include <utility>

#include "Core/MiniGamesXml.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::walk {

namespace {

// A negative speed would walk a person away from its goal and a negative radius reach nothing;
// neither is a room anyone drew, nor is one past these.
constexpr Range<float> kSpeed{0.0f, 100000.0f};
constexpr Range<float> kAcceleration{0.0f, 1e6f};
// Radians of either sign and many turns over; WalkPerson::place() wraps the start angle before it
// is used.
constexpr Range<float> kAngle{-3600.0f, 3600.0f};

float in(const gleam::XmlAttributesReader& reader, const std::string& key, Range<float> range) {
  return game::gui::attr_float(reader, key, range);
}

// Every person moves from these. A room is one screen: past a few thousand pixels the walls'
// tolerances fall below the floats' spacing and the hero would cross them.
math::Vector2<float> point_of(const gleam::XmlAttributesReader& reader, const std::string& key) {
  return game::gui::attr_point_f(reader, key, bounds::place_f);
}

}  // namespace

// The key is that of the element, and each attribute name is appended to it. The turning speed
// shares the range of the walking speed although its unit is radians per second.
WalkSpeedParams WalkSpeedParams::read(const gleam::XmlAttributesReader& reader, const std::string& key) {
  WalkSpeedParams params;
  params.speed_max_abs = in(reader, key + "/@speed_max_abs", kSpeed);
  params.acceleration_abs = in(reader, key + "/@acceleration_abs", kAcceleration);
  params.back_acceleration_abs = in(reader, key + "/@back_acceleration_abs", kAcceleration);
  params.rotation_speed_abs = in(reader, key + "/@rotation_speed_abs", kSpeed);
  return params;
}

WalkSettings::WalkSettings(const gleam::XmlAttributesReader& reader, const std::string& key_,
                           std::function<math::Point2<int>()> mouse_position_)
    : key(key_),
      mouse_position(std::move(mouse_position_)),
      graphics_dir(game::gui::attr_string(reader, key + "/@graphics_dir")),
      hero_speed_params(WalkSpeedParams::read(reader, key + "/hero_speed_params")),
      enemy_speed_params(WalkSpeedParams::read(reader, key + "/enemy_speed_params")),
      enemy_turn_to_hero_radius(in(reader, key + "/enemy/@turn_to_hero_radius", bounds::size_f)),
      enemy_turn_to_hero_speed(in(reader, key + "/enemy/@turn_to_hero_speed", kSpeed)),
      hero_start_position(point_of(reader, key + "/hero_start/@position")),
      hero_start_angle(in(reader, key + "/hero_start/@angle", kAngle)),
      hero_finish_position(point_of(reader, key + "/hero_finish/@position")),
      hero_finish_radius(in(reader, key + "/hero_finish/@radius", bounds::size_f)),
      hero_finish_animation_play_time(in(reader, key + "/hero_finish/@animation_play_time", bounds::effect_seconds)) {
  const std::string seen = key + "/hero_seen";
  // Without the attribute the value is 0, and a seen hero is not sent back.
  seen_sends_back = game::gui::attr_int_or(reader, seen + "/@back_to_start", 0, Range<int32_t>{0, 1}) == 1;
  seen_show_time = game::gui::attr_float_or(reader, seen + "/@show_time", 2.0f, bounds::effect_seconds);
  seen_lang_key = game::gui::attr_string(reader, seen + "/@lang_xml_path");
  // The position attribute alone decides whether the text exists. Without it seen_text is not read
  // and keeps its initial state, so has_seen_text must be checked before using it.
  has_seen_text = reader.exists(seen + "/text/@position");
  if (has_seen_text) seen_text.read(reader, seen + "/text");
}

WalkSettings::~WalkSettings() = default;

// For a folder "walk/room1" this gives "walk/room1/background". Picture names carry no extension,
// while the two data files end in ".dat".
std::string WalkSettings::background_image_name() const { return graphics_dir + "/background"; }
std::string WalkSettings::obstacles_file() const { return graphics_dir + "/obstacles.dat"; }
std::string WalkSettings::enemies_file() const { return graphics_dir + "/enemies.dat"; }
std::string WalkSettings::hero_image_name() const { return graphics_dir + "/hero"; }
std::string WalkSettings::enemy_image_name() const { return graphics_dir + "/enemy"; }
std::string WalkSettings::vision_sector_image_name() const { return graphics_dir + "/vision_sector"; }
std::string WalkSettings::finish_image_name() const { return graphics_dir + "/finish"; }

}  // namespace varok::walk
