#pragma once
// An events object that records what the quests model asks of the application.
#include <set>
#include <string>
#include <vector>

#include "src/varok/gleam/quests/Quest.h"

namespace varok::gleam::quests::test {

struct RecordingEvents : QuestsEvents {
  std::vector<std::string> calls;
  std::set<std::string> holding;  // custom conditions that hold

  void on_quest_enabled(Quest& quest) override { calls.push_back("quest " + quest.name()); }
  void enable_sub_quest(SubQuest& sub_quest) override { calls.push_back("enable " + sub_quest.name()); }
  void disable_sub_quest(SubQuest& sub_quest) override { calls.push_back("disable " + sub_quest.name()); }
  void on_action(const QuestAction& action) override {
    std::string call = "action " + action.name;
    for (const auto& [name, value] : action.args) call += " " + name + "=" + value;
    calls.push_back(call);
  }
  bool check_condition(const QuestAction& condition) override {
    calls.push_back("check " + condition.name);
    return holding.count(condition.name) > 0;
  }
};

inline QuestAction action(std::string name, std::map<std::string, std::string> args = {}) {
  return QuestAction{std::move(name), std::move(args)};
}

}  // namespace varok::gleam::quests::test
