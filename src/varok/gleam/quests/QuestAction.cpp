/*
 * Typed reads of an action's text arguments: arg_int and arg_bool both fetch through arg_text, so
 * a missing argument ends each of them the same way.
 */
#include "src/varok/gleam/quests/QuestAction.h"

#include <algorithm>

namespace varok::gleam::quests {

bool QuestAction::arg_text(const std::string& arg, std::string& out) const {
  auto it = args.find(arg);
  if (it == args.end()) return false;
  out = it->second;
  return true;
}

bool QuestAction::arg_int(const std::string& arg, int32_t& out) const {
  std::string text;
  if (!arg_text(arg, text)) return false;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  // Saturates, as the C library's conversion does.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), 2147483648LL);
  // The clamp at 2147483648 in each step keeps the sum small and leaves room for the lowest value:
  // "-2147483648" comes out exact, while "2147483648" is cut to 2147483647 below.
  if (negative) value = -value;
  out = static_cast<int32_t>(std::min<int64_t>(value, 2147483647LL));
  return true;
}

bool QuestAction::arg_bool(const std::string& arg, bool& out) const {
  std::string text;
  if (!arg_text(arg, text)) return false;
  out = text == "true";
  return true;
}

}  // namespace varok::gleam::quests
