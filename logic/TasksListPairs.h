#pragma once
// The task list of the play mode search_pairs. Rule 0: each element is a title, found as two
// objects of that title. Rule 1: one element, found as `num_left` pairs of objects that
// `is_pair` accepts. A pair counts only when the pairs click takes both its objects: an object
// taken alone (an item) is never half of a pair.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "logic/ObjsDataManager.h"
#include "logic/TaskList.h"

namespace varok::game::logic {

class Obj;

class TasksListPairs : public TaskList {
 public:
  static constexpr const char* type_name = "class varok::game::logic::TasksListPairs";

  TasksListPairs() : TaskList(task_list_pairs) {}
  explicit TasksListPairs(int32_t pair_rule) : TaskList(task_list_pairs), m_pair_rule(pair_rule) {}
  TasksListPairs(const TasksListPairs& other) = default;

  // u8 0; the base body; i32 rule; titles (u32 count, texts); u32 pairs left; u32 takes.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  bool is_obj_in_task(MaterialObj& obj) override;
  MaterialObjList tip_objs(Game& game) override;
  uint32_t size() const override;
  uint32_t objs_needed(uint32_t i) const override;
  int element_index(MaterialObj& obj) override;
  int compound_element_index(MaterialObj& /*obj*/) override { return -1; }
  std::vector<uint32_t> element_indices_of(MaterialObj& obj) override;
  StrDup element_id(uint32_t /*i*/) const override { return {}; }
  std::vector<StrDup> element_prerequisites(uint32_t /*i*/) const override { return {}; }

  bool is_pair(const PresentationData& a, const PresentationData& b) const;
  // The same test without its profiling scope, for loops over every two objects of a level's
  // data, where a scope per test would cost more than the test.
  bool pair_matches(const PresentationData& a, const PresentationData& b) const;
  void add_pair_title(const std::string& title_key);
  const std::vector<std::string>& titles() const { return m_titles; }
  uint32_t num_left() const { return m_num_left; }
  int32_t pair_rule() const { return m_pair_rule; }
  uint32_t takes() const { return m_takes; }

  // The two objects the pairs click is about to take. The pair counts when both are taken: at
  // once, or later when a veto held the takes back and the player confirmed them. A pair with
  // one of the objects replaces an earlier one.
  void begin_pair(const MaterialObj* first, const MaterialObj* second);

 private:
  struct PairTakes {
    std::weak_ptr<const Obj> first;
    std::weak_ptr<const Obj> second;
    bool first_taken = false;
    bool second_taken = false;
  };

  std::string title_of(MaterialObj& obj) const;
  // Counts the pair whose second take was of the object.
  int count_pair(MaterialObj& obj);

  int32_t m_pair_rule = 0;
  std::vector<std::string> m_titles;
  uint32_t m_num_left = 0;
  uint32_t m_takes = 0;
  // Not kept with the level, as the confirmations the takes wait for are not.
  std::vector<PairTakes> m_pairs;
};

// Two distinct objects, neither dynamic, both showing known takeable presentations, both in the
// task, that the list's `is_pair` accepts.
bool is_pair_of(MaterialObj* a, MaterialObj* b, TasksListPairs& list, const ObjsDataManager& manager);

}  // namespace varok::game::logic
