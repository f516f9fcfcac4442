// Each kind's demo board with one number of its settings moved to each end the settings accept,
// the others as the demo has them, built by the kinds' table as the screen builds it: every
// board accepted is won by the kind's solver within a frame budget, pressing only inside the
// window, and never by clicks that ignore the board. A board the solver cannot win is a settings
// error the kind must refuse. The games run without drawing, on the demo's pictures and texts;
// colours, which only tint what is drawn, keep the demo's.
#include "main/MiniGameKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Core/MiniGamesXml.h"
#include "src/varok/Bounded.h"
#include "src/varok/gleam/Config.h"
#include "support/DemoMiniGames.h"
#include "support/MiniGameOracles.h"
#include "support/TempFolder.h"

namespace {

using testing_support::DemoMiniGame;

// The numbers of a settings text ("12", "230.0; 380.0", "255;190;60") with where each stands.
struct NumberAt {
  // Offset in the whole settings text, not in the part between separators, so that the number can
  // be cut out and replaced in place.
  size_t start = 0;
  // Covers the digits without the blanks around them; a replacement therefore leaves separators
  // and spacing as the demo wrote them.
  size_t length = 0;
  double value = 0;
  // Decided by how the number is written, not by its value: "380" is whole, "380.0" is not. It
  // sets the step, the limit and the stopping rule of the search in AcceptedEnd, and how a tried
  // value is written back.
  bool whole = true;
};

// Splits the text at ';' and ',', trims blanks from each part and parses what is left. It is all
// or nothing: one part that is no number gives an empty list, so a text such as a name or a path
// is never moved. "230.0; 380.0" gives 230 at offset 0 and 380 at offset 7, both 5 long and not
// whole.
std::vector<NumberAt> NumbersOf(const std::string& text) {
  std::vector<NumberAt> numbers;
  size_t at = 0;
  // The bound includes text.size() so that an empty text, or one ending in a separator, takes one
  // more round with an empty part and is turned down below. After the last part, at becomes size +
  // 1 and the loop ends.
  while (at <= text.size()) {
    // With no further separator find_first_of gives npos, which min brings down to the end of the
    // text.
    const size_t end = std::min(text.find_first_of(";,", at), text.size());
    size_t first = at, last = end;
    while (first < last && text[first] == ' ') ++first;
    while (last > first && text[last - 1] == ' ') --last;
    const std::string part = text.substr(first, last - first);
    const std::optional<double> value = varok::parse_number<double>(part);
    // Numbers already collected are dropped too, since a text that is only partly numeric is not a
    // list of settings to move.
    if (!value || part.empty()) return {};
    numbers.push_back({first, last - first, *value, part.find_first_of(".eE") == std::string::npos});
    at = end + 1;
  }
  return numbers;
}

// Writes a tried value in the form the demo uses. A whole number must come out without point or
// exponent, as a stream may write a large double with one; a fraction gets up to nine significant
// digits, so the document holds the rounded text and not the exact double of the search.
std::string NumberText(double v, bool whole) {
  if (whole) return std::to_string(static_cast<long long>(v));
  std::ostringstream out;
  out.precision(9);
  out << v;
  return out.str();
}

// One fixture is built for each demo game, and its tests work on a document in the fixture's own
// folder. Write replaces that document, and Refusal and Play then build from whatever it holds at
// that moment, so a Write has to come before either of them. Write also records which key was
// moved, and Precomputed uses that to choose between the demo's cut pictures and none.
class MiniGameKindsEndsTest : public ::testing::TestWithParam<DemoMiniGame> {
 protected:
  // The unchanged demo is written first, so that the test can cut its pictures and check that it
  // is accepted before any number is moved.
  MiniGameKindsEndsTest() { testing_support::WriteMiniGamesDocument(folder.path(), testing_support::DemoMiniGamesValues()); }
  ~MiniGameKindsEndsTest() override {
    // The configuration is shared by the whole process and outlives the fixture, so the directory
    // is set back for the tests that run after this one. The destructor's body runs before the
    // members go, so the temporary folder is still there at this point.
    varok::gleam::app_config().set<std::string>("levels/@dir", "data/logic/levels");
    varok::game::gui::forget_mini_games_xml();
  }

  // The demo's values with the key's text replaced.
  void Write(const std::string& key, const std::string& text) {
    // Starts from a fresh copy of the demo each time, so changes do not pile up: after any call
    // exactly one key can differ from the demo.
    std::map<std::string, std::string> values = testing_support::DemoMiniGamesValues();
    values[key] = text;
    testing_support::WriteMiniGamesDocument(folder.path(), values);
    // Must follow every change of the document, or Precomputed would hand the demo's pictures to a
    // board whose own cut differs.
    moved = key;
  }

  // The pictures a kind cuts before its screen opens, cut once from the demo's settings: a number
  // the cut does not read leaves them as they were, and cutting them again for each board tried
  // cost most of the test's time.
  std::shared_ptr<varok::gleam::MiniGamePrecomputeDataBase> Precomputed() {
    // A key belongs here when the cutting of the pictures reads it. If a kind's cut comes to read
    // another setting, its key has to be added, or boards with that number moved would be tried
    // with pictures cut for the demo's value.
    static const std::set<std::string> read_by_the_cut = {
        "cellar_pipe_move/@element_shadow_alpha", "pantry_puzzle/@image_pos", "pantry_puzzle/@screen_size",
        "pantry_puzzle/piece/shadow/@alpha", "pantry_places/@items_dist_min"};
    // Null means that no ready pictures are passed on. Before the first Write the moved key is
    // empty, which is not in the set, so the demo board itself uses demo_data.
    return read_by_the_cut.count(moved) != 0 ? nullptr : demo_data;
  }

  // Why the kind refuses the document as it stands; empty when it accepts it. Any error but the
  // settings' fails.
  std::string Refusal() {
    // The board is built only to see whether building throws; the result is dropped at once and
    // nothing is played.
    try {
      testing_support::BuildMiniGame(&skin, GetParam().type, GetParam().key, [] { return varok::math::Point2<int>{}; },
                                     Precomputed());
      return {};
    } catch (const varok::game::gui::MiniGameSettingsError& e) {
      // The report has to hold some text, because Accepted takes an empty answer as consent.
      return e.report();
    } catch (const std::exception& e) {
      // The failure is recorded but not thrown on, and the text returned counts as a refusal, so
      // the search for the end goes on and the remaining numbers are still tried.
      ADD_FAILURE() << "not a settings error: " << e.what();
      return e.what();
    }
  }
  // Costs a full build of the game, which is why the search below keeps the number of tried values
  // small.
  bool Accepted() { return Refusal().empty(); }

  // The end the settings accept of the number moved away from the demo's by `sign`: doubling steps
  // out to the first refusal, then halving between the last accepted and it. The demo's own value
  // when the neighbour is refused; the far limit when nothing is.
  double AcceptedEnd(const std::string& key, const std::string& text, const NumberAt& n, int sign) {
    // Puts v in place of this one number and keeps the rest of the text, so in "230.0; 380.0" the
    // second number stays as it is while the first moves. Each call rewrites the document, and the
    // last value tried stays in it.
    const auto accepted = [&](double v) {
      Write(key, text.substr(0, n.start) + NumberText(v, n.whole) + text.substr(n.start + n.length));
      return Accepted();
    };
    // The whole limit is the largest 32-bit signed integer, applied with either sign.
    const double limit = n.whole ? 2147483647.0 : 1e9;
    // From here on good is a value known to be accepted. The demo's own value may start it because
    // the test has asserted that the demo board is not refused.
    double good = n.value;
    // A fraction starts with a hundredth of its value, so 230.0 first tries 2.3 to either side.
    // The floor of 0.001 lets a value of zero move at all.
    double step = n.whole ? 1.0 : std::max(std::fabs(n.value) * 0.01, 0.001);
    double bad = n.value + sign * step;
    while (accepted(bad)) {
      good = bad;
      // The limit itself was accepted, so there is no refusal to close in on. Without this return
      // the clamp below would offer the same value for ever.
      if (std::fabs(bad) >= limit) return good;
      // The distance from the demo's value grows fourfold each round: from 12 upwards the values
      // tried are 13, 16, 28 and 76. An accepted range that ends and begins again between two of
      // these goes unnoticed.
      step *= 4;
      bad = std::clamp(n.value + sign * step, -limit, limit);
    }
    // good is accepted and bad refused throughout, and the middle replaces whichever it agrees
    // with. If 12 may rise to 20, the steps leave 16 and 28; then 22 is refused, 19 and 20 are
    // accepted, 21 is refused, and 20 is returned. Forty rounds are enough for whole numbers,
    // whose gap is below 2 to the 32nd, and bound the work for fractions.
    for (int i = 0; i < 40; ++i) {
      const double middle = n.whole ? std::trunc((good + bad) / 2) : (good + bad) / 2;
      // Whole neighbours have nothing between them, and truncation would only offer one of the two
      // again. Fractions stop within a ten-thousandth of the accepted value, or 0.0001 when that
      // value is below 1: about 0.023 at 230.
      if (n.whole ? std::fabs(bad - good) <= 1 : std::fabs(bad - good) <= 1e-4 * std::max(1.0, std::fabs(good))) break;
      (accepted(middle) ? good : bad) = middle;
    }
    // Always the accepted side, so the end found can be played even when the true boundary lies
    // slightly beyond it.
    return good;
  }

  // The board of the document as it stands, won by its solver and never by ignoring it.
  void Play(const std::string& what) {
    // An expectation and not an assertion, so one board that fails does not keep the later ends
    // from being played; the text in what tells which board it was.
    EXPECT_EQ(testing_support::HoldToTheOracles(&skin, GetParam().type, GetParam().key, 7, Precomputed()).fault, "")
        << what;
    // Counts boards played, whether or not they passed.
    ++boards;
  }

  testing_support::TempFolder folder;
  testing_support::DemoMiniGameSkin skin;
  // Lets the test tell at its end that it moved something, and did not merely play the demo.
  int boards = 0;
  // The key moved last, and the demo board's cut pictures.
  std::string moved;
  // Null until the test's first line fills it, and kept unchanged afterwards for the boards whose
  // moved key the cut does not read.
  std::shared_ptr<varok::gleam::MiniGamePrecomputeDataBase> demo_data;
};

// For each number of this game's settings the test looks for the accepted end below and above the
// demo's value and plays the board at that end. Numbers are moved one at a time, so two settings
// that are only bad together are not tried here.
TEST_P(MiniGameKindsEndsTest, EveryAcceptedEndIsWonOnlyByPlaying) {
  // Has to be cut while the document is still the demo's, before the first Write.
  demo_data = testing_support::PrecomputeMiniGame(GetParam().type, GetParam().key);
  // Stops the test here on a refusal, since the search takes the demo's value as its accepted
  // starting point.
  ASSERT_EQ(Refusal(), "") << "the demo board itself";
  Play("the demo board");
  for (const auto& [key, text] : testing_support::DemoMiniGamesValues()) {
    // The list holds the settings of all the demo games, so those that do not concern this one are
    // passed over.
    if (!testing_support::DemoKeyOf(GetParam().key, key) || key.ends_with("color")) continue;
    // Empty for a text that is not made of numbers only, and the loop below then does nothing.
    const std::vector<NumberAt> numbers = NumbersOf(text);
    for (size_t i = 0; i < numbers.size(); ++i)
      for (int sign : {-1, 1}) {
        const double end = AcceptedEnd(key, text, numbers[i], sign);
        // Nothing further out was accepted on this side, and the demo's own board has been played
        // already. The exact comparison holds because the search returns the very value it was
        // given when no other was accepted.
        if (end == numbers[i].value) continue;
        // This local holds the new text and hides the fixture's member of the same name, which
        // holds the key and is set by Write.
        const std::string moved =
            text.substr(0, numbers[i].start) + NumberText(end, numbers[i].whole) + text.substr(numbers[i].start + numbers[i].length);
        // Needed although the search has just written documents: the last value it tried may be
        // one that was refused, or not the end it returned.
        Write(key, moved);
        Play(key + " = \"" + moved + "\"");
      }
  }
  // The demo board counts as one, so this fails when the key filter or the search finds no number
  // to move and the test would otherwise pass without having tried anything.
  EXPECT_GT(boards, 1);
}

// googletest takes only letters, digits and underscores in such a name, and needs it to be
// different for each instance, so the games' keys must keep to that.
std::string KindName(const ::testing::TestParamInfo<DemoMiniGame>& info) { return info.param.key; }

// The list is asked for when googletest registers the tests, before any fixture exists, so it
// cannot depend on the document a fixture writes.
INSTANTIATE_TEST_SUITE_P(EachKind, MiniGameKindsEndsTest, ::testing::ValuesIn(testing_support::DemoMiniGames()),
                         KindName);

}  // namespace

// Boards that no person can play, each the demo's with one value changed, are refused by the key
// at fault.
class MiniGameKindsRefusalTest : public ::testing::Test {
 protected:
  // Runs also when an assertion leaves the test early, so the shared configuration is set back in
  // that case too.
  ~MiniGameKindsRefusalTest() override {
    varok::gleam::app_config().set<std::string>("levels/@dir", "data/logic/levels");
    varok::game::gui::forget_mini_games_xml();
  }
  testing_support::TempFolder folder;
  testing_support::DemoMiniGameSkin skin;
};

// Each case is built once from the demo with its changes; the test wants a settings error and
// wants it to name the expected key, so a board refused for some other reason fails as well.
TEST_F(MiniGameKindsRefusalTest, UnplayableBoardsNameTheirKey) {
  namespace gui = varok::game::gui;
  const struct {
    const char* what;
    int type;
    const char* game;
    // More than one pair where a single change would not make the board unplayable: the tray is
    // empty only once the number of all three gears is 0.
    std::vector<std::pair<std::string, std::string>> changes;
    // The key the error must name, which need not be the one changed. Rotation cells of 768;768
    // are reported under the board's position, and a turned pipe cell under the connection that it
    // breaks.
    const char* key;
  } cases[] = {
      {"a pipe board off the window", gui::mini_game_pipe, "cellar_pipes", {{"cellar_pipes/board/@pos", "1024;768"}},
       "cellar_pipes/board/@pos"},
      {"a tap facing off the board", gui::mini_game_pipe, "cellar_pipes", {{"cellar_pipes/board/cell_3_4/@situation", "3"}},
       "cellar_pipes/board/need_connect0/@cell1"},
      {"a turn of a minute", gui::mini_game_pipe, "cellar_pipes", {{"pipe/elements/element1/@animation_time", "60"}},
       "pipe/elements/element1/@animation_time"},
      {"a grid larger than its pictures", gui::mini_game_puzzle_rotation, "orchard_rotation",
       {{"orchard_rotation/@board_rows_cols", "3;4"}}, "orchard_rotation/@board_rows_cols"},
      {"a quarter turn of minutes", gui::mini_game_puzzle_rotation, "orchard_rotation",
       {{"orchard_rotation/rotation/@speed_max_abs", "0.001"}}, "orchard_rotation/rotation/@speed_max_abs"},
      {"match lines off the window", gui::mini_game_match_lines, "orchard_match_lines",
       {{"orchard_match_lines/board/@pos", "1024;768"}}, "orchard_match_lines/board/@pos"},
      {"an hour to disappear", gui::mini_game_match_lines, "orchard_match_lines",
       {{"orchard_match_lines/element0/states/disappear/@animation_time", "3600"}},
       "orchard_match_lines/element0/states/disappear/@animation_time"},
      {"a line that crawls", gui::mini_game_match_lines, "orchard_match_lines",
       {{"orchard_match_lines/line/@initial_speed", "0"}, {"orchard_match_lines/line/@acceleration", "0.01"}},
       "orchard_match_lines/line/@acceleration"},
      {"ten thousand runs to win", gui::mini_game_match_lines, "orchard_match_lines",
       {{"orchard_match_lines/@num_consume_for_complete", "10000"}}, "orchard_match_lines/@num_consume_for_complete"},
      {"a jigsaw dropped anywhere lands", gui::mini_game_puzzle, "pantry_puzzle",
       {{"pantry_puzzle/piece/attach/@distance", "1024"}}, "pantry_puzzle/piece/attach/@distance"},
      {"a glide of minutes", gui::mini_game_puzzle, "pantry_puzzle",
       {{"pantry_puzzle/piece/attach/@initial_speed", "0.001"}, {"pantry_puzzle/piece/attach/@acceleration", "0"}},
       "pantry_puzzle/piece/attach/@initial_speed"},
      {"clear pixels that overlap", gui::mini_game_pipe_move, "cellar_pipe_move",
       {{"cellar_pipe_move/@visible_pixel_alpha", "0"}}, "cellar_pipe_move/@visible_pixel_alpha"},
      {"a creation zone off the window", gui::mini_game_pipe_move, "cellar_pipe_move",
       {{"cellar_pipe_move/elements_creation_zone_0/@position", "1100;420"}},
       "cellar_pipe_move/elements_creation_zone_0/@position"},
      {"a roller off the window", gui::mini_game_combination_lock, "attic_lock",
       {{"attic_lock/rollers/roller0/@position", "-1024;380"}}, "attic_lock/rollers/roller0/@position"},
      {"a roller over another", gui::mini_game_combination_lock, "attic_lock",
       {{"attic_lock/rollers/roller1/@position", "440;380"}}, "attic_lock/rollers/roller1/@position"},
      {"every name on one spot", gui::mini_game_associations, "study_associations",
       {{"study_associations/questions/@interval", "0;0"}}, "study_associations/questions/@interval"},
      {"captions a screen's skin does not give", gui::mini_game_associations, "study_associations",
       {{"study_associations/@screen_skin_name", "0"}}, "study_associations/@screen_skin_name"},
      {"a success band past the foul band", gui::mini_game_pick_lock, "twins_pick_lock",
       {{"twins_pick_lock/PickIterations/@angle_valid_threshold", "0.5"}},
       "twins_pick_lock/PickIterations/@angle_valid_threshold"},
      {"a push inside the success band", gui::mini_game_pick_lock, "twins_pick_lock",
       {{"twins_pick_lock/PickIterations/@depth_1", "5"}}, "twins_pick_lock/PickIterations/@depth_1"},
      {"a turn to where the key stands", gui::mini_game_pick_lock, "twins_pick_lock",
       {{"twins_pick_lock/PickIterations/@angle_xoy_0", "4.712389"}}, "twins_pick_lock/PickIterations/@angle_xoy_0"},
      {"a catch of no pixel", gui::mini_game_pick_lock, "twins_pick_lock", {{"twins_pick_lock/@key_catch_dist", "1e-30"}},
       "twins_pick_lock/@key_catch_dist"},
      {"a new target every frame", gui::mini_game_radio, "study_radio",
       {{"study_radio/@wave_dst_change_time_interval", "0;0"}}, "study_radio/@wave_dst_change_time_interval"},
      {"a step below a pixel", gui::mini_game_radio, "study_radio", {{"study_radio/changing_amplitude/@step_abs", "1e-30"}},
       "study_radio/changing_amplitude/@step_abs"},
      {"a click a dash", gui::mini_game_radio, "study_radio", {{"study_radio/@click_short_time", "0.01"}},
       "study_radio/@click_short_time"},
      {"a radio without its texts", gui::mini_game_radio, "study_radio", {{"study_radio/@lang_xml_path", "nan"}},
       "study_radio/@lang_xml_path"},
      {"a line's ends on one point", gui::mini_game_board_recovery, "loft_board",
       {{"loft_board/lines/line0/@end1_position", "356;201"}}, "loft_board/lines/line0/@end1_position"},
      {"a line's end off the window", gui::mini_game_board_recovery, "loft_board",
       {{"loft_board/lines/line0/@end0_position", "-1024;-1024"}}, "loft_board/lines/line0/@end0_position"},
      {"a mark anywhere on the tablet", gui::mini_game_carving, "twins_carving", {{"twins_carving/@error_dist_max", "4096"}},
       "twins_carving/@error_dist_max"},
      {"a tablet off the window", gui::mini_game_carving, "twins_carving", {{"twins_carving/@layers_pos", "1024;184"}},
       "twins_carving/@layers_pos"},
      {"a place anywhere", gui::mini_game_restore_places, "pantry_places", {{"pantry_places/@permissible_error", "4096"}},
       "pantry_places/@permissible_error"},
      {"won by the first round", gui::mini_game_restore_places, "pantry_places",
       {{"pantry_places/@iterations_success_need", "0"}}, "pantry_places/@iterations_success_need"},
      {"a start off the window", gui::mini_game_walk, "loft_walk", {{"loft_walk/hero_start/@position", "-4000;620"}},
       "loft_walk/hero_start/@position"},
      {"a hero that leaps", gui::mini_game_walk, "loft_walk", {{"loft_walk/hero_speed_params/@speed_max_abs", "5000"}},
       "loft_walk/hero_speed_params/@speed_max_abs"},
      {"teeth of no height", gui::mini_game_gears, "attic_gears", {{"attic_gears/gears/tooth/@h", "0"}},
       "attic_gears/gears/tooth/@h"},
      {"an empty tray", gui::mini_game_gears, "attic_gears",
       {{"attic_gears/gears/gear0/@num", "0"}, {"attic_gears/gears/gear1/@num", "0"}, {"attic_gears/gears/gear2/@num", "0"}},
       "attic_gears/gears/gear0/@num"},
      {"a tray far off the window", gui::mini_game_gears, "attic_gears", {{"attic_gears/game_field/@max", "100000; 708"}},
       "attic_gears/game_field/@max"},
      {"an axle reached from everywhere", gui::mini_game_gears, "attic_gears",
       {{"attic_gears/gear_attach/@distance", "400"}}, "attic_gears/gear_attach/@distance"},
      {"a warning in no font", gui::mini_game_walk, "loft_walk", {{"loft_walk/hero_seen/text/@font_id", "0"}},
       "loft_walk/hero_seen/text/@font_id"},
      {"rollers in no font", gui::mini_game_combination_lock, "attic_lock", {{"attic_lock/rollers/@font_id", "0"}},
       "attic_lock/rollers/@font_id"},
      {"a message in no font", gui::mini_game_radio, "study_radio", {{"study_radio/message/@font_id", "0"}},
       "study_radio/message/@font_id"},
      {"a rotation board past the window's edge", gui::mini_game_puzzle_rotation, "orchard_rotation",
       {{"orchard_rotation/@board_pos", "900;156"}}, "orchard_rotation/@board_pos"},
      {"rotation cells that carry the grid past the window", gui::mini_game_puzzle_rotation, "orchard_rotation",
       {{"orchard_rotation/@cell_size", "768;768"}}, "orchard_rotation/@board_pos"},
      {"match lines of more cells than the window holds", gui::mini_game_match_lines, "orchard_match_lines",
       {{"orchard_match_lines/board/@rows_cols", "32;32"}}, "orchard_match_lines/board/@pos"},
      {"a goal off the window, which no way reaches", gui::mini_game_walk, "loft_walk", {{"loft_walk/hero_finish/@position", "4000;4000"}},
       "loft_walk/hero_finish/@position"},
      {"a keyhole at the window's edge", gui::mini_game_pick_lock, "twins_pick_lock",
       {{"twins_pick_lock/@keyhole_pos", "1020;470"}}, "twins_pick_lock/@keyhole_pos"},
      {"a success band of no width", gui::mini_game_pick_lock, "twins_pick_lock",
       {{"twins_pick_lock/PickIterations/@depth_valid_threshold", "1e-30"}},
       "twins_pick_lock/PickIterations/@depth_valid_threshold"},
      {"a box of places past the window's edge", gui::mini_game_restore_places, "pantry_places",
       {{"pantry_places/@items_positions_mask", "none"}, {"pantry_places/items_box/@position", "900;250"}},
       "pantry_places/items_box/@position"},
      {"a carving reach of no pixel", gui::mini_game_carving, "twins_carving", {{"twins_carving/@error_dist_max", "1e-30"}},
       "twins_carving/@error_dist_max"},
      {"an axle reached from nowhere", gui::mini_game_gears, "attic_gears",
       {{"attic_gears/gear_attach/@distance", "1e-30"}}, "attic_gears/gear_attach/@distance"},
      {"answers that crawl", gui::mini_game_associations, "study_associations",
       {{"study_associations/answers/@speed_max_abs", "0.001"}}, "study_associations/answers/@speed_max_abs"},
      {"pipe pieces that crawl home", gui::mini_game_pipe_move, "cellar_pipe_move",
       {{"cellar_pipe_move/element/shift_mover_params/@speed_max_abs", "0.001"}},
       "cellar_pipe_move/element/shift_mover_params/@speed_max_abs"},
  };
  for (const auto& c : cases) {
    // Names the case in every failure below, as all cases share the same lines.
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that no case inherits the changes of the one before.
    std::map<std::string, std::string> values = testing_support::DemoMiniGamesValues();
    for (const auto& [key, value] : c.changes) {
      // operator[] would quietly add a mistyped key and leave the demo's setting as it was. The
      // assertion ends the whole test, so the cases after it do not run.
      ASSERT_TRUE(values.count(key) != 0) << key;
      values[key] = value;
    }
    testing_support::WriteMiniGamesDocument(folder.path(), values);
    try {
      // No ready pictures are passed here, unlike in the test of the ends. An exception of another
      // type is not caught in this loop: it leaves the test, and googletest reports it as a
      // failure.
      testing_support::BuildMiniGame(&skin, c.type, c.game, [] { return varok::math::Point2<int>{}; });
      ADD_FAILURE() << "accepted";
    } catch (const varok::game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), c.key) << e.what();
    }
  }
}
