#pragma once
// Quests: named sets of sub-quests with a status, conditions that enable them and sub-quests to
// enable with them. The model keeps no enabled state of sub-quests; the application does, behind
// QuestsEvents.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/gleam/quests/QuestAction.h"
#include "src/varok/gleam/quests/QuestDialog.h"

namespace varok::gleam::quests {

class Quest;

// A quest collection: quests by name, in byte order.
using Quests = std::map<std::string, std::shared_ptr<Quest>>;

// The application's side of the model. The base reacts to nothing and holds no custom condition.
class QuestsEvents {
 public:
  virtual ~QuestsEvents();
  virtual void on_quest_enabled(Quest& quest);
  virtual void enable_sub_quest(SubQuest& sub_quest);
  virtual void disable_sub_quest(SubQuest& sub_quest);
  // An action whose name the model does not carry out itself.
  virtual void on_action(const QuestAction& action);
  // A condition whose name the model does not evaluate itself.
  virtual bool check_condition(const QuestAction& condition);
};

class SubQuest {
 public:
  SubQuest(Quest* quest, std::string name) : m_quest(quest), m_name(std::move(name)) {}

  Quest* quest() const { return m_quest; }
  const std::string& name() const { return m_name; }
  const std::u16string& header() const { return m_header; }
  void set_header(std::u16string header) { m_header = std::move(header); }
  const std::string& holder() const { return m_holder; }
  void set_holder(std::string holder) { m_holder = std::move(holder); }
  bool opened() const { return m_opened; }
  void set_opened(bool opened) { m_opened = opened; }
  const std::shared_ptr<QuestDialog>& dialog() const { return m_dialog; }
  void set_dialog(std::shared_ptr<QuestDialog> dialog) { m_dialog = std::move(dialog); }
  const QuestActions& actions() const { return m_actions; }
  QuestActions& actions() { return m_actions; }

  void run_actions(QuestsEvents& events) const;
  // Carries out a built-in action; false when the name is not one.
  bool execute_action(QuestsEvents& events, const QuestAction& action) const;

 private:
  Quest* m_quest;
  std::string m_name;
  std::u16string m_header;
  std::string m_holder;  // kept and written back; nothing else reads it
  bool m_opened = false;
  std::shared_ptr<QuestDialog> m_dialog;
  QuestActions m_actions;
};

class Quest {
 public:
  Quest(Quests* quests, std::string name) : m_quests(quests), m_name(std::move(name)) {}

  Quests* quests() const { return m_quests; }
  const std::string& name() const { return m_name; }
  const std::u16string& header() const { return m_header; }
  void set_header(std::u16string header) { m_header = std::move(header); }
  const std::u16string& detail() const { return m_detail; }
  void set_detail(std::u16string detail) { m_detail = std::move(detail); }
  bool enabled() const { return m_enabled; }
  void set_enabled(bool enabled) { m_enabled = enabled; }
  static constexpr uint32_t status_none = 0;
  static constexpr uint32_t status_done = 1;
  uint32_t status() const { return m_status; }
  void set_status(uint32_t status) { m_status = status; }
  const QuestActions& enable_conditions() const { return m_enable_conditions; }
  QuestActions& enable_conditions() { return m_enable_conditions; }
  const std::map<std::string, std::shared_ptr<SubQuest>>& sub_quests() const { return m_sub_quests; }
  const std::vector<std::string>& enabled_sub_quests() const { return m_enabled_sub_quests; }
  const std::vector<std::string>& pending_sub_quests() const { return m_pending_sub_quests; }
  void set_enabled_sub_quests(std::vector<std::string> names) { m_enabled_sub_quests = std::move(names); }
  void set_pending_sub_quests(std::vector<std::string> names) { m_pending_sub_quests = std::move(names); }

  // Drops every equal name from the declared and the pending list, then appends it to both.
  void add_enabled_sub_quest(const std::string& name);
  // Enables the quest once its enable conditions hold; a quest that stays disabled is tried
  // again at the next call.
  void try_enable(QuestsEvents& events);
  // Evaluates a built-in condition into `result`; false when the name is not built in.
  bool check_condition(const QuestAction& condition, bool& result) const;
  std::shared_ptr<SubQuest> find_sub_quest(const std::string& name) const;
  void add_sub_quest(std::shared_ptr<SubQuest> sub_quest);
  void remove_sub_quest(const std::string& name);
  void clear_sub_quests() { m_sub_quests.clear(); }
  // A document read again into a collection: the newer quest keeps what the player has done.
  void restore_state_from(const Quest& older);

 private:
  Quests* m_quests;
  std::string m_name;
  std::u16string m_header;
  std::u16string m_detail;
  bool m_enabled = false;
  uint32_t m_status = status_none;
  QuestActions m_enable_conditions;
  std::map<std::string, std::shared_ptr<SubQuest>> m_sub_quests;
  std::vector<std::string> m_enabled_sub_quests;
  std::vector<std::string> m_pending_sub_quests;
};

// Every condition in order, built-in ones by the quest, others by the events; the first that
// fails ends with false, and an empty list holds.
bool conditions_hold(const Quest& quest, const QuestActions& conditions, QuestsEvents& events);

std::shared_ptr<Quest> find_quest(const Quests& quests, const std::string& name);
void add_quest(Quests& quests, std::shared_ptr<Quest> quest);
void enable_quests(Quests& quests, QuestsEvents& events);
// False while a quest other than "open_all_locations" that is not done still declares
// sub-quests to enable.
bool all_locations_open(const Quests& quests);

}  // namespace varok::gleam::quests
