#pragma once
// What the rotation puzzle reads under its key in the mini-games document: the pictures' folder,
// the grid's place, rows, columns and cell size, the times of lifting and settling a cell, and the
// accelerated turn's parameters. A value the game cannot run with raises MiniGameSettingsError
// naming its key.
#include <functional>
#include <string>

#include "logic/Mover1D.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/math/Vector.h"

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::puzzle_rotation {

class PuzzleRotationSettings : public gleam::MiniGameSettingsBase {
 public:
  // Grids larger than this are refused: each cell is a picture of its own.
  static constexpr int max_rows_cols = 32;
  static constexpr float quarter_turn = 1.5707964f;

  PuzzleRotationSettings(const gleam::XmlAttributesReader& reader, const std::string& key,
                         std::function<math::Point2<int>()> position);
  ~PuzzleRotationSettings() override;

  int rows() const { return board_rows_cols.x; }
  int cols() const { return board_rows_cols.y; }

  // The game's key, for the reports of its pictures.
  std::string key;
  // The cursor in the game's coordinates; the game asks this one (the screen also sets the
  // base's).
  std::function<math::Point2<int>()> position;
  // K/@graphics_dir
  std::string graphics_dir;
  // K/@board_pos: the grid's top-left corner.
  math::Point2<int> board_pos;
  // K/@board_rows_cols: rows first, then columns, each 1 to max_rows_cols.
  math::Point2<int> board_rows_cols;
  // K/@cell_size: width and height, both above 0.
  math::Point2<int> cell_size;
  // K/@time_up, K/@time_down: seconds (0 or less: at once).
  float time_up = 0;
  float time_down = 0;
  // K/rotation/@accel_abs, @speed_max_abs, @back_accel_abs: radians per second squared and per
  // second; each is required (a missing one is reported and reads 0).
  game::lib::Mover1DParams rotation;
};

}  // namespace varok::puzzle_rotation
