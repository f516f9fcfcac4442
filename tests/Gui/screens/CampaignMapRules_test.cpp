/*
 * Runs tables of cases through the three rules behind the campaign map: which level buttons are
 * shown, whether the player may choose a level, and which levels an activation of the map starts.
 * Levels are passed as plain ids and come back as one string, so a single comparison covers both
 * the choice and its order. Each case has its own log capture, because several rules report a
 * broken expectation and still give an answer, and the tests check both.
 */
#include "Gui/screens/CampaignMapRules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "logic/LogCapture.h"

namespace varok::game::gui {
namespace {

using logic::test::LogCapture;

// Keeps the given order, which the rules depend on: with "1;1" before "1;0", the shared button "g"
// goes to "1;1".
std::vector<StrDup> ids(const std::vector<const char*>& texts) {
  std::vector<StrDup> out;
  for (const char* text : texts) out.emplace_back(text);
  return out;
}

// Each button ends with a space, the last one too, so the expected strings need a trailing space;
// no buttons give an empty string.
std::string text_of(const std::vector<ShownLevelButton>& buttons) {
  std::string out;
  for (const ShownLevelButton& b : buttons) out += std::string(b.level_id.c_str()) + "=" + b.button_id + " ";
  return out;
}

TEST(CampaignMapRulesTest, ClosedLevelsLoseTheirButtonsOpenOnesKeepTheirOrderAButtonIdShowsOnce) {
  // Levels "0;0".."0;3" with their own buttons, a group "g" shared by "1;0" and "1;1", and "9;9"
  // without a button.
  const std::map<std::string, std::string> button_ids = {{"0;0", "pier"}, {"0;1", "garden"}, {"0;2", "pantry"},
                                                         {"0;3", "study"}, {"1;0", "g"},     {"1;1", "g"}};
  // A level without an entry answers with an empty id. The case that opens "9;9" relies on this:
  // that level gets no button and is not counted as created.
  auto button_id = [&](StrDup level) {
    auto it = button_ids.find(level.c_str());
    return it == button_ids.end() ? std::string() : it->second;
  };
  struct Case {
    std::vector<ShownLevelButton> shown;
    std::vector<const char*> open;
    std::string after;
    // Counts only the buttons added to those kept, not the whole plan: garden and pier kept and
    // pantry added make three buttons but a count of 1.
    size_t created;
    int reports;
  };
  const ShownLevelButton pier{StrDup("0;0"), "pier"}, garden{StrDup("0;1"), "garden"}, pantry{StrDup("0;2"), "pantry"};
  const Case cases[] = {
      {{}, {"0;0", "0;1"}, "0;0=pier 0;1=garden ", 2, 0},
      // The shown buttons stay in front in their order; new ones follow in the open order.
      {{garden, pier}, {"0;0", "0;1", "0;2"}, "0;1=garden 0;0=pier 0;2=pantry ", 1, 0},
      {{pier, garden, pantry}, {"0;2", "0;1"}, "0;1=garden 0;2=pantry ", 0, 0},
      {{pier}, {}, "", 0, 0},
      // A shared id: the group's first open level in the progress's order stands for it.
      {{}, {"1;1", "1;0", "0;3"}, "1;1=g 0;3=study ", 2, 0},
      {{}, {"9;9", "0;0"}, "0;0=pier ", 1, 0},
      // Two shown buttons with one id are reported; both stay while their levels are open.
      {{pier, {StrDup("0;3"), "pier"}}, {"0;0", "0;3"}, "0;0=pier 0;3=pier 0;3=study ", 1, 1},
      // A closed level frees its id for an open level of the same id.
      {{{StrDup("1;0"), "g"}}, {"1;1"}, "1;1=g ", 1, 0},
  };
  int index = 0;
  for (const Case& c : cases) {
    // Made anew for each case so that the count starts at zero; the duplicate id reported in one
    // case would otherwise show up in the next, which expects none.
    LogCapture log;
    const LevelButtonsPlan plan = plan_level_buttons(c.shown, ids(c.open), button_id);
    EXPECT_EQ(text_of(plan.buttons), c.after) << index;
    EXPECT_EQ(plan.created, c.created) << index;
    EXPECT_EQ(log.count("EXPECT: buttons_ids_exists.find(button_id) == buttons_ids_exists.end()"), c.reports) << index;
    ++index;
  }
}

// With a chapter, an open level can be chosen unless the automatic level is itself open: "0;1"
// open with "0;0" automatic answers true, "0;0" and "0;1" open with "0;1" automatic answers false.
// Without a chapter, an open level gives true even when it is the automatic one, but is reported;
// with no level open the answer is false and nothing is reported.
TEST(CampaignMapRulesTest, CanChooseLevel) {
  struct Case {
    std::vector<const char*> open;
    bool chapter;
    const char* auto_level;
    bool answer;
    int reports;
  };
  const Case cases[] = {
      {{}, true, "", false, 0},           {{}, false, "", false, 0},
      {{"0;0"}, true, "", true, 0},       {{"0;0", "0;1"}, true, "0;1", false, 0},
      {{"0;1"}, true, "0;0", true, 0},    {{"0;0"}, false, "0;0", true, 1},
  };
  int index = 0;
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(can_choose_level(ids(c.open), c.chapter, StrDup(c.auto_level)), c.answer) << index;
    EXPECT_EQ(log.count("EXPECT: campaign_progress().chapter_curr()"), c.reports) << index;
    ++index;
  }
}

TEST(CampaignMapRulesTest, AnActivationStartsItsLevelsInOrderAndEachStartCountsAsALevelInProgress) {
  struct Case {
    const char* name;
    MapActivation in;
    bool used_before;
    // The ids of the started levels in the order of their starts, each followed by a space.
    std::string starts;
    bool refresh, deactivated, first_open_still_pending, used_after;
    int empty_reports;
  };
  // Leaves start_level_id_used unset, since it has to point to a flag that belongs to the single
  // run; the loop below sets it.
  auto make = [](bool resume, bool first_open, const char* curr, std::vector<const char*> open, const char* auto_level,
                 bool cheating, const char* start_id, bool play_all) {
    MapActivation a;
    a.resume_level = resume;
    a.start_first_open_level = first_open;
    a.level_curr = StrDup(curr);
    a.open_levels = ids(open);
    a.start_level_auto = StrDup(auto_level);
    a.cheating = cheating;
    a.start_level_id = start_id;
    a.play_all_game_actions = play_all;
    return a;
  };
  // The cases set several requests at once to fix their precedence: resuming comes before the
  // rest, the first open level before the automatic one, that before the developer's level, and
  // that before playing all. The developer's level starts without being open, as "2;0" does while
  // only "0;1" is open, but needs cheating and an unused flag.
  const std::vector<Case> cases = {
      {"nothing to start", make(false, false, "", {"0;0"}, "", false, "", false), false, "", true, false, false, false, 0},
      {"a level in progress", make(false, false, "0;1", {"0;0", "0;1"}, "0;0", true, "0;0", true), false, "", false,
       false, false, false, 0},
      {"resume, then nothing more", make(true, false, "0;1", {"0;0", "0;1"}, "0;0", true, "0;0", true), false, "0;1 ",
       false, true, false, false, 0},
      {"resume with no level in progress", make(true, false, "", {"0;0"}, "", false, "", false), false, "", true,
       false, false, false, 0},
      {"first open level", make(false, true, "", {"0;1", "0;0"}, "0;0", false, "", true), false, "0;1 ", true, false,
       false, false, 0},
      {"first open level but none", make(false, true, "", {}, "", false, "", true), false, "", true, false, true, false,
       1},
      {"automatic start level", make(false, false, "", {"0;1", "0;0"}, "0;0", true, "0;1", true), false, "0;0 ", true,
       false, false, false, 0},
      {"automatic start level closed", make(false, false, "", {"0;1"}, "0;0", false, "", false), false, "", true, false,
       false, false, 0},
      {"developer level", make(false, false, "", {"0;1"}, "", true, "2;0", true), false, "2;0 ", true, false, false,
       true, 0},
      {"developer level used before", make(false, false, "", {"0;1"}, "", true, "2;0", true), true, "0;1 ", true,
       false, false, true, 0},
      {"developer level without cheating", make(false, false, "", {"0;1"}, "", false, "2;0", false), false, "", true,
       false, false, false, 0},
      {"play all", make(false, false, "", {"0;1", "0;0"}, "", false, "", true), false, "0;1 ", true, false, false,
       false, 0},
      // The developer's start left its last level passed current and complete: resumed, it ends at
      // once, and the developer's level starts in its place.
      {"resume of a level that ends at once", make(true, false, "0;0", {"2;1"}, "", true, "2;1", false), false,
       "0;0 2;1 ", true, false, false, true, 0},
  };
  for (const Case& c : cases) {
    LogCapture log;
    // A copy, because the run changes the activation it is given and the table is const.
    MapActivation state = c.in;
    bool used = c.used_before;
    state.start_level_id_used = &used;
    std::string starts;
    // The returned id tells the run which level is in progress after the start. Returning the
    // level itself ends the starts, while an empty id lets the next request have its turn: "0;0"
    // ends at once, so "2;1" follows.
    run_map_activation(state, [&](StrDup level) {
      starts += std::string(level.c_str()) + " ";
      // Every level of the cases goes on above the map, but a complete one, which ends at once.
      return std::string(c.name) == "resume of a level that ends at once" && level == StrDup("0;0") ? StrDup() : level;
    });
    EXPECT_EQ(starts, c.starts) << c.name;
    EXPECT_EQ(state.refresh, c.refresh) << c.name;
    EXPECT_EQ(state.deactivated, c.deactivated) << c.name;
    // The resume request is spent in every case, even with no level to resume, whereas the request
    // for the first open level stays pending when no level is open.
    EXPECT_FALSE(state.resume_level) << c.name;
    EXPECT_EQ(state.start_first_open_level, c.first_open_still_pending) << c.name;
    EXPECT_EQ(used, c.used_after) << c.name;
    EXPECT_EQ(log.count("EXPECT: !levels.empty()"), c.empty_reports) << c.name;
  }
}

}  // namespace
}  // namespace varok::game::gui
