// The markup checks of the keys, images and differences generators: each reduces its question to
// placing objects into the markup's free places and asks the matching-based placement checks.
#include <algorithm>

#include "logic/Game.h"
#include "logic/NecessaryObjectsDifferences.h"
#include "logic/NecessaryObjectsImages.h"
#include "logic/NecessaryObjectsKeys.h"
#include "logic/PlacementChecks.h"
#include "logic/Report.h"

namespace varok::game::logic {

namespace {

// A place with an object name is fixed by the markup; the others are open to the placement checks.
Places free_places_of(const Places& places) {
  Places free;
  for (const Place& place : places) {
    if (place.obj_name().empty()) free.push_back(place);
  }
  return free;
}

ObjDataList pool_list(const ObjDataPool& pool) {
  ObjDataList list;
  for (const auto& [name, data] : pool) list.push_back(data);
  return list;
}

}  // namespace

// Lowers the need of each key group by the objects already fixed in the markup, then asks whether
// the free places can supply the rest of all groups together. A group of 3 with two fitting fixed
// objects still needs 1.
bool NecessaryObjectsKeys::check_marking(Game& game, const Places& places) {
  const ObjsDataManager& manager = game.objs_data_manager();
  std::vector<bool> used(places.size(), false);
  std::vector<GroupNeed> needs;
  for (const KeysGroup& group : groups) {
    GroupNeed need;
    need.candidates = manager.objs_with_keys(group.keys, true, true);
    need.counts.assign(need.candidates.size(), 0);
    need.remaining = group.num;
    for (size_t p = 0; p < places.size(); ++p) {
      const StrDup name = places[p].obj_name();
      // Groups claim places in their own order: a place that held a candidate of an earlier group
      // is not counted again.
      if (used[p] || name.empty()) continue;
      if (is_any_state_contain_keys(manager, name, group.keys) && need.remaining > 0) --need.remaining;
      for (size_t c = need.candidates.size(); c-- > 0;) {
        if (need.candidates[c]->name != name) continue;
        if (used[p]) report("!used_places[place_index]");
        used[p] = true;
        // Records how often a candidate already stands in the markup, index for index with
        // need.candidates.
        ++need.counts[c];
        break;
      }
    }
    // A group met by the fixed objects alone asks nothing of the free places.
    if (need.remaining > 0) needs.push_back(std::move(need));
  }
  return GroupsPlacementCheck().run(manager, needs, free_places_of(places));
}

// Strikes the titles that fixed objects already show, then checks the free places against the
// remaining titles and the extra objects.
bool NecessaryObjectsImages::check_marking(Game& game, const Places& places) {
  const ObjsDataManager& manager = game.objs_data_manager();
  // A copy, since titles are struck from it while the generator's own list must stay whole.
  std::vector<StrDup> names = presentation_names;
  Places free;
  ObjDataPool pool = randomable_pool(manager, ObjKeys(), true);
  for (const Place& place : places) {
    if (place.obj_name().empty()) {
      free.push_back(place);
      continue;
    }
    auto shown = std::find_if(names.begin(), names.end(),
                              [&](StrDup n) { return has_presentation(manager, place.obj_name(), n); });
    if (shown != names.end()) {
      // The title is taken, so no object showing it may serve as an extra one.
      for (const ObjDataPtr& d : manager.objs_with_presentation(*shown, false, false)) pool.erase(d->name.str());
      names.erase(shown);
    } else {
      pool.erase(place.obj_name().str());
    }
  }
  std::vector<ObjDataList> title_candidates;
  for (StrDup name : names) title_candidates.push_back(manager.objs_with_presentation(name, true, true));
  // With num 10 and 7 titles, 3 objects without a given title are wanted; more titles than num
  // give 0.
  const int extra = std::max(num - static_cast<int>(presentation_names.size()), 0);
  return PlacementCheck().run(manager, title_candidates, pool_list(pool), extra, free);
}

bool NecessaryObjectsDifferences::check_marking(Game& game, const Places& places) {
  const ObjsDataManager& manager = game.objs_data_manager();
  ObjDataPool pool = randomable_pool(manager, ObjKeys(), false);
  Places free;
  int fixed = 0;
  for (const Place& place : places) {
    if (place.obj_name().empty()) {
      free.push_back(place);
    } else {
      pool.erase(place.obj_name().str());
      ++fixed;
    }
  }
  // Fixed objects count toward num: with num 5 and 2 fixed, 3 remain to be placed from the pool,
  // and with 5 fixed nothing is left to check.
  if (fixed >= num) return true;
  return PlacementCheck().run(manager, {}, pool_list(pool), num - fixed, free);
}

}  // namespace varok::game::logic
