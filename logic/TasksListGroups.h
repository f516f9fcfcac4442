#pragma once
// The task list of the play mode by_keys: each element is a named group of objects that carry a
// set of keys, and needs as many objects as its count.
#include <cstdint>
#include <map>
#include <string>

#include "logic/ObjKeys.h"
#include "logic/ObjsDataManager.h"
#include "logic/TaskList.h"

namespace varok::game::logic {

struct TaskGroup {
  std::string title_key;
  ObjKeys keys;
  uint32_t count = 0;
};

class TasksListGroups : public TaskList {
 public:
  static constexpr const char* type_name = "class varok::game::logic::TasksListGroups";
  using Groups = std::map<std::string, TaskGroup>;

  TasksListGroups() : TaskList(task_list_groups) {}
  TasksListGroups(const TasksListGroups& other) = default;

  // u8 0; the base body; u32 count, each group: map key, u8 0, title key, keys, u32 count.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  bool is_obj_in_task(MaterialObj& obj) override;
  MaterialObjList tip_objs(Game& game) override;
  uint32_t size() const override { return static_cast<uint32_t>(m_groups.size()); }
  uint32_t objs_needed(uint32_t i) const override;
  // Counts the take; the element only when its count reaches 0.
  int element_index(MaterialObj& obj) override;
  int compound_element_index(MaterialObj& /*obj*/) override { return -1; }
  std::vector<uint32_t> element_indices_of(MaterialObj& obj) override;
  StrDup element_id(uint32_t /*i*/) const override { return {}; }
  std::vector<StrDup> element_prerequisites(uint32_t /*i*/) const override { return {}; }

  // An existing title keeps its keys (a different set is reported) and adds the count.
  void add_group(const std::string& title_key, const ObjKeys& keys, uint32_t count);
  void add_group_obj(const std::string& title_key, const ObjKeys& keys) { add_group(title_key, keys, 1); }
  // The i-th group in key order; null past the end.
  const TaskGroup* group(uint32_t i) const;
  const Groups& groups() const { return m_groups; }

 private:
  bool carries(MaterialObj& obj, const TaskGroup& group) const;

  Groups m_groups;
};

// The object's current presentation is known and carries every key.
bool obj_carries_keys(const ObjsDataManager& manager, MaterialObj& obj, const ObjKeys& keys);

}  // namespace varok::game::logic
