#pragma once
// What the pipe move reads from the mini-games document under its key: the pipe picture and the
// two masks that cut it into pieces and mark their joints, how a held piece glides into place and
// is welded, the leaks, the tints by connection and the zones where loose pieces start. A value
// the game cannot be played with raises the settings' error (Core/MiniGamesXml.h), which names the
// key and the text.
#include <cstdint>
#include <string>

#include "framework/graphics/Color.h"
#include "logic/Mover1D.h"
#include "minigames/pipe_move/Zone.h"
#include "src/varok/gleam/MiniGameBase.h"

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::pipe_move {

using Point2I = math::Point2<int>;

class PipeMoveSettings : public gleam::MiniGameSettingsBase {
 public:
  // The keys below the game's key, each absent one 0 or empty; then the creation zones numbered
  // from 0 up to the first one without both a position and dimensions. Refused: no creation zone
  // (loose pieces would have nowhere to start), a zone's position or dimensions beyond 100000
  // pixels either way (or not a number), a welding time that is not above 0 (a weld would never
  // end, and the game stay busy for ever), and a colour change time that is not above 0 (the tint
  // step divides by it).
  void read(const gleam::XmlAttributesReader& reader, const std::string& key);

  // The game's key, which the errors of its files name.
  std::string key;
  std::string graphics_dir;
  uint32_t attach_radius = 0;
  float attaching_time = 0;
  float attaching_animation_play_time = 0;
  std::string attaching_animation_image_path;
  Point2I down_shadow_shift;
  Point2I up_shadow_shift;
  std::string pipe_relative_path;
  std::string cutting_mask_relative_path;
  std::string marking_mask_relative_path;
  uint32_t visible_pixel_alpha = 0;
  int32_t element_shadow_alpha = 0;
  ZoneCompound elements_creation_zones;
  float leak_spots_per_sec = 0;
  float leak_spot_play_time = 0;
  math::Vector2<float> leak_spot_speed_interval;
  std::string leak_image_path;
  game::lib::Mover1DParams shift_mover_params;
  int32_t detach_radius = 0;
  float up_scale = 0;
  float color_change_time = 0;
  Gleam::Color not_attached_color{0, 0, 0, 255};
  Gleam::Color connected_with_begin_color{0, 0, 0, 255};
  Gleam::Color connected_with_end_color{0, 0, 0, 255};
  Gleam::Color connected_with_begin_and_end_color{0, 0, 0, 255};
};

}  // namespace varok::pipe_move
