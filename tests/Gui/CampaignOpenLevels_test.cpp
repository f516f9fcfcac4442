#include "Gui/CampaignOpenLevels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varok::game::gui {
namespace {

TEST(CampaignOpenLevelsTest, ReadAgainOnlyAfterANotedChange) {
  // Each step: 'u' uses the levels, 'c' notes a change of the campaign, 'p' plays a level behind
  // the map's back (the progress changes, nothing is noted).
  struct Case {
    const char* steps;
    int reads;
    std::vector<const char*> last;  // what the last use gave
  };
  const Case cases[] = {
      {"u", 1, {"0;0", "0;1"}},
      {"uuuuu", 1, {"0;0", "0;1"}},
      {"upu", 1, {"0;0", "0;1"}},
      {"upcu", 2, {"0;1"}},
      {"ccu", 1, {"0;0", "0;1"}},
      {"pucpppu", 2, {}},
  };
  for (const Case& c : cases) {
    std::vector<StrDup> open = {StrDup("0;0"), StrDup("0;1")};
    int reads = 0;
    CampaignOpenLevels levels([&] {
      ++reads;
      return open;
    });
    std::vector<StrDup> last;
    for (const char* step = c.steps; *step; ++step) {
      if (*step == 'u') last = levels.levels();
      if (*step == 'c') levels.changed();
      if (*step == 'p' && !open.empty()) open.erase(open.begin());
    }
    EXPECT_EQ(reads, c.reads) << c.steps;
    std::vector<StrDup> expected;
    for (const char* id : c.last) expected.emplace_back(id);
    EXPECT_EQ(last, expected) << c.steps;
  }
}

}  // namespace
}  // namespace varok::game::gui
