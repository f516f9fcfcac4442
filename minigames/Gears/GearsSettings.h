#pragma once
// What the gears game reads under its key of the mini-games document. Unlike the other kinds it
// reads the file again itself each time a game is built, so that a board laid out in edit mode
// and pasted into the file plays at once, without a restart. A value the game cannot be played
// with raises the settings' error (Core/MiniGamesXml.h), which names the key and the text.
#include <functional>
#include <string>
#include <vector>

#include "logic/Mover1D.h"
#include "src/varok/gleam/MiniGameBase.h"

namespace varok::gears {

using Vector2F = math::Vector2<float>;
using Point2I = math::Point2<int>;

struct GearKind {
  // Under gears_images_dir; the shadow is the same name and "_shadow".
  std::string image;
  unsigned n = 0;
};

struct GearsCoverParams {
  Point2I pos_src;
  Point2I pos_dst;
  game::lib::Mover1DParams move_params;
  bool inited = false;
};

class GearsSettings : public gleam::MiniGameSettingsBase {
 public:
  // Refused: a file that cannot be read, a kind of 0 teeth, ends naming no point or no kind, a
  // move that cannot brake (back_acceleration not above 0) or never speeds up, a tray corner
  // beyond 100000 pixels either way (or not a number), a tooth's top longer than a gear's picture
  // can be (2048) and a least opacity outside 0..255.
  GearsSettings(std::string path, std::string key, std::function<Point2I()> position, std::function<void()> attach);
  ~GearsSettings() override;

  void reread();

  float base_radius(unsigned kind) const;
  float outer_radius(unsigned kind) const;

  std::function<void()> on_attach;
  std::string gears_images_dir;
  float tooth_h = 0;
  float tooth_l0 = 0;
  float tooth_l1 = 0;
  float tooth_d = 0;
  std::vector<GearKind> gear_kinds;
  std::vector<unsigned> gear_nums;
  std::vector<Vector2F> points;
  unsigned start_point = 0;
  unsigned start_gear = 0;
  // Radians per second; positive turns clockwise on the screen.
  float start_speed = 0;
  unsigned finish_point = 0;
  unsigned finish_gear = 0;
  // The tray: left, top, right, bottom.
  int field_left = 0, field_top = 0, field_right = 0, field_bottom = 0;
  std::string game_field_border;
  float attach_distance = 0;
  // Path fractions per second and per second squared.
  float initial_speed = 0;
  float speed_max = 0;
  float acceleration = 0;
  float back_acceleration = 0;
  Vector2F shadow_shift_free;
  Vector2F shadow_shift_attached;
  float alpha_min = 0;
  GearsCoverParams cover_params;
  std::string path;
  std::string key;
};

// The board's points and the settings' ends as the text to paste under a gears key: "point" + N
// reads back exactly as "/points/@point" + N, the ends as "/ends/...".
std::string gears_points_document(const std::vector<Vector2F>& points, const GearsSettings& settings);
// Into the per-user folder, whole or not at all; false when it cannot be written.
bool write_gears_points_document(const std::string& file_name, const std::string& text);

}  // namespace varok::gears
