// The match-lines settings: what is read under the key, where the list of kinds ends, and the
// values the game cannot run with, each refused with its key.
#include "minigames/match_lines/MatchLinesSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Core/MiniGamesXml.h"
#include "MatchLinesFixture.h"

namespace varok::match_lines {
namespace {

using test::MatchLinesDocument;

// Writes the document to a temporary folder, loads it and builds the settings under the key "m".
// The folder and the reader are gone when this returns, so the tests look only at values the
// settings hold themselves. The cursor callback is a stub and the consumption callback is null,
// since no game is run here. A refusal leaves as an exception, which the callers catch.
std::shared_ptr<MatchLinesSettings> Read(const std::string& document) {
  testing_support::TempFolder folder;
  // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
  // before the load.
  std::ofstream(folder / "mini_games.xml") << document;
  gleam::XmlAttributesReader reader;
  reader.load(folder / "mini_games.xml");
  return std::make_shared<MatchLinesSettings>(reader, "m", [] { return math::Point2<int>{}; }, nullptr);
}

// Changes only the first match. All kinds are written with the same state values, so a pattern
// such as a state's time hits element0, and the refusal cases expect that key.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // A pattern that no longer fits the fixture's document fails here; otherwise the case would go
  // on with an unchanged document. ASSERT_NE can't be used in a function that returns a value.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(MatchLinesSettingsTest, ReadsTheBoardTheKindsAndTheirStates) {
  // Five rows and seven columns would show a swap of the two, and 9 to win differs from the
  // fixture's default of 12.
  const std::shared_ptr<MatchLinesSettings> s =
      Read(Replaced(MatchLinesDocument(5, 7, 4, 3, "", 9), "pos=\"16;16\"", "pos=\"20.9;-3.7\""));
  EXPECT_EQ(s->board_pos.x, 20) << "truncated toward zero";
  // Rounding down would give -4.
  EXPECT_EQ(s->board_pos.y, -3);
  EXPECT_EQ(s->rows(), 5);
  EXPECT_EQ(s->cols(), 7);
  EXPECT_EQ(s->cells_images_dir, "ml");
  EXPECT_EQ(s->num, 3u);
  EXPECT_EQ(s->num_consume_for_complete, 9u);
  EXPECT_EQ(s->dist_start, 8u);
  EXPECT_EQ(s->dist_finish, 12u);
  EXPECT_EQ(s->initial_speed, 100.0f);
  EXPECT_EQ(s->acceleration, 2000.0f);
  EXPECT_EQ(s->speed_max, 900.0f);
  EXPECT_EQ(s->back_accel_path, 30.0f);
  EXPECT_EQ(s->normal1_time_interval.x, 1.0f);
  EXPECT_EQ(s->normal1_time_interval.y, 2.0f);
  // Fatal, because the next lines index into the list.
  ASSERT_EQ(s->elements.size(), 4u);
  EXPECT_EQ(s->elements[3].id, "k3");
  for (int state = 0; state < match_lines_states_num; ++state) {
    EXPECT_EQ(s->elements[2].states[static_cast<size_t>(state)].rows_in_animation,
              static_cast<unsigned>(test::kRows[state]));
    // Exact comparison holds: the fixture's times are sums of powers of two, and the six decimals
    // of std::to_string write them in full.
    EXPECT_EQ(s->elements[2].states[static_cast<size_t>(state)].animation_time, test::kTimes[state]);
  }
}

// The kinds are numbered from 0 and end at the first number without an id.
TEST(MatchLinesSettingsTest, TheKindsEndAtTheFirstMissingOrEmptyId) {
  // With element3 renamed to element5, number 3 has no id: kinds 0 to 2 are kept and element5 is
  // not reached. Both tags are renamed to keep the XML well formed.
  const std::string four = MatchLinesDocument(6, 6, 4, 3);
  EXPECT_EQ(Read(Replaced(Replaced(four, "<element3 ", "<element5 "), "</element3>", "</element5>"))->elements.size(),
            3u);
  try {
    // The empty id ends the list after k0, though elements 2 and 3 still have theirs. One kind is
    // too few, and the key names the place where the list stopped.
    Read(Replaced(four, "<element1 id=\"k1\"", "<element1 id=\"\""));
    ADD_FAILURE() << "one kind left";
  } catch (const game::gui::MiniGameSettingsError& e) {
    EXPECT_EQ(e.key(), "m/element1/@id");
  }
}

TEST(MatchLinesSettingsTest, ValuesTheGameCannotRunWithAreRefused) {
  // The valid base: each case built from it spoils one attribute, so the reported key can be tied
  // to that change.
  const std::string doc = MatchLinesDocument(6, 6, 4, 3);
  // Some values pass simple checks: nan compares false with every number, so a test for "zero or
  // less" alone lets it through, and 3000000000 fits an unsigned 32-bit integer but not a signed
  // one.
  const struct {
    const char* what;
    std::string document;
    // The full path from the root key "m", with the attribute after the @.
    const char* key;
  } cases[] = {
      {"two kinds", MatchLinesDocument(6, 6, 2, 3), "m/element2/@id"},
      {"runs of one", MatchLinesDocument(6, 6, 4, 1), "m/consume/@num"},
      {"runs longer than the board", MatchLinesDocument(6, 5, 4, 7), "m/consume/@num"},
      {"a state without rows", Replaced(doc, "<active rows_in_animation=\"2\"", "<active rows_in_animation=\"0\""),
       "m/element0/states/active/@rows_in_animation"},
      {"a state without time", Replaced(doc, "animation_time=\"0.125000\"", "animation_time=\"0\""),
       "m/element0/states/disappear/@animation_time"},
      {"a state of endless time", Replaced(doc, "animation_time=\"0.500000\"", "animation_time=\"1e30\""),
       "m/element0/states/hint/@animation_time"},
      {"an empty board", Replaced(doc, "rows_cols=\"6;6\"", "rows_cols=\"0;6\""), "m/board/@rows_cols"},
      {"a board too large", Replaced(doc, "rows_cols=\"6;6\"", "rows_cols=\"6;33\""), "m/board/@rows_cols"},
      {"a board out of any int", Replaced(doc, "pos=\"16;16\"", "pos=\"1e20;0\""), "m/board/@pos"},
      {"a line that accelerates away", Replaced(doc, "acceleration=\"2000\"", "acceleration=\"-5\""),
       "m/line/@acceleration"},
      {"a line of no speed", Replaced(doc, "initial_speed=\"100\"", "initial_speed=\"nan\""), "m/line/@initial_speed"},
      {"a speed that is no number", Replaced(doc, "speed_max=\"900\"", "speed_max=\"fast\""), "m/line/@speed_max"},
      {"a line that never moves", Replaced(doc, "speed_max=\"900\"", "speed_max=\"0\""), "m/line/@speed_max"},
      {"a line that never speeds up", Replaced(doc, "acceleration=\"2000\"", "acceleration=\"0\""),
       "m/line/@acceleration"},
      {"a drop reach past any int", Replaced(doc, "dist_start=\"8\"", "dist_start=\"3000000000\""),
       "m/consume/@dist_start"},
      {"a drop reach past the board", Replaced(doc, "dist_finish=\"12\"", "dist_finish=\"4097\""),
       "m/consume/@dist_finish"},
      {"a negative drop reach", Replaced(doc, "dist_finish=\"12\"", "dist_finish=\"-1\""), "m/consume/@dist_finish"},
      {"a count no one finishes", MatchLinesDocument(6, 6, 4, 3, "", 10001), "m/@num_consume_for_complete"},
      {"nothing to consume", MatchLinesDocument(6, 6, 4, 3, "", 0), "m/@num_consume_for_complete"},
      {"twenty million rows", Replaced(doc, "<active rows_in_animation=\"2\"", "<active rows_in_animation=\"20000000\""),
       "m/element0/states/active/@rows_in_animation"},
      {"a glint a lifetime away", Replaced(doc, "time_interval=\"1;2\"", "time_interval=\"1;1e9\""),
       "m/elements/states/normal1/@time_interval"},
      {"a board off the screen", Replaced(doc, "pos=\"16;16\"", "pos=\"16;1025\""), "m/board/@pos"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Read(c.document);
      // Not fatal, so the remaining cases still run after one document is wrongly accepted.
      ADD_FAILURE() << "read";
    } catch (const game::gui::MiniGameSettingsError& e) {
      // An exception of another type is not caught here and fails the test, so a refusal has to
      // come as a settings error.
      EXPECT_EQ(e.key(), c.key) << e.what();
    }
  }
}

}  // namespace
}  // namespace varok::match_lines
