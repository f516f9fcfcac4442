/*
 * Checks two yes/no settings read from the common skin: whether the best-results screen shows, and
 * whether a click on a task element gives a tip. Each case registers a fresh FlagsSkin, which
 * answers from its map, and compares both results with the case.
 */
#include "Gui/screens/ScreenSystem.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "Gui/play/HudPanels.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {
namespace {

// A common skin that holds the two flags or not.
class FlagsSkin : public gleam::SkinAccess {
 public:
  FlagsSkin() { gleam::set_common_skin_access(this); }
  ~FlagsSkin() override { gleam::set_common_skin_access(nullptr); }
  bool bool_value(const std::string& path, const std::string& attribute, bool fallback) override {
    auto it = flags.find(path + "@" + attribute);
    return it == flags.end() ? fallback : it->second;
  }
  std::map<std::string, bool> flags;
};

TEST(ScreenSystemSkinFlagsTest, EachFlagHasItsDefaultWhenTheSkinIsSilent) {
  const char* const best = "menu/game/campaign_complete@show_best_results_screen";
  const char* const tip = "menu/game@tip_if_click_on_task_element";
  const struct {
    std::optional<bool> best, tip;
  } cases[] = {{{}, {}}, {false, true}, {true, false}};
  for (const auto& c : cases) {
    FlagsSkin skin;
    // An unset optional leaves its key out of the map, so bool_value hands back the fallback; the
    // results must then be true for best and false for tip.
    if (c.best) skin.flags[best] = *c.best;
    if (c.tip) skin.flags[tip] = *c.tip;
    EXPECT_EQ(skin_flag_show_best_results_screen(), c.best.value_or(true));
    EXPECT_EQ(skin_flag_tip_if_click_on_task_element(), c.tip.value_or(false));
  }
}

}  // namespace
}  // namespace varok::game::gui
