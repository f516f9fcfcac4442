/*
 * Works out the map's answers from plain values handed in; levels are started only through the
 * callback the caller gives. The button plan compares what is shown with what is open, and an
 * activation changes nothing itself but its MapActivation record and the flag that record points
 * to.
 */
#include "Gui/screens/CampaignMapRules.h"

#include <algorithm>
#include <set>

#include "src/varok/Error.h"

namespace varok::game::gui {

namespace {

bool contains(const std::vector<StrDup>& levels, StrDup level) {
  return std::find(levels.begin(), levels.end(), level) != levels.end();
}

}  // namespace

LevelButtonsPlan plan_level_buttons(const std::vector<ShownLevelButton>& shown, const std::vector<StrDup>& open_levels,
                                    const std::function<std::string(StrDup)>& button_id_of) {
  std::set<std::string> buttons_ids_exists;
  for (const ShownLevelButton& button : shown) {
    const std::string& button_id = button.button_id;
    VAROK_EXPECT(buttons_ids_exists.find(button_id) == buttons_ids_exists.end());
    buttons_ids_exists.insert(button_id);
  }
  LevelButtonsPlan plan;
  for (const ShownLevelButton& button : shown) {
    // Dropping a closed level's button frees its id for the loop below. With A on "b1" and B on
    // "b2" shown, and B and C open, C may take "b1": the plan is then B, C with `created` at 1.
    if (contains(open_levels, button.level_id))
      plan.buttons.push_back(button);
    else
      buttons_ids_exists.erase(button.button_id);
  }
  for (StrDup level : open_levels) {
    const std::string id = button_id_of(level);
    // The insert both tests and claims the id, so two open levels sharing one get a single button,
    // the first one's.
    if (id.empty() || !buttons_ids_exists.insert(id).second) continue;
    plan.buttons.push_back({level, id});
    ++plan.created;
  }
  return plan;
}

bool can_choose_level(const std::vector<StrDup>& open_levels, bool has_chapter, StrDup start_level_auto) {
  if (open_levels.empty()) return false;
  if (!has_chapter) {
    expect_failed("campaign_progress().chapter_curr()");
    return true;
  }
  return start_level_auto.empty() || !contains(open_levels, start_level_auto);
}

void run_map_activation(MapActivation& state, const std::function<StrDup(StrDup)>& start_level) {
  // The answer goes back into level_curr, which the automatic, developer's and play-all starts
  // below test before they start another level.
  auto start = [&](StrDup level) { state.level_curr = start_level(level); };
  // A resume without a level in progress (a campaign just begun) has nothing to start: the map
  // stays and takes the player's clicks.
  const bool resume = state.resume_level && !state.level_curr.empty();
  state.resume_level = false;
  if (resume) {
    start(state.level_curr);
    // A resumed level that ended at once pushed nothing above the map: the map stays the
    // player's, or nothing would ever take a click or a key again.
    state.deactivated = !state.level_curr.empty();
    state.refresh = !state.deactivated;
  } else if (state.level_curr.empty()) {
    state.refresh = true;
  }
  if (state.start_first_open_level) {
    const std::vector<StrDup>& levels = state.open_levels;
    if (VAROK_EXPECT(!levels.empty())) {
      start(levels.front());
      // Cleared only when a level was there to start; with none open the request stays set.
      state.start_first_open_level = false;
    }
  }
  if (!state.start_level_auto.empty() && state.level_curr.empty() && contains(state.open_levels, state.start_level_auto))
    start(state.start_level_auto);
  // The flag is set before the start, so whatever runs inside the start already finds it used.
  // Unlike the automatic level above, this one need not be open.
  if (state.cheating && !state.start_level_id.empty() && state.level_curr.empty() && state.start_level_id_used &&
      !*state.start_level_id_used) {
    *state.start_level_id_used = true;
    start(StrDup(state.start_level_id));
  }
  if (state.play_all_game_actions && state.level_curr.empty() && !state.open_levels.empty())
    start(state.open_levels.front());
}

}  // namespace varok::game::gui
