#pragma once
// The kinds of task lists, their text forms and the play mode each belongs to.
#include <cstdint>
#include <string>

#include "logic/PlayMode.h"

namespace varok::game::logic {

enum TaskListType : int32_t {
  task_list_titles = 0,
  task_list_pairs = 1,
  task_list_differences = 2,
  task_list_images = 3,
  task_list_groups = 4,
};

// Exact, case-sensitive; an unknown text is a hard error "Wrong task_list_type: " + text.
TaskListType task_list_type_from_str(const std::string& text);
// The text of 0..4; any other value is logged and gives the empty text.
std::string task_list_type_to_str(int type);
// The play mode of the same number for 0..4, else -1.
PlayMode play_mode_from_task_list_type(int type);

}  // namespace varok::game::logic
