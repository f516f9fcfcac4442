/*
 * Reads the rotation puzzle's settings in one constructor, and throws when the cell size or the
 * number of rows and columns leaves no grid to play on.
 */
#include "minigames/puzzle_rotation/PuzzleRotationSettings.h"

#include <utility>

#include "Core/MiniGamesXml.h"
#include "logic/XmlValues.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::puzzle_rotation {

namespace mb = game::gui::mini_game_bounds;

// The readers build their paths from the member key, not from the parameter. Members are
// initialised in the order the class declares them, so key has to stay declared ahead of the
// members read with it.
PuzzleRotationSettings::PuzzleRotationSettings(const gleam::XmlAttributesReader& reader, const std::string& key_,
                                               std::function<math::Point2<int>()> position_)
    : key(key_),
      position(std::move(position_)),
      graphics_dir(game::gui::attr_string(reader, key + "/@graphics_dir")),
      board_pos(game::gui::attr_point(reader, key + "/@board_pos", mb::screen_place)),
      board_rows_cols(game::gui::attr_point(reader, key + "/@board_rows_cols", {0, max_rows_cols})),
      cell_size(game::gui::attr_point(reader, key + "/@cell_size", {0, mb::screen_height})),
      time_up(game::gui::attr_float(reader, key + "/@time_up", mb::motion_seconds)),
      time_down(game::gui::attr_float(reader, key + "/@time_down", mb::motion_seconds)),
      rotation(game::gui::attr_mover_params(reader, key + "/rotation", quarter_turn)) {
  // The cell under the cursor is found by dividing by the cell's size.
  if (cell_size.x <= 0 || cell_size.y <= 0)
    throw game::gui::MiniGameSettingsError("The rotation puzzle's cells need a width and height above 0",
                                           key + "/@cell_size", reader.value(key + "/@cell_size"));
  // The range given to attr_point starts at 0, so 0 is refused here: a grid of 0 by 5 would build
  // no cells, and with nothing left unturned it would count as won at once.
  if (rows() < 1 || cols() < 1)
    throw game::gui::MiniGameSettingsError(
        "A rotation puzzle has 1 to " + std::to_string(max_rows_cols) + " rows and columns", key + "/@board_rows_cols",
        reader.value(key + "/@board_rows_cols"));
}

PuzzleRotationSettings::~PuzzleRotationSettings() = default;

}  // namespace varok::puzzle_rotation
