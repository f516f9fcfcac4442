#pragma once
// One action or condition of a quest: a name and its text arguments. The library carries out a
// few names itself and hands every other one to the application.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace varok::gleam::quests {

struct QuestAction {
  std::string name;
  std::map<std::string, std::string> args;

  // Each leaves `out` untouched and answers false when the argument is missing.
  bool arg_text(const std::string& arg, std::string& out) const;
  // Leading white space, a sign and the leading digits; 0 without digits.
  bool arg_int(const std::string& arg, int32_t& out) const;
  // True exactly for "true".
  bool arg_bool(const std::string& arg, bool& out) const;
  bool same_as(const QuestAction& other) const { return name == other.name && args == other.args; }
};

using QuestActions = std::vector<QuestAction>;

}  // namespace varok::gleam::quests
