/*
 * Builds a level's object list from groups of objects that share keys, and loads and saves those
 * groups. The groups come from XML or from the binary stream, and generate_objs works through them
 * in order on its own copy of the places. A place used by one group is removed from that copy, so
 * neither a later group nor the random filling can take it; an earlier group may therefore claim a
 * fixed object that a later one would match too. Picked places gather in a chosen list, which
 * reaches the result only after the final dropping pass.
 */
#include "logic/NecessaryObjectsKeys.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "logic/Game.h"
#include "logic/Report.h"
#include "logic/StreamHelpers.h"
#include "logic/TasksListGroups.h"
#include "logic/TasksListImages.h"
#include "logic/XmlValues.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {

namespace {

Factory<NecessaryObjectsKeys> keys_factory(NecessaryObjectsKeys::type_name);

// Keyed by name so that generate_objs can erase an object by the name it finds in a place.
ObjDataPool group_candidates(const ObjsDataManager& manager, const ObjKeys& keys) {
  ObjDataPool pool;
  for (const ObjDataPtr& d : manager.objs_with_keys(keys, true, true)) pool[d->name.str()] = d;
  return pool;
}

}  // namespace

void throw_not_implemented() { throw_exception("NOT IMPLEMENTED"); }

std::vector<KeysGroup> read_keys_groups(const gleam::xml::Node& node) {
  std::vector<KeysGroup> groups;
  for (const gleam::xml::NodePtr& child : node.children) {
    if (!child || child->name != "group" || !child->attribute("title_key") || !child->attribute("num")) continue;
    KeysGroup group;
    group.title_key = attribute_text(*child, "title_key");
    group.num = node_int(*child, "num", 0, object_counts, node.name + "/group");
    // The keys must be numbered without gaps: with key0, key1 and key3 present, the loop stops at
    // the absent key2 and key3 is not read.
    for (int i = 0;; ++i) {
      const std::string name = "key" + std::to_string(i);
      if (!child->attribute(name)) break;
      group.keys.add(attribute_text(*child, name));
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

void NecessaryObjectsKeys::write(io::OStream& out) const {
  NecessaryObjects::write(out);
  out.write_u8(0);
  write_list(out, groups, [](io::OStream& o, const KeysGroup& g) {
    o.write_u8(0);
    o.write_string(g.title_key);
    o.write_u32(static_cast<uint32_t>(g.num));
    g.keys.write(o);
  });
}

// Follows the field order of write, base body first. A failed base read or an unknown version
// returns before the list is touched, so groups keeps its former content.
void NecessaryObjectsKeys::read(io::IStream& in) {
  NecessaryObjects::read(in);
  uint8_t version = 0;
  if (!in.ok() || !read_version(in, 0, version, "NecessaryObjectsKeys: unknown version")) return;
  read_list(in, groups, 1 + 4 + 4 + 5, [](io::IStream& i, KeysGroup& g) {
    i.read_u8();
    i.read_string(g.title_key);
    // As many objects as the document's group may ask for: never more than a level holds.
    g.num = static_cast<int32_t>(i.read_u32_in(saved_object_counts, "key group count"));
    g.keys.read(i);
  });
}

void NecessaryObjectsKeys::write_xml(gleam::xml::NodeList& /*document*/, const std::string& /*path*/) const {
  throw_not_implemented();
}

void NecessaryObjectsKeys::read_xml(const gleam::xml::NodeList& document, const std::string& path) {
  NecessaryObjects::read_xml(document, path);
  const gleam::xml::NodePtr node = gleam::xml::Node::find(document, path);
  // A path without a node empties the groups instead of leaving those of an earlier read.
  groups = node ? read_keys_groups(*node) : std::vector<KeysGroup>{};
}

// One group without a matching object is enough to refuse the data. Only existence is tested, not
// whether num objects can be placed; generate_objs reports that through shortfall.
bool NecessaryObjectsKeys::is_data_correct(const ObjsDataManager& manager) {
  for (const KeysGroup& group : groups) {
    if (manager.objs_with_keys(group.keys, false, true).empty()) {
      static LogCategory category("Logic", log_information_bit);
      category.begin_line_with_text(ansi("Не найден объект c item = false и keys = ")).end();
      group.keys.dump();
      return false;
    }
  }
  return true;
}

NecessaryObjectsResult& NecessaryObjectsKeys::generate_objs(NecessaryObjectsResult& result, Game& game, Places places,
                                                            float rf, float nep) {
  result.objs.clear();
  result.shortfall = 0;
  const ObjsDataManager& manager = game.objs_data_manager();
  auto task_list = std::make_shared<TasksListGroups>();
  // A negative size is raised to 0 before the cast, which would turn -1 into 4294967295.
  task_list->set_output_group_size(static_cast<uint32_t>(std::max(output_group, 0)));
  result.task_list = task_list;
  Places chosen;
  // Kept because places shrinks from here on, while the random filling measures its share against
  // the starting count.
  const size_t m = places.size();
  ObjDataPool random_pool = randomable_pool(manager, ObjKeys(), false);

  for (const KeysGroup& group : groups) {
    const ObjDataPool candidates = group_candidates(manager, group.keys);
    // candidates stays whole for this group, while working loses the objects found in the drawn
    // fixed places, so those sit out the first round of turns below.
    ObjDataPool working = candidates;
    int need = group.num;

    std::vector<size_t> fixed;
    for (size_t p = 0; p < places.size(); ++p) {
      if (!places[p].obj_name().empty() && is_any_state_contain_keys(manager, places[p].obj_name(), group.keys)) {
        fixed.push_back(p);
      }
    }
    // Draws no more than the group still needs. With num 2 and 5 matching places, 2 are drawn and
    // the other 3 stay in places for a later group or for the pass that keeps the leftover markup.
    std::vector<size_t> drawn = draw_distinct(fixed, std::min(static_cast<size_t>(std::max(need, 0)), fixed.size()));
    std::sort(drawn.begin(), drawn.end());
    // Goes from the highest index down, so that removing one place does not disturb the smaller
    // indices still to be visited.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
      Place& place = places[*it];
      if (place.obj_name().empty() || !is_any_state_contain_keys(manager, place.obj_name(), group.keys)) {
        report("!place.obj_name().empty() && is_any_state_contain_keys(objs_data_manager, place.obj_name(), group.keys)");
      }
      place.set_obj_everpresent(true);
      chosen.push_back(place);
      task_list->add_group_obj(group.title_key, group.keys);
      random_pool.erase(place.obj_name().str());
      working.erase(place.obj_name().str());
      remove_place(places, *it);
      --need;
    }

    // Free places, spread evenly: each candidate gets a turn before any gets a second.
    std::map<std::string, std::vector<size_t>> fits;
    size_t free_count = 0;
    for (size_t p = 0; p < places.size(); ++p) free_count += places[p].obj_name().empty() ? 1 : 0;
    for (const auto& [name, data] : candidates) {
      std::vector<size_t> list;
      for (size_t p = 0; p < places.size(); ++p) {
        if (places[p].obj_name().empty() && fits_place(manager, *data, places[p])) list.push_back(p);
      }
      if (!list.empty()) fits[name] = std::move(list);
    }
    // The first round holds only objects not yet used for the group; later rounds are refilled
    // from every object in fits. With num 5, candidates A, B and C, and A drawn from a fixed
    // place, B and C come next, then two different ones out of A, B and C, as long as free places
    // suit them.
    std::vector<std::string> turn;
    for (const auto& [name, data] : working) {
      if (fits.count(name)) turn.push_back(name);
    }
    // Taken places are only noted here and removed after the loop, because the lists in fits hold
    // indices that a removal would make wrong.
    std::set<size_t> used;
    while (need > 0 && !fits.empty() && used.size() < free_count) {
      if (turn.empty()) {
        for (const auto& [name, list] : fits) turn.push_back(name);
      }
      const size_t t = random_index(turn.size());
      const std::string name = turn[t];
      std::vector<size_t> options;
      for (size_t p : fits[name]) {
        if (!used.count(p)) options.push_back(p);
      }
      turn[t] = turn.back();
      turn.pop_back();
      if (options.empty()) {
        // An object with no place left must leave fits, or each refill would bring it back and the
        // loop might never end.
        fits.erase(name);
        continue;
      }
      const size_t p = options[random_index(options.size())];
      Place copy = places[p];
      copy.obj_creation_data().obj_data_name = candidates.at(name)->name;
      copy.set_obj_everpresent(true);
      chosen.push_back(copy);
      task_list->add_group_obj(group.title_key, group.keys);
      used.insert(p);
      --need;
    }
    remove_places(places, std::vector<size_t>(used.begin(), used.end()));
    // Adds up over the groups, so the caller gets one total of objects that found no place.
    if (need > 0) result.shortfall += static_cast<size_t>(need);

    // Objects with this group's keys leave the random pool even if they were not placed, so that
    // the filling cannot add further members to the group.
    for (auto it = random_pool.begin(); it != random_pool.end();) {
      it = is_any_state_contain_keys(manager, *it->second, group.keys) ? random_pool.erase(it) : std::next(it);
    }
  }

  // Objects the markup placed and no group claimed are kept as they are, and leave the random pool
  // so the filling does not repeat them. p stays put after a removal because another place may now
  // sit at that index.
  for (size_t p = 0; p < places.size();) {
    if (places[p].obj_name().empty()) {
      ++p;
      continue;
    }
    chosen.push_back(places[p]);
    random_pool.erase(places[p].obj_name().str());
    remove_place(places, p);
  }

  ObjDataList candidates;
  for (const auto& [name, data] : random_pool) candidates.push_back(data);
  // The share counts every place used so far, not just the random ones. With m = 20, rf = 50 and 8
  // places already used, two more are filled: 8/20 and 9/20 are below 0.5, 10/20 is not.
  while (!candidates.empty() && !places.empty() && m > 0 &&
         static_cast<float>(m - places.size()) / static_cast<float>(m) < rf / 100.0f) {
    const auto [p, c] = fill_random_place(manager, candidates, places);
    if (p < 0) break;
    chosen.push_back(places[static_cast<size_t>(p)]);
    remove_place(places, static_cast<size_t>(p));
    candidates[static_cast<size_t>(c)] = candidates.back();
    candidates.pop_back();
  }

  // Must come before the copy into result.objs, which takes whatever is left in chosen.
  drop_not_everpresent(chosen, nep);
  for (const Place& place : chosen) {
    if (place.obj_name().empty()) report("!place.obj_name().empty()");
    result.objs.push_back(place.obj_creation_data());
  }
  return result;
}

}  // namespace varok::game::logic
