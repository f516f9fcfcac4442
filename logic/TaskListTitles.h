#pragma once
// The task list of the play mode by_title: each element asks for an object with a given title,
// or for a compound object assembled completely.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "logic/TaskElement.h"
#include "logic/TaskList.h"

namespace varok::game::logic {

// The level object a compound element is about, and for each part not yet installed the object
// that can install it (empty entries allowed).
struct CompoundCompleteObjs {
  std::shared_ptr<MaterialObj> compound_obj;
  MaterialObjList part_objs;
};

class TaskListTitles : public TaskList {
 public:
  static constexpr const char* type_name = "class varok::game::logic::TaskListTitles";
  static constexpr uint8_t version = 1;

  TaskListTitles() : TaskList(task_list_titles) {}
  TaskListTitles(const TaskListTitles& other) = default;

  // u8 1; the base body; the elements (u32 count, each as a shared object reference).
  void write(io::OStream& out) const override;
  // Versions 0 (title keys) and 1.
  void read(io::IStream& in) override;

  bool is_obj_in_task(MaterialObj& obj) override;
  MaterialObjList tip_objs(Game& game) override;
  uint32_t size() const override { return static_cast<uint32_t>(m_elements.size()); }
  uint32_t objs_needed(uint32_t i) const override { return is_element_done(i) ? 0 : 1; }
  int element_index(MaterialObj& obj) override;
  int compound_element_index(MaterialObj& obj) override;
  std::vector<uint32_t> element_indices_of(MaterialObj& obj) override;
  StrDup element_id(uint32_t i) const override;
  std::vector<StrDup> element_prerequisites(uint32_t i) const override;

  const TaskElements& elements() const { return m_elements; }
  void set_elements(TaskElements elements) { m_elements = std::move(elements); }
  void add_element(TaskElementPtr element) { m_elements.push_back(std::move(element)); }

 private:
  TaskElements m_elements;
};

std::shared_ptr<MaterialObj> compound_obj_of_element(Game& game, const TaskElementCompoundComplete& element);
std::set<uint32_t> compound_parts_settable_by(Game& game, const TaskElementCompoundComplete& element, MaterialObj& obj);
CompoundCompleteObjs compound_complete_objs(Game& game, const TaskElementCompoundComplete& element);
MaterialObjList element_tip_objs(Game& game, const TaskElementBase& element);

}  // namespace varok::game::logic
