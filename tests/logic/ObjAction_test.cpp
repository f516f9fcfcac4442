/*
 * Checks how reactions, each an event paired with an action, are read from XML, written back and
 * matched, along with the sound paths and cursor names that actions use. The XML tests parse
 * literal text through XmlDoc, read an ObjReaction by its element key, then take the typed record
 * out of the action with data_as. Bad input has two outcomes: missing or unknown text is logged
 * and replaced by a neutral value, while a number out of range throws std::domain_error.
 * LogCapture has to exist before the call whose messages it is asked about.
 */
#include "logic/ObjAction.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "logic/LogCapture.h"
#include "logic/XmlDoc.h"
#include "support/ScopedEnv.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {
namespace {

using test::LogCapture;
using test::XmlDoc;

TEST(ObjReaction, ReadsEachActionKindWithItsAttributes) {
  XmlDoc doc(R"(
    <r0><event type="click"/><action type="set_state" obj_name="door" state_index="2" item_required_obj_name="key"/></r0>
    <r1><event type="cursor_pointing"/><action type="set_cursor_type" cursor_type="magnify"/></r1>
    <r2><event type="take"/><action type="tooltip" lang_xml_path="tips/vase" times_num="3" dtime="1.5" position="10;-4"/></r2>
    <r3><event type="state_is_set"/><action type="compound_set_part" compound_obj_name="clock" part_index="1"
        need_appear_compound_part_and_disappear_obj="true" pos_shift_dst="2.5;-1"/></r3>
    <r4><event type="animation_has_played"/><action type="play_sound" file_path_relative="door/creak"/></r4>)");
  ObjReaction r[5];
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(r[i].read_xml(doc.reader, "r" + std::to_string(i))) << i;

  auto set_state = r[0].action.data_as<ObjActionSetState>();
  ASSERT_TRUE(set_state);
  EXPECT_EQ(r[0].event.type(), obj_event_click);
  EXPECT_EQ(set_state->obj_name, StrDup("door"));
  EXPECT_EQ(set_state->state_index, 2);
  EXPECT_EQ(set_state->item_required_obj_name, StrDup("key"));

  EXPECT_EQ(r[1].action.data_as<ObjActionData_CursorType>()->cursor_type, magnify);

  auto tooltip = r[2].action.data_as<ObjActionTooltip>();
  EXPECT_EQ(tooltip->lang_xml_path, "tips/vase");
  EXPECT_EQ(tooltip->times_num, 3);
  EXPECT_FLOAT_EQ(tooltip->dtime, 1.5f);
  // The flag is inverted: false means that a position was read. The text separates the coordinates
  // by a semicolon, so 10;-4 becomes x 10, y -4.
  EXPECT_FALSE(tooltip->no_position);
  EXPECT_EQ(tooltip->position, (Vector2I{10, -4}));

  auto part = r[3].action.data_as<ObjActionDataCompoundSetPart>();
  EXPECT_EQ(part->compound_obj_name, StrDup("clock"));
  EXPECT_EQ(part->part_index, 1);
  EXPECT_TRUE(part->need_appear_compound_part_and_disappear_obj);
  ASSERT_TRUE(part->pos_shift_dst);
  EXPECT_EQ(*part->pos_shift_dst, (Vector2F{2.5f, -1.0f}));

  EXPECT_EQ(r[4].action.data_as<ObjActionData_PlaySound>()->file_path_relative, "door/creak");
  EXPECT_EQ(r[4].event.type(), obj_event_animation_has_played);
}

// A missing attribute does not fail the read: the field gets an empty name, 0 or false and
// read_xml still returns true. The report carries the path from the reaction's element down, such
// as r/action/@part_index, so two reactions in one document can be told apart.
TEST(ObjReaction, MissingRequiredAttributesAreReportedWithTheirFullKeyAndGiveNeutralValues) {
  LogCapture log;
  XmlDoc doc(R"(<r><event type="click"/><action type="compound_set_part"/></r>
               <t><event type="click"/><action type="tooltip"/></t>)");
  ObjReaction r, t;
  ASSERT_TRUE(r.read_xml(doc.reader, "r"));
  ASSERT_TRUE(t.read_xml(doc.reader, "t"));
  auto part = r.action.data_as<ObjActionDataCompoundSetPart>();
  EXPECT_TRUE(part->compound_obj_name.empty());
  EXPECT_EQ(part->part_index, 0);
  EXPECT_FALSE(part->need_appear_compound_part_and_disappear_obj);
  EXPECT_FALSE(part->pos_shift_dst);
  EXPECT_TRUE(log.has("EXPECT: Not exists value for: r/action/@compound_obj_name"));
  EXPECT_TRUE(log.has("EXPECT: Not exists value for: r/action/@part_index"));
  EXPECT_TRUE(log.has("EXPECT: Not exists value for: r/action/@need_appear_compound_part_and_disappear_obj"));
  auto tooltip = t.action.data_as<ObjActionTooltip>();
  EXPECT_TRUE(tooltip->no_position);
  // Without the attribute the field is -1, which is also the lowest value the reader accepts when
  // the document states it.
  EXPECT_EQ(tooltip->times_num, -1);
  EXPECT_TRUE(log.has("EXPECT: Not exists value for: t/action/@lang_xml_path"));
}

// Type texts are matched with their case, so Click is not click. An unknown type still lets
// read_xml return true; callers have to look for -1 to notice it.
TEST(ObjReaction, UnknownTextsAreKeptAsMinusOneAndReported) {
  LogCapture log;
  XmlDoc doc(R"(<a><event type="click"/><action type="jump"/></a>
               <b><event type="Click"/><action type="set_cursor_type" cursor_type="Usual"/></b>
               <c><event type="click"/></c>)");
  ObjReaction a, b, c;
  ASSERT_TRUE(a.read_xml(doc.reader, "a"));
  EXPECT_EQ(a.action.type(), -1);
  EXPECT_FALSE(a.action.has_data());
  EXPECT_TRUE(log.has("EXPECT: Wrong obj_action_type: jump"));
  ASSERT_TRUE(b.read_xml(doc.reader, "b"));
  EXPECT_EQ(b.event.type(), -1);
  EXPECT_TRUE(log.has("EXPECT: Wrong obj_event_type: Click"));
  EXPECT_EQ(b.action.data_as<ObjActionData_CursorType>()->cursor_type, cursor_type_none);
  EXPECT_TRUE(log.has("EXPECT: Wrong cursor_type: Usual"));
  // An absent action element, unlike an unknown type, makes the whole read fail.
  EXPECT_FALSE(c.read_xml(doc.reader, "c"));
}

TEST(ObjReaction, WrittenReactionReadsBackTheSame) {
  XmlDoc doc(R"(<r><event type="take"/><action type="compound_set_part" compound_obj_name="clock" part_index="1"
               need_appear_compound_part_and_disappear_obj="false" pos_shift_dst="2.5;-1"/></r>
               <t><event type="click"/><action type="tooltip" lang_xml_path="x"/></t>)");
  for (const char* element : {"r", "t"}) {
    ObjReaction original;
    ASSERT_TRUE(original.read_xml(doc.reader, element));
    gleam::xml::XmlNodeReader out;
    auto root = std::make_shared<gleam::xml::Node>("root");
    out.nodes().push_back(root);
    original.write_xml(node_at(*root, "copy"));
    // Only the text between the root tags is parsed again; 6 is the length of the opening tag. The
    // second read looks for copy as a top element, which it would not be with the root tags left
    // around it.
    XmlDoc back(out.to_text().substr(out.to_text().find("<root>") + 6,
                                     out.to_text().rfind("</root>") - out.to_text().find("<root>") - 6));
    ObjReaction again;
    ASSERT_TRUE(again.read_xml(back.reader, "copy")) << out.to_text();
    EXPECT_EQ(again.event.type(), original.event.type());
    EXPECT_EQ(again.action.type(), original.action.type());
    if (std::string(element) == "r") {
      auto a = original.action.data_as<ObjActionDataCompoundSetPart>();
      auto b = again.action.data_as<ObjActionDataCompoundSetPart>();
      EXPECT_EQ(b->compound_obj_name, a->compound_obj_name);
      EXPECT_EQ(b->part_index, a->part_index);
      EXPECT_EQ(b->pos_shift_dst, a->pos_shift_dst);
    } else {
      // No position read, none written.
      EXPECT_EQ(out.to_text().find("position"), std::string::npos);
      EXPECT_TRUE(again.action.data_as<ObjActionTooltip>()->no_position);
    }
  }
}

// An action's indices, repeats, delays and places have two ends: at each the reaction reads; past
// it the document is refused naming the key and its file.
TEST(ObjReaction, NumbersOutsideTheirEndsAreRefusedByKey) {
  // Each row is the attribute text of one action. Rows with an empty key hold values that are
  // read, such as state_index 1000 or times_num -1. The others step just past an end, like -2 and
  // 1001, go far past it, like 3e9, which exceeds a 32-bit int, or give nan, which lies in no
  // range.
  const struct {
    const char* action;
    const char* key;  // empty: read
  } cases[] = {
      {R"(type="set_state" obj_name="door" state_index="1000")", ""},
      {R"(type="set_state" obj_name="door" state_index="-1")", "r/action/@state_index"},
      {R"(type="set_state" obj_name="door" state_index="3e9")", "r/action/@state_index"},
      {R"(type="tooltip" lang_xml_path="t" times_num="-1" dtime="60" position="4096;-4096")", ""},
      {R"(type="tooltip" lang_xml_path="t" times_num="-2")", "r/action/@times_num"},
      {R"(type="tooltip" lang_xml_path="t" dtime="1e30")", "r/action/@dtime"},
      {R"(type="tooltip" lang_xml_path="t" dtime="-0.5")", "r/action/@dtime"},
      {R"(type="tooltip" lang_xml_path="t" position="0;99999999999")", "r/action/@position"},
      {R"(type="compound_set_part" compound_obj_name="c" part_index="1001"
          need_appear_compound_part_and_disappear_obj="true")", "r/action/@part_index"},
      {R"(type="compound_set_part" compound_obj_name="c" part_index="0"
          need_appear_compound_part_and_disappear_obj="true" pos_shift_dst="nan;0")", "r/action/@pos_shift_dst"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    XmlDoc doc(std::string(R"(<r><event type="click"/><action )") + c.action + "/></r>");
    ObjReaction r;
    // Both ways out are checked against the row: a read that returns needs an empty key and one
    // that throws needs a key, so a limit moved in either direction fails the test.
    try {
      EXPECT_TRUE(r.read_xml(doc.reader, "r"));
      EXPECT_EQ(std::string(c.key), "");
    } catch (const std::domain_error& e) {
      const std::string what = e.what();
      EXPECT_NE(std::string(c.key), "") << what;
      // The space after the key makes the match end with the attribute's name, so a longer name
      // with the same beginning does not pass.
      EXPECT_NE(what.find(std::string(c.key) + " "), std::string::npos) << what;
      EXPECT_NE(what.find(doc.reader.path()), std::string::npos) << what;
    }
  }
}

TEST(ObjEvent, MatchesByTypeWhenEitherSideHasNoData) {
  struct Only : ObjEventData {
    int v;
    explicit Only(int x) : v(x) {}
    bool accepts(const ObjEventData& fired) const override {
      auto* o = dynamic_cast<const Only*>(&fired);
      return o && o->v == v;
    }
  };
  // An event without data matches on type alone, whatever data the fired one carries. When both
  // sides carry data, equal types are not enough and accepts decides: 1 takes 1 and refuses 2.
  const ObjEvent click(obj_event_click, nullptr);
  EXPECT_TRUE(click.matches(ObjEvent(obj_event_click, std::make_shared<Only>(1))));
  EXPECT_FALSE(click.matches(ObjEvent(obj_event_take, nullptr)));
  const ObjEvent only1(obj_event_click, std::make_shared<Only>(1));
  EXPECT_TRUE(only1.matches(ObjEvent(obj_event_click, std::make_shared<Only>(1))));
  EXPECT_FALSE(only1.matches(ObjEvent(obj_event_click, std::make_shared<Only>(2))));
}

TEST(ObjHolder, WrongClassIsReported) {
  LogCapture log;
  const ObjAction action(obj_action_tooltip, std::make_shared<ObjActionTooltip>());
  // data_as checks the record's class with dynamic_cast, so asking for the wrong one gives an
  // empty result and a report, not a mistyped pointer.
  EXPECT_FALSE(action.data_as<ObjActionSetState>());
  EXPECT_TRUE(log.has("EXPECT: dynamic_cast<T*>(m_data.get())"));
}

TEST(ObjSound, PathsFromDataStayInTheSoundsFolder) {
  LogCapture log;
  // A path is judged by its parts: a..b passes because the dots are inside a name, while a part
  // that is just two dots is refused with either kind of slash. A leading slash or a drive prefix
  // is refused too. Seven of the nine rows are refused, with one report for each.
  struct Case {
    const char* relative;
    const char* expected;
  } cases[] = {
      {"door/creak", "data/sound/game/Objects/door/creak"},
      {"a..b/c", "data/sound/game/Objects/a..b/c"},
      {"../../../etc/passwd", ""},
      {"door\\..\\..\\x", ""},
      {"/tmp/x", ""},
      {"\\x", ""},
      {"c:/x", ""},
      {"..", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(safe_sound_path_of(c.relative), c.expected) << c.relative;
  EXPECT_EQ(log.count("EXPECT: sound path leaves the sounds folder"), 7);
  EXPECT_EQ(sound_path_of("x"), "data/sound/game/Objects/x");
}

TEST(ObjSound, PlayingAMissingSoundWritesNothing) {
  // The per-user folder (where a placeholder sound would go) and the working folder both point
  // into the scratch folder, which must stay empty.
  testing_support::TempFolder folder;
  testing_support::ScopedEnv data_home("XDG_DATA_HOME", folder.path());
  // The working folder belongs to the whole process, so it is kept here and put back below. The
  // checks in between are EXPECT, which carry on after a failure; an ASSERT would return early and
  // leave later tests in the scratch folder.
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  ObjActionData_PlaySound data;
  data.file_path_relative = "missing/sound";
  // A file that is not there and a path that climbs out of the sounds folder both give 0, so the
  // result does not tell them apart.
  EXPECT_EQ(play_obj_sound(data), 0);
  data.file_path_relative = "../../escape";
  EXPECT_EQ(play_obj_sound(data), 0);
  std::filesystem::current_path(old);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(CursorType, NamesAndUnknownValues) {
  LogCapture log;
  EXPECT_EQ(cursor_type_from_str("turn_off", true), turn_off);
  EXPECT_EQ(cursor_type_from_str("usual", true), usual);
  // The second argument chooses whether an unknown name is logged; with false it becomes
  // cursor_type_none without a message.
  EXPECT_EQ(cursor_type_from_str("Usual", false), cursor_type_none);
  EXPECT_EQ(log.count("Wrong cursor_type"), 0);
  EXPECT_EQ(cursor_type_to_str(5), "magnify");
  EXPECT_EQ(cursor_type_to_str(9), "");
  EXPECT_TRUE(log.has("EXPECT: Not exists string for CursorType = 9"));
}

}  // namespace
}  // namespace varok::game::logic
