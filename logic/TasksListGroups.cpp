/*
 * Tracks groups of objects, each wanted in a certain number, where an object fits a group if its
 * current presentation carries the group's keys. An element's index is the position of its group
 * in the map, so adding a group whose key sorts earlier shifts the indices after it. add_group
 * fills the list, element_index counts the takes down, and tip_objs picks one random object among
 * those still useful.
 */
#include "logic/TasksListGroups.h"

#include <iterator>

#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/Report.h"
#include "logic/StreamHelpers.h"
#include "logic/TasksListImages.h"
#include "src/varok/AbstractFactory.h"

namespace varok::game::logic {

namespace {
Factory<TasksListGroups> groups_factory(TasksListGroups::type_name);
}  // namespace

bool obj_carries_keys(const ObjsDataManager& manager, MaterialObj& obj, const ObjKeys& keys) {
  const StrDup presentation = obj.presentation_curr_name();
  // Checked first because the result of presentation() is dereferenced below.
  if (!manager.presentation_exists(presentation)) {
    report("game.objs_data_manager().presentation_exists(presentation_id)");
    return false;
  }
  return manager.presentation(presentation)->keys.contains(keys);
}

void TasksListGroups::write(io::OStream& out) const {
  out.write_u8(0);
  write_base(out);
  out.write_u32(static_cast<uint32_t>(m_groups.size()));
  for (const auto& [key, group] : m_groups) {
    out.write_string(key);
    out.write_u8(0);
    out.write_string(group.title_key);
    group.keys.write(out);
    out.write_u32(group.count);
  }
}

void TasksListGroups::read(io::IStream& in) {
  uint8_t version = 0;
  if (!read_version(in, 0, version, "TasksListGroups: unknown version")) return;
  read_base(in);
  m_groups.clear();
  uint32_t n = 0;
  // The sum is the least size of one group, 18 bytes: 4 for the key's length, 1 for the u8, 4 for
  // the title's length, 5 for the keys and 4 for the count.
  if (!in.ok() || !in.read_count(n, 4 + 1 + 4 + 5 + 4)) return;
  for (uint32_t i = 0; i < n && in.ok(); ++i) {
    std::string key;
    TaskGroup group;
    in.read_string(key);
    in.read_u8();
    in.read_string(group.title_key);
    group.keys.read(in);
    group.count = in.read_u32_in(saved_object_counts, "task group count");
    // Stored only after all fields were read, so a failing stream leaves no half-filled group; a
    // repeated key replaces the earlier group.
    if (in.ok()) m_groups[key] = std::move(group);
  }
}

const TaskGroup* TasksListGroups::group(uint32_t i) const {
  if (i >= m_groups.size()) return nullptr;
  return &std::next(m_groups.begin(), i)->second;
}

uint32_t TasksListGroups::objs_needed(uint32_t i) const {
  const TaskGroup* g = group(i);
  return is_element_done(i) || !g ? 0 : g->count;
}

bool TasksListGroups::carries(MaterialObj& obj, const TaskGroup& group) const {
  Game* game = obj.game();
  return game && obj_carries_keys(game->objs_data_manager(), obj, group.keys);
}

bool TasksListGroups::is_obj_in_task(MaterialObj& obj) {
  if (!is_obj_available(obj)) return false;
  uint32_t i = 0;
  for (const auto& [key, group] : m_groups) {
    if (group.count > 0 && is_shown(i) && carries(obj, group)) return true;
    // Counts skipped groups too, to stay in step with the map position that is_shown expects.
    ++i;
  }
  return false;
}

std::vector<uint32_t> TasksListGroups::element_indices_of(MaterialObj& obj) {
  std::vector<uint32_t> result;
  uint32_t i = 0;
  for (const auto& [key, group] : m_groups) {
    // Tests neither availability nor is_shown, so it can list elements that is_obj_in_task passes
    // over.
    if (!is_element_done(i) && carries(obj, group)) result.push_back(i);
    ++i;
  }
  return result;
}

int TasksListGroups::element_index(MaterialObj& obj) {
  const int i = element_index_of(obj);
  const std::string no_group = "Взят объект name = " + obj.obj_data_name().str() + " , для которого нет группы";
  if (i < 0) {
    report(no_group);
    return -1;
  }
  if (static_cast<size_t>(i) >= m_groups.size()) {
    report("(UInt)index < m_groups.size()");
    report(no_group);
    return -1;
  }
  TaskGroup& g = std::next(m_groups.begin(), i)->second;
  --g.count;
  // With a count of 3, three takes return -1, -1 and then i.
  return g.count == 0 ? i : -1;
}

void TasksListGroups::add_group(const std::string& title_key, const ObjKeys& keys, uint32_t count) {
  auto found = m_groups.find(title_key);
  if (found == m_groups.end()) {
    m_groups[title_key] = TaskGroup{title_key, keys, count};
    return;
  }
  if (!(found->second.keys == keys)) report("m_groups[group_title_key].keys == keys");
  found->second.count += count;
}

MaterialObjList TasksListGroups::tip_objs(Game& game) {
  MaterialObjList candidates;
  for (const auto& obj : material_objs(game)) {
    // Parts of compound objects are worth a tip even when no group asks for them.
    if (is_obj_in_task(*obj) || is_compound_part_obj(*obj)) candidates.push_back(obj);
  }
  if (candidates.empty()) return {};
  return {candidates[random_index(candidates.size())]};
}

}  // namespace varok::game::logic
