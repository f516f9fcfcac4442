/*
 * Checks how a presentation and a shadow are read from XML attributes and written back, along with
 * the text conversions for pairs and triples of numbers. read() builds a one-element document and
 * loads it; round_trip() writes a record, cuts out its text and loads that again, so both
 * directions are tested against each other. Bad input is handled in two ways. Missing parts and
 * unknown names are logged and replaced by a fallback, while bad booleans and numbers out of range
 * throw an error.
 */
#include "logic/PresentationData.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

#include "logic/LogCapture.h"
#include "logic/XmlDoc.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {
namespace {

using test::LogCapture;
using test::XmlDoc;

// A failed read is reported by EXPECT, which does not stop the test, so the caller still gets the
// record as far as it was filled.
PresentationData read(const std::string& attributes, const std::string& children = "") {
  XmlDoc doc("<p " + attributes + ">" + children + "</p>");
  PresentationData p;
  EXPECT_TRUE(p.read_xml(doc.reader, "p"));
  return p;
}

// Writes the record and reads the written element back.
PresentationData round_trip(const PresentationData& p, std::string* text = nullptr) {
  gleam::xml::XmlNodeReader out;
  auto root = std::make_shared<gleam::xml::Node>("root");
  out.nodes().push_back(root);
  p.write_xml(node_at(*root, "p"));
  const std::string all = out.to_text();
  // Adding 6 skips the length of "<root>". The search relies on root having no attributes, since
  // otherwise the tag would not end right after its name. The wrapper must go because XmlDoc is
  // handed just the p element and the record is read at the path "p".
  const size_t begin = all.find("<root>") + 6;
  const std::string body = all.substr(begin, all.rfind("</root>") - begin);
  if (text) *text = body;
  XmlDoc doc(body);
  PresentationData back;
  EXPECT_TRUE(back.read_xml(doc.reader, "p")) << body;
  return back;
}

TEST(PresentationData, IdFallsBackToTheFileNameAndNoneMeansNoPresentation) {
  EXPECT_EQ(read(R"(file_name="vase.png")").id, StrDup("vase.png"));
  EXPECT_EQ(read(R"(id="v" file_name="vase.png")").id, StrDup("v"));
  // A title alone does not make a presentation: with neither id nor file_name the read returns
  // false. An id without a file name is accepted, but the missing file name is logged.
  XmlDoc doc(R"(<p title_key="x"/>)");
  PresentationData p;
  EXPECT_FALSE(p.read_xml(doc.reader, "p"));
  LogCapture log;
  EXPECT_TRUE(read(R"(id="only")").file_name.empty());
  EXPECT_TRUE(log.has("EXPECT: xml_reader.exists(value_xml_path)"));
}

TEST(PresentationData, DefaultsWhenAttributesAreAbsent) {
  const PresentationData p = read(R"(file_name="a")");
  EXPECT_EQ(p.out_type, presentation_data::out_usual);
  EXPECT_TRUE(p.takeable);
  EXPECT_TRUE(p.animation_looped);
  EXPECT_EQ(p.num_rows, 1u);
  EXPECT_FLOAT_EQ(p.play_time, 1.0f);
  EXPECT_EQ(p.taking_region_type, take_by_image);
  EXPECT_FALSE(p.light_source);
  EXPECT_TRUE(p.keys.empty());
}

TEST(PresentationData, TakingRegionCases) {
  LogCapture log;
  // The region type together with take_by_box="true" gives the image's own box, without a
  // taking_box element and without a complaint about it.
  EXPECT_EQ(read(R"(file_name="a" taking_region_type="take_by_box" take_by_box="true")").taking_region_type,
            take_by_image_box);
  const PresentationData box =
      read(R"(file_name="a" taking_region_type="take_by_box")", R"(<taking_box center_shift="-5;10" size="20;30"/>)");
  // Despite its name, center_shift is the left top corner: the right edge is -5 + 20 = 15 and the
  // bottom edge is 10 + 30 = 40.
  EXPECT_EQ(box.taking_box, (math::Rect2<int>(-5, 10, 15, 40)));
  // An unknown region type is logged and held as 3, and the read goes on.
  EXPECT_EQ(read(R"(file_name="a" taking_region_type="by_magic")").taking_region_type, 3);
  EXPECT_TRUE(log.has("EXPECT: Not exists string = by_magic"));
  read(R"(file_name="a" taking_region_type="take_by_box")");
  EXPECT_TRUE(log.has("EXPECT: xml_reader.exists(center_shift_key) && xml_reader.exists(size_key)"));
  // Edges at the ends of a scene's range are kept; edges far off it (once held at int's limit) are
  // refused with the key.
  const PresentationData edge = read(R"(file_name="a" taking_region_type="take_by_box")",
                                     R"(<taking_box center_shift="4096;-4096" size="4096;0"/>)");
  EXPECT_EQ(edge.taking_box.right, 8192);
  EXPECT_EQ(edge.taking_box.top, -4096);
  // The sum 2147483000 + 2000 would overflow an int. The shift must be refused for its own value,
  // before any edge is computed from it, which is why the error names center_shift and not size.
  XmlDoc huge(R"(<p file_name="a" taking_region_type="take_by_box"><taking_box center_shift="2147483000;0" size="2000;1"/></p>)");
  PresentationData refused;
  try {
    refused.read_xml(huge.reader, "p");
    ADD_FAILURE() << "a shift past the scene's range was taken";
  } catch (const ValueError& e) {
    EXPECT_EQ(e.key(), "p/taking_box/@center_shift");
  }
}

TEST(PresentationData, JunctionPointKeepsFractionsAndIsWrittenUnscaled) {
  PresentationData p = read(R"(file_name="a" junction_point="12.7;3.2")");
  EXPECT_EQ(p.junction_point, (Vector2F{12.7f, 3.2f}));
  std::string text;
  round_trip(p, &text);
  EXPECT_NE(text.find("junction_point=\"12.7; 3.2\""), std::string::npos) << text;

  // A scaled presentation writes the document's value, so saving and reading again scales once.
  PresentationData scaled = read(R"(file_name="a" junction_point="10;5")");
  // Scaling by 2 turns 10;5 into 20;10, but the text still says 10; 5. If the scaled value were
  // written, the second apply_scale below would give 40;20.
  scaled.apply_scale(2.0f);
  EXPECT_EQ(scaled.junction_point, (Vector2F{20, 10}));
  PresentationData back = round_trip(scaled, &text);
  EXPECT_NE(text.find("junction_point=\"10; 5\""), std::string::npos) << text;
  back.apply_scale(2.0f);
  EXPECT_EQ(back.junction_point, (Vector2F{20, 10}));
}

TEST(PresentationData, KeysStopAtTheFirstMissingNumber) {
  // key2 is missing, so key3 is not looked at. Keys in a document have to be numbered without gaps
  // from 0.
  const PresentationData p = read(R"(file_name="a" key0="metal" key1="round" key3="never")");
  EXPECT_EQ(p.keys.size(), 2u);
  EXPECT_FALSE(p.keys.has("never"));
}

TEST(PresentationData, LightSource) {
  LogCapture log;
  const PresentationData p = read(R"(file_name="lamp")", R"(<light_source presentation_id="flame" fire_point="3;4"
      draw_order="below_obj" turn_on_obj_key="fire" turn_off_available="true"/>)");
  ASSERT_TRUE(p.light_source);
  EXPECT_EQ(p.light_source->presentation_id, StrDup("flame"));
  EXPECT_EQ(p.light_source->fire_point, (Vector2F{3, 4}));
  EXPECT_EQ(p.light_source->draw_order, presentation_data::below_obj);
  EXPECT_EQ(p.light_source->turn_on_obj_key, "fire");
  EXPECT_TRUE(p.light_source->turn_off_available);
  // A missing fire_point and an unknown draw_order are each logged, yet the light source is kept,
  // with the order held as 2.
  const PresentationData odd = read(R"(file_name="lamp")", R"(<light_source presentation_id="f" draw_order="inside"/>)");
  EXPECT_EQ(odd.light_source->draw_order, 2);
  EXPECT_TRUE(log.has("EXPECT: xml_reader.exists(fire_point_key)"));
  EXPECT_TRUE(log.has("EXPECT: Not exists string = inside"));
  // Written back, the unknown order is an empty text that reads back as the same value.
  EXPECT_EQ(round_trip(odd).light_source->draw_order, 2);
}

TEST(PresentationData, OutTypes) {
  LogCapture log;
  const PresentationData cyclic =
      read(R"(file_name="a" out_type="cyclic")", R"(<cyclic_out_data cycle_time="2.5" output_size="64;32"/>)");
  EXPECT_FLOAT_EQ(cyclic.cyclic_out_data.cycle_time, 2.5f);
  EXPECT_EQ(cyclic.cyclic_out_data.output_size, (Vector2I{64, 32}));

  // Each animation key becomes a pair of time and value. The darkening speed is not in the
  // document, so the 1.0 below is its default.
  const PresentationData rain = read(R"(file_name="a" out_type="rain")", R"(<rain_data drop_image_path="drop"
      num_per_sec="40" speed_interval="1;2"><darkening_animation_data><key_0 time="0" value="0"/>
      <key_1 time="1" value="0.5"/></darkening_animation_data></rain_data>)");
  EXPECT_EQ(rain.rain_data.drop_image_path, "drop");
  EXPECT_FLOAT_EQ(rain.rain_data.num_per_sec, 40.0f);
  EXPECT_FLOAT_EQ(rain.rain_data.darkening_increasing_decreasing_speed, 1.0f);
  EXPECT_EQ(rain.rain_data.darkening_animation_data, (g::ValueKeys{{0, 0}, {1, 0.5f}}));

  // part_1 has no shift, which ends the list: part_2 is left out too although it has one, and a
  // single part remains.
  const PresentationData compound = read(R"(file_name="a" out_type="compound")", R"(<compound_out_data
      install_parts_in_order="true"><part_0 file_name="p0" shift="1;2"/><part_1 file_name="p1"/>
      <part_2 file_name="p2" shift="0;0"/></compound_out_data>)");
  ASSERT_EQ(compound.compound_out_data.parts.size(), 1u);
  EXPECT_EQ(compound.compound_out_data.parts[0].shift, (Vector2F{1, 2}));
  EXPECT_TRUE(compound.compound_out_data.install_parts_in_order);

  EXPECT_EQ(read(R"(file_name="a" out_type="sparkle")").out_type, presentation_data::out_usual);
  EXPECT_TRUE(log.has("sparkle"));
  // The type is written out even when it is the default, while take_by_box is left out of the text
  // when it does not apply.
  std::string text;
  round_trip(read(R"(file_name="a")"), &text);
  EXPECT_NE(text.find("out_type=\"usual\""), std::string::npos);
  EXPECT_EQ(text.find("take_by_box="), std::string::npos);
}

TEST(PresentationData, EveryFieldSurvivesWriteAndRead) {
  // The values differ from the known defaults, for example takeable false, four rows and a play
  // time of 2. A field that was lost in writing would come back as its default and show up as a
  // difference. A new field needs a value here and a comparison below.
  const PresentationData p = read(
      R"(id="vase_open" file_name="vase.png" title_key="obj/vase" takeable="false" taking_region_type="take_by_box"
         junction_point="1.5;-2" num_rows="4" animation_looped="false" animation_cycles_interval="1;3"
         synchronize_animation_frames_with_obj="clock" additive="true" tip_progress="0.25" play_time="2"
         key0="glass" key1="blue" out_type="compound")",
      R"(<taking_box center_shift="1;2" size="30;40"/><light_source presentation_id="glow" fire_point="5;6"/>
         <compound_out_data><part_0 file_name="a" shift="1;1"/></compound_out_data>)");
  const PresentationData b = round_trip(p);
  EXPECT_EQ(b.id, p.id);
  EXPECT_EQ(b.file_name, p.file_name);
  EXPECT_EQ(b.title_key, p.title_key);
  EXPECT_EQ(b.takeable, p.takeable);
  EXPECT_EQ(b.taking_region_type, p.taking_region_type);
  EXPECT_EQ(b.taking_box, p.taking_box);
  EXPECT_EQ(b.junction_point, p.junction_point);
  EXPECT_EQ(b.num_rows, p.num_rows);
  EXPECT_EQ(b.animation_looped, p.animation_looped);
  EXPECT_EQ(b.animation_cycles_interval, p.animation_cycles_interval);
  EXPECT_EQ(b.synchronize_animation_frames_with_obj, p.synchronize_animation_frames_with_obj);
  EXPECT_EQ(b.additive, p.additive);
  EXPECT_FLOAT_EQ(b.tip_progress, p.tip_progress);
  EXPECT_FLOAT_EQ(b.play_time, p.play_time);
  EXPECT_TRUE(b.keys == p.keys);
  EXPECT_EQ(b.out_type, p.out_type);
  EXPECT_EQ(b.compound_out_data.parts.size(), 1u);
  ASSERT_TRUE(b.light_source);
  EXPECT_EQ(b.light_source->presentation_id, StrDup("glow"));
}

TEST(PresentationData, BadBooleanThrowsTheConversionError) {
  // A boolean has no fallback: unlike an unknown type name, which is logged and replaced, a word
  // that is neither true nor false ends the read with an exception.
  XmlDoc doc(R"(<p file_name="a" takeable="maybe"/>)");
  PresentationData p;
  EXPECT_THROW(p.read_xml(doc.reader, "p"), std::domain_error);
}

TEST(ShadowData, ReadAndWrite) {
  LogCapture log;
  XmlDoc doc(R"(<s file_name="vase_shadow" junction_point="3.5;4"/><t/>)");
  ShadowData s, t;
  s.read_xml(doc.reader, "s");
  EXPECT_EQ(s.name, "vase_shadow");
  EXPECT_EQ(s.junction_point, (Vector2F{3.5f, 4}));
  // The element t has no attributes at all. Its missing name is logged and the read does not
  // throw.
  t.read_xml(doc.reader, "t");
  EXPECT_TRUE(log.has("EXPECT: xml_reader.exists(name_key)"));
  gleam::xml::Node root("root");
  // The caller chooses the element name, so a shadow read from "s" can be written as "obj0".
  s.write_xml(root, "obj0");
  EXPECT_EQ(attribute_text(node_at(root, "obj0"), "junction_point"), "3.5; 4");
  EXPECT_EQ(attribute_text(node_at(root, "obj0"), "file_name"), "vase_shadow");
}

TEST(XmlValues, PairsAndTables) {
  LogCapture log;
  // Parsing stops at the first character that cannot belong to an integer, so 12.7 becomes 12 and
  // -8x becomes -8. Spaces around a number are skipped.
  EXPECT_EQ(string_to_vector2i("12.7;3.2", false), (Vector2I{12, 3}));
  EXPECT_EQ(string_to_vector2i(" 7 ; -8x", false), (Vector2I{7, -8}));
  // The missing second number becomes 0, and the incomplete text is logged.
  EXPECT_EQ(string_to_vector2i("5", true), (Vector2I{5, 0}));
  EXPECT_TRUE(log.has("EXPECT: incorrect string for Vector2I: 5"));
  // Values too large for an int stop at its limits. The lowest int is spelled as a subtraction
  // because 2147483648 without its sign does not fit in an int.
  EXPECT_EQ(string_to_vector2i("99999999999;-99999999999", false), (Vector2I{2147483647, -2147483647 - 1}));
  EXPECT_EQ(string_to_vector2f("1.5;-2e1"), (Vector2F{1.5f, -20.0f}));
  EXPECT_EQ(string_to_vector2f("abc"), (Vector2F{0, 0}));
  // Floats are written with six significant digits, so 1234567 loses its last digit and would read
  // back as 1234570.
  EXPECT_EQ(vector2f_to_string({0.1f, 1234567.0f}), "0.1; 1.23457e+06");
  EXPECT_EQ(vector2i_to_string({-1, 2}), "-1; 2");
  using Ints3 = std::array<int, 3>;
  // Empty or missing parts become 0, text after a number is ignored, and a fourth number is
  // dropped. The first element names its pair type so that the others can be plain braces.
  for (const auto& [text, parts] : {std::pair{"1;2;3", Ints3{1, 2, 3}}, {"255; 128 ;7x", Ints3{255, 128, 7}},
                                    {"4;5", Ints3{4, 5, 0}}, {"9", Ints3{9, 0, 0}}, {"", Ints3{0, 0, 0}},
                                    {";;-6", Ints3{0, 0, -6}}, {"1;2;3;4", Ints3{1, 2, 3}}})
    EXPECT_EQ(string_to_ints3(text), parts) << text;
}

// A presentation's numbers have two ends: at each end the document reads; past it, no number,
// inf or past int it is refused with the key and the document's file.
TEST(PresentationData, NumbersOutsideTheirEndsAreRefusedByKey) {
  const struct {
    const char* attributes;
    const char* children;
    const char* key;  // empty: read
  } cases[] = {
      {R"(num_rows="4096")", "", ""},
      {R"(num_rows="0")", "", "p/@num_rows"},
      {R"(num_rows="4097")", "", "p/@num_rows"},
      {R"(play_time="60")", "", ""},
      {R"(play_time="60.5")", "", "p/@play_time"},
      {R"(play_time="nan")", "", "p/@play_time"},
      {R"(play_time="-1")", "", "p/@play_time"},
      {R"(tip_progress="1")", "", ""},
      {R"(tip_progress="1.5")", "", "p/@tip_progress"},
      {R"(junction_point="-4096;4096")", "", ""},
      {R"(junction_point="1e30;0")", "", "p/@junction_point"},
      {R"(junction_point="0;nan")", "", "p/@junction_point"},
      {R"(animation_cycles_interval="0;3600")", "", ""},
      {R"(animation_cycles_interval="0;inf")", "", "p/@animation_cycles_interval"},
      {R"(animation_cycles_interval="-1;2")", "", "p/@animation_cycles_interval"},
      {R"(taking_region_type="take_by_box")", R"(<taking_box center_shift="0;0" size="4097;1"/>)",
       "p/taking_box/@size"},
      {R"(taking_region_type="take_by_box")", R"(<taking_box center_shift="0;0" size="-1;1"/>)",
       "p/taking_box/@size"},
      {"", R"(<light_source presentation_id="l" fire_point="5000;0"/>)", "p/light_source/@fire_point"},
      {R"(out_type="cyclic")", R"(<cyclic_out_data cycle_time="60" output_size="4096;4096"/>)", ""},
      {R"(out_type="cyclic")", R"(<cyclic_out_data cycle_time="0" output_size="1;1"/>)", ""},
      {R"(out_type="cyclic")", R"(<cyclic_out_data cycle_time="1e-30" output_size="1;1"/>)",
       "p/cyclic_out_data/@cycle_time"},
      {R"(out_type="cyclic")", R"(<cyclic_out_data cycle_time="61" output_size="1;1"/>)",
       "p/cyclic_out_data/@cycle_time"},
      {R"(out_type="cyclic")", R"(<cyclic_out_data cycle_time="1" output_size="1;99999999999"/>)",
       "p/cyclic_out_data/@output_size"},
      {R"(out_type="rain")", R"(<rain_data num_per_sec="1e12"/>)", "p/rain_data/@num_per_sec"},
      {R"(out_type="rain")", R"(<rain_data speed_interval="0;20001"/>)", "p/rain_data/@speed_interval"},
      {R"(out_type="rain")", R"(<rain_data drop_landing_animation_time="1e30"/>)",
       "p/rain_data/@drop_landing_animation_time"},
      {R"(out_type="compound")", R"(<compound_out_data><part_0 file_name="a" shift="0;-5000"/></compound_out_data>)",
       "p/compound_out_data/part_0/@shift"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.attributes) + " " + c.children);
    // The file name is added to each row because without it or an id the read would return false
    // before the number under test mattered.
    XmlDoc doc(std::string("<p file_name=\"a\" ") + c.attributes + ">" + c.children + "</p>");
    PresentationData p;
    LogCapture log;
    try {
      EXPECT_TRUE(p.read_xml(doc.reader, "p"));
      // Reached just when nothing was thrown, so a row that names a key fails here if its number
      // was accepted.
      EXPECT_EQ(std::string(c.key), "");
    } catch (const std::domain_error& e) {
      // Outside its range (ValueError) or no number at all: either names the key and the file.
      const std::string what = e.what();
      EXPECT_NE(std::string(c.key), "") << what;
      // The added space makes the key match to its end, so a longer attribute name that merely
      // begins the same way does not count.
      EXPECT_NE(what.find(std::string(c.key) + " "), std::string::npos) << what;
      EXPECT_NE(what.find(doc.reader.path()), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace varok::game::logic
