// The walk's settings from a mini-games document of the test's own: every value, the names made
// from the folder, the defaults of absent values, and the values the walk cannot run with.
#include "minigames/walk/WalkSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Core/MiniGamesXml.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/TempFolder.h"

namespace varok::walk {
namespace {

// Wraps the body in the root element. The outer element of the body is the section whose name the
// test then passes to WalkSettings.
gleam::XmlAttributesReader Document(const testing_support::TempFolder& folder, const std::string& body) {
  std::ofstream(folder / "mini_games.xml") << "<mini_games>" << body << "</mini_games>";
  gleam::XmlAttributesReader reader;
  reader.load(folder / "mini_games.xml");
  return reader;
}

// Nearly every attribute gets a value different from the one an absent attribute would give, so a
// value that is skipped or read from the wrong element shows up.
TEST(WalkSettingsTest, ReadsEveryValue) {
  testing_support::TempFolder folder;
  const gleam::XmlAttributesReader reader = Document(
      folder,
      "<loft graphics_dir=\"data/walk1\">"
      "<hero_speed_params speed_max_abs=\"150\" acceleration_abs=\"1\" back_acceleration_abs=\"2\" "
      "rotation_speed_abs=\"6.5\"/>"
      "<enemy_speed_params speed_max_abs=\"60\" rotation_speed_abs=\"3\"/>"
      "<enemy turn_to_hero_radius=\"120\" turn_to_hero_speed=\"2.5\"/>"
      "<hero_start position=\"100.5;600\" angle=\"-1.5\"/>"
      "<hero_finish position=\"900;120\" radius=\"30\" animation_play_time=\"1.2\"/></loft>");
  // The section name picks the element below the root; the callback returns a fixed point, so the
  // later call can be told from a default.
  WalkSettings s(reader, "loft", [] { return math::Point2<int>{7, 8}; });
  EXPECT_EQ(s.graphics_dir, "data/walk1");
  EXPECT_EQ(s.hero_speed_params.speed_max_abs, 150.0f);
  EXPECT_EQ(s.hero_speed_params.acceleration_abs, 1.0f);
  EXPECT_EQ(s.hero_speed_params.back_acceleration_abs, 2.0f);
  EXPECT_EQ(s.hero_speed_params.rotation_speed_abs, 6.5f);
  EXPECT_EQ(s.enemy_speed_params.speed_max_abs, 60.0f);
  // The enemy element is present but lacks this attribute: it reads zero and does not borrow the
  // hero's 1.
  EXPECT_EQ(s.enemy_speed_params.acceleration_abs, 0.0f);
  EXPECT_EQ(s.enemy_turn_to_hero_radius, 120.0f);
  EXPECT_EQ(s.enemy_turn_to_hero_speed, 2.5f);
  // A position is written as two numbers parted by a semicolon, and fractions are kept.
  EXPECT_EQ(s.hero_start_position, (math::Vector2<float>{100.5f, 600}));
  EXPECT_EQ(s.hero_start_angle, -1.5f);
  EXPECT_EQ(s.hero_finish_position, (math::Vector2<float>{900, 120}));
  EXPECT_EQ(s.hero_finish_radius, 30.0f);
  EXPECT_EQ(s.hero_finish_animation_play_time, 1.2f);
  // An assertion that stops the test, because the next line calls the function and an empty one
  // cannot be called.
  ASSERT_TRUE(s.mouse_position);
  EXPECT_EQ(s.mouse_position().x, 7);
  // Each name is the folder, a slash and a fixed word. Only the strings are compared, so no such
  // files have to exist.
  const struct {
    std::string got, want;
  } names[] = {
      {s.background_image_name(), "data/walk1/background"}, {s.obstacles_file(), "data/walk1/obstacles.dat"},
      {s.enemies_file(), "data/walk1/enemies.dat"},         {s.hero_image_name(), "data/walk1/hero"},
      {s.enemy_image_name(), "data/walk1/enemy"},           {s.vision_sector_image_name(), "data/walk1/vision_sector"},
      {s.finish_image_name(), "data/walk1/finish"},
  };
  for (const auto& n : names) EXPECT_EQ(n.got, n.want);
}

// An empty section is accepted: nothing in it is mandatory, and a null mouse callback does not
// stop construction either.
TEST(WalkSettingsTest, AbsentValuesReadZero) {
  testing_support::TempFolder folder;
  const gleam::XmlAttributesReader reader = Document(folder, "<loft/>");
  WalkSettings s(reader, "loft", nullptr);
  EXPECT_EQ(s.hero_start_angle, 0.0f) << "the hero faces +x";
  EXPECT_EQ(s.hero_finish_radius, 0.0f);
  EXPECT_EQ(s.hero_start_position, (math::Vector2<float>{0, 0}));
  EXPECT_EQ(s.graphics_dir, "");
  EXPECT_FALSE(s.seen_sends_back) << "being seen changes nothing";
  EXPECT_FALSE(s.has_seen_text);
  // The exception among the numbers here: an absent show time gives 2, not zero.
  EXPECT_EQ(s.seen_show_time, 2.0f);
}

// Only the hero_seen element is given, so its values are shown to be read without the rest of the
// room.
TEST(WalkSettingsTest, ASeenHeroSentBackWithItsSign) {
  testing_support::TempFolder folder;
  const gleam::XmlAttributesReader reader = Document(
      folder,
      "<loft><hero_seen back_to_start=\"1\" show_time=\"1.5\" lang_xml_path=\"menu/loft/seen\">"
      "<text font_id=\"F\" color=\"255;170;150\" position=\"200;10\" dimensions=\"600;40\"/></hero_seen></loft>");
  WalkSettings s(reader, "loft", nullptr);
  EXPECT_TRUE(s.seen_sends_back);
  // Differs from the default of 2, which proves that the attribute was read.
  EXPECT_EQ(s.seen_show_time, 1.5f);
  EXPECT_EQ(s.seen_lang_key, "menu/loft/seen");
  // The flag follows the presence of the text child, and it is checked before the fields of
  // seen_text are read.
  ASSERT_TRUE(s.has_seen_text);
  EXPECT_EQ(s.seen_text.position, (math::Point2<int>{200, 10}));
  EXPECT_EQ(s.seen_text.font_id, "F");
}

// Each body holds one bad attribute and leaves the rest absent, so the reported key can only come
// from that one. Besides negative and far values the cases cover infinities, NaN, huge finite
// numbers and flags other than 0 or 1. NaN needs its own cases because every ordered comparison
// with it is false, so a plain check for being below a minimum would let it through.
TEST(WalkSettingsTest, NegativeSpeedsAndFarPointsAreRefusedWithTheirKey) {
  const struct {
    const char* body;
    // The path from the section down to the attribute, with @ before the attribute name and
    // without the root element.
    const char* key;
  } cases[] = {
      {"<loft><hero_speed_params speed_max_abs=\"-1\"/></loft>", "loft/hero_speed_params/@speed_max_abs"},
      {"<loft><enemy_speed_params rotation_speed_abs=\"-0.5\"/></loft>", "loft/enemy_speed_params/@rotation_speed_abs"},
      {"<loft><enemy turn_to_hero_radius=\"-3\"/></loft>", "loft/enemy/@turn_to_hero_radius"},
      {"<loft><enemy turn_to_hero_speed=\"-3\"/></loft>", "loft/enemy/@turn_to_hero_speed"},
      {"<loft><hero_finish radius=\"-10\"/></loft>", "loft/hero_finish/@radius"},
      {"<loft><hero_finish radius=\"inf\"/></loft>", "loft/hero_finish/@radius"},
      {"<loft><hero_start position=\"nan;5\"/></loft>", "loft/hero_start/@position"},
      {"<loft><hero_finish position=\"5;1e30\"/></loft>", "loft/hero_finish/@position"},
      {"<loft><hero_start angle=\"inf\"/></loft>", "loft/hero_start/@angle"},
      // A room is one screen: far points let the hero through walls.
      {"<loft><hero_start position=\"8192;5\"/></loft>", "loft/hero_start/@position"},
      {"<loft><hero_finish position=\"5;-4097\"/></loft>", "loft/hero_finish/@position"},
      {"<loft><hero_speed_params speed_max_abs=\"1e30\"/></loft>", "loft/hero_speed_params/@speed_max_abs"},
      {"<loft><hero_speed_params acceleration_abs=\"-2\"/></loft>", "loft/hero_speed_params/@acceleration_abs"},
      {"<loft><enemy_speed_params back_acceleration_abs=\"nan\"/></loft>",
       "loft/enemy_speed_params/@back_acceleration_abs"},
      {"<loft><hero_finish animation_play_time=\"1e9\"/></loft>", "loft/hero_finish/@animation_play_time"},
      {"<loft><hero_seen back_to_start=\"2\"/></loft>", "loft/hero_seen/@back_to_start"},
      {"<loft><hero_seen back_to_start=\"yes\"/></loft>", "loft/hero_seen/@back_to_start"},
      {"<loft><hero_seen show_time=\"-1\"/></loft>", "loft/hero_seen/@show_time"},
  };
  for (const auto& c : cases) {
    // Some keys occur in two cases, such as the finish radius with -10 and with inf, so the trace
    // narrows a failure to the key and not always to one body.
    SCOPED_TRACE(c.key);
    // A new folder for each case, since Document uses the same file name every time.
    testing_support::TempFolder folder;
    const gleam::XmlAttributesReader reader = Document(folder, c.body);
    try {
      // The refusal has to come from the constructor itself; no value is read afterwards.
      WalkSettings s(reader, "loft", nullptr);
      // Reached only when nothing was thrown. It records a failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const game::gui::MiniGameSettingsError& e) {
      // Only the settings error is caught, so an exception of another type ends the test as a
      // failure. Comparing the key also catches a refusal that blames the wrong attribute.
      EXPECT_EQ(e.key(), c.key);
    }
  }
}

}  // namespace
}  // namespace varok::walk
