/*
 * Checks how a text's font, colour, position and size are read from a settings element and handed
 * to a text spot. Each test writes a small game.xml, loads it with XmlAttributesReader and reads
 * TextParams by the element's name. A missing colour is logged and reading goes on, while a number
 * out of range or an unknown font throws MiniGameSettingsError with the key at fault. The font is
 * looked up in the skin when the params are applied, so reading alone does not find out that it is
 * absent.
 */
#include "Core/TextParams.h"

#include "Core/MiniGamesXml.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/ScreenTestApp.h"
#include "support/SpotTestFont.h"
#include "support/TempFolder.h"
#include "varok/LogTestSupport.h"

namespace varok::game::gui {
namespace {

using logic::test::LogCapture;

TEST(TextParamsTest, ReadFromTheSettingsAndGivenToASpot) {
  testing_support::TempFolder folder;
  const std::string file = folder / "game.xml";
  varok::test::write_text(file,
                          "<game><title font_id=\"big\" color=\"200;100;50\" position=\"30;40\" dimensions=\"300;60\"/>"
                          "<plain font_id=\"big\" position=\"1;2\" dimensions=\"3;4\"/></game>");
  gleam::XmlAttributesReader reader;
  ASSERT_TRUE(reader.load(file));
  // Opened after the load, so that the counts cover reading the params alone.
  LogCapture log;
  TextParams title;
  title.read(reader, "title");
  EXPECT_EQ(title.font_id, "big");
  // The text gives three numbers; the alpha of 255 is filled in by the reading.
  EXPECT_EQ(title.color, Gleam::Color(200, 100, 50, 255));
  EXPECT_EQ(title.position, (math::Point2<int>{30, 40}));
  EXPECT_EQ(title.dimensions, (math::Dimensions2{300, 60}));
  EXPECT_EQ(log.count("EXPECT"), 0);

  TextParams plain;
  // A colour unlike the default, to show that reading overwrites it even when the attribute is
  // missing.
  plain.color = Gleam::Color(1, 2, 3, 4);
  plain.read(reader, "plain");
  EXPECT_EQ(plain.color, Gleam::Color(0, 0, 0, 255)) << "no colour reads opaque black";
  EXPECT_EQ(log.count("EXPECT: Not exists value for: plain/@color"), 1);
  EXPECT_EQ(log.count("EXPECT"), 1);

  testing_support::TestSkin skin;
  testing_support::SpotTestFont font;
  // The spot will hold this font's address. The font is declared before the spot and so outlives
  // it.
  skin.fonts["big"] = &font;
  gleam::TextSpot spot;
  spot.set_text(u"abc");
  TextParams::apply_to_spot(spot, title);
  EXPECT_EQ(spot.position(), (math::Point2<int>{30, 40}));
  EXPECT_EQ(spot.dimensions(), (math::Dimensions2{300, 60}));
  EXPECT_EQ(spot.color(), Gleam::Color(200, 100, 50, 255));
  EXPECT_EQ(spot.font(), &font);
  // Centred lines: the three letters sit in the middle of the 300 pixels.
  font.paint = false;
  Gleam::MemoryImage canvas{nullptr};
  // Large enough for the whole box, which spans 30 to 330 across and 40 to 100 down.
  canvas.CreateBlank(400, 120);
  Gleam::Graphics g(&canvas);
  spot.draw(g);
  ASSERT_FALSE(font.drawn.empty());
  // The three letters take 30 pixels together, which leaves 270 of the 300, half on each side: the
  // first letter starts at 30 + 135 = 165.
  EXPECT_EQ(font.drawn.front().x, 30 + (300 - 30) / 2);
}

// Each number at its ends is taken, one past is a settings error naming the key; the box, place and
// size together, lies in the window.
TEST(TextParamsTest, NumbersHaveBothEnds) {
  struct Case {
    const char* color;
    const char* position;
    const char* dimensions;
    const char* refused_key;  // nullptr: read
  };
  // A box that sticks out is blamed on its position even if each number is within its own ends: 1
  // + 1024 passes 1024, and 760 + 9 passes 768. An empty box in the far corner, 1024;768, still
  // fits. 2147483648 is one more than a 32-bit int holds and must be refused, not wrapped.
  const Case cases[] = {
      {"0;0;0", "0;0", "0;0", nullptr},
      {"255;255;255", "0;0", "1024;768", nullptr},
      {"0;0;0", "1024;768", "0;0", nullptr},
      {"0;0;0", "1;0", "1024;768", "t/@position"},
      {"0;0;0", "-1;0", "1;1", "t/@position"},
      {"0;0;0", "0;760", "1;9", "t/@position"},
      {"-1;0;0", "0;0", "1;1", "t/@color"},
      {"0;0;256", "0;0", "1;1", "t/@color"},
      {"0;0;0", "-1025;0", "1;1", "t/@position"},
      {"0;0;0", "0;1025", "1;1", "t/@position"},
      {"0;0;0", "0;2147483648", "1;1", "t/@position"},
      {"0;0;0", "0;0", "-1;1", "t/@dimensions"},
      {"0;0;0", "0;0", "1;1025", "t/@dimensions"},
  };
  testing_support::TempFolder folder;
  for (const Case& c : cases) {
    const std::string file = folder / "game.xml";
    varok::test::write_text(file, std::string("<game><t font_id=\"f\" color=\"") + c.color + "\" position=\"" +
                                      c.position + "\" dimensions=\"" + c.dimensions + "\"/></game>");
    gleam::XmlAttributesReader reader;
    ASSERT_TRUE(reader.load(file));
    TextParams params;
    const std::string where = std::string(c.color) + " " + c.position + " " + c.dimensions;
    if (c.refused_key == nullptr) {
      EXPECT_NO_THROW(params.read(reader, "t")) << where;
      continue;
    }
    try {
      params.read(reader, "t");
      // Reached when nothing was thrown. The failure is noted and the remaining rows still run.
      ADD_FAILURE() << "taken: " << where;
    } catch (const MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), c.refused_key) << where;
    }
  }
}

// A font the settings name and the skin lacks refuses the settings under the font's key, as the
// screen refuses every board it cannot show.
TEST(TextParamsTest, AMissingFontRefusesTheSettingsUnderItsKey) {
  testing_support::TempFolder folder;
  const std::string file = folder / "game.xml";
  varok::test::write_text(file, "<game><title font_id=\"absent\" color=\"1;2;3\" position=\"1;2\" dimensions=\"3;4\"/></game>");
  gleam::XmlAttributesReader reader;
  ASSERT_TRUE(reader.load(file));
  TextParams params;
  // Kept outside the try, so that an error thrown while reading fails the test and is not taken
  // for the expected one.
  params.read(reader, "title");
  testing_support::TestSkin skin;
  gleam::TextSpot spot;
  try {
    TextParams::apply_to_spot(spot, params);
    ADD_FAILURE() << "no error";
  } catch (const MiniGameSettingsError& e) {
    // The spot and the params are all that is passed in, so the params must remember which element
    // they were read from.
    EXPECT_EQ(e.key(), "title/@font_id");
    EXPECT_EQ(e.value(), "absent");
  }
}

}  // namespace
}  // namespace varok::game::gui
