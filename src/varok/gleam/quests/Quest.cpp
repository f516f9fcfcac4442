/*
 * Decides when quests become enabled and carries out the actions of their sub-quests. Conditions
 * and actions that the quest classes know are handled here, and the others go to QuestsEvents,
 * which is also told to enable or disable sub-quests. Targets are looked up by name when they are
 * needed, and a name that is not found is passed over. Names wait in a pending list until
 * try_enable hands them to the events.
 */
#include "src/varok/gleam/quests/Quest.h"

#include <algorithm>

#include "src/varok/Strings.h"

namespace varok::gleam::quests {

QuestsEvents::~QuestsEvents() = default;
void QuestsEvents::on_quest_enabled(Quest&) {}
void QuestsEvents::enable_sub_quest(SubQuest&) {}
void QuestsEvents::disable_sub_quest(SubQuest&) {}
void QuestsEvents::on_action(const QuestAction&) {}
// Without an override, a condition unknown to the quest counts as not met and keeps the quest from
// being enabled.
bool QuestsEvents::check_condition(const QuestAction&) { return false; }

void SubQuest::run_actions(QuestsEvents& events) const {
  for (const QuestAction& action : m_actions)
    if (!execute_action(events, action)) events.on_action(action);
}

// The result tells whether the action's name is known here, not whether it had an effect. A
// missing argument or target still gives true, so run_actions does not pass the action to
// on_action.
bool SubQuest::execute_action(QuestsEvents& events, const QuestAction& action) const {
  Quest& quest = *m_quest;
  // The running sub-quest is the one the quest now holds under this name, which a later document
  // may have replaced.
  auto disable_running = [&] {
    if (std::shared_ptr<SubQuest> running = quest.find_sub_quest(m_name)) events.disable_sub_quest(*running);
  };
  std::string name;
  if (action.name == "enable_sub_quest") {
    if (!action.arg_text("name", name)) return true;
    if (std::shared_ptr<SubQuest> target = quest.find_sub_quest(name)) events.enable_sub_quest(*target);
  } else if (action.name == "disable_sub_quest") {
    if (!action.arg_text("name", name)) return true;
    // An empty name means this sub-quest itself, while an absent one ends the action above.
    if (name.empty()) name = m_name;
    if (std::shared_ptr<SubQuest> target = quest.find_sub_quest(name)) events.disable_sub_quest(*target);
  } else if (action.name == "next_sub_quest" || action.name == "open_next_sub_quest") {
    if (!action.arg_text("name", name)) return true;
    if (std::shared_ptr<SubQuest> target = quest.find_sub_quest(name)) {
      events.enable_sub_quest(*target);
      if (action.name == "open_next_sub_quest") target->set_opened(true);
    }
    // Runs after the next one is enabled, and also when no sub-quest has the target name.
    disable_running();
  } else if (action.name == "set_detail") {
    if (action.arg_text("text", name)) quest.set_detail(to_wide(name));
  } else if (action.name == "set_quest_status") {
    if (!action.arg_text("status", name)) return true;
    // "done" also disables the running sub-quest, "none" changes only the status, and another word
    // does nothing.
    if (name == "done") {
      quest.set_status(Quest::status_done);
      disable_running();
    } else if (name == "none") {
      quest.set_status(Quest::status_none);
    }
  } else {
    return false;
  }
  return true;
}

void Quest::add_enabled_sub_quest(const std::string& name) {
  // Erasing first keeps a name listed once and moves it to the end: adding a to a, b gives b, a.
  std::erase(m_enabled_sub_quests, name);
  std::erase(m_pending_sub_quests, name);
  m_enabled_sub_quests.push_back(name);
  m_pending_sub_quests.push_back(name);
}

void Quest::try_enable(QuestsEvents& events) {
  // Once m_enabled is set, later calls return here, so the events hear of the quest and its
  // pending sub-quests once.
  if (m_enabled || !conditions_hold(*this, m_enable_conditions, events)) return;
  events.on_quest_enabled(*this);
  for (const std::string& name : m_pending_sub_quests)
    if (std::shared_ptr<SubQuest> sub_quest = find_sub_quest(name)) events.enable_sub_quest(*sub_quest);
  m_pending_sub_quests.clear();
  m_enabled = true;
}

// The return value tells whether the condition is of a kind known here, and result holds the
// answer. A missing argument, quest list or quest gives a false result without the events being
// asked.
bool Quest::check_condition(const QuestAction& condition, bool& result) const {
  if (condition.name != "quest_status") return false;
  result = false;
  std::string name, status;
  if (!m_quests || !condition.arg_text("name", name) || !condition.arg_text("status", status)) return true;
  std::shared_ptr<Quest> quest = find_quest(*m_quests, name);
  if (!quest) return true;
  if (status == "done") result = quest->status() == status_done;
  else if (status == "none") result = quest->status() == status_none;
  return true;
}

std::shared_ptr<SubQuest> Quest::find_sub_quest(const std::string& name) const {
  auto it = m_sub_quests.find(name);
  return it == m_sub_quests.end() ? nullptr : it->second;
}

void Quest::add_sub_quest(std::shared_ptr<SubQuest> sub_quest) {
  // Copied first, because the move empties the pointer that the name is read through. A sub-quest
  // of the same name is replaced.
  const std::string name = sub_quest->name();
  m_sub_quests[name] = std::move(sub_quest);
}

void Quest::remove_sub_quest(const std::string& name) { m_sub_quests.erase(name); }

void Quest::restore_state_from(const Quest& older) {
  // The older pending list fits only if both quests list the same enabled sub-quests in the same
  // order; otherwise this quest keeps its own.
  if (m_enabled_sub_quests == older.m_enabled_sub_quests) m_pending_sub_quests = older.m_pending_sub_quests;
  m_status = older.m_status;
  m_enabled = older.m_enabled;
}

// Stops at the first condition that fails; an empty list holds.
bool conditions_hold(const Quest& quest, const QuestActions& conditions, QuestsEvents& events) {
  for (const QuestAction& condition : conditions) {
    bool result = false;
    if (!quest.check_condition(condition, result)) result = events.check_condition(condition);
    if (!result) return false;
  }
  return true;
}

std::shared_ptr<Quest> find_quest(const Quests& quests, const std::string& name) {
  auto it = quests.find(name);
  return it == quests.end() ? nullptr : it->second;
}

void add_quest(Quests& quests, std::shared_ptr<Quest> quest) {
  const std::string name = quest->name();
  quests[name] = std::move(quest);
}

void enable_quests(Quests& quests, QuestsEvents& events) {
  for (auto& [name, quest] : quests) quest->try_enable(events);
}

// A quest stands in the way while its status is none and it has an enabled sub-quest. The quest
// "open_all_locations" is not counted, and without quests the answer is true.
bool all_locations_open(const Quests& quests) {
  for (const auto& [name, quest] : quests)
    if (name != "open_all_locations" && quest->status() == Quest::status_none && !quest->enabled_sub_quests().empty())
      return false;
  return true;
}

}  // namespace varok::gleam::quests
