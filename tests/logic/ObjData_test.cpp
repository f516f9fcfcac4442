/*
 * Checks how object records and their animated, compound and light-source relatives are read from
 * XML, and how some are written to XML or to a binary stream. Records do not read presentations
 * themselves: read_xml calls a callback with a path and keeps the name it returns, and
 * Presentations stands in for that callback. Numbered elements are read from 0 until one is
 * missing, so a gap hides what follows. Animation lists also pass through a memory buffer, where
 * cut or altered bytes show how a damaged save is handled.
 */
#include "logic/ObjData.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "logic/AnimatedObjData.h"
#include "logic/CompoundObjData.h"
#include "logic/LightSourcePresentationData.h"
#include "logic/LogCapture.h"
#include "logic/PresentationData.h"
#include "logic/XmlDoc.h"
#include "src/varok/Error.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {
namespace {

using test::LogCapture;
using test::XmlDoc;

// A presentation reader that records the paths it was asked for and returns "/@file_name".
struct Presentations {
  std::vector<std::string> asked;
  PresentationReader reader() {
    // The callback points back at this object, so the Presentations must outlive it. An empty name
    // is the answer for an element that is not there, and the records under test take that as the
    // end of a numbered list.
    return [this](const gleam::XmlAttributesReader& r, const std::string& path) {
      asked.push_back(path);
      PresentationData p;
      return p.read_xml(r, path) ? p.id : StrDup();
    };
  }
};

TEST(ObjData, BaseFieldsAndDefaults) {
  XmlDoc doc(R"(<o><state_0><presentation file_name="a"/></state_0></o>
               <p><name value="cup"/><group value="Kitchen"/><item value="true"/><randomable value="1"/>
                  <state_0><presentation file_name="a"/></state_0></p>)");
  Presentations ps;
  StaticObjData o, p;
  o.read_xml(doc.reader, "o", ps.reader());
  EXPECT_TRUE(o.name.empty());
  EXPECT_EQ(o.group, "Others");
  EXPECT_FALSE(o.item);
  EXPECT_FALSE(o.randomable);
  p.read_xml(doc.reader, "p", ps.reader());
  EXPECT_EQ(p.name, StrDup("cup"));
  EXPECT_EQ(p.group, "Kitchen");
  EXPECT_TRUE(p.item);
  EXPECT_TRUE(p.randomable);
  EXPECT_EQ(p.kind, obj_kind_static);
}

// state_3 and reaction_2 are in the document but are not reached, because state_2 and reaction_1
// are missing.
TEST(ObjData, StatesStopAtTheFirstGapAndTheReaderSeesThatPath) {
  XmlDoc doc(R"(<o><name value="x"/><state_0><presentation file_name="a"/>
      <reactions><reaction_0><event type="click"/><action type="set_state" state_index="1"/></reaction_0>
      <reaction_2><event type="click"/><action type="set_state" state_index="0"/></reaction_2></reactions></state_0>
      <state_1><presentation file_name="b"/></state_1><state_3><presentation file_name="d"/></state_3></o>)");
  Presentations ps;
  StaticObjData o;
  o.read_xml(doc.reader, "o", ps.reader());
  ASSERT_EQ(o.states.size(), 2u);
  EXPECT_EQ(o.states[0].reactions.size(), 1u);
  EXPECT_TRUE(o.states[1].reactions.empty());
  // The calls go state_0, state_1, then the miss at state_2 that ends the list, hence index 2. The
  // unnumbered form is asked for last, even though states were found.
  EXPECT_EQ(ps.asked[2], "o/state_2/presentation");
  EXPECT_EQ(ps.asked.back(), "o/presentation");
}

TEST(ObjData, SinglePresentationFormOnlyWithoutNumberedStates) {
  XmlDoc doc(R"(<a><name value="a"/><presentation file_name="one"/></a>
               <b><name value="b"/><state_0><presentation file_name="s0"/></state_0><presentation file_name="one"/></b>)");
  Presentations ps;
  StaticObjData a, b;
  a.read_xml(doc.reader, "a", ps.reader());
  b.read_xml(doc.reader, "b", ps.reader());
  ASSERT_EQ(a.states.size(), 1u);
  EXPECT_EQ(a.states[0].presentation_name, StrDup("one"));
  // The unnumbered presentation becomes a state only when no numbered one was found; b has both,
  // and its state_0 wins.
  ASSERT_EQ(b.states.size(), 1u);
  EXPECT_EQ(b.states[0].presentation_name, StrDup("s0"));
}

TEST(ObjData, PresentationsNamesAreUniqueInOrder) {
  DynamicObjData d;
  d.states = {ObjState{StrDup("p1"), {}}, ObjState{StrDup("p2"), {}}, ObjState{StrDup("p1"), {}}};
  // p2 is added although a state already has it, and p1 is used by two states, yet both are listed
  // once, at their first place, with the states before the added names. The empty name is left
  // out.
  d.add_presentation(StrDup("p3"));
  d.add_presentation(StrDup("p2"));
  d.add_presentation(StrDup());
  EXPECT_EQ(d.presentations_names(), (std::vector<StrDup>{StrDup("p1"), StrDup("p2"), StrDup("p3")}));
}

// These settings are attributes of the record's own element, unlike name and group, which are
// child elements with a value attribute. When they are absent, states_cyclic is true and the child
// condition is off.
TEST(ObjData, DynamicAttributes) {
  XmlDoc doc(R"(<a><name value="door"/></a><b change_state_sound="creak" states_cyclic="false"
               change_state_only_if_no_child="true"><name value="door"/></b>)");
  Presentations ps;
  DynamicObjData a, b;
  a.read_xml(doc.reader, "a", ps.reader());
  b.read_xml(doc.reader, "b", ps.reader());
  EXPECT_TRUE(a.states_cyclic);
  EXPECT_FALSE(a.change_state_only_if_no_child);
  EXPECT_EQ(b.change_state_sound, "creak");
  EXPECT_FALSE(b.states_cyclic);
  EXPECT_TRUE(b.change_state_only_if_no_child);
}

TEST(ObjData, WrittenRecordReadsBackAndStatesGetAReactionsElement) {
  XmlDoc doc(R"(<o><name value="cup"/><group value="Kitchen"/><item value="true"/>
      <state_0><presentation file_name="a"/><reactions><reaction_0><event type="click"/>
      <action type="set_state" state_index="1"/></reaction_0></reactions></state_0>
      <state_1><presentation file_name="b"/></state_1></o>)");
  Presentations ps;
  StaticObjData o;
  o.read_xml(doc.reader, "o", ps.reader());
  gleam::xml::XmlNodeReader out;
  auto root = std::make_shared<gleam::xml::Node>("root");
  out.nodes().push_back(root);
  // The record hands this callback a node and the state's presentation name and leaves the format
  // to it. Writing the name as both id and file lets the fake reader, which returns the id, give
  // the same name back.
  o.write_xml(*root, "obj0", [](gleam::xml::Node& node, StrDup id) {
    PresentationData p;
    p.set_id_and_file(id, id.str());
    p.write_xml(node);
  });
  EXPECT_TRUE(node_at(*root, "obj0/state_1/reactions").children.empty());
  const std::string all = out.to_text();
  const size_t begin = all.find("<root>") + 6;
  XmlDoc back(all.substr(begin, all.rfind("</root>") - begin));
  StaticObjData again;
  again.read_xml(back.reader, "obj0", ps.reader());
  EXPECT_EQ(again.name, o.name);
  EXPECT_EQ(again.group, o.group);
  EXPECT_EQ(again.item, o.item);
  ASSERT_EQ(again.states.size(), 2u);
  EXPECT_EQ(again.states[1].presentation_name, StrDup("b"));
  ASSERT_EQ(again.states[0].reactions.size(), 1u);
  EXPECT_EQ(again.states[0].reactions[0].action.data_as<ObjActionSetState>()->state_index, 1);
}

TEST(ObjData, WritersOfDynamicAndAnimatedRecordsThrowAfterTheBasePart) {
  gleam::xml::Node root("root");
  DynamicObjData d;
  d.name = StrDup("door");
  // The base part is written before the throw, so the tree already holds the name when the
  // exception arrives; a caller must not take the node as untouched.
  EXPECT_THROW(d.write_xml(root, "obj0", {}), varok::Exception);
  EXPECT_EQ(attribute_text(node_at(root, "obj0/name"), "value"), "door");
  AnimatedObjData a;
  EXPECT_THROW(a.write_xml(root, "obj1", {}), varok::Exception);
  LogCapture log;
  CompoundObjData c;
  gleam::xml::Node state_root("root");
  c.states.push_back(ObjState{});
  EXPECT_NO_THROW(c.write_xml(state_root, "obj2", {}));
  EXPECT_TRUE(log.has("EXPECT: M_NOT_IMPLEMENTED;//!!!!"));
  EXPECT_TRUE(log.has("EXPECT: !presentation_name.empty()"));
}

TEST(ObjData, AddStateMakesOneStateOnlyOnce) {
  LogCapture log;
  StaticObjData s;
  s.add_state(StrDup("vase"), StrDup("vase_p"));
  // The second call still renames the record but adds no state: vase_p stays, and the failed
  // states.empty() check is logged.
  s.add_state(StrDup("vase2"), StrDup("other"));
  EXPECT_EQ(s.name, StrDup("vase2"));
  ASSERT_EQ(s.states.size(), 1u);
  EXPECT_EQ(s.states[0].presentation_name, StrDup("vase_p"));
  EXPECT_TRUE(log.has("EXPECT: states.empty()"));
}

TEST(ObjData, ConversionErrorLeavesTheStatesOfTheRecordAsTheyWere) {
  XmlDoc doc(R"(<o><name value="x"/><state_0><presentation file_name="a" takeable="perhaps"/></state_0></o>)");
  StaticObjData o;
  // A state put in beforehand shows whether a failed read touches the record's own list. The text
  // "perhaps" cannot be converted, the exception leaves through the callback, and the old state
  // must still be there with nothing added.
  o.states.push_back(ObjState{StrDup("kept"), {}});
  Presentations ps;
  EXPECT_THROW(o.read_xml(doc.reader, "o", ps.reader()), std::domain_error);
  ASSERT_EQ(o.states.size(), 1u);
  EXPECT_EQ(o.states[0].presentation_name, StrDup("kept"));
}

TEST(AnimatedObjData, StepsLimitationsAndStream) {
  XmlDoc doc(R"(<a><name value="clock"/><state_0><presentation file_name="clock"/></state_0>
      <AnimatedObj><state0 animation_time="1.5" obj_new_name="cuckoo" obj_new_position_delta="4;-2"
        obj_new_limitation="disable_parent"><presentation file_name="c0"/><animation file_name="c0.anim"/></state0>
      <state1><presentation file_name="c1"/></state1><state3><presentation file_name="never"/></state3></AnimatedObj></a>
      <b><name value="b"/><AnimatedObj><state0><animation file_name="x"/></state0></AnimatedObj></b>
      <c><name value="c"/><AnimatedObj><state0 obj_new_limitation="Disable_parent"><presentation file_name="x"/>
      </state0></AnimatedObj></c>)");
  Presentations ps;
  AnimatedObjData a, b, c;
  EXPECT_EQ(a.anims.current, -1);
  a.read_xml(doc.reader, "a", ps.reader());
  // state3 lies beyond the gap at state2 and is not read. In b, state0 has an animation but no
  // presentation, so it does not count as a step. An empty list goes with the index -1; reading
  // steps sets it to 0.
  ASSERT_EQ(a.anims.steps.size(), 2u);
  EXPECT_EQ(a.anims.current, 0);
  EXPECT_EQ(a.anims.steps[0].animation_file, "c0.anim");
  EXPECT_FLOAT_EQ(a.anims.steps[0].animation_time, 1.5f);
  EXPECT_EQ(a.anims.steps[0].obj_new_name, StrDup("cuckoo"));
  EXPECT_EQ(a.anims.steps[0].obj_new_position_delta, (Vector2F{4, -2}));
  EXPECT_EQ(a.anims.steps[0].obj_new_limitation, limitation_disable_parent);
  EXPECT_EQ(a.presentations_names(), (std::vector<StrDup>{StrDup("clock"), StrDup("c0"), StrDup("c1")}));
  b.read_xml(doc.reader, "b", ps.reader());
  EXPECT_TRUE(b.anims.steps.empty());
  try {
    // An unknown limitation ends the read with an exception instead of a log entry, and a
    // difference in case is enough to make it unknown.
    c.read_xml(doc.reader, "c", ps.reader());
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Wrong limitation: Disable_parent");
  }

  AnimList list = a.anims;
  // With two steps the index goes 0, 1 and back to 0; the wrap is checked on the list read back
  // from the stream.
  advance(list);
  EXPECT_EQ(list.current, 1);
  io::MemBuf buffer;
  {
    io::OStream out(&buffer);
    write_anim_list(out, list);
  }
  buffer.pubseekpos(0, std::ios_base::in);
  io::IStream in(&buffer);
  AnimList back;
  // Five stale steps go in first: the read has to replace them, since appending would leave seven
  // and the comparison would fail.
  back.steps.resize(5);
  read_anim_list(in, back);
  EXPECT_EQ(back, list);
  advance(back);
  EXPECT_EQ(back.current, 0);

  // A cut stream keeps the complete steps and the old index.
  const std::string bytes(buffer.data(), buffer.data() + buffer.size() - 10);
  io::MemBuf cut;
  cut.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  cut.pubseekpos(0, std::ios_base::in);
  io::IStream cut_in(&cut);
  // Failures now set the stream's state instead of throwing, so the partly filled list can be
  // examined. The 10 lost bytes leave the second of the two steps incomplete, so one step is kept
  // and current remains at its initial -1.
  cut_in.set_exceptions(0);
  AnimList partial;
  read_anim_list(cut_in, partial);
  EXPECT_EQ(partial.steps.size(), 1u);
  EXPECT_EQ(partial.current, -1);
}

TEST(CompoundObjData, PartsStopAtAMissingItemButItsPresentationWasRead) {
  LogCapture log;
  XmlDoc doc(R"(<c><name value="clock"/><CompoundObj><presentation file_name="whole"/>
      <state0 item_obj_name="hand"><presentation file_name="p_hand"/></state0>
      <state1 item_obj_name="gear"><presentation file_name="p_gear"/></state1>
      <state2><presentation file_name="p_third"/></state2></CompoundObj></c>
      <d><name value="d"/></d>)");
  Presentations ps;
  CompoundObjData c, d;
  c.read_xml(doc.reader, "c", ps.reader());
  EXPECT_EQ(c.compound_presentation, StrDup("whole"));
  ASSERT_EQ(c.parts.size(), 2u);
  EXPECT_EQ(c.parts[1], (CompoundObjPart{StrDup("gear"), StrDup("p_gear")}));
  // The presentation of state2 is asked for before its missing item name ends the list, so its
  // path is recorded although no part is made.
  EXPECT_NE(std::find(ps.asked.begin(), ps.asked.end(), "c/CompoundObj/state2/presentation"), ps.asked.end());
  EXPECT_EQ(c.presentations_names(), (std::vector<StrDup>{StrDup("whole"), StrDup("p_hand"), StrDup("p_gear")}));
  d.read_xml(doc.reader, "d", ps.reader());
  EXPECT_TRUE(log.has("EXPECT: !first_presentation_id.empty()"));
  // The callback is called even for a record with no CompoundObj element, so an empty one throws
  // std::bad_function_call and is not skipped.
  EXPECT_THROW(d.read_xml(doc.reader, "d", PresentationReader()), std::bad_function_call);
}

TEST(LightSourcePresentationData, ShapesAndDefaults) {
  LogCapture log;
  XmlDoc doc(R"(<one id="candle" lighting_image_default="glow"><light_source_animation_0 file_name="flame"/></one>
      <three id="torch" lighting_default_center_pos="3;4">
        <light_source_animation_0 file_name="a" num_rows="2" additive="false" play_time="0.5" junction_point="1;2">
          <lighting_animation><key_0 time="0" value="1"/></lighting_animation></light_source_animation_0>
        <light_source_animation_1 file_name="b"/><light_source_animation_2 file_name="c"/>
        <animations_changing><animation_0 times_min="1" times_max="2"/><animation_1 times_min="3" times_max="4"/>
        </animations_changing></three><none/>)");
  LightSourcePresentationData one, three, none;
  ASSERT_TRUE(one.read_xml(doc.reader, "one"));
  EXPECT_EQ(log.count("EXPECT:"), 0);
  EXPECT_EQ(one.light_source_animations[0].num_rows, 1);
  EXPECT_TRUE(one.light_source_animations[0].additive);
  EXPECT_TRUE(one.lighting_default_center_absent);
  EXPECT_EQ(one.lighting_image_default, "glow");
  ASSERT_TRUE(three.read_xml(doc.reader, "three"));
  // The light with three animations sets off this check once and is still read with all of them;
  // the single one above logged nothing.
  EXPECT_EQ(log.count("EXPECT: (light_source_animations.size() == 1"), 1);
  EXPECT_EQ(three.light_source_animations.size(), 3u);
  EXPECT_EQ(three.animations_changing.size(), 2u);
  EXPECT_FALSE(three.light_source_animations[0].additive);
  EXPECT_EQ(three.light_source_animations[0].lighting_animation, (g::ValueKeys{{0, 1}}));
  EXPECT_FALSE(three.lighting_default_center_absent);
  EXPECT_EQ(three.lighting_default_center_pos, (Vector2F{3, 4}));
  EXPECT_FALSE(none.read_xml(doc.reader, "none"));
}

// An animated object's step time and the new object's shift have two ends in the document and in a
// save: past them the document is refused naming the key, and the save fails as damaged.
TEST(AnimatedObjData, StepTimesAndShiftsHaveTwoEnds) {
  // The ends themselves are read: 60 for the time, 4096 and -4096 for the coordinates. Refused are
  // 60.5, 4097, a negative time, nan and 3e9.
  const struct {
    const char* attributes;
    bool ok;
  } documents[] = {
      {R"(animation_time="60" obj_new_position_delta="4096;-4096")", true},
      {R"(animation_time="60.5")", false},
      {R"(animation_time="-1")", false},
      {R"(obj_new_position_delta="0;4097")", false},
      {R"(obj_new_position_delta="nan;0")", false},
      {R"(obj_new_position_delta="3e9;0")", false},
  };
  for (const auto& c : documents) {
    SCOPED_TRACE(c.attributes);
    XmlDoc doc(std::string(R"(<a><name value="a"/><AnimatedObj><state0 )") + c.attributes +
               R"(><presentation file_name="c0"/></state0></AnimatedObj></a>)");
    Presentations ps;
    AnimatedObjData a;
    try {
      a.read_xml(doc.reader, "a", ps.reader());
      EXPECT_TRUE(c.ok);
    } catch (const ValueError& e) {
      EXPECT_FALSE(c.ok);
      // 20 is the length of a/AnimatedObj/state0. Only this beginning is compared, so one check
      // serves rows that break different attributes.
      EXPECT_EQ(e.key().substr(0, 20), "a/AnimatedObj/state0");
      EXPECT_EQ(e.file(), doc.reader.path());
    }
  }

  AnimList list;
  list.current = 0;
  list.steps.push_back({});
  list.steps.back().animation_time = 1.5f;
  list.steps.back().obj_new_position_delta = {4, -2};
  io::MemBuf buffer;
  {
    io::OStream out(&buffer);
    write_anim_list(out, list);
  }
  const std::string bytes(buffer.data(), buffer.size());
  // Gives the four bytes of a float, lowest first, the order they have in the stream. Shifting
  // makes this independent of the machine's byte order: 1.5 gives 00 00 C0 3F and 4 gives 00 00 80
  // 40, and these patterns are then searched for in the saved bytes.
  auto bits_of = [](float f) {
    const uint32_t w = std::bit_cast<uint32_t>(f);
    std::string b(4, '\0');
    for (size_t i = 0; i < 4; ++i) b[i] = static_cast<char>(w >> (8 * i));
    return b;
  };
  const size_t time_at = bytes.find(bits_of(1.5f)), shift_at = bytes.find(bits_of(4.0f));
  ASSERT_NE(time_at, std::string::npos);
  ASSERT_NE(shift_at, std::string::npos);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each row overwrites one float. shift_at is the x of the shift and shift_at + 4 its y, since a
  // float takes four bytes and the two lie side by side.
  const struct {
    size_t at;
    float value;
    bool ok;
  } saves[] = {{time_at, 60, true},       {time_at, nan, false},      {time_at, 1e30f, false},
               {time_at, -0.5f, false},   {shift_at, -4096, true},    {shift_at + 4, 4097, false},
               {shift_at, nan, false},    {shift_at + 4, 3e9f, false}};
  for (const auto& c : saves) {
    SCOPED_TRACE(testing::Message() << c.at << " " << c.value);
    // A fresh copy for each row keeps the damage to one value, and replacing 4 bytes by 4 leaves
    // the later fields where they were.
    std::string damaged = bytes;
    damaged.replace(c.at, 4, bits_of(c.value));
    io::MemBuf in_buffer;
    in_buffer.sputn(damaged.data(), static_cast<std::streamsize>(damaged.size()));
    in_buffer.pubseekpos(0, std::ios_base::in);
    io::IStream in(&in_buffer);
    in.set_exceptions(0);
    AnimList back;
    read_anim_list(in, back);
    EXPECT_EQ(in.ok(), c.ok);
  }
}

// A light's strip rows, times, places and repeats have two ends in the document.
TEST(LightSourcePresentationData, NumbersOutsideTheirEndsAreRefusedByKey) {
  // The first row holds values that are read: 4096 rows, a time of 60, and 4096 and -4096 for the
  // point. The others break one attribute each and give the exact key expected in the error.
  const struct {
    const char* animation;
    const char* key;  // empty: read
  } cases[] = {
      {R"(num_rows="4096" play_time="60" junction_point="4096;-4096")", ""},
      {R"(num_rows="0")", "l/light_source_animation_0/@num_rows"},
      {R"(play_time="1e30")", "l/light_source_animation_0/@play_time"},
      {R"(junction_point="0;5000")", "l/light_source_animation_0/@junction_point"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.animation);
    XmlDoc doc(std::string(R"(<l id="lamp"><light_source_animation_0 file_name="f" )") + c.animation + "/></l>");
    LightSourcePresentationData light;
    try {
      EXPECT_TRUE(light.read_xml(doc.reader, "l"));
      EXPECT_EQ(std::string(c.key), "");
    } catch (const ValueError& e) {
      EXPECT_EQ(e.key(), c.key);
      EXPECT_EQ(e.file(), doc.reader.path());
    }
  }
  // The light's own animation is one that reads without trouble, so the refusal comes from
  // times_min -1 in the changing list.
  XmlDoc changing(R"(<l id="lamp"><light_source_animation_0 file_name="f"/><animations_changing>)"
                  R"(<animation_0 times_min="-1" times_max="2"/></animations_changing></l>)");
  LightSourcePresentationData light;
  LogCapture log;
  EXPECT_THROW(light.read_xml(changing.reader, "l"), ValueError);
}

}  // namespace
}  // namespace varok::game::logic
