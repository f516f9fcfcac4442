/*
 * Runs a titles task list inside a small level and checks what it shows, completes and announces,
 * then checks the stream, XML and text forms of lists and elements. Most level tests build a list
 * from title keys, attach it to the game and then fill its output group, because an object counts
 * as in the task only while a matching element is shown. The fixture turns the posted actions into
 * strings in events, so both their order and the list's state at that moment can be compared.
 * Tests that need no objects run without the fixture.
 */
#include "logic/TaskList.h"

#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "LogCapture.h"
#include "LogicTestSupport.h"
#include "logic/Report.h"
#include "logic/TaskElement.h"
#include "logic/TaskElementResolution.h"
#include "logic/TaskListTitles.h"
#include "logic/TaskListType.h"
#include "platform/Random.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic::test {
namespace {

// A level with titled objects and a bus that records the task list's announcements.
class TaskListTest : public testing::Test {
 protected:
  // The steps depend on each other: static data has to exist before its title key is set and
  // before an object is placed from it. Objects are 50 wide and start 100 apart, so none overlap.
  // The fixed seed keeps random choices the same from run to run.
  void SetUp() override {
    platform::srand(1);
    for (const char* name : {"apple", "pear", "cup", "book", "owl"}) {
      fixture.add_static_data(name);
      fixture.data->presentations[StrDup(name)]->title_key = StrDup(std::string("obj/") + name);
    }
    float x = 0;
    for (const char* name : {"apple", "pear", "cup", "book", "owl"}) {
      fixture.place(name, name, {x, 0, x + 50, 50}, 1);
      x += 100;
    }
    fixture.game.set_running(true);
    fixture.game.update(0);
    for (int id : {33, 34, 35}) {
      // The handler asks the list for its remaining count while the action is being delivered,
      // which is how a test tells an action posted before the erase from one posted after it. It
      // reads the list member at call time, so make_list must have run before an erase action
      // arrives.
      fixture.sender.subscribe(id, [this](GameAction& a) {
        std::string entry = std::to_string(a.id);
        if (auto e = a.data<GameActionData_EraseFromTask>()) {
          entry += ":" + std::to_string(e->output_group) + "/" + std::to_string(e->element) + " left " +
                   std::to_string(list->elements_left());
        }
        if (auto g = a.data<GameActionData_Value<unsigned int>>()) entry += ":" + std::to_string(g->value);
        events.push_back(entry);
      });
    }
  }

  // Only builds the list; a test attaches it with set_task_list when it needs the game. Elements
  // keep the order of the titles, so a title's position is its element index.
  void make_list(std::vector<std::string> titles, uint32_t group_size) {
    list = std::make_shared<TaskListTitles>();
    list->set_elements(make_obj_by_title_elements(titles));
    list->set_output_group_size(group_size);
  }

  // Throws on an unknown tag, so a mistyped name fails the test instead of passing a null object
  // on. The reference does not keep the object alive.
  MaterialObj& obj(const std::string& tag) {
    for (const auto& o : fixture.game.objs()) {
      auto m = std::dynamic_pointer_cast<MaterialObj>(o);
      if (m && m->creation_data().position().light_file_name() == tag) return *m;
    }
    throw std::runtime_error("no object " + tag);
  }

  LevelFixture fixture;
  std::shared_ptr<TaskListTitles> list;
  std::vector<std::string> events;
};

TEST_F(TaskListTest, FillingShowsUpToTheGroupSizeAnnouncingEachElement) {
  make_list({"obj/apple", "obj/pear", "obj/cup", "obj/book", "obj/owl"}, 3);
  fixture.game.set_task_list(list);
  // Drops whatever attaching posted, so the comparison below covers the fill alone.
  events.clear();
  list->fill_output_group();
  EXPECT_EQ(list->shown_elements().size(), 3u);
  EXPECT_EQ(events, (std::vector<std::string>{"35:0", "35:0", "35:0"}));
  // Three elements are already shown, so a second fill has no room and must announce nothing.
  list->fill_output_group();
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(TaskListTest, GroupSizeZeroShowsNothingAndNoTakeCompletes) {
  make_list({"obj/apple"}, 0);
  fixture.game.set_task_list(list);
  list->fill_output_group();
  EXPECT_TRUE(list->shown_elements().empty());
  EXPECT_FALSE(list->is_obj_in_task(obj("apple")));
}

TEST_F(TaskListTest, AnElementWaitsForItsPrerequisites) {
  make_list({"obj/apple", "obj/pear"}, 2);
  list->elements()[0]->id = StrDup("first");
  list->elements()[1]->prerequisites = {StrDup("first")};
  fixture.game.set_task_list(list);
  list->fill_output_group();
  // The group has room for two, but element 1 waits for the id "first", which belongs to element
  // 0. Erasing element 0 meets that condition, and the next fill shows element 1.
  EXPECT_EQ(list->shown_elements(), (TaskList::Group{0}));
  list->erase_element(0);
  list->fill_output_group();
  EXPECT_EQ(list->shown_elements(), (TaskList::Group{1}));
}

TEST_F(TaskListTest, TakingTheObjectPostsBeforeGroupChangeAndAfter) {
  make_list({"obj/apple", "obj/pear"}, 2);
  fixture.game.set_task_list(list);
  list->fill_output_group();
  events.clear();
  ASSERT_TRUE(list->is_obj_in_task(obj("pear")));
  EXPECT_TRUE(fixture.game.before_take_obj(&obj("pear")));
  // Action 33 arrives while element 1 of group 0 is still counted, so 2 are left. The group
  // change, 35, follows, and 34 comes once the element is gone, with 1 left.
  EXPECT_EQ(events, (std::vector<std::string>{"33:0/1 left 2", "35:0", "34:0/1 left 1"}));
  EXPECT_TRUE(list->is_element_done(1));
  EXPECT_EQ(list->objs_left_num(), 1u);
}

TEST_F(TaskListTest, AnObjectWhoseElementIsNotShownIsNotInTheTask) {
  make_list({"obj/apple", "obj/pear"}, 0);
  fixture.game.set_task_list(list);
  EXPECT_FALSE(list->is_obj_in_task(obj("apple")));
  // With group size 0 nothing is shown, so even a matching title must leave both elements
  // uncompleted.
  fixture.game.before_take_obj(&obj("apple"));
  EXPECT_EQ(list->elements_left(), 2u);
}

TEST_F(TaskListTest, TheBonusGroupWinsThenTheLowestIndex) {
  make_list({"obj/apple", "obj/apple", "obj/apple", "obj/pear"}, 2);
  fixture.game.set_task_list(list);
  list->fill_output_group();
  ASSERT_TRUE(list->start_output_group_1(1));
  const uint32_t bonus = *list->output_group_1_cur().begin();
  // Elements 0 to 2 all want an apple and 3 wants the pear. If the bonus draw took the pear, it
  // says nothing about which apple element wins, so the check is skipped.
  if (bonus != 3) {
    EXPECT_EQ(list->element_index_of(obj("apple")), static_cast<int>(bonus));
  }
  // A refused start also clears what the earlier successful start left in both bonus sets.
  EXPECT_FALSE(list->start_output_group_1(3));
  EXPECT_TRUE(list->output_group_1_cur().empty());
  EXPECT_TRUE(list->output_group_1_src().empty());
}

TEST_F(TaskListTest, OutputGroupOutsideTheTwoIsReported) {
  make_list({"obj/apple"}, 1);
  LogCapture log;
  EXPECT_TRUE(list->output_group(2).empty());
  EXPECT_TRUE(log.has("output_group_index = 2"));
}

TEST_F(TaskListTest, AttachCompletesSilentlyWhatNoObjectCanSatisfy) {
  make_list({"obj/apple", "obj/plum"}, 2);
  LogCapture log;
  fixture.game.set_task_list(list);
  // No placed object has the title obj/plum, so attaching marks that element done to keep the
  // level finishable. No action 33 may be posted for it, since nothing was taken.
  EXPECT_TRUE(list->is_element_done(1));
  EXPECT_FALSE(list->is_element_done(0));
  EXPECT_TRUE(log.has(ansi("Невозможно выполнить элемент задания. Он будет вытерт из задания")));
  EXPECT_TRUE(std::none_of(events.begin(), events.end(), [](const std::string& e) { return e.rfind("33", 0) == 0; }));
}

TEST_F(TaskListTest, TheBodyRoundTripsAndOlderVersionsRead) {
  make_list({"obj/apple", "obj/pear", "obj/cup"}, 2);
  list->elements()[2]->id = StrDup("c");
  list->elements()[2]->prerequisites = {StrDup("a"), StrDup("b")};
  fixture.game.set_task_list(list);
  list->fill_output_group();
  // One element is erased first so that the done set is not empty and the comparison after reading
  // means something.
  list->erase_element(*list->shown_elements().begin());
  list->set_necessary_action("t", "chest");
  const Bytes bytes = written([&](io::OStream& out) { list->write(out); });
  TaskListTitles copy;
  EXPECT_TRUE(read_back(bytes, [&](io::IStream& in) { copy.read(in); }));
  EXPECT_EQ(copy.shown_elements(), list->shown_elements());
  EXPECT_EQ(copy.done(), list->done());
  EXPECT_EQ(copy.output_group_size(), 2u);
  EXPECT_TRUE(copy.has_necessary_action());
  ASSERT_EQ(copy.size(), 3u);
  EXPECT_EQ(copy.element_prerequisites(2), (std::vector<StrDup>{StrDup("a"), StrDup("b")}));

  // Version 0 of the titles body holds title keys; a version-1 base body has the extra byte.
  const Bytes v0 = written([](io::OStream& out) {
    // The titles body's own version comes first, then the base body with its version. The tail is
    // a count of 2 followed by the keys "a" and "b", which become elements 0 and 1 with empty ids.
    out.write_u8(0);
    out.write_u8(1);
    out.write_u32(1);
    for (int g = 0; g < 4; ++g) out.write_u32(0);
    out.write_u8(0);  // the byte of versions before 2
    out.write_u8(0);
    out.write_string("");
    out.write_string("");
    out.write_string("");
    out.write_i32(0);
    out.write_u32(2);
    out.write_string("a");
    out.write_string("b");
  });
  TaskListTitles old;
  EXPECT_TRUE(read_back(v0, [&](io::IStream& in) { old.read(in); }));
  ASSERT_EQ(old.size(), 2u);
  EXPECT_EQ(static_cast<const TaskElementObjByTitle&>(*old.elements()[1]).title_key, "b");
  EXPECT_TRUE(old.element_id(0).empty());
}

TEST(TaskListTypeTest, TextFormsAndPlayModes) {
  EXPECT_EQ(task_list_type_from_str("differences"), task_list_differences);
  // Matching is case-sensitive. Unknown text throws, while an unknown number gives an empty string
  // or -1.
  EXPECT_THROW(task_list_type_from_str("Titles"), std::runtime_error);
  EXPECT_EQ(task_list_type_to_str(4), "groups");
  EXPECT_EQ(task_list_type_to_str(5), "");
  EXPECT_EQ(play_mode_from_task_list_type(3), by_image);
  EXPECT_EQ(play_mode_from_task_list_type(5), -1);
  try {
    play_mode_from_str("By_Title");
    // Reached only if nothing was thrown; it records the failure and returns from the test.
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Wrong play_mode: By_Title"), std::string::npos);
  }
}

// The static vector owns the nodes, so the returned reference stays valid after the call. Holding
// them by pointer matters: when the vector grows, the pointers move but the nodes stay where they
// are.
gleam::xml::Node& node_with(std::initializer_list<std::pair<std::string, std::string>> attributes) {
  static std::vector<std::unique_ptr<gleam::xml::Node>> nodes;
  nodes.push_back(std::make_unique<gleam::xml::Node>("task_element"));
  for (const auto& [name, value] : attributes) set_attribute(*nodes.back(), name, value);
  return *nodes.back();
}

TEST(TaskElementTest, ReadFromNodes) {
  {
    LogCapture log;
    // A node with no type gives null without a report, a missing title_key is reported once but
    // still gives an element, and an unknown type gives null and is logged.
    EXPECT_EQ(task_element_from_xml(node_with({{"title_key", "x"}})), nullptr);
    EXPECT_EQ(log.count("EXPECT:"), 0);
  }
  {
    LogCapture log;
    auto e = task_element_from_xml(node_with({{"type", "obj_by_title"}}));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(static_cast<TaskElementObjByTitle&>(*e).title_key, "");
    EXPECT_EQ(log.count("EXPECT:"), 1);
    EXPECT_TRUE(log.has(ansi("У xml_node нет атрибута title_key")));
  }
  auto e = task_element_from_xml(node_with({{"type", "compound_complete"},
                                            {"presentation_data_id", "box"},
                                            {"id", "b"},
                                            {"avail_after_completing_0", "x"},
                                            {"avail_after_completing_1", "y"},
                                            {"avail_after_completing_3", "z"}}));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type, task_element_compound_complete);
  EXPECT_EQ(static_cast<TaskElementCompoundComplete&>(*e).presentation_data_id, StrDup("box"));
  // Numbered prerequisites are read from 0 up to the first gap: 0 and 1 are kept, and 3 is ignored
  // because 2 is absent.
  EXPECT_EQ(e->prerequisites.size(), 2u);
  LogCapture log;
  EXPECT_EQ(task_element_from_xml(node_with({{"type", "other"}})), nullptr);
  EXPECT_TRUE(log.has("task_element"));

  // The node written back reads as the same element.
  gleam::xml::Node out("task_element");
  e->write_xml(out);
  auto again = task_element_from_xml(out);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->id, StrDup("b"));
  EXPECT_EQ(again->prerequisites, e->prerequisites);
}

TEST(TaskElementTest, AVersionZeroBodyHasNoIdAndKeepsItsType) {
  const Bytes v0 = written([](io::OStream& out) {
    out.write_u8(0);
    out.write_i32(1);
    out.write_u8(0);
    out.write_string("box");
  });
  TaskElementCompoundComplete e;
  // The id is set beforehand to show that reading a body without one clears it rather than keeping
  // the old value.
  e.id = StrDup("old");
  EXPECT_TRUE(read_back(v0, [&](io::IStream& in) { e.read(in); }));
  EXPECT_TRUE(e.id.empty());
  EXPECT_EQ(e.type, 1);
  EXPECT_EQ(e.presentation_data_id, StrDup("box"));
}

TEST_F(TaskListTest, VariantsAndTipsOfTitleElements) {
  make_list({"obj/apple", "obj/plum"}, 2);
  // Variants are asked for before the list is attached, since attaching would complete the
  // obj/plum element. One placed apple gives one variant, and no plum gives none.
  EXPECT_EQ(task_element_objs_variants(fixture.game, *list, 0).size(), 1u);
  EXPECT_TRUE(task_element_objs_variants(fixture.game, *list, 1).empty());
  EXPECT_EQ(task_element_tip_kind(*list, 0), 0);
  LogCapture log;
  EXPECT_EQ(task_element_tip_kind(*list, 7), 2);
  EXPECT_TRUE(log.has("task_element_id < elements.size()"));
  fixture.game.set_task_list(list);
  list->fill_output_group();
  const auto tip = fixture.game.tip_objs_all();
  // Attaching has completed the obj/plum element, so the apple is the only tip possible. Giving it
  // empties the charge, so the next request returns nothing and the used count stays at 1.
  ASSERT_EQ(tip.size(), 1u);
  EXPECT_EQ(tip[0]->obj_data_name(), StrDup("apple"));
  EXPECT_EQ(fixture.game.tip_charge(), 0.0f);
  EXPECT_EQ(fixture.game.tips_used(), 1);
  EXPECT_TRUE(fixture.game.tip_objs_all().empty());
  EXPECT_EQ(fixture.game.tips_used(), 1);
}

}  // namespace
}  // namespace varok::game::logic::test
