#pragma once
// What the walk reads from its entry of the mini-games document: the folder of its pictures and
// data files, how fast the hero and the guards walk and turn, where the hero starts and where it
// must arrive, and how the guards turn toward a hero who comes near. A speed, turning speed or
// radius below 0 (or not a number) raises MiniGameSettingsError naming its key.
#include <functional>
#include <string>

#include "Core/TextParams.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/math/Vector.h"

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::walk {

struct WalkSpeedParams {
  // Pixels per second.
  float speed_max_abs = 0;
  // Kept as the document gives them; no motion rule of the walk uses them.
  float acceleration_abs = 0;
  float back_acceleration_abs = 0;
  // Radians per second of a person's own turns.
  float rotation_speed_abs = 0;

  // From <key>/@speed_max_abs, @acceleration_abs, @back_acceleration_abs, @rotation_speed_abs.
  static WalkSpeedParams read(const gleam::XmlAttributesReader& reader, const std::string& key);
};

class WalkSettings : public gleam::MiniGameSettingsBase {
 public:
  // The base's mouse_position is set by the screen; the walk keeps the same callback here.
  WalkSettings(const gleam::XmlAttributesReader& reader, const std::string& key,
               std::function<math::Point2<int>()> mouse_position);
  ~WalkSettings() override;

  // graphics_dir followed by "/background", "/obstacles.dat", "/enemies.dat", "/hero", "/enemy",
  // "/vision_sector" and "/finish".
  std::string background_image_name() const;
  std::string obstacles_file() const;
  std::string enemies_file() const;
  std::string hero_image_name() const;
  std::string enemy_image_name() const;
  std::string vision_sector_image_name() const;
  std::string finish_image_name() const;

  // The game's key, for reports.
  std::string key;
  std::function<math::Point2<int>()> mouse_position;
  std::string graphics_dir;
  WalkSpeedParams hero_speed_params;
  WalkSpeedParams enemy_speed_params;
  // Pixels, and radians per second.
  float enemy_turn_to_hero_radius = 0;
  float enemy_turn_to_hero_speed = 0;
  math::Vector2<float> hero_start_position;
  // Radians; angle 0 faces +x and positive angles turn clockwise on the screen.
  float hero_start_angle = 0;
  math::Vector2<float> hero_finish_position;
  float hero_finish_radius = 0;
  float hero_finish_animation_play_time = 0;

  // Optional; without it a guard who sees the hero changes nothing. K/hero_seen/@back_to_start 1
  // sends a hero some guard sees back to its start, where it stands until the button is pressed
  // again. The sign of it shows for K/hero_seen/@show_time seconds (2 when absent): a ring where
  // the hero was seen and, when K/hero_seen/text gives its place, the text of
  // K/hero_seen/@lang_xml_path.
  bool seen_sends_back = false;
  float seen_show_time = 2;
  std::string seen_lang_key;
  bool has_seen_text = false;
  game::gui::TextParams seen_text;
};

}  // namespace varok::walk
