#include "minigames/puzzle/PuzzleSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/MiniGamesXml.h"
#include "minigames/puzzle/PuzzleFixture.h"

namespace varok::puzzle {
namespace {

using game::gui::MiniGameSettingsError;
using test::document;
using test::jig_element;

TEST(PuzzleSettingsTest, ReadsEveryKeyWithPointsCutTowardZero) {
  const gleam::XmlAttributesReader reader = document(
      jig_element({{"image_pos", "100;50.9"}, {"screen_size", " 640 ; 480.99"}},
                  "<piece><shadow shift=\"-3.7;2\" alpha=\"200\"/>"
                  "<attach distance=\"12\" initial_speed=\"0.5\" acceleration=\"2.25\"/></piece>") +
      "<bare/>");
  PuzzleSettings s;
  s.read(reader, "jig");
  EXPECT_EQ(s.key, "jig");
  EXPECT_EQ(s.image_fname, "jig/picture");
  EXPECT_EQ(s.mask_fname, "jig/mask");
  EXPECT_EQ(s.back_fname, "jig/back");
  EXPECT_EQ(s.image_pos, (Point2I{100, 50}));
  EXPECT_EQ(s.screen_size, (Point2I{640, 480}));
  EXPECT_EQ(s.shadow_shift, (Point2I{-3, 2}));
  EXPECT_EQ(s.shadow_alpha, 200u);
  EXPECT_EQ(s.attach_distance, 12u);
  EXPECT_FLOAT_EQ(s.attach_initial_speed, 0.5f);
  EXPECT_FLOAT_EQ(s.attach_acceleration, 2.25f);
  EXPECT_FALSE(s.on_piece_attached);

  // Points without ";" read their y as 0; an element with only a glide reads 0 and empty texts.
  const gleam::XmlAttributesReader sparse =
      document("<half image_pos=\"7;0\"><piece><attach initial_speed=\"1\"/></piece></half>");
  PuzzleSettings half;
  half.read(sparse, "half");
  EXPECT_EQ(half.image_pos, (Point2I{7, 0}));
  EXPECT_EQ(half.screen_size, (Point2I{0, 0}));
  EXPECT_EQ(half.image_fname, "");
  EXPECT_EQ(half.shadow_alpha, 0u);
  EXPECT_EQ(half.attach_distance, 0u);
}

// Values the game cannot be played with are refused with the key and the text that say where:
// texts that are no number, points past the int range, a shadow past its byte, glides that never
// (or only after a minute) reach their place.
TEST(PuzzleSettingsTest, ValuesTheGameCannotRunWithAreSettingsErrors) {
  const std::string no_glide = "<piece><attach initial_speed=\"0\" acceleration=\"0\"/></piece>";
  const struct {
    std::string element;
    std::string key;
    std::string value;
  } cases[] = {
      {jig_element({}, "<piece><shadow alpha=\"256\"/><attach initial_speed=\"1\"/></piece>"), "jig/piece/shadow/@alpha",
       "256"},
      {jig_element({}, "<piece><shadow alpha=\"-1\"/><attach initial_speed=\"1\"/></piece>"), "jig/piece/shadow/@alpha",
       "-1"},
      {jig_element({}, "<piece><attach distance=\"ten\" initial_speed=\"1\"/></piece>"), "jig/piece/attach/@distance",
       "ten"},
      {jig_element({}, no_glide), "jig/piece/attach/@initial_speed", "0"},
      {jig_element({}, "<piece><attach initial_speed=\"-1\" acceleration=\"5\"/></piece>"),
       "jig/piece/attach/@initial_speed", "-1"},
      {jig_element({}, "<piece><attach initial_speed=\"nan\"/></piece>"), "jig/piece/attach/@initial_speed", "nan"},
      {jig_element({}, "<piece><attach initial_speed=\"1\" acceleration=\"-0.5\"/></piece>"),
       "jig/piece/attach/@acceleration", "-0.5"},
      {jig_element({}, "<piece><attach initial_speed=\"0.01\" acceleration=\"0.0001\"/></piece>"),
       "jig/piece/attach/@initial_speed", "0.01"},
      {jig_element({}, "<piece><attach initial_speed=\"0.09\"/></piece>"), "jig/piece/attach/@initial_speed", "0.09"},
      {jig_element({}, "<piece><attach acceleration=\"inf\"/></piece>"), "jig/piece/attach/@acceleration", "inf"},
      {jig_element({{"image_pos", "3e9;0"}}), "jig/@image_pos", "3e9;0"},
      {jig_element({{"screen_size", "nan;5"}}), "jig/@screen_size", "nan;5"},
      // Pieces scattered past the window's 1024 x 768 could not be reached.
      {jig_element({{"screen_size", "1025;768"}}), "jig/@screen_size", "1025;768"},
      {jig_element({{"screen_size", "1024;769"}}), "jig/@screen_size", "1024;769"},
      {jig_element({{"screen_size", "-1;300"}}), "jig/@screen_size", "-1;300"},
      {jig_element({{"image_pos", "0;5000"}}), "jig/@image_pos", "0;5000"},
      {jig_element({}, "<piece><shadow shift=\"3000000;0\"/><attach initial_speed=\"1\"/></piece>"),
       "jig/piece/shadow/@shift", "3000000;0"},
      {jig_element({}, "<piece><attach distance=\"4294967295\" initial_speed=\"1\"/></piece>"),
       "jig/piece/attach/@distance", "4294967295"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    const gleam::XmlAttributesReader reader = document(c.element);
    PuzzleSettings s;
    try {
      s.read(reader, "jig");
      ADD_FAILURE() << "read";
    } catch (const MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), c.key);
      EXPECT_EQ(e.value(), c.value);
    }
  }
  // The slowest glides still allowed: a second at speed 1, and a speed of 1/10 for the ten
  // seconds a motion may take to come to rest.
  for (const char* piece : {"<piece><attach initial_speed=\"1\"/></piece>", "<piece><attach acceleration=\"2\"/></piece>",
                            "<piece><attach initial_speed=\"0.1\"/></piece>"}) {
    PuzzleSettings s;
    EXPECT_NO_THROW(s.read(document(jig_element({}, piece)), "jig")) << piece;
  }
}

}  // namespace
}  // namespace varok::puzzle
