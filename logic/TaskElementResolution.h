#pragma once
// Which objects of a running level would satisfy one element of its task list, as alternatives.
#include <cstdint>
#include <memory>
#include <vector>

namespace varok::game::logic {

class Game;
class MaterialObj;
class TaskList;

enum TaskElementObjKind : uint32_t {
  task_element_obj_take = 0,   // an object to take
  task_element_obj_click = 1,  // an object to click so that it installs itself into a compound
};

struct TaskElementObj {
  std::shared_ptr<MaterialObj> obj;
  uint32_t kind = task_element_obj_take;
};
using TaskElementVariant = std::vector<TaskElementObj>;

// Done elements are not excluded.
std::vector<TaskElementVariant> task_element_objs_variants(Game& game, const TaskList& list, uint32_t i);
// 0: a tip shows one object of a variant; 1: all of them; 2: nothing.
int task_element_tip_kind(const TaskList& list, uint32_t i);
std::vector<TaskElementObj> task_element_tip_objs(Game& game, const TaskList& list, uint32_t i);
// Takes the objects of the element's first variant on the player's behalf (a pair as a pair).
void take_task_element(Game& game, const TaskList& list, uint32_t i);

}  // namespace varok::game::logic
