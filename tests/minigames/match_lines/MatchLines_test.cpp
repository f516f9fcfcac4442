// The match-lines game over boards of the test's own: the fill against a golden table of our own
// recurrence of the generator and over many seeds, the refills' bound, catching and dragging a
// line, the drop preview and the wrap of a released line, a column with two gaps, a cascade, the
// need for a reshuffle, the hint, and random play over many seeds.
#include "minigames/match_lines/MatchLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "Core/MiniGamesXml.h"
#include "MatchLinesFixture.h"
#include "framework/graphics/Graphics.h"
#include "support/PngFile.h"

namespace varok::match_lines {
namespace {

using test::kCell;
using test::kLeft;
using test::kTop;
using test::MatchLinesBoard;
using Cell = math::Point2<int>;

// A board with no run and a move for every element of kind 2 in rows 1 to 4: (x + 2y) mod 4.
const std::vector<std::string> kStripes = {"012301", "230123", "012301", "230123", "012301", "230123"};
// No move at all: each kind alternates with another along both axes.
const std::vector<std::string> kStuck = {"010101", "232323", "010101", "232323", "010101", "232323"};

bool AnyRun(const MatchLines& game) {
  for (int y = 0; y < game.settings()->rows(); ++y)
    for (int x = 0; x < game.settings()->cols(); ++x)
      if (game.forms_run({x, y})) return true;
  return false;
}

// The golden table: tests/data/match_lines/fills.txt, made by make_fill_golden.py.
TEST(MatchLinesTest, TheFirstFillFollowsTheGenerator) {
  std::ifstream table(testing_support::TestDataFolder() + "/match_lines/fills.txt");
  ASSERT_TRUE(table) << testing_support::TestDataFolder();
  std::string line;
  int seeds = 0;
  while (std::getline(table, line)) {
    if (line.rfind("seed ", 0) != 0) continue;
    const unsigned seed = static_cast<unsigned>(std::stoul(line.substr(5)));
    std::vector<std::string> rows(6);
    for (std::string& row : rows) std::getline(table, row);
    MatchLinesBoard t(seed);
    EXPECT_EQ(t.Types(), rows) << "seed " << seed;
    ++seeds;
  }
  EXPECT_EQ(seeds, 3);
}

// Every seeded fill starts without a run and with a move; with runs of 2 and three kinds a cell
// whose neighbours above and on the left agree takes either kind left (the draw is over the kinds
// allowed, so none of them is never chosen).
TEST(MatchLinesTest, SeededFillsHaveNoRunAndAMove) {
  for (unsigned seed = 1; seed <= 50; ++seed) {
    SCOPED_TRACE(seed);
    MatchLinesBoard t(seed);
    EXPECT_FALSE(AnyRun(t.game));
    EXPECT_TRUE(t.game.find_move().has_value());
    EXPECT_FALSE(t.game.no_moves_left());
  }
  std::set<std::pair<int, int>> taken;  // (agreeing kind, kind taken)
  for (unsigned seed = 1; seed <= 50; ++seed) {
    MatchLinesBoard t(seed, 6, 6, 3, 2);
    EXPECT_FALSE(AnyRun(t.game)) << seed;
    for (int y = 1; y < 6; ++y)
      for (int x = 1; x < 6; ++x)
        if (t.game.type_at({x, y - 1}) == t.game.type_at({x - 1, y}))
          taken.insert({t.game.type_at({x, y - 1}), t.game.type_at({x, y})});
  }
  EXPECT_EQ(taken.size(), 6u) << "each agreeing kind with both others";
}

// A board that can never have a move (one row: a slide of a column changes nothing, and runs
// along the slid row are not looked for) is refused after the bounded fills.
TEST(MatchLinesTest, ABoardThatNeverHasAMoveIsRefusedAfterTheBoundedFills) {
  try {
    MatchLinesBoard t(1, 1, 3, 3, 3);
    ADD_FAILURE() << "created";
  } catch (const game::gui::MiniGameSettingsError& e) {
    EXPECT_EQ(e.key(), "m/consume/@num");
    EXPECT_NE(std::string(e.what()).find(std::to_string(MatchLines::max_fills)), std::string::npos) << e.what();
  }
}

// A state's frames stacked past the side a picture may have are refused under its rows, though
// each frame is a cell; stacked up to that side they are played.
TEST(MatchLinesTest, AnAnimationPicturePastTheCapIsRefused) {
  for (const int frames : {128, 129}) {
    SCOPED_TRACE(frames);
    std::string document = test::MatchLinesDocument(6, 6, 4, 3);
    const std::string rows = "<normal1 rows_in_animation=\"" + std::to_string(test::kRows[1]) + "\"";
    ASSERT_NE(document.find(rows), std::string::npos);
    document.replace(document.find(rows), rows.size(), "<normal1 rows_in_animation=\"" + std::to_string(frames) + "\"");
    testing_support::TempFolder folder;
    test::ElementSkin skin;
    skin.frames["ml/k0_normal1"] = frames;
    std::ofstream(folder / "mini_games.xml") << document;
    gleam::XmlAttributesReader reader;
    reader.load(folder / "mini_games.xml");
    MatchLines game;
    game.create(std::make_shared<MatchLinesSettings>(reader, "m", [] { return Cell{-1, -1}; }, [] {}), nullptr);
    if (frames * kCell <= game::gui::mini_game_bounds::picture_side) {
      EXPECT_NO_THROW(game.require_playable());
      continue;
    }
    try {
      game.require_playable();
      ADD_FAILURE() << "accepted";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), "m/element0/states/normal1/@rows_in_animation");
      EXPECT_NE(std::string(e.what()).find("32x4128"), std::string::npos) << e.what();
    }
  }
}

TEST(MatchLinesTest, ACatchNeedsTheBoardAndTheFirstMoveDecidesTheAxis) {
  const struct {
    int dx, dy;
    int orientation;
    int index;
  } cases[] = {{5, 5, MatchLinesLine::row, 2}, {-5, 4, MatchLinesLine::row, 2}, {3, -6, MatchLinesLine::column, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ";" << c.dy);
    MatchLinesBoard t;
    t.Set(kStripes);
    t.Step();
    t.cursor = t.Middle(1, 2);
    t.game.select_press();
    EXPECT_TRUE(t.game.dragging());
    EXPECT_EQ(t.Count("user_catch_line"), 1);
    t.Step();
    EXPECT_TRUE(t.game.lines().empty()) << "no line before the cursor moves";
    EXPECT_EQ(t.game.cursor_request(), gleam::mini_game_cursor_dragging);
    t.cursor = {t.cursor.x + c.dx, t.cursor.y + c.dy};
    t.Step();
    const MatchLinesLine* line = t.game.user_line();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->orientation(), c.orientation);
    EXPECT_EQ(line->index(), c.index);
    EXPECT_EQ(t.game.element_at({1, 2}), nullptr) << "the caught line's cells are empty";
    EXPECT_EQ(line->offset(), static_cast<float>(c.orientation == MatchLinesLine::row ? kLeft + c.dx : kTop + c.dy));
  }
  MatchLinesBoard t;
  t.cursor = {kLeft - 1, kTop + 10};
  t.game.select_press();
  EXPECT_FALSE(t.game.dragging()) << "beside the board";
  t.cursor = t.Middle(0, 0);
  t.Step();
  EXPECT_EQ(t.game.cursor_request(), gleam::mini_game_cursor_hand);
  t.game.select_press();
  t.Release();
  t.Step();
  EXPECT_TRUE(t.game.at_rest()) << "a catch that never moved makes no line";
  EXPECT_TRUE(t.sounds.size() == 1u && t.sounds[0] == "user_catch_line");
}

// Row 1 of the stripes (2 3 0 1 2 3) slid by +2 cells brings its first four elements between
// elements of their kind in rows 0 and 2: a slide by 2 (or by 2 less or more a board length)
// makes runs. Released at a preview the line first comes into the board, so it
// travels less than a board length; released without one it goes all the way back.
TEST(MatchLinesTest, AReleasedLineWrapsIntoTheBoardOrGoesBack) {
  const int board = 6 * kCell;
  const struct {
    const char* what;
    int drag;
    bool preview;
    int target;
  } cases[] = {
      {"two cells", 2 * kCell, true, 2},
      {"two cells and a little", 2 * kCell + 5, true, 2},
      {"two cells less a little", 2 * kCell - 6, true, 2},
      {"four cells back", -4 * kCell, true, 2},
      {"beyond a board length", board + 2 * kCell + 3, true, 2},
      {"half a cell", kCell / 2, false, 0},
      {"beyond a board length, between cells", board + 2 * kCell + kCell / 2, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MatchLinesBoard t;
    t.Set(kStripes);
    t.Step();
    t.Drag({0, 1}, c.drag, 0, 8);
    const MatchLinesLine* line = t.game.user_line();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(!t.game.preview().empty(), c.preview);
    if (c.preview) {
      EXPECT_EQ(t.game.preview().shift, 2);
      EXPECT_EQ(t.game.preview().line_indices, (std::vector<int>{0, 1, 2, 3}));
      EXPECT_EQ(t.game.preview().cells.size(), 8u);
      EXPECT_EQ(t.game.element_at({2, 0})->state(), state_active);
    }
    const std::shared_ptr<MatchLinesLine> held = t.game.lines().front();
    t.Release();
    EXPECT_EQ(t.Count("user_release_line"), 1);
    EXPECT_EQ(held->target(), c.target);
    EXPECT_TRUE(held->moving());
    const float travel = std::fabs(held->offset_at(held->target()) - held->offset());
    if (c.preview)
      EXPECT_LT(travel, static_cast<float>(board));
    else
      EXPECT_EQ(travel, static_cast<float>(std::abs(c.drag)));
    EXPECT_TRUE(t.game.preview().empty());
    ASSERT_TRUE(t.Settle());
    if (c.preview) {
      // Four columns of three, and what the falls line up after them.
      EXPECT_GE(t.game.consumed_count(), 12u);
      EXPECT_EQ(t.Count("elements_disappearing"), t.consumptions);
      EXPECT_EQ(t.Count("line_attaching"), 0) << "the landing on a run is silent";
    } else {
      EXPECT_EQ(t.Types(), kStripes) << "back where it was taken from";
      EXPECT_EQ(t.game.consumed_count(), 0u);
      EXPECT_EQ(t.Count("line_attaching"), 1);
      EXPECT_EQ(t.Count("elements_disappearing"), 0);
    }
    EXPECT_FALSE(AnyRun(t.game));
  }
}

// Runs across rows 1 and 4 in columns 0 to 2: each of those columns gets two falling lines, the
// lower with the two elements between the gaps, the upper with the one above them and two new
// ones, which is every removal of the column; they land in order.
TEST(MatchLinesTest, AColumnWithTwoGapsMakesTwoFallingLines) {
  MatchLinesBoard t;
  t.Set({"012301", "333012", "120123", "201230", "222301", "130120"});
  std::vector<MatchLinesElement*> before(6);
  for (int y = 0; y < 6; ++y) before[static_cast<size_t>(y)] = t.game.element_at({0, y});
  t.Step();
  EXPECT_TRUE(t.game.consuming());
  EXPECT_EQ(t.game.element_at({0, 1})->state(), state_disappear);
  EXPECT_EQ(t.game.element_at({0, 4})->state(), state_disappear);
  EXPECT_EQ(t.game.element_at({3, 1})->state(), state_normal0);
  int steps = 0;
  while (t.game.lines().empty() && steps++ < 100) t.Step();
  EXPECT_EQ(t.consumptions, 1);
  EXPECT_EQ(t.game.consumed_count(), 6u);
  ASSERT_EQ(t.game.lines().size(), 6u);
  std::vector<const MatchLinesLine*> column0;
  for (const auto& line : t.game.lines()) {
    EXPECT_FALSE(line->user_line());
    EXPECT_EQ(line->orientation(), MatchLinesLine::column);
    EXPECT_TRUE(line->moving());
    if (line->index() == 0) column0.push_back(line.get());
  }
  ASSERT_EQ(column0.size(), 2u);
  const MatchLinesLine& lower = *column0[0];
  const MatchLinesLine& upper = *column0[1];
  ASSERT_EQ(lower.elements().size(), 2u);
  EXPECT_EQ(lower.elements()[0].get(), before[2]);
  EXPECT_EQ(lower.elements()[1].get(), before[3]);
  EXPECT_EQ(lower.target(), 3);
  EXPECT_EQ(lower.offset(), static_cast<float>(kTop + 2 * kCell)) << "it starts where its elements were";
  ASSERT_EQ(upper.elements().size(), 3u);
  EXPECT_EQ(upper.elements()[2].get(), before[0]);
  EXPECT_EQ(upper.target(), 0);
  EXPECT_EQ(upper.offset(), static_cast<float>(kTop - 2 * kCell)) << "the new ones above the board";
  ASSERT_TRUE(t.Settle());
  // Each landing is heard but the last one's, when it lands on a run.
  EXPECT_GE(t.Count("line_falled"), 5);
  EXPECT_EQ(t.game.element_at({0, 2}), before[0]);
  EXPECT_EQ(t.game.element_at({0, 3}), before[2]);
  EXPECT_EQ(t.game.element_at({0, 4}), before[3]);
  EXPECT_EQ(t.game.element_at({0, 5}), before[5]);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_NE(t.game.element_at({x, y}), nullptr);
}

// The elements that fall into row 5 line up with the two kind-1 elements beside them: marked and
// taken away in the next marking, without another move.
TEST(MatchLinesTest, ALandingThatMakesARunCascades) {
  MatchLinesBoard t;
  t.Set({"012301", "230123", "301230", "123012", "031203", "222113"});
  t.Step();
  ASSERT_TRUE(t.game.consuming());
  int steps = 0;
  while (t.game.consumed_count() < 3 && steps++ < 100) t.Step();
  ASSERT_EQ(t.game.consumed_count(), 3u);
  while (!t.game.lines().empty() && steps++ < 200) t.Step();
  EXPECT_TRUE(t.game.consuming()) << "the landing is looked at";
  EXPECT_EQ(t.game.element_at({3, 5})->state(), state_disappear);
  EXPECT_EQ(t.game.element_at({2, 5})->state(), state_disappear);
  ASSERT_TRUE(t.Settle());
  EXPECT_GE(t.game.consumed_count(), 6u);
  EXPECT_GE(t.consumptions, 2);
  EXPECT_FALSE(AnyRun(t.game));
}

// Kinds that disappear at different paces go in one batch once the slowest has played: none is
// left on the board, its disappearing over, for ever.
TEST(MatchLinesTest, ABatchGoesWhenItsSlowestElementHasDisappeared) {
  std::string document = test::MatchLinesDocument(6, 6, 4, 3);
  const std::string fast = "<disappear rows_in_animation=\"4\" animation_time=\"0.125000\"";
  const size_t second = document.find(fast, document.find(fast) + 1);
  ASSERT_NE(second, std::string::npos);
  document.replace(second, fast.size(), "<disappear rows_in_animation=\"4\" animation_time=\"0.5\"");
  MatchLinesBoard t(document, 1);
  t.Set({"012301", "000123", "123012", "230123", "111230", "301230"});
  t.Step();
  ASSERT_TRUE(t.game.consuming());
  t.Step(8);
  EXPECT_TRUE(t.game.element_at({0, 1})->disappeared()) << "kind 0 has played";
  EXPECT_FALSE(t.game.element_at({0, 4})->disappeared());
  EXPECT_EQ(t.game.consumed_count(), 0u);
  EXPECT_TRUE(t.game.lines().empty());
  t.Step(12);
  EXPECT_EQ(t.game.consumed_count(), 6u);
  EXPECT_EQ(t.consumptions, 1);
  ASSERT_TRUE(t.Settle());
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_NE(t.game.element_at({x, y})->state(), state_disappear);
}

// A stuck board asks for a reshuffle, but not while a line is off the grid; the reshuffle leaves
// a board with a move.
TEST(MatchLinesTest, NoMovesLeftOnlyWhileNothingMoves) {
  MatchLinesBoard t;
  t.Set(kStuck);
  EXPECT_FALSE(t.game.no_moves_left()) << "the set board waits to be looked at";
  t.Step();
  EXPECT_TRUE(t.game.no_moves_left());
  EXPECT_FALSE(t.game.find_move().has_value());
  t.Drag({2, 2}, kCell, 0);
  EXPECT_FALSE(t.game.no_moves_left()) << "held";
  t.Release();
  EXPECT_FALSE(t.game.lines().empty());
  EXPECT_FALSE(t.game.no_moves_left()) << "going back";
  ASSERT_TRUE(t.Settle());
  EXPECT_TRUE(t.game.no_moves_left());
  t.game.shuffle_until_moves();
  EXPECT_FALSE(t.game.no_moves_left());
  EXPECT_FALSE(AnyRun(t.game));
}

// The hint marks the first move the scan finds `match_lines/@time_for_hint` seconds after the
// start; the consumption that the move makes takes it away and starts the wait again.
TEST(MatchLinesTest, TheHintComesAfterTheQuietSpellAndGoesAtTheNextConsumption) {
  MatchLinesBoard t(1, 6, 6, 4, 3, 12, 1.0f);
  t.Set(kStripes);
  const int wait = static_cast<int>(1.0f / test::kStep);
  t.Step(wait - 1);
  EXPECT_TRUE(t.game.hint_elements().empty());
  t.Step();
  const std::optional<MatchLinesMove> move = t.game.find_move();
  ASSERT_TRUE(move.has_value());
  const std::vector<MatchLinesElement*> hinted = t.game.hint_elements();
  ASSERT_EQ(hinted.size(), move->partners.size() + 1);
  EXPECT_NE(std::find(hinted.begin(), hinted.end(), t.game.element_at(move->cell)), hinted.end());
  for (const Cell c : move->partners)
    EXPECT_NE(std::find(hinted.begin(), hinted.end(), t.game.element_at(c)), hinted.end());
  t.Step();
  EXPECT_TRUE(hinted.front()->spot(state_hint).is_playing());

  const int cells = move->orientation == MatchLinesLine::row ? move->to.x - move->cell.x : move->to.y - move->cell.y;
  t.Drag(move->cell, move->orientation == MatchLinesLine::row ? cells * kCell : 0,
         move->orientation == MatchLinesLine::column ? cells * kCell : 0);
  t.Release();
  int steps = 0;
  while (t.game.consumed_count() == 0 && steps++ < 100) t.Step();
  ASSERT_GT(t.game.consumed_count(), 0u);
  EXPECT_TRUE(t.game.hint_elements().empty());
  for (const auto& line : t.game.lines())
    for (const auto& e : line->elements()) EXPECT_FALSE(e->hint());
  EXPECT_EQ(t.game.last_move_time(), t.game.play_time());
  ASSERT_TRUE(t.Settle());
  while (t.game.hint_elements().empty() && steps++ < 400) t.Step();
  // After the last consumption (the falls may have made more).
  EXPECT_GE(t.game.play_time() - t.game.last_move_time(), 1.0f);
  EXPECT_LT(t.game.play_time() - t.game.last_move_time(), 1.0f + test::kStep);
}

// Random presses, moves, releases and steps over many seeds, with the board kept as it is after
// every step: every element in exactly one place (a cell that knows it, or a line at its index),
// rows x columns of them, a full board and no run whenever the game rests, the count of consumed
// elements only growing (by runs of at least 3), and a release always followed by rest.
TEST(MatchLinesTest, RandomPlayKeepsTheBoardWhole) {
  int batches = 0;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    MatchLinesBoard t(seed, 5, 6, 4, 3, 300, 2.0f);
    std::mt19937 random(seed);
    uint32_t consumed = 0;
    for (int step = 0; step < 300; ++step) {
      const int r = static_cast<int>(random() % 10);
      if (r == 0 && !t.game.dragging()) {
        t.cursor = {static_cast<int>(random() % 240), static_cast<int>(random() % 200)};
        t.game.select_press();
      } else if (r <= 5) {
        t.cursor = {t.cursor.x + static_cast<int>(random() % 61) - 30,
                    t.cursor.y + static_cast<int>(random() % 61) - 30};
      } else if (r == 6) {
        t.Release();
      } else if (r == 7 && t.game.no_moves_left()) {
        t.game.shuffle_until_moves();
      }
      t.Step();
      std::set<const MatchLinesElement*> seen;
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
          if (const MatchLinesElement* e = t.game.element_at({x, y})) {
            ASSERT_FALSE(e->in_line());
            ASSERT_EQ(e->cell().x, x);
            ASSERT_EQ(e->cell().y, y);
            ASSERT_TRUE(seen.insert(e).second);
          }
      for (const auto& line : t.game.lines())
        for (size_t i = 0; i < line->elements().size(); ++i) {
          const MatchLinesElement* e = line->elements()[i].get();
          ASSERT_EQ(e->line(), line.get());
          ASSERT_EQ(e->index_in_line(), static_cast<int>(i));
          ASSERT_TRUE(seen.insert(e).second);
        }
      ASSERT_EQ(seen.size(), 30u);
      if (t.game.at_rest()) {
        ASSERT_FALSE(AnyRun(t.game)) << step;
      }
      ASSERT_GE(t.game.consumed_count(), consumed);
      if (t.game.consumed_count() > consumed) {
        ASSERT_GE(t.game.consumed_count() - consumed, 3u);
        ++batches;
      }
      consumed = t.game.consumed_count();
    }
    t.Release();
    ASSERT_TRUE(t.Settle(600));
    EXPECT_EQ(static_cast<int>(t.game.consumed_count() >= consumed), 1);
    if (seed % 10 == 0) {
      Gleam::MemoryImage target;
      target.CreateBlank(240, 200);
      Gleam::Graphics g(&target);
      t.game.draw(g);
    }
  }
  EXPECT_GT(batches, 10) << "the random play makes runs";
}

}  // namespace
}  // namespace varok::match_lines
