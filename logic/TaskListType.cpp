/*
 * Converts task list kinds to and from their text, and to the play mode of the same number.
 */
#include "logic/TaskListType.h"

#include "src/varok/Error.h"
#include "src/varok/Log.h"

namespace varok::game::logic {

namespace {
// Indexed by the TaskListType value, so the order must follow the enum; the functions below also
// rely on 4 being the last index.
const char* const task_type_texts[] = {"titles", "pairs", "differences", "images", "groups"};
}

TaskListType task_list_type_from_str(const std::string& text) {
  for (int i = 4; i >= 0; --i) {
    if (text == task_type_texts[i]) return static_cast<TaskListType>(i);
  }
  throw_runtime_error(SourcePlace{__FILE__, __LINE__, "varok::game::logic::task_list_type_from_str"},
                      "Wrong task_list_type: " + text);
}

std::string task_list_type_to_str(int type) {
  if (type >= 0 && type <= 4) return task_type_texts[type];
  log_unnamed_error().begin_line_with_text("Not exists string for TaskListType = " + std::to_string(type));
  return {};
}

PlayMode play_mode_from_task_list_type(int type) {
  return type >= 0 && type <= 4 ? static_cast<PlayMode>(type) : play_mode_none;
}

}  // namespace varok::game::logic
