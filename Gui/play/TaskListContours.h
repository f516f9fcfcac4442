#pragma once
// A developer's export: for every place of the level's markup marked for it, the picture of its
// object beside that picture's contour, as the task list's images mode draws them, written as
// "!contours/<presentation>.png" under a folder (the per-user folder when the level starts).
#include <string>

namespace varok::game::core {
class ObjsDataReader;
}

namespace varok::game::logic {
class Game;
}

namespace varok::game::gui {

class TaskListInterface;

// The number of files written. A place whose object data, picture or contour is missing is
// reported and skipped; a presentation name that would lead out of the folder is refused.
int export_task_list_contours(logic::Game& game, const TaskListInterface& panel, core::ObjsDataReader& reader,
                              const std::string& folder);

}  // namespace varok::game::gui
