/*
 * Checks the two-way mapping between mini game names and their type numbers. Known names must map
 * both ways without a report; for an unknown name the plain lookup gives -1, while the reporting
 * one logs it and gives the number of types.
 */
#include "Core/MiniGameType.h"

#include <gtest/gtest.h>

#include <string>

#include "logic/LogCapture.h"

namespace varok::game::gui {
namespace {

using logic::test::LogCapture;

TEST(MiniGameTypeTest, NamesAndIndicesOfTheOneTable) {
  const struct {
    const char* name;
    int type;
  } cases[] = {{"gears", mini_game_gears},
               {"match_lines", mini_game_match_lines},
               {"puzzle", mini_game_puzzle},
               {"pipe", mini_game_pipe},
               {"combination_lock", mini_game_combination_lock},
               {"board_recovery", mini_game_board_recovery},
               {"walk", mini_game_walk},
               {"painter", mini_game_painter},
               {"pipe_move", mini_game_pipe_move},
               {"radio", mini_game_radio},
               {"associations", mini_game_associations},
               {"carving", mini_game_carving},
               {"pick_lock", mini_game_pick_lock},
               {"puzzle_rotation", mini_game_puzzle_rotation},
               {"restore_places", mini_game_restore_places}};
  // A type added without a row here stops the build. The rows must also follow the numbering,
  // since the loop compares each type with its index.
  static_assert(std::size(cases) == mini_game_types_num);
  for (int i = 0; i < mini_game_types_num; ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(c.type, i) << c.name;
    EXPECT_EQ(mini_game_type_name(c.type), c.name);
    EXPECT_EQ(find_mini_game_type(c.name), c.type);
    LogCapture log;
    EXPECT_EQ(mini_game_type_from_name(c.name), c.type);
    EXPECT_FALSE(log.has("EXPECT")) << c.name;
  }
}

TEST(MiniGameTypeTest, ANameThatIsNoneIsReportedAndGivesTheCount) {
  // Matching is exact: a capital letter, a trailing space or a cut-off name must not find its
  // neighbour.
  for (const char* name : {"chess", "", "Puzzle", "puzzle ", "pipe_mov"}) {
    LogCapture log;
    EXPECT_EQ(find_mini_game_type(name), -1) << name;
    EXPECT_EQ(mini_game_type_from_name(name), mini_game_types_num) << name;
    // The line end in the pattern makes the logged name match whole, and the count of 1 shows that
    // find_mini_game_type did not report as well.
    EXPECT_EQ(log.count(std::string("EXPECT: Not exists string = ") + name + "\n"), 1) << name;
  }
  EXPECT_EQ(mini_game_type_name(-1), "");
  EXPECT_EQ(mini_game_type_name(mini_game_types_num), "");
}

}  // namespace
}  // namespace varok::game::gui
