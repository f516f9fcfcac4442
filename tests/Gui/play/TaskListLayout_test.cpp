/*
 * Checks how TaskListLayout::load turns skin nodes into grids, one for each kind of task list and
 * a default, and how it fills the TaskListLook beside them. The tests write either the compact
 * form, with the values on the panel's own node, or a common node that the kinds' nodes can
 * override, then load and read the grids back. Faulty values are followed too: what gets logged
 * and what the grid or colour ends up holding. Task lists appear only to choose a grid, and no
 * panel is built.
 */
#include "Gui/play/TaskListLayout.h"

#include <gtest/gtest.h>

#include <string>

#include "logic/LogCapture.h"
#include "Gui/scene/TaskListTestSkin.h"
#include "logic/TaskListTitles.h"
#include "logic/TasksListImages.h"

namespace varok::game::gui {
namespace {

using logic::test::LogCapture;

constexpr const char* kTaskListLayoutPanel = "menu/game/interface/tasks_list";

class TaskListLayoutTest : public ::testing::Test {
 protected:
  TaskListLayoutTest() {
    gleam::set_skin_access(&skin);
    gleam::set_common_skin_access(&skin);
    skin.set(kTaskListLayoutPanel, "appear_alpha_speed", "510");
    // The appearing speed and the glide numbers are written for every test, whichever grid form it
    // then chooses.
    for (const char* name : {"acceleration", "speed_max", "back_acceleration"}) skin.set(std::string(kTaskListLayoutPanel) + "/joining", name, "100");
  }
  ~TaskListLayoutTest() override {
    gleam::set_skin_access(nullptr);
    gleam::set_common_skin_access(nullptr);
  }
  // Writes the grid on the panel's own node, with separate row heights for texts and pictures; the
  // boxes are worked out from these.
  void compact(const std::string& rows, const std::string& cols) {
    skin.set(kTaskListLayoutPanel, "position", "10;20");
    skin.set(kTaskListLayoutPanel, "dimensions", "200;500");
    skin.set(kTaskListLayoutPanel, "rows_num", rows);
    skin.set(kTaskListLayoutPanel, "cols_num", cols);
    skin.set(kTaskListLayoutPanel, "element_ly_type", "const");
    skin.set(kTaskListLayoutPanel, "elements_interval_y", "5");
    skin.set(kTaskListLayoutPanel, "element_text_ly", "20");
    skin.set(kTaskListLayoutPanel, "element_image_ly", "60");
  }
  // Writes the grid on a node of its own, with a size type of "fit" and no row heights; here the
  // dimensions give the box.
  void common_grid() {
    const std::string node = std::string(kTaskListLayoutPanel) + "/task_list_common_params";
    skin.set(node, "position", "100;50");
    skin.set(node, "dimensions", "300;200");
    skin.set(node, "rows_num", "4");
    skin.set(node, "cols_num", "2");
    skin.set(node, "element_ly_type", "fit");
    skin.set(node, "elements_interval_y", "8");
  }
  test::PanelSkin skin;
  TaskListLook look;
  TaskListLayout layout{nullptr};
};

TEST_F(TaskListLayoutTest, CompactFormGivesTheBoxesHeightsFromTheElements) {
  compact("3", "2");
  layout.load(kTaskListLayoutPanel, look);
  for (int grid = 0; grid < TaskListLayout::grids_num; ++grid) {
    SCOPED_TRACE(grid);
    const TaskOutParams& g = layout.grid(grid);
    EXPECT_EQ(g.out_box.left, 10);
    EXPECT_EQ(g.out_box.top, 20);
    EXPECT_EQ(g.out_box.right, 210);
    // The height comes from the rows, not from the 500 in the skin. Text grids end at 20 + 3 * 20
    // + 2 * 5 = 90, and the picture grid, number 3, at 20 + 3 * 60 + 2 * 5 = 210.
    EXPECT_EQ(g.out_box.bottom, grid == 3 ? 210 : 90);
    EXPECT_EQ(g.rows_num, 3);
    EXPECT_EQ(g.cols_num, 2);
  }
  EXPECT_EQ(look.appear_alpha_speed, 510.f);
  // The fixture writes no contour settings, so this is the value the look has without them.
  EXPECT_TRUE(look.contour.smooth);
}

TEST_F(TaskListLayoutTest, TypeNodesOverrideOnlyWhatTheyGive) {
  common_grid();
  // Just the row count is given for groups; the box and the column count must still come from the
  // common node.
  skin.set(std::string(kTaskListLayoutPanel) + "/task_list_groups_params", "rows_num", "7");
  layout.load(kTaskListLayoutPanel, look);
  const TaskOutParams& common = layout.grid(TaskListLayout::default_grid);
  EXPECT_EQ(common.rows_num, 4);
  EXPECT_EQ(common.element_ly_type, element_size_fit);
  for (int t = 0; t < 5; ++t) {
    SCOPED_TRACE(t);
    const TaskOutParams& g = layout.grid(t);
    EXPECT_EQ(g.out_box.left, 100);
    // The box ends at 50 + 200, the common node's top plus its height.
    EXPECT_EQ(g.out_box.bottom, 250);
    EXPECT_EQ(g.cols_num, 2);
    // Grid 4 is the one for groups and takes the 7; the other kinds keep the common 4.
    EXPECT_EQ(g.rows_num, t == 4 ? 7 : 4);
  }
}

TEST_F(TaskListLayoutTest, SizeTypeNamesAreExact) {
  struct Case {
    const char* text;
    int type;
    bool reported;
  };
  // Letter case matters and an empty text is no name: both give 2, one past the two valid types,
  // and a line in the log.
  for (const Case& c : {Case{"const", 0, false}, Case{"fit", 1, false}, Case{"Fit", 2, true}, Case{"", 2, true}}) {
    SCOPED_TRACE(c.text);
    LogCapture log;
    EXPECT_EQ(element_size_type_from_str(c.text), c.type);
    EXPECT_EQ(log.has(std::string("Wrong element_size_type: ") + c.text), c.reported);
  }
  // Read by a grid node, the range is reported too; the compact form does not.
  common_grid();
  skin.set(std::string(kTaskListLayoutPanel) + "/task_list_common_params", "element_ly_type", "Fit");
  LogCapture log;
  layout.load(kTaskListLayoutPanel, look);
  // The unknown type is reported but stays in the grid as 2; it is not replaced by a valid one.
  EXPECT_EQ(layout.grid(5).element_ly_type, 2);
  EXPECT_TRUE(log.has("(UInt)element_ly_type < element_size_types_num"));
}

// A list of a type no grid belongs to.
class OddList : public logic::TaskList {
 public:
  // The number 7 lies past the known list types. The overrides return empty values because only
  // the type matters here.
  OddList() : TaskList(static_cast<logic::TaskListType>(7)) {}
  void write(io::OStream&) const override {}
  void read(io::IStream&) override {}
  bool is_obj_in_task(logic::MaterialObj&) override { return false; }
  logic::MaterialObjList tip_objs(logic::Game&) override { return {}; }
  uint32_t size() const override { return 0; }
  uint32_t objs_needed(uint32_t) const override { return 0; }
  int element_index(logic::MaterialObj&) override { return -1; }
  int compound_element_index(logic::MaterialObj&) override { return -1; }
  std::vector<uint32_t> element_indices_of(logic::MaterialObj&) override { return {}; }
  StrDup element_id(uint32_t) const override { return {}; }
  std::vector<StrDup> element_prerequisites(uint32_t) const override { return {}; }
};

TEST_F(TaskListLayoutTest, ListsOutsideTheTypesUseTheDefaultGrid) {
  common_grid();
  layout.load(kTaskListLayoutPanel, look);
  logic::TaskListTitles titles;
  logic::TasksListImages images;
  // No list at all leads to grid 5, the default, and nothing is dereferenced.
  EXPECT_EQ(layout.grid_index_for(nullptr), 5);
  EXPECT_EQ(layout.grid_index_for(&titles), 0);
  EXPECT_EQ(layout.grid_index_for(&images), 3);
  OddList odd;
  LogCapture log;
  // The type fails the range check, which is logged, and the default grid is used instead of an
  // index past the end.
  EXPECT_EQ(layout.grid_index_for(&odd), 5);
  EXPECT_TRUE(log.has("(UInt)task_list->type() < task_list_types_num"));
  EXPECT_EQ(layout.out_params_for(nullptr).rows_num, layout.grid(5).rows_num);
}

// A grid without rows or columns would divide the element sizes by zero and show nothing to find:
// a count of 0 is reported with its key and taken at the nearer end, one row or column.
TEST_F(TaskListLayoutTest, GridsWithoutRowsOrColumnsTakeOne) {
  for (const auto& [rows, cols] : {std::pair{"0", "2"}, std::pair{"3", "0"}}) {
    SCOPED_TRACE(std::string(rows) + " x " + cols);
    LogCapture log;
    compact(rows, cols);
    // Each round loads into a layout of its own, so a count from the round before cannot hide a
    // missing one.
    TaskListLayout fresh(nullptr);
    fresh.load(kTaskListLayoutPanel, look);
    EXPECT_TRUE(log.has(std::string(*rows == '0' ? "rows_num" : "cols_num") + " in ")) << log.text();
    // The count that was 0 becomes 1 while the other keeps the skin's number: "0" x "2" gives 1
    // row and 2 columns.
    EXPECT_EQ(fresh.grid(0).rows_num, *rows == '0' ? 1 : 3);
    EXPECT_EQ(fresh.grid(0).cols_num, *cols == '0' ? 1 : 2);
    EXPECT_GE(fresh.element_height_for(0), 0);
  }
  // Removes the compact values from the panel's node so that the common node is used. The glide
  // numbers and the appearing speed go with them and have to be written again.
  skin.values.clear();
  common_grid();
  skin.set(std::string(kTaskListLayoutPanel) + "/task_list_titles_params", "cols_num", "0");
  for (const char* name : {"acceleration", "speed_max", "back_acceleration"}) skin.set(std::string(kTaskListLayoutPanel) + "/joining", name, "100");
  skin.set(kTaskListLayoutPanel, "appear_alpha_speed", "510");
  layout.load(kTaskListLayoutPanel, look);
  // The 0 on the titles' node is raised to 1; it does not fall back to the 2 columns of the common
  // node.
  EXPECT_EQ(layout.grid(0).cols_num, 1);
}

// The panel's colours keep each channel to a byte, opaque: at the ends, past them and unreadable.
TEST_F(TaskListLayoutTest, PanelColoursKeepEachChannelToAByte) {
  compact("3", "2");
  // A fourth number is ignored and the alpha stays 255. Channels are limited one by one, so 256
  // gives 255, -1 gives 0 and 3000000000, too large for an int, gives 255. If a channel is missing
  // or unreadable the whole colour turns black, even where the others could be read.
  const struct {
    const char* text;
    Gleam::Color colour;
  } cases[] = {
      {"0; 0; 0", Gleam::Color(0, 0, 0, 255)},
      {"255; 255; 255; 0", Gleam::Color(255, 255, 255, 255)},
      {"256; -1; 3000000000", Gleam::Color(255, 0, 255, 255)},
      {"10; 20", Gleam::Color(0, 0, 0, 255)},
      {"10; nan; 30", Gleam::Color(0, 0, 0, 255)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    skin.set(kTaskListLayoutPanel, "title_color", c.text);
    skin.set(kTaskListLayoutPanel, "text_elements_color", c.text);
    layout.load(kTaskListLayoutPanel, look);
    EXPECT_EQ(look.title_color, c.colour);
    EXPECT_EQ(look.text_color, c.colour);
  }
}

}  // namespace
}  // namespace varok::game::gui
