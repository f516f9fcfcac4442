// The pipe settings read from a mini-games document of the test's own: the board, the pairs
// (written row;column), the shared piece kinds and their sides turned per situation, and the
// values the game cannot run with, each refused with its key.
#include "minigames/pipe/PipeSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/MiniGamesXml.h"
#include "support/TempFolder.h"
#include "minigames/pipe/PipeTestBoard.h"

namespace varok::pipe {
namespace {

using test::PipeBoard;
using test::PipeDocument;
using test::PipeKinds;

// The text with its first `from` replaced.
std::string With(std::string text, const std::string& from, const std::string& to) {
  // The text searched for must be present: when it is not, find gives npos and replace throws
  // std::out_of_range, so a test whose pattern no longer matches the document stops instead of
  // reading it unchanged. The text comes in by value, which leaves the caller's board whole for
  // the next case.
  return text.replace(text.find(from), from.size(), to);
}

// Sides are numbered clockwise from the top, so {3, 2} reads "LD". Only 0 to 3 are valid, as
// nothing here checks the index. The order of the list is kept, so a comparison also pins the
// order in which the settings produced the sides.
std::string Letters(const std::vector<int>& sides) {
  std::string text;
  for (int s : sides) text += "URDL"[s];
  return text;
}

// One document carries both well-formed and odd entries, so each expectation below answers to one
// attribute of it. The cells are listed out of board order on purpose: their place comes from the
// row and column in the element's name, not from their position in the text.
TEST(PipeSettingsTest, ReadsTheBoardThePairsTheKindsAndTheCells) {
  testing_support::TempFolder folder;
  const gleam::XmlAttributesReader reader = PipeDocument(
      folder,
      PipeKinds("64.9;48") +
          "<cellar screen_skin_name=\"MiniGameScreen\"><board pos=\"120.7;-80.5\" rows_cols=\"3;6\" "
          "cells_images_dir=\"data/pipes\">"
          "<need_connect0 cell0=\"2;5\" cell1=\"0;1\"/><need_connect1 cell0=\"1;0\"/>"
          "<need_connect2 cell0=\"0;0\" cell1=\"0;1\"/>"
          "<cell_2_5 element_id=\"tap\" situation=\"6\"/><cell_0_1 element_id=\"valve\" situation=\"0\"/>"
          "<cell_1_0 element_id=\"tee\"/><cell_0_0 element_id=\"tap\" situation=\"-2\"/>"
          "</board></cellar>");
  bool moved = false;
  int turned = 0;
  // Both callbacks leave a trace in a local, so that calling the stored functions further down
  // shows they are the ones passed in here.
  PipeSettings s(reader, "cellar", [&moved] { moved = true; return math::Point2<int>{3, 4}; }, [&turned] { ++turned; });
  EXPECT_EQ(s.board_pos.x, 120);
  EXPECT_EQ(s.board_pos.y, -80) << "points are floats truncated toward zero";
  EXPECT_EQ(s.rows(), 3);
  EXPECT_EQ(s.cols(), 6);
  EXPECT_EQ(s.cells_images_dir, "data/pipes");
  // The width is written 64.9, so the piece size is cut to whole pixels just as the board's
  // position is.
  EXPECT_EQ(s.element_size.x, 64);
  EXPECT_EQ(s.element_size.y, 48);
  // 0.25 is exact in binary, which is why plain equality is enough for these floats.
  EXPECT_EQ(s.time_up, 0.25f);
  EXPECT_EQ(s.time_down, 0.25f);
  EXPECT_EQ(s.time_activation, 0.25f);
  // need_connect2 is complete but comes after the broken need_connect1, so it is not read either
  // and one pair remains.
  ASSERT_EQ(s.need_connect.size(), 1u) << "a pair with only cell0 ends the list";
  EXPECT_EQ(s.need_connect[0].first.x, 5) << "cell0 2;5 is row 2, column 5";
  EXPECT_EQ(s.need_connect[0].first.y, 2);
  EXPECT_EQ(s.need_connect[0].second.x, 1);
  EXPECT_EQ(s.need_connect[0].second.y, 0);
  ASSERT_EQ(s.elements.size(), 7u);
  EXPECT_EQ(s.elements[3].id, "tee");
  EXPECT_EQ(s.elements[3].rows_in_animations, 4u);
  EXPECT_EQ(s.elements[3].animation_time, 0.25f);
  // 3 rows of 6 give 18 entries, including the cells the document does not name.
  ASSERT_EQ(s.cells.size(), 18u);
  // Cells lie row by row, so the index is x + y * cols. cell_2_5 is therefore entry 17, cell_0_1
  // entry 1 and cell_1_0 entry 6, the entries looked up below.
  EXPECT_EQ(s.cell_index({5, 2}), 5 + 2 * 6);
  EXPECT_EQ(s.cells[17].kind_index, 0);
  EXPECT_EQ(s.cells[17].situation, 6) << "a situation above 3 is kept; the game takes it modulo 4";
  EXPECT_EQ(s.cells[1].kind_index, 5);
  EXPECT_EQ(s.cells[1].situation, 0) << "situation 0: fixed in its drawn orientation";
  EXPECT_EQ(s.cells[6].kind_index, 3);
  EXPECT_EQ(s.cells[6].situation, -1) << "no situation: the piece turns";
  // A negative situation in the text is kept as written, so it stays distinct from the -1 that
  // stands for a missing one.
  EXPECT_EQ(s.cells[0].situation, -2);
  EXPECT_EQ(s.cells[2].kind_index, 0) << "a cell without an id is the first kind";
  ASSERT_TRUE(s.mouse_position);
  // This call is what sets the flag, so it has to come before the check of moved.
  EXPECT_EQ(s.mouse_position().y, 4);
  EXPECT_TRUE(moved);
  ASSERT_TRUE(s.on_turn);
  s.on_turn();
  EXPECT_EQ(turned, 1);
  EXPECT_FALSE(s.on_event) << "the pipe takes no base callbacks";
  // Column 6 needs its own bounds check: the bare formula would give 6 + 0 * 6 = 6, which is a
  // valid entry, the first cell of the second row. Row 3 would give 18, one past the last entry.
  EXPECT_EQ(s.cell_index({6, 0}), -1);
  EXPECT_EQ(s.cell_index({0, 3}), -1);
  EXPECT_EQ(s.cell_index({-1, 0}), -1);
}

// A one-letter connection is an end, never a pipe; longer texts are pipes between their first two
// letters; a gap in the element numbers ends the kinds there.
TEST(PipeSettingsTest, KindsReadEndsAndPipesAndStopAtAGap) {
  testing_support::TempFolder folder;
  // connection3 is missing, so the list ends there and the R of connection4 must not appear among
  // the ends. In the same way element1 is missing, so "late" is not read. The X in "URX" is past
  // the first two letters and is ignored instead of refused.
  const gleam::XmlAttributesReader reader = PipeDocument(
      folder,
      "<pipe><elements size=\"10;10\"><element0 id=\"tap\" connection0=\"L\" connection1=\"URX\" connection2=\"D\" "
      "connection4=\"R\"/><element2 id=\"late\"/></elements></pipe>" +
          PipeBoard("b", {"T0 T0"}, {{"0;0", "0;1"}}));
  PipeSettings s(reader, "b", nullptr, nullptr);
  ASSERT_EQ(s.elements.size(), 1u);
  // The ends keep the order of the connection numbers, L from connection0 and then D from
  // connection2, not the clockwise order of the sides.
  EXPECT_EQ(Letters(s.elements[0].ends), "LD");
  ASSERT_EQ(s.elements[0].connections.size(), 1u);
  // The pair holds side numbers: 0 is U and 1 is R.
  EXPECT_EQ(s.elements[0].connections[0], std::make_pair(0, 1));
  // The element gives neither attribute, and both then read as zero without an error.
  EXPECT_EQ(s.elements[0].rows_in_animations, 0u);
  EXPECT_EQ(s.elements[0].animation_time, 0.0f);
}

// The demo's kinds, turned by each situation: the board's ends, its open sides and, per side, the
// sides its pipes join to it.
TEST(PipeSettingsTest, SharedKindsPerSituation) {
  testing_support::TempFolder folder;
  const gleam::XmlAttributesReader reader = PipeDocument(folder, PipeKinds() + PipeBoard("b", {"T0 T0"}, {{"0;0", "0;1"}}));
  const PipeSettings s(reader, "b", nullptr, nullptr);
  // Puts everything a kind answers for one situation into a single line, so that one string
  // comparison covers all four sides. Each link entry reads "side>sides joined to it", with
  // nothing after the arrow for a side that no pipe touches.
  auto describe = [&s](size_t kind, unsigned r) {
    const PipeElementKind& k = s.elements[kind];
    std::string ends, open, links;
    for (int side = 0; side < 4; ++side) {
      if (k.is_end(r, side)) ends += "URDL"[side];
      if (k.is_open(r, side)) open += "URDL"[side];
      links += std::string(1, "URDL"[side]) + ">" + Letters(k.linked_sides(r, side)) + (side < 3 ? " " : "");
    }
    return "ends " + ends + ", open " + open + ", " + links;
  };
  // Each situation turns a piece a quarter clockwise: the tap's R becomes D, L and then U. An end
  // is open but joins no sides, hence the bare arrows of kind 0. Linked sides follow the order of
  // the kind's connections: the tee's UR, RD, UD turned once are RD, DL, RL, so D meets R first
  // and then L, written "D>RL". The last row works out as 5 % 4 = 1 and must equal the corner's
  // situation 1.
  const struct {
    size_t kind;
    unsigned situation;
    const char* sides;
  } cases[] = {
      {0, 0, "ends R, open R, U> R> D> L>"},
      {0, 1, "ends D, open D, U> R> D> L>"},
      {0, 2, "ends L, open L, U> R> D> L>"},
      {0, 3, "ends U, open U, U> R> D> L>"},
      {1, 0, "ends , open UD, U>D R> D>U L>"},
      {1, 1, "ends , open RL, U> R>L D> L>R"},
      {1, 2, "ends , open UD, U>D R> D>U L>"},
      {1, 3, "ends , open RL, U> R>L D> L>R"},
      {2, 0, "ends , open UR, U>R R>U D> L>"},
      {2, 1, "ends , open RD, U> R>D D>R L>"},
      {2, 2, "ends , open DL, U> R> D>L L>D"},
      {2, 3, "ends , open UL, U>L R> D> L>U"},
      {3, 0, "ends , open URD, U>RD R>UD D>RU L>"},
      {3, 1, "ends , open RDL, U> R>DL D>RL L>DR"},
      {3, 2, "ends , open UDL, U>LD R> D>LU L>DU"},
      {3, 3, "ends , open URL, U>LR R>UL D> L>UR"},
      // A situation above 3 counts modulo 4.
      {2, 5, "ends , open RD, U> R>D D>R L>"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.kind, c.situation), c.sides) << s.elements[c.kind].id << " " << c.situation;
}

// What the game cannot run with is refused while the settings are read, naming the key and its
// text: the game divides by the piece size, indexes the board by the pairs' cells and starts the
// flow at a pair's end.
TEST(PipeSettingsTest, ValuesTheGameCannotRunWithAreRefusedWithTheirKey) {
  // A tap facing right, a straight that turns and a tap facing left, with the two taps as the
  // pair. The cases below reuse it or change one detail of it, so that a refusal can be traced to
  // that detail.
  const std::string good_board = PipeBoard("b", {"T0 S* T2"}, {{"0;0", "0;2"}});
  // The expected key also pins the order of the checks: the two boards with bad rows_cols have no
  // pairs either, yet the size must be named first. A negative piece size falls to the range
  // check, while 0 lies inside [0, 768] and needs the separate "above 0" check. The 65 pairs are
  // numbered 0 to 64, so need_connect64 is the first one over the limit.
  const struct {
    const char* name;
    std::string document;
    const char* key;
    const char* value;
    const char* message;
  } cases[] = {
      {"no piece size", "<pipe><elements><element0 id=\"tap\" connection0=\"R\"/></elements></pipe>" + good_board,
       "pipe/elements/@size", "", "width and height above 0"},
      {"a size of 0", PipeKinds("0;64") + good_board, "pipe/elements/@size", "0;64", "width and height above 0"},
      {"a height of 0", PipeKinds("64;0") + good_board, "pipe/elements/@size", "64;0", "width and height above 0"},
      {"a size of one number", PipeKinds("64") + good_board, "pipe/elements/@size", "64", "not 2 numbers"},
      {"a negative size", PipeKinds("-64;-64") + good_board, "pipe/elements/@size", "-64;-64", "[0, 768]"},
      {"an unknown piece", PipeKinds() + With(good_board, "straight", "pipework"),
       "b/board/cell_0_1/@element_id", "pipework", "names no piece kind"},
      {"a pair off the board", PipeKinds() + PipeBoard("b", {"T0 S* T2"}, {{"0;0", "1;2"}}), "b/board/need_connect0/@cell1",
       "1;2", "outside the board"},
      {"a pair before the board", PipeKinds() + PipeBoard("b", {"T0 S* T2"}, {{"0;-1", "0;2"}}),
       "b/board/need_connect0/@cell0", "0;-1", "outside the board"},
      {"a pair naming no tap", PipeKinds() + PipeBoard("b", {"T0 S* T2"}, {{"0;0", "0;1"}}), "b/board/need_connect0/@cell1",
       "0;1", "no tap"},
      {"a cell off the board",
       PipeKinds() + With(good_board, "</board>", "<cell_0_3 element_id=\"tap\"/></board>"),
       "b/board/cell_0_3/@element_id", "tap", "outside the board"},
      {"no rows", PipeKinds() + "<b><board rows_cols=\"0;3\"/></b>", "b/board/@rows_cols", "0;3", "1 to 32 rows"},
      {"too many columns", PipeKinds() + "<b><board rows_cols=\"2;33\"/></b>", "b/board/@rows_cols", "2;33", "1 to 32"},
      {"no kinds", "<pipe><elements size=\"64;64\"/></pipe>" + good_board, "pipe/elements/element0/@id", "",
       "no piece kinds"},
      {"a letter of no side",
       "<pipe><elements size=\"64;64\"><element0 id=\"tap\" connection0=\"R\"/><element1 id=\"bent\" connection0=\"UX\"/>"
       "</elements></pipe>" + good_board,
       "pipe/elements/element1/@connection0", "UX", "piece \"bent\""},
      {"a lower-case letter",
       "<pipe><elements size=\"64;64\"><element0 id=\"tap\" connection0=\"r\"/></elements></pipe>" + good_board,
       "pipe/elements/element0/@connection0", "r", "U, R, D and L"},
      {"an empty connection",
       "<pipe><elements size=\"64;64\"><element0 id=\"tap\" connection0=\"\"/></elements></pipe>" + good_board,
       "pipe/elements/element0/@connection0", "", "U, R, D and L"},
      {"a number that is none", PipeKinds() + PipeBoard("b", {"T0 S* T2x"}, {{"0;0", "0;2"}}), "b/board/cell_0_2/@situation",
       "2x", "Cannot convert value to Int"},
      {"no pair: won before a turn", PipeKinds() + PipeBoard("b", {"T0 S* T2"}, {}), "b/board/need_connect0/@cell0", "",
       "needs a pair"},
      {"pairs numbered from 1", PipeKinds() + With(good_board, "need_connect0", "need_connect1"),
       "b/board/need_connect0/@cell0", "", "numbered from 0"},
      {"a situation past any turn", PipeKinds() + PipeBoard("b", {"T0 S2000 T2"}, {{"0;0", "0;2"}}),
       "b/board/cell_0_1/@situation", "2000", "[-1024, 1024]"},
      {"a board far off the screen", PipeKinds() + With(good_board, "pos=\"0;0\"", "pos=\"0;3000000000\""),
       "b/board/@pos", "0;3000000000", "[-1024, 1024]"},
      {"a piece taller than the screen", PipeKinds("64;2000000") + good_board, "pipe/elements/@size", "64;2000000",
       "[0, 768]"},
      {"a turn time of nearly an hour", PipeKinds("64;64", "3000") + good_board, "pipe/elements/@time_up", "3000",
       "[0, 10]"},
      {"a time that is no number", PipeKinds("64;64", "nan") + good_board, "pipe/elements/@time_up", "nan", ""},
      {"twenty million rows", With(PipeKinds(), "rows_in_animations=\"4\"", "rows_in_animations=\"20000000\"") + good_board,
       "pipe/elements/element0/@rows_in_animations", "20000000", "[0, 4096]"},
      {"more pairs than a flood per change affords",
       PipeKinds() + PipeBoard("b", {"T0 S* T2"}, std::vector<std::pair<std::string, std::string>>(65, {"0;0", "0;2"})),
       "b/board/need_connect64/@cell0", "0;0", "at most 64 pairs"},
  };
  for (const auto& c : cases) {
    // Adds the case's name to every failure reported inside this round of the loop, since the
    // expectations are shared by all rows.
    SCOPED_TRACE(c.name);
    testing_support::TempFolder folder;
    const gleam::XmlAttributesReader reader = PipeDocument(folder, c.document);
    try {
      PipeSettings s(reader, "b", nullptr, nullptr);
      // Reached only when the constructor returns normally. The failure is recorded without
      // leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "read without an error";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), c.key);
      EXPECT_EQ(e.value(), c.value);
      // Only a fragment of the message is required, so its wording can change around that
      // fragment. On a mismatch the whole text is printed.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The counterpart to the refusals: if the shared board were itself unreadable, cases could be
  // refused for a reason other than the one they name.
  testing_support::TempFolder folder;
  const gleam::XmlAttributesReader reader = PipeDocument(folder, PipeKinds() + good_board);
  EXPECT_NO_THROW(PipeSettings(reader, "b", nullptr, nullptr)) << "the same board, whole";
}

}  // namespace
}  // namespace varok::pipe
