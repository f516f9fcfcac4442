#pragma once
// The task list of the play mode search_differences: one element that needs as many objects as
// there are differences left between the level's two windows.
#include <cstdint>

#include "logic/TaskList.h"

namespace varok::game::logic {

class TasksListDifferences : public TaskList {
 public:
  static constexpr const char* type_name = "class varok::game::logic::TasksListDifferences";

  explicit TasksListDifferences(uint32_t num_left = 0) : TaskList(task_list_differences), m_num_left(num_left) {}
  TasksListDifferences(const TasksListDifferences& other) = default;

  // u8 0; the base body; u32 differences left.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  bool is_obj_in_task(MaterialObj& /*obj*/) override { return m_num_left != 0; }
  MaterialObjList tip_objs(Game& game) override;
  uint32_t size() const override { return 1; }
  uint32_t objs_needed(uint32_t i) const override { return is_element_done(i) ? 0 : m_num_left; }
  int element_index(MaterialObj& obj) override;
  int compound_element_index(MaterialObj& /*obj*/) override { return -1; }
  std::vector<uint32_t> element_indices_of(MaterialObj& obj) override;
  StrDup element_id(uint32_t /*i*/) const override { return {}; }
  std::vector<StrDup> element_prerequisites(uint32_t /*i*/) const override { return {}; }

  uint32_t num_left() const { return m_num_left; }

 private:
  uint32_t m_num_left;
};

// The object has a twin: the same object data at the same plane and coordinates in the other
// of the two windows.
bool has_counterpart(const Game& game, const MaterialObj& obj);

}  // namespace varok::game::logic
