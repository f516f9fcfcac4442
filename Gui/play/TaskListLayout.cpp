/*
 * Reads the panel's grids and look values from the skins and answers which grid, box and element
 * height apply to a task list. Loading tries the compact form first and otherwise reads a common
 * grid with overrides per kind. Both forms fill the same array, where a list's type is the index
 * and the last slot serves when there is no list. The lookups only read that array, so load has to
 * run before them.
 */
#include "Gui/play/TaskListLayout.h"

#include "Gui/scene/SkinNumbers.h"
#include "Gui/play/TaskListInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/TaskList.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

// The place of a name is the task list type it stands for, so the order matters: type 3 reads
// "/task_list_images_params", and slot 3 is also where the compact form puts the picture grid.
constexpr const char* kTypeNames[] = {"titles", "pairs", "differences", "images", "groups"};

// Rows or columns of a task list's grid: each cell is an element drawn every frame, and a grid of
// none shows nothing to find (and would divide the element sizes by zero).
constexpr Range<int> grid_cells{1, 256};

bool counts_usable(int rows, int cols) {
  if (cols > 0 && rows > 0) return true;
  expect_failed("task_out_params.cols_num > 0 && task_out_params.rows_num > 0");
  return false;
}

}  // namespace

ElementSizeType element_size_type_from_str(const std::string& text) {
  if (text == "const") return element_size_const;
  if (text == "fit") return element_size_fit;
  expect_failed(("Wrong element_size_type: " + text).c_str());
  return element_size_types_num;
}

namespace {

// The panel's texts and contours take the skin's colour without its alpha.
Gleam::Color opaque(const Gleam::Color& colour) { return Gleam::Color(colour.red, colour.green, colour.blue, 255); }

}  // namespace

// Works on a copy that starts from the current values, so attributes missing at the node keep what
// the grid held. That is how a kind's grid inherits the common one.
bool TaskOutParams::load(const std::string& node) {
  gleam::SkinAccess& skin = gleam::skin_access();
  bool all = true;
  TaskOutParams read = *this;
  if (skin.value_exist(node, "position")) {
    const math::Point2<int> p = skin.position(node);
    // The size is kept while the corner moves: a box 10, 20, 110, 220 given only position 50, 60
    // becomes 50, 60, 150, 260. Dimensions come second because they are measured from this corner.
    read.out_box = {p.x, p.y, p.x + read.lx(), p.y + read.ly()};
  } else {
    all = false;
  }
  if (skin.value_exist(node, "dimensions")) {
    const math::Dimensions2 d = skin.dimensions(node);
    read.out_box.right = read.out_box.left + static_cast<int>(d.width);
    read.out_box.bottom = read.out_box.top + static_cast<int>(d.height);
  } else {
    all = false;
  }
  if (skin.value_exist(node, "rows_num"))
    read.rows_num = skin.int_value_in(node, "rows_num", 0, grid_cells);
  else
    all = false;
  if (skin.value_exist(node, "cols_num"))
    read.cols_num = skin.int_value_in(node, "cols_num", 0, grid_cells);
  else
    all = false;
  if (skin.value_exist(node, "element_ly_type")) {
    read.element_ly_type = element_size_type_from_str(skin.string(node, "element_ly_type", ""));
    if (static_cast<unsigned>(read.element_ly_type) >= element_size_types_num)
      expect_failed("(UInt)element_ly_type < element_size_types_num");
  } else {
    all = false;
  }
  const bool has_interval = skin.value_exist(node, "elements_interval_y");
  if (has_interval) read.elements_interval_y = skin.int_value_in(node, "elements_interval_y", 0, bounds::place);
  // Rows and columns are put back together, even if only one was refused; the box, height type and
  // interval just read stay in force.
  if (!counts_usable(read.rows_num, read.cols_num)) {
    read.rows_num = rows_num;
    read.cols_num = cols_num;
  }
  *this = read;
  return all && has_interval;
}

bool read_compact_out_params(const std::string& node, TaskOutParams& text_params, TaskOutParams& image_params) {
  gleam::SkinAccess& skin = gleam::skin_access();
  for (const char* name : {"position", "dimensions", "rows_num", "cols_num", "element_ly_type", "elements_interval_y",
                           "element_text_ly", "element_image_ly"})
    if (!skin.value_exist(node, name)) return false;
  TaskOutParams grid;
  const math::Point2<int> p = skin.position(node);
  const math::Dimensions2 d = skin.dimensions(node);
  grid.out_box = {p.x, p.y, p.x + static_cast<int>(d.width), p.y + static_cast<int>(d.height)};
  grid.rows_num = skin.int_value_in(node, "rows_num", 0, grid_cells);
  grid.cols_num = skin.int_value_in(node, "cols_num", 0, grid_cells);
  grid.element_ly_type = element_size_type_from_str(skin.string(node, "element_ly_type", ""));
  grid.elements_interval_y = skin.int_value_in(node, "elements_interval_y", 0, bounds::place);
  const int text_ly = skin.int_value_in(node, "element_text_ly", 0, bounds::size);
  const int image_ly = skin.int_value_in(node, "element_image_ly", 0, bounds::size);
  // The form was given, but its grid is refused: the grids read before stay.
  if (!counts_usable(grid.rows_num, grid.cols_num)) return true;
  // Intervals lie only between rows, hence one fewer than the rows: 3 rows of 40 with interval 10
  // give 140, and a box with top 100 ends at 240. const_element_height turns this back: (140 - 20)
  // / 3 = 40.
  const int text_height = text_ly * grid.rows_num + grid.elements_interval_y * (grid.rows_num - 1);
  if (text_height > grid.ly())
    expect_failed(
        "(int)(element_text_ly * task_out_params.rows_num + task_out_params.elements_interval_y * "
        "(task_out_params.rows_num - 1)) <= task_out_params.out_box.ly()");
  if (image_ly == 0) expect_failed("element_image_ly > 0");
  text_params = grid;
  text_params.out_box.bottom = grid.out_box.top + text_height;
  image_params = grid;
  image_params.out_box.bottom = grid.out_box.top + image_ly * grid.rows_num + grid.elements_interval_y * (grid.rows_num - 1);
  return true;
}

// The box is a separate argument, so another box than the grid's own can be measured with its rows
// and interval. The division truncates: height 145 with 3 rows and interval 10 gives 125 / 3 = 41,
// leaving 2 pixels over.
int const_element_height(const math::Rect2<int>& box, const TaskOutParams& grid, const char* report) {
  const int ly = box.bottom - box.top;
  if (ly <= grid.elements_interval_y * (grid.rows_num - 1)) expect_failed(report);
  return (ly - (grid.rows_num - 1) * grid.elements_interval_y) / grid.rows_num;
}

void TaskListLayout::load(const std::string& skin_path, TaskListLook& look) {
  m_skin_path = skin_path;
  TaskOutParams text_params, image_params;
  if (read_compact_out_params(skin_path, text_params, image_params)) {
    m_grids.fill(text_params);
    m_grids[3] = image_params;
  } else {
    if (!m_grids[default_grid].load(skin_path + "/task_list_common_params"))
      expect_failed("Не загрузились парметры вывода task_list_common_params");
    // The common grid must be read before this loop, since each kind starts as a copy of it. The
    // results are ignored here because a kind's node may name just the attributes that differ.
    for (int t = 0; t < 5; ++t) {
      m_grids[static_cast<size_t>(t)] = m_grids[default_grid];
      m_grids[static_cast<size_t>(t)].load(skin_path + "/task_list_" + kTypeNames[t] + "_params");
    }
  }
  gleam::SkinAccess& skin = gleam::skin_access();
  look.appear_alpha_speed = required_float_in(skin, skin_path, "appear_alpha_speed", skin_range::alpha_speed);
  look.elements_font = skin.font_at(skin_path + "/elements_font");
  look.title_font = skin.font_at(skin_path + "/title_font");
  look.title_color = opaque(skin.color_in(skin_path, "title_color"));
  look.text_color = opaque(skin.color_in(skin_path, "text_elements_color"));
  const std::string joining = skin_path + "/joining";
  // An element that never gains speed would never reach its cell; no braking (0) lands it by a snap.
  look.acceleration = required_float_in(skin, joining, "acceleration", Range<float>{1.0f, 1.0e6f});
  look.speed_max = required_float_in(skin, joining, "speed_max", skin_range::speed);
  look.back_acceleration = required_float_in(skin, joining, "back_acceleration", Range<float>{0.0f, 1.0e6f});
  gleam::SkinAccess& common = gleam::common_skin_access();
  const std::string contour = skin_path + "/contour_params";
  look.contour.color = opaque(common.color_in(contour, "color"));
  look.contour.width = static_cast<uint32_t>(common.int_value_in(contour, "width", 0, Range<int>{0, 64}));
  look.contour.alpha_0 = static_cast<uint32_t>(common.int_value_in(contour, "alpha0", 0, skin_range::alpha_int));
  look.contour.alpha_1 = static_cast<uint32_t>(common.int_value_in(contour, "alpha1", 0, skin_range::alpha_int));
  look.contour.smooth = true;
}

int TaskListLayout::grid_index_for(const logic::TaskList* list) const {
  if (!list) return default_grid;
  // The unsigned cast also catches a negative type, which becomes a huge number.
  if (static_cast<unsigned>(list->type()) >= 5) {
    expect_failed("(UInt)task_list->type() < task_list_types_num");
    return default_grid;
  }
  return static_cast<int>(list->type());
}

const TaskOutParams& TaskListLayout::out_params_for_game_task_list() const {
  // The list is needed only while the grid is picked. The returned reference is into the layout's
  // own array, so it does not depend on the temporary shared pointer.
  return out_params_for(m_panel ? m_panel->elements_task_list().get() : nullptr);
}

math::Rect2<int> TaskListLayout::elements_out_box() const {
  math::Rect2<int> box = out_params_for_game_task_list().out_box;
  // Only the top moves, so the title takes its height from the elements: a box from 100 to 400
  // with a title 30 high leaves 130 to 400.
  if (m_panel && m_panel->title_image()) box.top += m_panel->title_image()->Height();
  return box;
}

int TaskListLayout::element_height_for(int grid_index) const {
  // Measures the grid's whole box, without taking off the title line as elements_out_box does.
  const TaskOutParams& g = grid(grid_index);
  return const_element_height(g.out_box, g, "out_box.ly() > (int)(out_params.elements_interval_y * (out_params.rows_num - 1))");
}

}  // namespace varok::game::gui
