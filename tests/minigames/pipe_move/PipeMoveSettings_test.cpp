// The pipe move's settings read from a mini-games document of the test's own: every key of the
// entry, the creation zones up to the first gap, and the values the game cannot run with.
#include "minigames/pipe_move/PipeMoveSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Core/MiniGamesXml.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/TempFolder.h"

namespace varok::pipe_move {
namespace {

// Writes the entry inside the root element and reads it back from disk. The stream is a temporary,
// so the file is flushed and closed at the end of that statement, before the reader opens it.
gleam::XmlAttributesReader MoveDocument(const testing_support::TempFolder& folder, const std::string& body) {
  std::ofstream(folder / "mini_games.xml") << "<mini_games>" << body << "</mini_games>";
  gleam::XmlAttributesReader reader;
  reader.load(folder / "mini_games.xml");
  return reader;
}

// A complete entry that the settings accept once ZONES is replaced by at least one whole zone. Its
// numeric settings carry different values, so a key read into the wrong field shows up.
const char* const kEntry =
    "<cellar graphics_dir=\"data/pm\" visible_pixel_alpha=\"12\" attach_radius=\"30\" attaching_time=\"0.75\" "
    "attaching_animation_play_time=\"0.4\" attaching_animation_image_path=\"data/pm/spark\" "
    "pipe_relative_path=\"pipe.png\" cutting_mask_relative_path=\"cut.png\" marking_mask_relative_path=\"mark.png\" "
    "element_shadow_alpha=\"33\" leak_spots_per_sec=\"20\" leak_spot_play_time=\"1.5\" "
    "leak_spot_speed_interval=\"40;90.5\" leak_image_path=\"data/pm/drop\">"
    "<element down_shadow_shift=\"2;3\" up_shadow_shift=\"-6;9.9\" detach_radius=\"25\" up_scale=\"1.1\" "
    "color_change_time=\"0.5\" not_attached_color=\"255;0;0\" connected_with_begin_color=\"1;2;3\" "
    "connected_with_end_color=\"4;5;6\" connected_with_begin_and_end_color=\"7;8;9\">"
    "<shift_mover_params accel_abs=\"100\" speed_max_abs=\"200\" back_accel_abs=\"300\"/></element>"
    "ZONES</cellar>";

// Puts the zones in, then changes one piece of text. Only the first match of `from` is replaced,
// so callers include the value: accel_abs="100" cannot hit back_accel_abs="300". An empty `to`
// removes the attribute, and a `from` that does not occur makes replace throw std::out_of_range,
// so a misspelt case cannot pass unnoticed.
std::string Entry(const std::string& zones, const std::string& from = "", const std::string& to = "") {
  std::string text = kEntry;
  text.replace(text.find("ZONES"), 5, zones);
  if (!from.empty()) text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(PipeMoveSettingsTest, ReadsEveryKeyAndTheZonesUpToTheFirstGap) {
  testing_support::TempFolder folder;
  // Zone 2 is never reached: zone 1 is missing.
  const auto reader = MoveDocument(folder, Entry("<elements_creation_zone_0 position=\"10;20\" dimensions=\"100;50\"/>"
                                                 "<elements_creation_zone_2 position=\"0;0\" dimensions=\"5;5\"/>"));
  PipeMoveSettings s;
  // The name picks the entry below the root and also begins the key of an error, as in
  // "cellar/@attaching_time".
  s.read(reader, "cellar");
  EXPECT_EQ(s.graphics_dir, "data/pm");
  EXPECT_EQ(s.visible_pixel_alpha, 12u);
  EXPECT_EQ(s.attach_radius, 30u);
  EXPECT_FLOAT_EQ(s.attaching_time, 0.75f);
  EXPECT_FLOAT_EQ(s.attaching_animation_play_time, 0.4f);
  EXPECT_EQ(s.attaching_animation_image_path, "data/pm/spark");
  EXPECT_EQ(s.down_shadow_shift, (Point2I{2, 3}));
  // The shift is kept in whole pixels and the fraction is cut, not rounded: 9.9 becomes 9.
  EXPECT_EQ(s.up_shadow_shift, (Point2I{-6, 9}));
  EXPECT_EQ(s.pipe_relative_path, "pipe.png");
  EXPECT_EQ(s.cutting_mask_relative_path, "cut.png");
  EXPECT_EQ(s.marking_mask_relative_path, "mark.png");
  EXPECT_EQ(s.element_shadow_alpha, 33);
  EXPECT_FLOAT_EQ(s.leak_spots_per_sec, 20);
  EXPECT_FLOAT_EQ(s.leak_spot_play_time, 1.5f);
  EXPECT_FLOAT_EQ(s.leak_spot_speed_interval.x, 40);
  EXPECT_FLOAT_EQ(s.leak_spot_speed_interval.y, 90.5f);
  EXPECT_EQ(s.leak_image_path, "data/pm/drop");
  EXPECT_EQ(s.shift_mover_params, (game::lib::Mover1DParams{100, 200, 300}));
  EXPECT_EQ(s.detach_radius, 25);
  EXPECT_FLOAT_EQ(s.up_scale, 1.1f);
  EXPECT_FLOAT_EQ(s.color_change_time, 0.5f);
  EXPECT_EQ(s.not_attached_color, Gleam::Color(255, 0, 0, 255)) << "three channels are opaque";
  EXPECT_EQ(s.connected_with_begin_color, Gleam::Color(1, 2, 3, 255));
  EXPECT_EQ(s.connected_with_end_color, Gleam::Color(4, 5, 6, 255));
  EXPECT_EQ(s.connected_with_begin_and_end_color, Gleam::Color(7, 8, 9, 255));
  // Zones are counted up from 0 and reading stops at the first number that is missing, so zone 2
  // is left out although it is complete.
  ASSERT_EQ(s.elements_creation_zones.members().size(), 1u);
  const auto* box = dynamic_cast<const ZoneBox*>(s.elements_creation_zones.members()[0].get());
  ASSERT_NE(box, nullptr);
  // The document gives a corner and a size, the rectangle holds two corners: 10 + 100 = 110 and 20
  // + 50 = 70.
  EXPECT_EQ(box->rect(), RectF(10, 20, 110, 70));
}

TEST(PipeMoveSettingsTest, ZonesAreReadInOrderUntilOneLacksAnAttribute) {
  testing_support::TempFolder folder;
  // Zone 2 has a position but no dimensions. It ends the list without an error, and the complete
  // zone 3 behind it is not read. Only zone 0 must be there, as the refusals below show.
  const auto reader = MoveDocument(folder, Entry("<elements_creation_zone_0 position=\"0;0\" dimensions=\"10;10\"/>"
                                                 "<elements_creation_zone_1 position=\"20;0\" dimensions=\"10;30\"/>"
                                                 "<elements_creation_zone_2 position=\"50;50\"/>"
                                                 "<elements_creation_zone_3 position=\"0;0\" dimensions=\"1;1\"/>"));
  PipeMoveSettings s;
  s.read(reader, "cellar");
  ASSERT_EQ(s.elements_creation_zones.members().size(), 2u) << "a zone without dimensions ends the list";
  // 10 * 10 for zone 0 and 10 * 30 for zone 1; zone 3 would have added 1.
  EXPECT_FLOAT_EQ(s.elements_creation_zones.area(), 400);
}

TEST(PipeMoveSettingsTest, RefusesWhatTheGameCannotRunWith) {
  // A valid zone for the cases that spoil another key; without it the missing zone would be a
  // second reason to refuse the entry.
  const std::string zone = "<elements_creation_zone_0 position=\"0;0\" dimensions=\"10;10\"/>";
  // Each body has one thing wrong and must be refused under the key of that very attribute,
  // written as the path of elements with @ before the attribute, even when the attribute is
  // absent. Values lie outside the range on one side or the other: an alpha of 256 is one more
  // than a byte holds, and -3 lies below zero. In "40;1e9" only the second half is bad, so both
  // halves of a pair have to be checked, and "1024" has no second half at all.
  const struct {
    std::string body;
    std::string key;
  } cases[] = {
      {Entry(""), "cellar/elements_creation_zone_0/@position"},
      {Entry("<elements_creation_zone_0 dimensions=\"10;10\"/>"), "cellar/elements_creation_zone_0/@position"},
      {Entry(zone, "color_change_time=\"0.5\"", "color_change_time=\"0\""), "cellar/element/@color_change_time"},
      {Entry(zone, "color_change_time=\"0.5\"", "color_change_time=\"-1\""), "cellar/element/@color_change_time"},
      {Entry(zone, "color_change_time=\"0.5\"", ""), "cellar/element/@color_change_time"},
      // A weld that never ends would keep the game busy for ever.
      {Entry(zone, "attaching_time=\"0.75\"", "attaching_time=\"-0.5\""), "cellar/@attaching_time"},
      {Entry(zone, "attaching_time=\"0.75\"", "attaching_time=\"0\""), "cellar/@attaching_time"},
      {Entry(zone, "attaching_time=\"0.75\"", ""), "cellar/@attaching_time"},
      // Zones whose corners would not make a piece's integer corner.
      {Entry("<elements_creation_zone_0 position=\"1e20;0\" dimensions=\"10;10\"/>"),
       "cellar/elements_creation_zone_0/@position"},
      {Entry("<elements_creation_zone_0 position=\"nan;0\" dimensions=\"10;10\"/>"),
       "cellar/elements_creation_zone_0/@position"},
      {Entry(zone + "<elements_creation_zone_1 position=\"0;0\" dimensions=\"10;-200001\"/>"),
       "cellar/elements_creation_zone_1/@dimensions"},
      // Shifts that would never arrive, or run away.
      {Entry(zone, "accel_abs=\"100\"", ""), "cellar/element/shift_mover_params/@accel_abs"},
      {Entry(zone, "speed_max_abs=\"200\"", "speed_max_abs=\"-200\""), "cellar/element/shift_mover_params/@speed_max_abs"},
      {Entry(zone, "back_accel_abs=\"300\"", "back_accel_abs=\"1e30\""),
       "cellar/element/shift_mover_params/@back_accel_abs"},
      // Both ends of the other numbers.
      {Entry(zone, "element_shadow_alpha=\"33\"", "element_shadow_alpha=\"-3\""), "cellar/@element_shadow_alpha"},
      {Entry(zone, "visible_pixel_alpha=\"12\"", "visible_pixel_alpha=\"256\""), "cellar/@visible_pixel_alpha"},
      {Entry(zone, "attach_radius=\"30\"", "attach_radius=\"4000000000\""), "cellar/@attach_radius"},
      {Entry(zone, "leak_spot_play_time=\"1.5\"", "leak_spot_play_time=\"1e9\""), "cellar/@leak_spot_play_time"},
      {Entry(zone, "leak_spots_per_sec=\"20\"", "leak_spots_per_sec=\"1e9\""), "cellar/@leak_spots_per_sec"},
      {Entry(zone, "40;90.5", "40;1e9"), "cellar/@leak_spot_speed_interval"},
      {Entry(zone, "detach_radius=\"25\"", "detach_radius=\"-1\""), "cellar/element/@detach_radius"},
      {Entry(zone, "up_scale=\"1.1\"", "up_scale=\"1e20\""), "cellar/element/@up_scale"},
      {Entry(zone, "up_shadow_shift=\"-6;9.9\"", "up_shadow_shift=\"-6;3000000\""), "cellar/element/@up_shadow_shift"},
      // Texts that are no pair or no colour, which a looser reader took as zeros.
      {Entry(zone, "up_shadow_shift=\"-6;9.9\"", "up_shadow_shift=\"abc\""), "cellar/element/@up_shadow_shift"},
      {Entry(zone, "40;90.5", "1024"), "cellar/@leak_spot_speed_interval"},
      {Entry(zone, "not_attached_color=\"255;0;0\"", "not_attached_color=\"nan;0;0\""),
       "cellar/element/@not_attached_color"},
      {Entry(zone, "not_attached_color=\"255;0;0\"", "not_attached_color=\"2147483647;0;0\""),
       "cellar/element/@not_attached_color"},
  };
  for (const auto& c : cases) {
    // Folder, reader and settings are new for each case, so no value from an earlier one can stand
    // in for a key that is missing here.
    testing_support::TempFolder folder;
    const auto reader = MoveDocument(folder, c.body);
    PipeMoveSettings s;
    try {
      s.read(reader, "cellar");
      // Reached only when read returns without throwing. The failure does not end the test, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.body;
    } catch (const game::gui::MiniGameSettingsError& e) {
      // The key is compared as well as the type, since an entry refused for some other reason
      // would throw the same kind of error. An exception of another type is not caught here and
      // fails the test.
      EXPECT_EQ(e.key(), c.key) << e.what();
    }
  }
}

}  // namespace
}  // namespace varok::pipe_move
