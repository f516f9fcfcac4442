// The rotation puzzle's settings from a mini-games document of the test's own: every row, the
// required turn parameters, and the values the game cannot run with, refused with their key.
#include "minigames/puzzle_rotation/PuzzleRotationSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Core/MiniGamesXml.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/TempFolder.h"

namespace varok::puzzle_rotation {
namespace {

gleam::XmlAttributesReader Document(const testing_support::TempFolder& folder, const std::string& body) {
  std::ofstream(folder / "mini_games.xml") << "<mini_games>" << body << "</mini_games>";
  gleam::XmlAttributesReader reader;
  reader.load(folder / "mini_games.xml");
  return reader;
}

TEST(PuzzleRotationSettingsTest, ReadsEveryRow) {
  testing_support::TempFolder folder;
  const gleam::XmlAttributesReader reader = Document(
      folder,
      "<orchard graphics_dir=\"data/rot\" board_pos=\"272;99.9\" board_rows_cols=\"3;4\" cell_size=\"160;120\" "
      "time_up=\"0.2\" time_down=\"0.3\"><rotation accel_abs=\"40\" speed_max_abs=\"12\" back_accel_abs=\"50\"/>"
      "</orchard>");
  PuzzleRotationSettings s(reader, "orchard", [] { return math::Point2<int>{5, 6}; });
  EXPECT_EQ(s.graphics_dir, "data/rot");
  EXPECT_EQ(s.board_pos.x, 272);
  EXPECT_EQ(s.board_pos.y, 99) << "integer points take the leading integer";
  EXPECT_EQ(s.rows(), 3);
  EXPECT_EQ(s.cols(), 4);
  EXPECT_EQ(s.cell_size.x, 160);
  EXPECT_EQ(s.cell_size.y, 120);
  EXPECT_EQ(s.time_up, 0.2f);
  EXPECT_EQ(s.time_down, 0.3f);
  EXPECT_EQ(s.rotation.accel_abs, 40.0f);
  EXPECT_EQ(s.rotation.speed_max_abs, 12.0f);
  EXPECT_EQ(s.rotation.back_accel_abs, 50.0f);
  ASSERT_TRUE(s.position);
  EXPECT_EQ(s.position().y, 6);
  EXPECT_FALSE(s.mouse_position) << "the screen sets the base's callbacks";
}

// A turn needs all three of its parameters above 0: one missing, negative (the piece would turn
// away for ever) or past the bound is refused with its key.
TEST(PuzzleRotationSettingsTest, TurnParametersOutsideTheirRangeAreRefused) {
  const struct {
    const char* rotation;
    const char* key;
  } cases[] = {
      {"speed_max_abs=\"3\" back_accel_abs=\"1\"", "p/rotation/@accel_abs"},
      {"accel_abs=\"-40\" speed_max_abs=\"3\" back_accel_abs=\"1\"", "p/rotation/@accel_abs"},
      {"accel_abs=\"40\" speed_max_abs=\"-3\" back_accel_abs=\"1\"", "p/rotation/@speed_max_abs"},
      {"accel_abs=\"40\" speed_max_abs=\"0\" back_accel_abs=\"1\"", "p/rotation/@speed_max_abs"},
      {"accel_abs=\"40\" speed_max_abs=\"3\" back_accel_abs=\"1e30\"", "p/rotation/@back_accel_abs"},
      {"accel_abs=\"40\" speed_max_abs=\"3\" back_accel_abs=\"nan\"", "p/rotation/@back_accel_abs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    testing_support::TempFolder folder;
    const gleam::XmlAttributesReader reader =
        Document(folder, std::string("<p board_rows_cols=\"1;1\" cell_size=\"8;8\"><rotation ") + c.rotation + "/></p>");
    try {
      PuzzleRotationSettings s(reader, "p", nullptr);
      ADD_FAILURE() << "read";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), c.key) << e.what();
    }
  }
}

// The cell under the cursor is found by dividing by the cell size, and each cell is a picture of
// its own: a size of 0 and grids of no or too many cells are refused with the key.
TEST(PuzzleRotationSettingsTest, ValuesTheGameCannotRunWithAreRefusedWithTheirKey) {
  const struct {
    const char* attributes;
    const char* key;
    const char* value;
    const char* message;
  } cases[] = {
      {"board_rows_cols=\"3;3\"", "p/@cell_size", "", "width and height above 0"},
      {"board_rows_cols=\"3;3\" cell_size=\"0;160\"", "p/@cell_size", "0;160", "width and height above 0"},
      {"board_rows_cols=\"3;3\" cell_size=\"160\"", "p/@cell_size", "160", "not 2 numbers"},
      {"board_rows_cols=\"3;3\" cell_size=\"-160;-160\"", "p/@cell_size", "-160;-160", "[0, 768]"},
      {"board_rows_cols=\"3;3\" cell_size=\"160;769\"", "p/@cell_size", "160;769", "[0, 768]"},
      {"board_rows_cols=\"3;3\" cell_size=\"160;160\" board_pos=\"2147483000;0\"", "p/@board_pos", "2147483000;0",
       "[-1024, 1024]"},
      {"board_rows_cols=\"3;3\" cell_size=\"160;160\" time_down=\"-1\"", "p/@time_down", "-1", "[0, 10]"},
      {"cell_size=\"160;160\"", "p/@board_rows_cols", "", "1 to 32 rows"},
      {"board_rows_cols=\"3;33\" cell_size=\"160;160\"", "p/@board_rows_cols", "3;33", "[0, 32]"},
      {"board_rows_cols=\"-1;3\" cell_size=\"160;160\"", "p/@board_rows_cols", "-1;3", "[0, 32]"},
      {"board_rows_cols=\"3;3\" cell_size=\"160;160\" time_up=\"fast\"", "p/@time_up", "fast",
       "Cannot convert value to float"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    testing_support::TempFolder folder;
    const gleam::XmlAttributesReader reader =
        Document(folder, std::string("<p ") + c.attributes +
                             "><rotation accel_abs=\"1\" speed_max_abs=\"1\" back_accel_abs=\"1\"/></p>");
    try {
      PuzzleRotationSettings s(reader, "p", nullptr);
      ADD_FAILURE() << "read without an error";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), c.key);
      EXPECT_EQ(e.value(), c.value);
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace varok::puzzle_rotation
