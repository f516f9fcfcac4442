// The gears settings over documents of the test's own: every value read, the lists ending at
// their gaps, a change of the file taken at the next read, what is refused (named by its key),
// and the points document against its golden text, read back and checked by xmllint.
#include "minigames/Gears/GearsSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/MiniGamesXml.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

namespace varok::gears {
namespace {

// The tests start from this one document and change single snippets of it through replaced(),
// which takes the first match, so the order of elements and attributes matters: gear="1" must
// first turn up in the start element. The cover has a target but no pos_src.
const char* const kBoard = R"(<mini_games>
  <attic_gears gears_images_dir="data/gears" game_field_border="data/gears/border">
    <gears alpha_min="80">
      <tooth h="6" l0="10" l1="4" d="5"/>
      <gear0 image="g10" n="10" num="2"/>
      <gear1 image="g20" n="20" num="1"/>
      <gear2 image="g30" n="30"/>
      <gear3 image="g40" n="40" num="1"/>
    </gears>
    <points point0="100.5; 20" point1="150;200" point2="300;0"/>
    <ends>
      <start point="0" gear="1" speed="1.5"/>
      <finish point="2" gear="0"/>
    </ends>
    <game_field min="700.9; 10" max="900; 740.5"/>
    <gear_attach distance="30" initial_speed="0.5" speed_max="4" acceleration="8" back_acceleration="16"/>
    <gear_shadow_shift free="6; 8" attached="2;3"/>
    <cover pos_dst="0; -600"><move_params accel_abs="1" speed_max_abs="2" back_accel_abs="3"/></cover>
  </attic_gears>
</mini_games>
)";

// Swaps only the first occurrence of from. A snippet that is not in the text records a test
// failure and returns the text unchanged; the second check is needed because string::replace
// throws when given npos.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class GearsSettingsTest : public ::testing::Test {
 protected:
  // Each call overwrites the same file, which is how a test changes settings under an existing
  // object. The stream is a temporary, so it is flushed and closed at the end of its statement,
  // before any reader opens the path.
  std::string Write(const std::string& text) {
    const std::string path = temp / "mini_games.xml";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // A refused document throws out of this call, so the refusal tests wrap it in their try block.
  GearsSettings Read(const std::string& text) { return GearsSettings(Write(text), "attic_gears", {}, {}); }

  // GoogleTest builds a new fixture object for every test, so documents written by one test are
  // not seen through another's fixture.
  testing_support::TempFolder temp;
};

TEST_F(GearsSettingsTest, ReadsEveryValueAndEndsTheListsAtTheirGaps) {
  const GearsSettings s = Read(kBoard);
  EXPECT_EQ(s.gears_images_dir, "data/gears");
  EXPECT_EQ(s.game_field_border, "data/gears/border");
  EXPECT_FLOAT_EQ(s.alpha_min, 80);
  EXPECT_FLOAT_EQ(s.tooth_h, 6);
  EXPECT_FLOAT_EQ(s.tooth_l1, 4);
  // gear2 has no count: the kinds end there, gear3 is never read.
  ASSERT_EQ(s.gear_kinds.size(), 2u);
  EXPECT_EQ(s.gear_kinds[1].image, "g20");
  EXPECT_EQ(s.gear_kinds[1].n, 20u);
  // Runs parallel to gear_kinds: entry i is the num of gear i, so it too stops before gear2.
  EXPECT_EQ(s.gear_nums, (std::vector<unsigned>{2, 1}));
  ASSERT_EQ(s.points.size(), 3u);
  // The document writes this pair with a space after the semicolon and point1 without one; both
  // forms are accepted.
  EXPECT_EQ(s.points[0], (Vector2F{100.5f, 20}));
  EXPECT_EQ(s.points[2], (Vector2F{300, 0}));
  EXPECT_EQ(s.start_point, 0u);
  EXPECT_EQ(s.start_gear, 1u);
  EXPECT_FLOAT_EQ(s.start_speed, 1.5f);
  EXPECT_EQ(s.finish_point, 2u);
  EXPECT_EQ(s.finish_gear, 0u);
  // Corners truncate toward zero.
  EXPECT_EQ(s.field_left, 700);
  EXPECT_EQ(s.field_top, 10);
  EXPECT_EQ(s.field_right, 900);
  EXPECT_EQ(s.field_bottom, 740);
  EXPECT_FLOAT_EQ(s.attach_distance, 30);
  EXPECT_FLOAT_EQ(s.initial_speed, 0.5f);
  EXPECT_FLOAT_EQ(s.speed_max, 4);
  EXPECT_FLOAT_EQ(s.acceleration, 8);
  EXPECT_FLOAT_EQ(s.back_acceleration, 16);
  EXPECT_EQ(s.shadow_shift_free, (Vector2F{6, 8}));
  EXPECT_EQ(s.shadow_shift_attached, (Vector2F{2, 3}));
  // Without pos_src the cover is not configured, whatever else is there.
  EXPECT_FALSE(s.cover_params.inited);
  // 20 teeth of 10 + 5: 300 / 6.2831855 in float.
  EXPECT_EQ(s.base_radius(1), 300.0f / 6.2831855f);
  EXPECT_FLOAT_EQ(s.base_radius(1), 47.746483f);
  // The outer radius adds the tooth's h to the base radius, 47.746483 + 6 here; l0 and d count
  // only through the base radius.
  EXPECT_EQ(s.outer_radius(1), s.base_radius(1) + 6);
}

TEST_F(GearsSettingsTest, ReadsTheCoverWhenItHasItsStart) {
  // With pos_src put in front of the existing attributes, the cover counts as configured. The
  // -34.9 tells truncation from flooring: it must give -34, not -35.
  const GearsSettings s = Read(replaced(kBoard, "<cover ", "<cover pos_src=\"12;-34.9\" "));
  ASSERT_TRUE(s.cover_params.inited);
  EXPECT_EQ(s.cover_params.pos_src, (Point2I{12, -34}));
  EXPECT_EQ(s.cover_params.pos_dst, (Point2I{0, -600}));
  EXPECT_FLOAT_EQ(s.cover_params.move_params.accel_abs, 1);
  EXPECT_FLOAT_EQ(s.cover_params.move_params.speed_max_abs, 2);
  EXPECT_FLOAT_EQ(s.cover_params.move_params.back_accel_abs, 3);
}

TEST_F(GearsSettingsTest, ReadsTheFileAgainEachTime) {
  GearsSettings s = Read(kBoard);
  Write(replaced(kBoard, "speed=\"1.5\"", "speed=\"-2\""));
  // Rewriting the file alone changes nothing in the object; it keeps its values until reread().
  EXPECT_FLOAT_EQ(s.start_speed, 1.5f);
  s.reread();
  EXPECT_FLOAT_EQ(s.start_speed, -2);
  // Still three points, not six: a second read replaces the lists instead of appending to them.
  EXPECT_EQ(s.points.size(), 3u);
}

// One broken document: from is replaced by to in kBoard, and key is the path expected after
// "attic_gears". The name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct Refused {
  const char* name;
  const char* from;
  const char* to;
  const char* key;
};

class GearsSettingsRefusal : public GearsSettingsTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(GearsSettingsRefusal, NamesTheKey) {
  const Refused& r = GetParam();
  try {
    // The constructor itself must throw; if it returns, FAIL() ends the test. An exception of
    // another type is not caught below and fails the test as well.
    Read(replaced(kBoard, r.from, r.to));
    FAIL() << "accepted";
  } catch (const game::gui::MiniGameSettingsError& e) {
    EXPECT_EQ(e.key(), std::string("attic_gears") + r.key) << e.what();
  }
}

// Some values sit just past a limit. Point 3 follows the last index, 2. Gear 2 stands in the
// document but has no num, so only kinds 0 and 1 exist. The tray's right edge 2147483000 fits an
// int by itself, but with the left edge 700 it makes 2147483700, above 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Gears, GearsSettingsRefusal,
    ::testing::Values(Refused{"NoTeeth", "n=\"10\"", "n=\"0\"", "/gears/gear0/@n"},
                      Refused{"StartOnNoPoint", "point=\"0\"", "point=\"3\"", "/ends/start/@point"},
                      Refused{"FinishOnNoPoint", "<finish point=\"2\"", "<finish point=\"7\"", "/ends/finish/@point"},
                      Refused{"StartOfNoGear", "gear=\"1\"", "gear=\"2\"", "/ends/start/@gear"},
                      Refused{"FinishOfNoGear", "gear=\"0\"", "gear=\"9\"", "/ends/finish/@gear"},
                      Refused{"NoBraking", "back_acceleration=\"16\"", "back_acceleration=\"0\"",
                              "/gear_attach/@back_acceleration"},
                      Refused{"NoSpeedingUp", "acceleration=\"8\"", "acceleration=\"0\"",
                              "/gear_attach/@acceleration"},
                      Refused{"NoSpeed", "speed_max=\"4\"", "speed_max=\"0\"", "/gear_attach/@speed_max"},
                      Refused{"NoToothLength", "l0=\"10\"", "l0=\"0\"", "/gears/tooth/@l0"},
                      Refused{"HugeGear", "n=\"20\"", "n=\"20000\"", "/gears/gear1/@n"},
                      Refused{"HugeTray", "num=\"2\"", "num=\"20000\"", "/gears/gear0/@num"},
                      Refused{"NotANumber", "distance=\"30\"", "distance=\"near\"", "/gear_attach/@distance"},
                      Refused{"TrayCornerFarOff", "min=\"700.9; 10\"", "min=\"3e9; 10\"", "/game_field/@min"},
                      Refused{"TrayCornerNotANumber", "max=\"900; 740.5\"", "max=\"900; nan\"",
                              "/game_field/@max"},
                      Refused{"TrayCornersOverflowTheirSum", "max=\"900; 740.5\"", "max=\"2147483000; 740.5\"",
                              "/game_field/@max"},
                      Refused{"OpacityBelowNothing", "alpha_min=\"80\"", "alpha_min=\"-1\"", "/gears/@alpha_min"},
                      Refused{"OpacityBeyondWhole", "alpha_min=\"80\"", "alpha_min=\"3e9\"", "/gears/@alpha_min"},
                      Refused{"ToothTopBeyondThePicture", "l1=\"4\"", "l1=\"1e20\"", "/gears/tooth/@l1"}),
    [](const ::testing::TestParamInfo<Refused>& refused) { return std::string(refused.param.name); });

TEST_F(GearsSettingsTest, UnreadableFileIsASettingsErrorNamingIt) {
  try {
    GearsSettings s(temp / "missing.xml", "attic_gears", {}, {});
    FAIL() << "accepted";
  } catch (const game::gui::MiniGameSettingsError& e) {
    EXPECT_EQ(std::string(e.what()), "Could not load: " + (temp / "missing.xml"));
    // With no document there is no element to name, so the key is the bare game key without a
    // path.
    EXPECT_EQ(e.key(), "attic_gears");
  }
}

// A file that cannot be opened gives an empty string, so it shows up as a failed comparison.
// Binary mode keeps line endings as they are on disk.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// VAROK_TEST_DATA, when set, names the folder that holds gears/; otherwise the data folder is
// found relative to this source file, two levels up.
std::string golden(const std::string& name) {
  const char* data = std::getenv("VAROK_TEST_DATA");
  const std::string here = __FILE__;
  return file_text((data ? std::string(data) : here.substr(0, here.rfind('/')) + "/../../data") + "/gears/" + name);
}

TEST_F(GearsSettingsTest, PointsDocumentMatchesItsGoldenTextAndReadsBackUnderAKey) {
  const GearsSettings s = Read(kBoard);
  // The values cover whole, fractional, very large negative and very small coordinates.
  const std::vector<Vector2F> points = {{100, 200}, {150.5f, 200}, {0.123456f, -3e7f}, {1e-7f, 640}};
  const std::string text = gears_points_document(points, s);
  EXPECT_EQ(text, golden("points.xml"));

  // Pasted under a key, it is a well-formed mini-games document whose points and ends read back;
  // a point off the screen (the third above) is refused when read.
  const auto pasted = [&s](const std::vector<Vector2F>& at) {
    std::string board = kBoard;
    const size_t points_at = board.find("    <points");
    // The 7 is the length of "</ends>", so the cut takes in both the points and the ends, which
    // the generated text supplies together.
    const size_t ends_end = board.find("</ends>") + 7;
    board.replace(points_at, ends_end - points_at, gears_points_document(at, s));
    return board;
  };
  EXPECT_THROW(GearsSettings(Write(pasted(points)), "attic_gears", {}, {}), game::gui::MiniGameSettingsError);
  const std::vector<Vector2F> on_screen = {{100, 200}, {150.5f, 200}, {0.123456f, -300}, {1e-7f, 640}};
  const std::string board = pasted(on_screen);
  const std::string path = Write(board);
  const testing_support::ProgramRun lint = testing_support::XmllintNoout(path);
  ASSERT_NE(lint.exitCode, -1) << "xmllint is missing: install libxml2-utils (scripts/deps.sh)";
  EXPECT_EQ(lint.exitCode, 0) << board;
  const GearsSettings back(path, "attic_gears", {}, {});
  ASSERT_EQ(back.points.size(), on_screen.size());
  for (size_t i = 0; i < on_screen.size(); ++i) {
    // Exact equality on purpose: the text must carry enough digits for 0.123456f and 1e-7f to come
    // back as the same floats.
    EXPECT_EQ(back.points[i].x, on_screen[i].x) << i;
    EXPECT_EQ(back.points[i].y, on_screen[i].y) << i;
  }
  // The ends in the generated text come from s, not from the list of points passed in.
  EXPECT_EQ(back.start_point, s.start_point);
  EXPECT_EQ(back.start_gear, s.start_gear);
  EXPECT_EQ(back.start_speed, s.start_speed);
  EXPECT_EQ(back.finish_point, s.finish_point);
  EXPECT_EQ(back.finish_gear, s.finish_gear);
}

TEST_F(GearsSettingsTest, PointsDocumentGoesToThePerUserFolderWhole) {
  testing_support::UserFolders users(temp);
  gleam::reset_paths();
  gleam::set_path_postfix("Vantorel41/GearsTest");
  const std::string product = gleam::product_path();
  std::filesystem::create_directories(product);
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_TRUE(write_gears_points_document("gears_points.xml", "<points\n/>\n"));
  // The name is appended directly, so product_path() has to end with a separator.
  EXPECT_EQ(file_text(product + "gears_points.xml"), "<points\n/>\n");
  EXPECT_FALSE(std::filesystem::exists(cwd + "/gears_points.xml"));
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(product), std::filesystem::directory_iterator()), 1);
  // Drops the paths set up here, so that later tests in the same process do not go on using this
  // folder.
  gleam::reset_paths();
}

}  // namespace
}  // namespace varok::gears
