/*
 * Connects a dialog with its surroundings: answers reach the sub-quest and its quest through the
 * question's raw pointers to run actions and test conditions, and dialog_item_at hands one item at
 * a time to a QuestDialogEvents. What the quest side does not handle goes to QuestsEvents.
 */
#include "src/varok/gleam/quests/QuestDialog.h"

#include "src/varok/gleam/quests/Quest.h"

namespace varok::gleam::quests {

QuestDialogEvents::~QuestDialogEvents() = default;
void QuestDialogEvents::on_phrase(const QuestDialogPhrase&, const std::string&) {}
void QuestDialogEvents::on_question(const QuestDialogQuestion&) {}

void QuestDialogAnswer::run_actions(QuestsEvents& events) const {
  // Either pointer may be null; every action then goes straight to the application.
  SubQuest* sub_quest = m_question ? m_question->sub_quest() : nullptr;
  for (const QuestAction& action : m_actions)
    if (!sub_quest || !sub_quest->execute_action(events, action)) events.on_action(action);
}

bool QuestDialogAnswer::is_active(QuestsEvents& events) const {
  SubQuest* sub_quest = m_question ? m_question->sub_quest() : nullptr;
  if (sub_quest && sub_quest->quest()) return conditions_hold(*sub_quest->quest(), m_conditions, events);
  // Without a quest no condition is built in.
  for (const QuestAction& condition : m_conditions)
    if (!events.check_condition(condition)) return false;
  return true;
}

int32_t QuestDialogQuestion::index_of_answer(const QuestDialogAnswer* answer) const {
  // The test comes before the decrement, so the unsigned index stops at 0 and an empty list falls
  // through to -1.
  for (size_t i = m_answers.size(); i-- > 0;)
    if (m_answers[i].get() == answer) return static_cast<int32_t>(i);
  return -1;
}

void dialog_item_at(const QuestDialog& dialog, QuestDialogEvents& events, int32_t index, std::string& key) {
  if (index < 0 || static_cast<size_t>(index) >= dialog.size()) return;
  const QuestDialog::Item& item = dialog.items()[static_cast<size_t>(index)];
  if (item.phrase) {
    key += "/phrase_" + std::to_string(index + 1) + "/@text";
    events.on_phrase(*item.phrase, key);
  } else if (item.question) {
    key += "/question/@text";
    events.on_question(*item.question);
  }
}

}  // namespace varok::gleam::quests
