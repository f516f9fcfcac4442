/*
 * Builds a level's object list around pairs of objects that belong together, and loads, saves and
 * checks the settings for it. generate_objs turns objects into options with build_options, and
 * add_pair places one option at a time, moving its two places from places to chosen and adding a
 * title to the task list. Titles drawn from the settings are served first, then pairs from the
 * whole object table make up the wanted number, and leftover markup and random filling follow. The
 * shrinking places and table carry the state between these steps, so their order matters.
 * check_marking runs the same generator repeatedly as a trial.
 */
#include "logic/NecessaryObjectsPairs.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "logic/Game.h"
#include "logic/LevelMarking.h"
#include "logic/NecessaryObjectsKeys.h"
#include "logic/Report.h"
#include "logic/StreamHelpers.h"
#include "logic/TasksListImages.h"
#include "logic/TasksListPairs.h"
#include "logic/XmlValues.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/Log.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {

namespace {

Factory<NecessaryObjectsPairs> pairs_generator_factory(NecessaryObjectsPairs::type_name);
gleam::ConfigValueReadOnly<bool> pairs_check_level_complete_ability("debug/@check_level_complete_ability", false);

using Entry = NecessaryObjectsPairs::Entry;
using Option = NecessaryObjectsPairs::Option;

// A place, by its index in places, with the entries of one option that may stand there. The index
// holds only until places is next changed.
struct Match {
  size_t place = 0;
  std::vector<Entry> list;
};

struct Variant {
  std::vector<Match> matches;
  // Index into matches, not into places, of the match whose object the markup already placed; -1
  // leaves both halves of the pair to chance.
  int fixed = -1;
};

std::vector<Entry> entries_of(const ObjsDataManager& manager, const ObjDataList& list) {
  std::vector<Entry> entries;
  entries.reserve(list.size());
  // The presentation may be null; build_options reports that and does not pair the entry.
  for (const ObjDataPtr& d : list) entries.push_back({d, first_presentation(manager, *d)});
  return entries;
}

const Entry* entry_named(const Option& option, StrDup name) {
  for (const Entry& e : option) {
    if (e.data->name == name) return &e;
  }
  return nullptr;
}

// Takes every object with the title out of the table, so that neither a later pair nor the random
// filling can use it.
void erase_title(const ObjsDataManager& manager, NecessaryObjectsPairs::ObjTable& table, const std::string& title) {
  for (const ObjDataPtr& d : manager.objs_with_title_key(title, false, false)) table.erase(d->name.str());
}

}  // namespace

void NecessaryObjectsPairs::write(io::OStream& out) const {
  NecessaryObjects::write(out);
  out.write_u8(0);
  out.write_i32(task_mode);
  write_list(out, titles, [](io::OStream& o, const std::string& t) { o.write_string(t); });
}

void NecessaryObjectsPairs::read(io::IStream& in) {
  NecessaryObjects::read(in);
  if (!in.ok()) return;
  // This byte is read only to step past the 0 that write puts before the task mode.
  in.read_u8();
  task_mode = in.read_i32();
  if (!in.ok()) return;
  read_list(in, titles, 4, [](io::IStream& i, std::string& t) { i.read_string(t); });
}

void NecessaryObjectsPairs::write_xml(gleam::xml::NodeList& /*document*/, const std::string& /*path*/) const {
  throw_not_implemented();
}

void NecessaryObjectsPairs::read_xml(const gleam::xml::NodeList& document, const std::string& path) {
  NecessaryObjects::read_xml(document, path);
  // Cleared before the lookup, so a missing node leaves no titles from an earlier read.
  titles.clear();
  const gleam::xml::NodePtr node = gleam::xml::Node::find(document, path);
  if (!node) return;
  titles = listed_values(*node, "title_key");
}

// Writes the score group straight into the caller's places, for every fixed object with the title.
// If an object matches several children, the last one in the document wins. Fewer than two matches
// are reported, but the group already given stays.
void NecessaryObjectsPairs::read_score_groups(const ObjsDataManager& manager, const gleam::xml::NodeList& document,
                                              const std::string& path, Places& places) {
  const gleam::xml::NodePtr node = gleam::xml::Node::find(document, path);
  if (!node) return;
  for (const gleam::xml::NodePtr& child : node->children) {
    if (!child || child->name != "obj" || !child->attribute("title_key") || !child->attribute("score_group")) continue;
    const std::string title = attribute_text(*child, "title_key");
    const auto group = node_int(*child, "score_group", -1, score_group_indices, path + "/obj");
    int given = 0;
    for (Place& place : places) {
      if (place.obj_name().empty() || !has_title_key(manager, place.obj_name(), title)) continue;
      place.obj_creation_data().prize_index = group;
      ++given;
    }
    if (given < 2) report("На уровне меньше 2 предметов с title_key = " + title);
  }
}

bool NecessaryObjectsPairs::is_data_correct(const ObjsDataManager& manager) {
  for (const std::string& title : titles) {
    if (manager.objs_with_title_key(title, false, true).empty()) {
      static LogCategory category("Logic", log_information_bit);
      category.begin_line_with_text(ansi("Не найден объект c item = false и title = " + title)).end();
      return false;
    }
  }
  return true;
}

// Turns candidates into options of two matching entries or of one entry alone. A single is a
// usable option too, since add_pair can put the same object in two places. Only later candidates
// are tried as partners: if just A and B match, A gives the option A with B, and B, having no
// partner after it, gives a single.
std::vector<Option> NecessaryObjectsPairs::build_options(const std::vector<Entry>& candidates,
                                                         const TasksListPairs& list) {
  ProfileBlock profile("creating objs_for_pairs");
  std::vector<Option> options;
  {
    ProfileBlock reserve("objs_for_pairs.reserve(sqr(objs.size()));");
    // Room for the square is more than can be filled: 100 candidates that all match give 4950
    // pairs and one single, against 10000 reserved.
    options.reserve(candidates.size() * candidates.size());
  }
  for (size_t a = 0; a < candidates.size(); ++a) {
    bool paired = false;
    for (size_t b = a + 1; b < candidates.size(); ++b) {
      const PresentationDataPtr& p0 = candidates[a].presentation;
      const PresentationDataPtr& p1 = candidates[b].presentation;
      if (!p0 || !p1) {
        report("pres_data0 && pres_data1");
        continue;
      }
      if (list.pair_matches(*p0, *p1)) {
        ProfileBlock add("objs_for_pairs::add pair");
        options.push_back({candidates[a], candidates[b]});
        paired = true;
      }
    }
    if (!paired) {
      ProfileBlock add("objs_for_pairs::add single");
      options.push_back({candidates[a]});
    }
  }
  return options;
}

// Places one pair drawn from the options and returns whether it did, with the pair's title. Pairs
// that the markup already holds come first; only when there are none are free places considered.
// On failure places, chosen and list are unchanged. On success both places have moved to chosen,
// so any index into places the caller holds is out of date.
std::pair<bool, std::string> NecessaryObjectsPairs::add_pair(const ObjsDataManager& manager,
                                                             const std::vector<Option>& options, Places& places,
                                                             Places& chosen, TasksListPairs& list) {
  ProfileBlock profile("NecessaryObjectsPairs::add_pair(objs_for_pairs)");
  std::vector<Variant> variants;
  {
    ProfileBlock existing("поиск сущ-их подходящих пар");
    // The fixed places by object name, so that each option looks only at its own names.
    std::unordered_map<const char*, std::vector<size_t>> fixed_by_name;
    for (size_t p = 0; p < places.size(); ++p) {
      if (!places[p].obj_name().empty()) fixed_by_name[places[p].obj_name().c_str()].push_back(p);
    }
    for (const Option& option : options) {
      std::vector<std::pair<size_t, const Entry*>> found;
      for (const Entry& e : option) {
        auto it = fixed_by_name.find(e.data->name.c_str());
        if (it == fixed_by_name.end()) continue;
        for (size_t p : it->second) found.emplace_back(p, entry_named(option, e.data->name));
      }
      if (found.size() < 2) continue;
      // Sorting by place lets unique drop a place found twice, which would otherwise pass for two
      // halves of a pair.
      std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
      found.erase(std::unique(found.begin(), found.end(),
                              [](const auto& x, const auto& y) { return x.first == y.first; }),
                  found.end());
      Variant v;
      for (const auto& [p, e] : found) v.matches.push_back({p, {*e}});
      if (v.matches.size() >= 2) variants.push_back(std::move(v));
    }
  }
  // New pairs: an option's matches are counted first and only the drawn option's are kept, and
  // whether an object fits a free place is asked once per distinct key set of the places.
  std::vector<const ObjKeys*> keysets;
  // Occupied places keep the default 0, which is never looked up because fits is asked about free
  // places only. The pointers in keysets refer into places, so places must not change until the
  // last call of fits.
  std::vector<size_t> keyset_of(places.size(), 0);
  for (size_t p = 0; p < places.size(); ++p) {
    if (!places[p].obj_name().empty()) continue;
    const ObjKeys& keys = places[p].keys();
    auto same = std::find_if(keysets.begin(), keysets.end(), [&](const ObjKeys* k) { return *k == keys; });
    keyset_of[p] = static_cast<size_t>(same - keysets.begin());
    if (same == keysets.end()) keysets.push_back(&keys);
  }
  std::unordered_map<const ObjData*, std::vector<int8_t>> fits_memo;
  // Each row holds one value per distinct key set: -1 not asked yet, 0 no, 1 yes. Sharing an
  // answer between places is right only while fits_place depends on nothing of the place but its
  // keys. An object that is not randomable never fits a free place, though it may still take part
  // where the markup put it.
  auto fits = [&](const ObjData& data, size_t p) {
    std::vector<int8_t>& row = fits_memo[&data];
    if (row.empty()) row.assign(keysets.size(), -1);
    int8_t& known = row[keyset_of[p]];
    if (known < 0) known = data.randomable && fits_place(manager, data, places[p]) ? 1 : 0;
    return known == 1;
  };
  // Walks the option's matches in place order: (place, fixed entry or null, fitting entries).
  auto for_each_match = [&](const Option& option, auto&& on_match) {
    for (size_t p = 0; p < places.size(); ++p) {
      const Place& place = places[p];
      if (!place.obj_name().empty()) {
        if (const Entry* e = entry_named(option, place.obj_name())) on_match(p, e);
        continue;
      }
      bool any = false;
      for (const Entry& e : option) any = any || fits(*e.data, p);
      if (any) on_match(p, nullptr);
    }
  };
  std::vector<size_t> fresh;
  if (variants.empty()) {
    ProfileBlock searching("поиск вариантов для создания пары");
    for (size_t i = 0; i < options.size(); ++i) {
      size_t count = 0;
      for_each_match(options[i], [&](size_t, const Entry*) { ++count; });
      // A pair needs two different places, so options with a single match are dropped. This also
      // keeps count - 1 below from being 0.
      if (count >= 2) fresh.push_back(i);
    }
  }
  if (variants.empty() && fresh.empty()) return {false, {}};

  ProfileBlock adding("добавление пары (если есть вариант)");
  Variant v;
  if (!variants.empty()) {
    v = variants[random_index(variants.size())];
  } else {
    const Option& option = options[fresh[random_index(fresh.size())]];
    for_each_match(option, [&](size_t p, const Entry* fixed) {
      if (fixed) {
        v.matches.push_back({p, {*fixed}});
        // One index is enough: this branch runs only when no option has two fixed places, so at
        // most one match can be fixed.
        v.fixed = static_cast<int>(v.matches.size() - 1);
        return;
      }
      Match m{p, {}};
      for (const Entry& e : option) {
        if (fits(*e.data, p)) m.list.push_back(e);
      }
      v.matches.push_back(std::move(m));
    });
  }
  const size_t count = v.matches.size();
  // A fixed object is always one half of the new pair, so the markup's object gets its partner.
  const size_t first = v.fixed >= 0 ? static_cast<size_t>(v.fixed) : random_index(count);
  const size_t r = random_index(count - 1);
  // Steps over first so that each other match is equally likely. With 4 matches and first = 1, the
  // draws 0, 1 and 2 become 0, 2 and 3.
  const size_t second = r < first ? r : r + 1;
  std::string title;
  for (size_t which : {first, second}) {
    const Match& m = v.matches[which];
    // The halves are drawn independently, so an option of A and B can end with A in both places if
    // A fits both.
    const Entry& e = m.list[random_index(m.list.size())];
    Place& place = places[m.place];
    place.obj_creation_data().obj_data_name = e.data->name;
    place.set_obj_everpresent(true);
    chosen.push_back(place);
    if (which == first) title = first_title_key(manager, *e.data);
  }
  list.add_pair_title(title);
  // Both places go in one call, since removing one first could shift the index of the other.
  remove_places(places, {v.matches[first].place, v.matches[second].place});
  return {true, title};
}

// Works on its own copy of places. In titles mode a title's objects leave the table once it has
// its pair, so the later steps cannot use that title again; in num mode the table stays as it is
// between pairs, and objects and titles may recur.
NecessaryObjectsResult& NecessaryObjectsPairs::generate_objs(NecessaryObjectsResult& result, Game& game, Places places,
                                                             float rf, float nep) {
  ProfileBlock profile("NecessaryObjectsPairs::generate_objs");
  const ObjsDataManager& manager = game.objs_data_manager();
  const bool check = pairs_check_level_complete_ability.value();
  const auto n = static_cast<size_t>(std::max(num, 0));
  size_t wanted = 0;
  // With the debug flag on, the target rises to what the level might hold: in titles mode 3 asked
  // and 8 listed gives 8, in num mode 21 places give 10. Any other task mode leaves wanted at 0.
  if (task_mode == pairs_task_mode_titles) wanted = check ? std::max(n, titles.size()) : n;
  if (task_mode == pairs_task_mode_num) wanted = check ? places.size() / 2 : n;
  const std::vector<std::string> drawn = draw_distinct(titles, wanted);
  const size_t p0 = places.size();

  result.objs.clear();
  auto list = std::make_shared<TasksListPairs>(task_mode);
  list->set_output_group_size(static_cast<uint32_t>(std::max(output_group, 0)));
  result.task_list = list;
  ObjTable table;
  {
    ProfileBlock create("create_objs_data");
    for (const ObjDataPtr& d : manager.all_objs(false, false)) table[d->name.str()] = {d, first_presentation(manager, *d)};
  }
  Places chosen;

  if (task_mode == pairs_task_mode_titles) {
    for (const std::string& title : drawn) {
      if (places.empty()) break;
      ProfileBlock by_title("NecessaryObjectsPairs::add_pair(title)");
      const std::vector<Option> options =
          build_options(entries_of(manager, manager.objs_with_title_key(title, false, true)), *list);
      if (add_pair(manager, options, places, chosen, *list).first) {
        erase_title(manager, table, title);
      } else {
        // A title that fails is reported and passed over; the loop below can still make up the
        // number with a pair from the rest of the table.
        report("Could not add pair with title_key = " + title);
      }
    }
  }

  if (places.size() > 1) {
    // The options of the whole table; in task mode num the table does not change between pairs,
    // so they are built once.
    std::vector<Option> options;
    bool stale = true;
    // Ends because each pair made uses up two places and a failed attempt breaks out; the number
    // may then stay below wanted.
    while (list->titles().size() < wanted) {
      ProfileBlock by_objs("NecessaryObjectsPairs::add_pair(objs)");
      if (stale) {
        std::vector<Entry> candidates;
        candidates.reserve(table.size());
        for (const auto& [name, entry] : table) candidates.push_back(entry);
        options = build_options(candidates, *list);
        stale = false;
      }
      const auto [made, title] = add_pair(manager, options, places, chosen, *list);
      if (!made) break;
      if (task_mode == pairs_task_mode_titles) {
        erase_title(manager, table, title);
        // The options still contain the objects just erased from the table, so they must be
        // rebuilt before the next pair.
        stale = true;
      }
      if (places.size() < 2) break;
    }
  }

  // Fixed objects that joined no pair stay in the level, and leave the table so the filling does
  // not place them again.
  for (size_t p = 0; p < places.size();) {
    if (places[p].obj_name().empty()) {
      ++p;
      continue;
    }
    chosen.push_back(places[p]);
    table.erase(places[p].obj_name().str());
    remove_place(places, p);
  }

  // Share of the starting places already used, pairs and fixed objects included. With p0 = 10 and
  // rf = 35, filling goes on at 3 used (0.3) and stops at 4 (0.4). Callers test places.empty()
  // first, which also rules out a p0 of 0.
  auto under_share = [&] {
    return rf / 100.0f > static_cast<float>(p0 - places.size()) / static_cast<float>(p0);
  };
  if (!table.empty() && !places.empty() && under_share()) {
    ObjDataList candidates;
    {
      ProfileBlock create("create_vector_objs_data");
      for (const auto& [name, entry] : table) candidates.push_back(entry.data);
    }
    while (!places.empty() && !candidates.empty() && under_share()) {
      const auto [p, c] = fill_random_place(manager, candidates, places);
      if (p < 0) break;
      chosen.push_back(places[static_cast<size_t>(p)]);
      remove_place(places, static_cast<size_t>(p));
      // Each object is used at most once by the filling; the order of candidates does not matter,
      // so the last one fills the gap.
      candidates[static_cast<size_t>(c)] = candidates.back();
      candidates.pop_back();
    }
  }

  // With the debug flag on, wanted is an upper bound that need not be reached, so a difference is
  // not reported.
  if (!check && list->num_left() != wanted) report("В задание не попало задаваемое число предметов");
  drop_not_everpresent(chosen, nep);
  for (const Place& place : chosen) {
    if (place.obj_name().empty()) report("!place.obj_name().empty()");
    result.objs.push_back(place.obj_creation_data());
  }
  return result;
}

// Generation is random, so one success says little: ten runs must each give exactly num pairs, and
// the first that does not refuses the marking. Every run starts from the same places, because
// generate_objs takes them by value.
bool NecessaryObjectsPairs::check_marking(Game& game, const Places& places) {
  ProfileBlock profile("NecessaryObjectsPairs::check_marking");
  // The places the level generates from: none that a dynamic object's state shows.
  Places generation;
  for (const Place& place : places) {
    if (!game.marking().place_in_dyn_obj(place.id())) generation.push_back(place);
  }
  for (int run = 0; run < 10; ++run) {
    NecessaryObjectsResult result;
    // A filling share of 0 turns the random filling off, as the trial only counts pairs.
    generate_objs(result, game, generation, 0, 1);
    const auto* list = dynamic_cast<const TasksListPairs*>(result.task_list.get());
    if (!list || list->titles().size() != static_cast<size_t>(std::max(num, 0))) return false;
  }
  return true;
}

}  // namespace varok::game::logic
