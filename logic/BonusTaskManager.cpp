/*
 * Bonus groups are started by one object and judged by another. The schedule counts elements
 * erased from the task and, on update, compares that count with a threshold; when a group is due
 * it finds the manager and has it start one in the task list. From then on the manager vetoes
 * takes that are out of order, holds them until the player answers, and checks each erased element
 * against the group's original order. Success or failure goes out as a game action. The running
 * group itself lives in the task list, so both objects read their state from there.
 */
#include "logic/BonusTaskManager.h"

#include <algorithm>
#include <atomic>
#include <iterator>

#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/MaterialObj.h"
#include "logic/ObjBus.h"
#include "logic/PlayParams.h"
#include "logic/Report.h"
#include "logic/StreamHelpers.h"
#include "logic/TaskList.h"
#include "src/varok/AbstractFactory.h"

namespace varok::game::logic {

namespace {
Factory<BonusTaskManager> bonus_task_manager_factory(BonusTaskManager::type_name);
Factory<BonusTasksScheduleManager> bonus_tasks_schedule_manager_factory(BonusTasksScheduleManager::type_name);

// The schedule's shortage is a fault of the level data: said once per run, not every frame.
std::atomic<bool> shortage_reported{false};

// Through the level's send callback, so the play screen handles the id after the listeners.
void post(Game& game, int id, std::shared_ptr<GameActionData> payload = nullptr) {
  GameAction action(id, std::move(payload));
  game.send(action);
}

}  // namespace

std::shared_ptr<BonusTaskManager> find_bonus_task_manager(const Game& game) {
  for (const Game::ObjPtr& obj : game.objs()) {
    if (auto manager = std::dynamic_pointer_cast<BonusTaskManager>(obj)) return manager;
  }
  return nullptr;
}

// Group n + 1 is due when the elements found, the new group and those already shown add up to n +
// 1 steps. With 30 elements in total, 3 groups of 4 and 5 shown, the step is 10 and the thresholds
// are 1, 11 and 21; after the third start the result is 31, which 30 elements cannot reach.
uint32_t bonus_group_threshold(uint32_t found, uint32_t left, uint32_t groups_num, uint32_t group_size,
                               uint32_t shown, uint32_t groups_started) {
  const uint32_t never = found + left + 1;
  // Level data may say 0 groups: that is no bonus groups, not a division by zero.
  if (groups_num == 0 || groups_started >= groups_num) return never;
  const uint32_t step = (found + left) / groups_num;
  // The subtraction may wrap: a step of 5 with group size 4 and 3 shown gives 4294967294 for the
  // first group, so it does not come due.
  return (groups_started + 1) * step - group_size - shown;
}

// ---------------------------------------------------------------------------------------------

void BonusTaskManager::write(io::OStream& out) const {
  Obj::write(out);
  out.write_u8(0);
}

void BonusTaskManager::read(io::IStream& in) {
  Obj::read(in);
  read_version_byte(in);
}

void BonusTaskManager::attach() {
  if (!game() || !attach_client_once(*game(), m_client)) return;
  m_client.subscribe(game_action_erased_from_task, [this](GameAction& a) { on_erased(a); });
  m_client.subscribe(game_action_before_take_obj, [this](GameAction& a) { on_before_take(a); });
  m_client.subscribe(game_action_confirm_take_answer, [this](GameAction& a) { on_answer(a); });
}

bool BonusTaskManager::start_bonus_task(uint32_t size) {
  if (!game() || !game()->task_list()) return false;
  TaskList& list = *game()->task_list();
  if (size == 0 || !list.output_group_1_cur().empty()) {
    report("bonus_task_size > 0 && tasks_list->output_group_1_cur().empty()");
    return false;
  }
  if (!list.start_output_group_1(size)) {
    report("tasks_list не смог создать output_group_1");
    return false;
  }
  return true;
}

// The veto travels back in the action's payload. With 4, 7 and 9 still to find, a click on 4
// passes and one on 7 is held back; a negative index, or no running bonus group, lets the take
// through.
void BonusTaskManager::on_before_take(GameAction& action) {
  auto before = action.data<GameActionBeforeTakeObj>();
  if (!before) report("action.data<GameActionBeforeTakeObj>()");
  const std::shared_ptr<TaskList> list = game() ? game()->task_list() : nullptr;
  if (!list) report("tasks_list");
  if (!before || !list) return;
  const TaskList::Group& cur = list->output_group_1_cur();
  if (cur.empty()) return;
  // The expected element is the lowest one still to find.
  if (before->task_element_index < 0 || static_cast<uint32_t>(before->task_element_index) == *cur.begin()) return;
  // The emptiness test has to come before the object is stored below, or the question would never
  // be asked.
  before->allowed = false;
  // One question for any number of vetoed clicks before the player answers.
  if (m_objs_to_confirm.empty()) post(*game(), game_action_confirm_take);
  // Addresses are compared, not followed. A repeated click keeps its place in the list but renews
  // the weak pointer, since the address may by now belong to a new object.
  const auto same = std::find_if(m_objs_to_confirm.begin(), m_objs_to_confirm.end(),
                                 [&](const auto& entry) { return entry.first == before->obj.get(); });
  if (same != m_objs_to_confirm.end()) {
    same->second = before->obj;
  } else {
    m_objs_to_confirm.emplace_back(before->obj.get(), before->obj);
  }
}

void BonusTaskManager::on_answer(GameAction& action) {
  auto answer = action.data<GameActionData_Bool>();
  if (!answer) {
    report("action.data<GameActionData_Bool>()");
    return;
  }
  // Taking ends the bonus task, which may post more actions: work on a copy.
  const auto pending = std::move(m_objs_to_confirm);
  // Emptied on a refusal too, so that the next vetoed click asks again.
  m_objs_to_confirm.clear();
  if (!answer->value) return;
  for (const auto& [identity, weak] : pending) {
    const std::shared_ptr<MaterialObj> obj = weak.lock();
    // The game and the object are looked up afresh for each entry, because an earlier take can
    // have changed either. The lock keeps the object alive during its own take.
    if (!obj || !game() || !game()->obj_shared_ptr(obj.get())) {
      report("obj && game()->obj_shared_ptr(obj)");
      continue;
    }
    // The first take out of order ends the bonus task and its elements are no longer shown:
    // taking another of its objects now would leave its element with nothing to find.
    const std::shared_ptr<TaskList> list = game()->task_list();
    if (list && list->element_index_of(*obj) < 0) continue;
    game()->take_obj(obj.get());
  }
}

// Expects the element to have left the current group already. An empty group means success with no
// order check, as a wrong pick would have failed the task while others were still left.
void BonusTaskManager::on_erased(GameAction& action) {
  const std::shared_ptr<TaskList> list = game() ? game()->task_list() : nullptr;
  if (!list) report("tasks_list");
  auto erased = action.data<GameActionData_EraseFromTask>();
  if (!list || !erased) return;
  const TaskList::Group& cur = list->output_group_1_cur();
  const TaskList::Group& src = list->output_group_1_src();
  if (erased->output_group == 1) {
    if (cur.empty()) {
      auto done = std::make_shared<GameActionData_BonusTaskComplete>();
      done->score_prize = game()->play_params().bonus_group_params().score_prize;
      post(*game(), game_action_bonus_task_complete, done);
      return;
    }
    const size_t found = src.size() >= cur.size() ? src.size() - cur.size() : 0;
    if (found == 0) {
      fail();
      return;
    }
    // The number found so far, this one included, gives the place in the original group. From 4,
    // 7, 9, erasing 4 first leaves two, so one is found and the expected element is 4; erasing 7
    // first also expects 4 and fails.
    const uint32_t expected = *std::next(src.begin(), static_cast<std::ptrdiff_t>(found - 1));
    if (erased->element >= 0 && static_cast<uint32_t>(erased->element) == expected) return;
    fail();
    return;
  }
  // An element taken from outside the bonus group breaks a running bonus task; with none running
  // it has no effect here.
  if (!cur.empty()) fail();
}

void BonusTaskManager::fail() {
  const std::shared_ptr<TaskList> list = game() ? game()->task_list() : nullptr;
  if (list) {
    // Cleared before the failure is posted, so listeners do not meet the failed group as a running
    // one.
    list->clear_output_group_1();
  } else {
    report("tasks_list");
  }
  if (game()) post(*game(), game_action_bonus_task_failed);
}

// ---------------------------------------------------------------------------------------------

void BonusTasksScheduleManager::write(io::OStream& out) const {
  Obj::write(out);
  out.write_u8(0);
  out.write_u32(m_groups_started);
  out.write_u32(m_elements_erased);
}

void BonusTasksScheduleManager::read(io::IStream& in) {
  Obj::read(in);
  read_version_byte(in);
  // Groups started and elements taken from the task: each never more than a level holds, or the
  // thresholds' sums would wrap round.
  const uint32_t started = in.read_u32_in(saved_object_counts, "bonus groups started");
  const uint32_t erased = in.read_u32_in(saved_object_counts, "bonus elements erased");
  if (!in.ok()) return;
  // Both counts are stored together once the whole read has succeeded; a broken save cannot leave
  // one new and one old.
  m_groups_started = started;
  m_elements_erased = erased;
}

void BonusTasksScheduleManager::attach() {
  if (!game() || !attach_client_once(*game(), m_client)) return;
  // Elements of either output group count, since the thresholds are measured against the whole
  // task.
  m_client.subscribe(game_action_erased_from_task, [this](GameAction&) { ++m_elements_erased; });
}

void BonusTasksScheduleManager::on_added() {
  if (game() && game()->task_list() && game()->play_params().bonus_group_params().enabled) {
    attach();
  } else if (game()) {
    game()->erase_obj(this);
  }
}

void BonusTasksScheduleManager::on_update(float /*dt*/) {
  if (!game() || !game()->task_list()) return;
  const BonusGroupParams& params = game()->play_params().bonus_group_params();
  // A loaded schedule listens without testing its parameters, so they are tested here. The zero
  // check also guards the division below.
  if (!params.enabled || params.groups_num == 0) return;
  const TaskList& list = *game()->task_list();
  const uint32_t found = m_elements_erased;
  const uint32_t left = list.elements_left();
  const uint32_t step = (found + left) / params.groups_num;
  const uint32_t shown = list.output_group_size();
  if (step < params.group_size + shown && !shortage_reported.exchange(true)) {
    report("Не хватает объектов в задании на все бонусные группы");
  }
  const uint32_t threshold =
      bonus_group_threshold(found, left, params.groups_num, params.group_size, shown, m_groups_started);
  if (found < threshold) return;
  // The walk over the level's objects is made only once a group is due.
  const std::shared_ptr<BonusTaskManager> manager = find_bonus_task_manager(*game());
  if (!manager) return;
  // The count moves only on success; a refused start is tried again on a later update while the
  // threshold is still reached.
  if (manager->start_bonus_task(params.group_size)) {
    ++m_groups_started;
  } else {
    report("ok");
  }
}

}  // namespace varok::game::logic
