/*
 * Builds a rotation puzzle's settings in one step from the XML attributes below a key. The
 * initialiser list does the reading and the constructor's body then checks the results, so a
 * finished object has a positive cell size and a bounded number of rows and columns.
 */
#include "puzzle_rotation/PuzzleRotationSettings.h"

#include <utility>

#include "Core/MiniGamesXml.h"
#include "logic/XmlValues.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::puzzle_rotation {

namespace {

math::Point2<int> point_of(const gleam::XmlAttributesReader& reader, const std::string& key) {
  return game::logic::string_to_vector2i(game::gui::attr_string(reader, key), false);
}

}  // namespace

// A throw from the body destroys the members already built and leaves no object behind. Members
// are initialised in the order the class declares them, whatever the order of this list.
PuzzleRotationSettings::PuzzleRotationSettings(const gleam::XmlAttributesReader& reader, const std::string& key,
                                               std::function<math::Point2<int>()> position_)
    : position(std::move(position_)),
      graphics_dir(game::gui::attr_string(reader, key + "/@graphics_dir")),
      board_pos(point_of(reader, key + "/@board_pos")),
      board_rows_cols(point_of(reader, key + "/@board_rows_cols")),
      cell_size(point_of(reader, key + "/@cell_size")),
      time_up(game::gui::attr_float(reader, key + "/@time_up")),
      time_down(game::gui::attr_float(reader, key + "/@time_down")),
      rotation(game::lib::Mover1D::read_params(reader, key + "/rotation")) {
  // The cell under the cursor is found by dividing by the cell's size.
  if (cell_size.x <= 0 || cell_size.y <= 0)
    throw game::gui::MiniGameSettingsError("The rotation puzzle's cells need a width and height above 0",
                                           key + "/@cell_size", reader.value(key + "/@cell_size"));
  // Both limits are inclusive and each side is checked by itself: 1 by max_rows_cols passes, 0 by
  // 5 fails.
  if (rows() < 1 || cols() < 1 || rows() > max_rows_cols || cols() > max_rows_cols)
    throw game::gui::MiniGameSettingsError(
        "A rotation puzzle has 1 to " + std::to_string(max_rows_cols) + " rows and columns", key + "/@board_rows_cols",
        reader.value(key + "/@board_rows_cols"));
}

PuzzleRotationSettings::~PuzzleRotationSettings() = default;

}  // namespace varok::puzzle_rotation
