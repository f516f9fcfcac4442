#pragma once
// Where the task-list panel lays its elements out, per kind of task list, and the panel's look
// values, all read from the skins once when the panel is made. A skin gives the grids in the
// full form (a common grid, and per kind the attributes that differ) or in the compact form (one
// node with the text and picture heights, from which the boxes' heights follow).
//
// A grid without rows or columns would divide the element width or height by zero: it is
// reported and refused, and the grid read before it stays.
#include <array>
#include <cstdint>
#include <string>

#include "Core/ContourImage.h"
#include "framework/graphics/Color.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class Font;
}

namespace varok::game::logic {
class TaskList;
}

namespace varok::game::gui {

class TaskListInterface;

enum ElementSizeType : int32_t { element_size_const = 0, element_size_fit = 1, element_size_types_num = 2 };

// "const" and "fit", exactly; another text is reported and gives element_size_types_num.
ElementSizeType element_size_type_from_str(const std::string& text);

struct TaskOutParams {
  // Left, top, right, bottom.
  math::Rect2<int> out_box;
  int rows_num = 1;
  int cols_num = 1;
  int element_ly_type = element_size_const;
  int elements_interval_y = 0;

  int ly() const { return out_box.bottom - out_box.top; }
  int lx() const { return out_box.right - out_box.left; }
  // The grid attributes present at the language skin's node override the fields; true only when
  // all six were there.
  bool load(const std::string& node);
};

// The compact form at the node: false, with nothing read, unless the node has all eight
// attributes.
bool read_compact_out_params(const std::string& node, TaskOutParams& text_params, TaskOutParams& image_params);

// The panel's look values.
struct TaskListLook {
  float appear_alpha_speed = 255;
  Gleam::Font* elements_font = nullptr;
  Gleam::Font* title_font = nullptr;
  Gleam::Color title_color{0, 0, 0, 255};
  Gleam::Color text_color{0, 0, 0, 255};
  float acceleration = 0;
  float speed_max = 0;
  float back_acceleration = 0;
  ContourParams contour;
};

class TaskListLayout {
 public:
  static constexpr int grids_num = 6;
  static constexpr int default_grid = 5;

  explicit TaskListLayout(const TaskListInterface* panel) : m_panel(panel) {}

  // Fills the grids and the look from the panel's skin path.
  void load(const std::string& skin_path, TaskListLook& look);
  const std::string& skin_path() const { return m_skin_path; }

  const TaskOutParams& grid(int index) const { return m_grids[static_cast<size_t>(index)]; }
  int grid_index_for(const logic::TaskList* list) const;
  const TaskOutParams& out_params_for(const logic::TaskList* list) const { return grid(grid_index_for(list)); }
  const TaskOutParams& out_params_for_game_task_list() const;
  // The shown grid's box, its top moved down by the title line's height.
  math::Rect2<int> elements_out_box() const;
  int element_height_for(int grid_index) const;

 private:
  const TaskListInterface* m_panel;
  std::string m_skin_path;
  std::array<TaskOutParams, grids_num> m_grids{};
};

// (ly - (rows - 1) x interval) / rows, reporting a box too low for its intervals.
int const_element_height(const math::Rect2<int>& box, const TaskOutParams& grid, const char* report);

}  // namespace varok::game::gui
