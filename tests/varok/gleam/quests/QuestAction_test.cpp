/*
 * Checks how an action's text arguments are read as numbers and flags through an out parameter,
 * and when two actions count as the same.
 */
#include "src/varok/gleam/quests/QuestAction.h"

#include <gtest/gtest.h>

#include "varok/gleam/quests/QuestsTestSupport.h"

namespace varok::gleam::quests {
namespace {

using test::action;

TEST(QuestAction, Arguments) {
  const QuestAction a = action("x", {{"n", "  -42abc"}, {"e", "abc"}, {"b", "true"}, {"f", "True"}, {"big", "99999999999"}});
  int32_t n = 7;
  EXPECT_FALSE(a.arg_int("missing", n));
  EXPECT_EQ(n, 7);
  // A present argument returns true even without digits, then giving 0; a number too large stops
  // at the int32_t maximum.
  const std::pair<const char*, int32_t> ints[] = {{"n", -42}, {"e", 0}, {"big", 2147483647}};
  for (const auto& [arg, value] : ints) {
    EXPECT_TRUE(a.arg_int(arg, n));
    EXPECT_EQ(n, value) << arg;
  }
  bool flag = false;
  EXPECT_TRUE(a.arg_bool("b", flag) && flag);
  EXPECT_TRUE(a.arg_bool("f", flag));
  EXPECT_FALSE(flag);
  EXPECT_TRUE(a.same_as(a));
  EXPECT_FALSE(a.same_as(action("x", {{"n", "  -42abc"}})));
  EXPECT_FALSE(action("y").same_as(action("x")));
}

}  // namespace
}  // namespace varok::gleam::quests
