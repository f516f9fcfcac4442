/*
 * Checks the values the screen system takes from the common skin: two flags with their defaults,
 * and the kinds of two tips. Each case installs a fresh FlagsSkin, fills in only the entries it is
 * about, and calls the free functions, which find that skin through its global registration. The
 * skin therefore has to be alive during the calls.
 */
#include "Gui/ScreenSystem.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "Core/TextConversions.h"
#include "Core/TipData.h"
#include "Gui/HudPanels.h"
#include "logic/LogCapture.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {
namespace {

// A common skin that holds the two flags or not.
class FlagsSkin : public gleam::SkinAccess {
 public:
  // Registers itself globally, and the destructor leaves null rather than the previous skin, so
  // two of these must not overlap.
  FlagsSkin() { gleam::set_common_skin_access(this); }
  ~FlagsSkin() override { gleam::set_common_skin_access(nullptr); }
  bool bool_value(const std::string& path, const std::string& attribute, bool fallback) override {
    // Entries are keyed as path@attribute; one that is absent gives back the caller's fallback,
    // which is how the defaults become visible.
    auto it = flags.find(path + "@" + attribute);
    return it == flags.end() ? fallback : it->second;
  }
  bool value_exist(const std::string& path, const std::string& attribute) override {
    // Answers from texts alone, so an entry in flags does not count as existing here.
    return texts.count(path + "@" + attribute) != 0;
  }
  std::string string(const std::string& path, const std::string& attribute, const std::string& fallback) override {
    auto it = texts.find(path + "@" + attribute);
    return it == texts.end() ? fallback : it->second;
  }
  std::map<std::string, bool> flags;
  std::map<std::string, std::string> texts;
};

TEST(ScreenSystemSkinFlagsTest, EachFlagHasItsDefaultWhenTheSkinIsSilent) {
  const char* const best = "menu/game/campaign_complete@show_best_results_screen";
  const char* const tip = "menu/game@tip_if_click_on_task_element";
  // An empty optional leaves the flag out of the skin. The first case thus expects the defaults,
  // true and false; the second reverses both, and the third states them outright.
  const struct {
    std::optional<bool> best, tip;
  } cases[] = {{{}, {}}, {false, true}, {true, false}};
  for (const auto& c : cases) {
    FlagsSkin skin;
    if (c.best) skin.flags[best] = *c.best;
    if (c.tip) skin.flags[tip] = *c.tip;
    EXPECT_EQ(skin_flag_show_best_results_screen(), c.best.value_or(true));
    EXPECT_EQ(skin_flag_tip_if_click_on_task_element(), c.tip.value_or(false));
  }
}

// The tip data's kind is the index of its type's name; a number is no name, and neither is a name
// in other letters.
TEST(ScreenSystemSkinFlagsTest, TipDataTakeTheirKindFromTheTypesName) {
  const struct {
    const char* type;  // null: no type
    int32_t kind;
    // A missing type quietly gives kind 0, while an unknown name gives tip_types_count, one past
    // the last valid index, and a single report.
    bool reported;
  } cases[] = {{nullptr, 0, false},        {"stars_by_contour", 0, false}, {"loupe", 1, false},
               {"1", core::tip_types_count, true}, {"Loupe", core::tip_types_count, true}};
  for (const auto& c : cases) {
    for (int which = 0; which < 2; ++which) {
      const std::string where = std::string(c.type != nullptr ? c.type : "(none)") + ", tip_data_" + std::to_string(which);
      FlagsSkin skin;
      // Only the tip under test gets a type, so the other one must come out as kind 0 at the end
      // of the pass.
      if (c.type != nullptr) skin.texts["menu/game/tip/tip_data_" + std::to_string(which) + "@type"] = c.type;
      logic::test::LogCapture log;
      const std::shared_ptr<core::TipData> data = which == 0 ? tip_data_0() : tip_data_1();
      ASSERT_TRUE(data) << where;
      EXPECT_EQ(data->type, c.kind) << where;
      EXPECT_EQ(log.count(std::string("Not exists string = ") + (c.type != nullptr ? c.type : "")), c.reported ? 1 : 0)
          << where << ": " << log.text();
      // The other one's is not read.
      const std::shared_ptr<core::TipData> other = which == 0 ? tip_data_1() : tip_data_0();
      EXPECT_EQ(other->type, 0) << where;
    }
  }
}

}  // namespace
}  // namespace varok::game::gui
