/*
 * Chooses the objects a level starts with from a list of task elements, and loads, saves and
 * validates that list. generate_objs runs three passes (task elements, fixed places, free places)
 * over one shrinking copy of the places and one shrinking pool of objects, so what an earlier pass
 * takes is gone for the later ones. The task pass must come first, because it needs the marked-up
 * objects still in place. check_marking goes through the same elements on its own copy and hands
 * what is left to PlacementCheck. Both rely on resolve_compound_element to find the places a
 * compound task needs.
 */
#include "logic/Report.h"
#include "src/varok/PtrRefs.h"
#include "logic/NecessaryObjectsTitles.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "logic/Game.h"
#include "logic/ObjAction.h"
#include "logic/PlacementChecks.h"
#include "logic/StreamHelpers.h"
#include "logic/TaskListTitles.h"
#include "logic/TasksListImages.h"
#include "logic/XmlValues.h"
#include "platform/Random.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {

namespace {
Factory<NecessaryObjectsTitles> necessary_objects_titles_factory(NecessaryObjectsTitles::type_name);

// When set, generate_objs draws every task element instead of num of them, so one run covers the
// whole list.
gleam::ConfigValueReadOnly<bool> titles_check_level_complete_ability("debug/@check_level_complete_ability", false);

// The empty name is tested first, so a free place never matches and has_title_key is not asked
// about an object without a name.
bool carries_title(const ObjsDataManager& manager, StrDup obj_name, const std::string& title) {
  return !obj_name.empty() && has_title_key(manager, obj_name, title);
}

// Removes every pool entry matching the predicate, walking from the end.
template <class Pred>
void remove_from_pool(ObjDataList& pool, Pred pred) {
  // The last entry fills the gap. Walking down from the end means that entry has already been
  // tested, so none is skipped. The order of the pool is not kept.
  for (size_t i = pool.size(); i-- > 0;) {
    if (pred(*pool[i])) {
      pool[i] = pool.back();
      pool.pop_back();
    }
  }
}

void remove_obj_from_pool(ObjDataList& pool, StrDup name) {
  remove_from_pool(pool, [&](const ObjData& d) { return d.name == name; });
}

// The element's prerequisites that are all among the done ids.
bool prerequisites_met(const TaskElementBase& e, const std::set<std::string>& done) {
  // An element with no prerequisites passes at once, since all_of is true for an empty range. That
  // is what lets the first draw start.
  return std::all_of(e.prerequisites.begin(), e.prerequisites.end(),
                     [&](const StrDup& id) { return done.count(id.str()) != 0; });
}

}  // namespace

void NecessaryObjectsTitles::write(io::OStream& out) const {
  NecessaryObjects::write(out);
  // The number is the format version, and read accepts versions up to the 1 it passes to
  // read_version. A change to the element layout has to touch both methods. The base body comes
  // first in both.
  out.write_u8(1);
  write_task_elements(out, task_elements);
}

void NecessaryObjectsTitles::read(io::IStream& in) {
  NecessaryObjects::read(in);
  uint8_t version = 0;
  // On a failed stream or a refused version the method stops here, and task_elements keeps what it
  // held before.
  if (!in.ok() || !read_version(in, 1, version, "NecessaryObjectsTitles: unknown version")) return;
  read_task_elements(in, version, task_elements);
}

void NecessaryObjectsTitles::read_xml(const gleam::xml::NodeList& document, const std::string& path) {
  NecessaryObjects::read_xml(document, path);
  task_elements.clear();
  const gleam::xml::NodePtr node = gleam::xml::Node::find(document, path);
  if (node) task_elements = read_title_elements(*node);

  // The ids: each once, and no prerequisite that is unknown or leads back to its element.
  std::map<std::string, size_t> index_of;
  // Maps a position back to its element, the reverse of index_of. The raw pointers stay good
  // because task_elements is not changed during the check.
  std::vector<const TaskElementBase*> by_index;
  for (const TaskElementPtr& e : task_elements) {
    if (e->id.empty()) continue;
    if (index_of.count(e->id.str())) {
      report("Два элемента задания с id = " + e->id.str());
      // The first element with an id keeps it for the lookup. The duplicate is reported but
      // remains in task_elements.
      continue;
    }
    index_of[e->id.str()] = by_index.size();
    by_index.push_back(e.get());
  }
  // Follows the prerequisites from each element in turn, and coming back to the start means a
  // cycle. With a waiting for b and b for a, the walk from a reaches b and then finds a, and the
  // walk from b reports the same loop again. The visited flags end the walk when it enters a loop
  // that does not include the start. Problems are only reported; the elements stay loaded.
  for (size_t start = 0; start < by_index.size(); ++start) {
    std::vector<bool> visited(by_index.size(), false);
    std::vector<size_t> stack{start};
    while (!stack.empty()) {
      const size_t at = stack.back();
      stack.pop_back();
      for (const StrDup& p : by_index[at]->prerequisites) {
        auto found = index_of.find(p.str());
        if (found == index_of.end()) {
          report("в avail_after_completing стоит id для которого нет элемента: " + p.str());
        } else if (found->second == start) {
          report("В задании уроввня есть циклическая зависимость по средствам avail_after_completing");
        } else if (!visited[found->second]) {
          visited[found->second] = true;
          stack.push_back(found->second);
        }
      }
    }
  }
}

void NecessaryObjectsTitles::write_xml(gleam::xml::NodeList& document, const std::string& path) const {
  NecessaryObjects::write_xml(document, path);
  gleam::xml::NodePtr parent = gleam::xml::Node::find(document, path);
  // The elements hang under the node at path, so it must exist once the base call has returned.
  // Otherwise they are reported and not written.
  if (!parent) {
    report("parent");
    return;
  }
  for (const TaskElementPtr& e : task_elements) {
    gleam::xml::NodePtr child = gleam::xml::Node::create(*parent, "task_element");
    if (child) e->write_xml(*child);
  }
}

void NecessaryObjectsTitles::read_score_groups(const ObjsDataManager& manager, const gleam::xml::NodeList& document,
                                               const std::string& path, Places& places) {
  const gleam::xml::NodePtr node = gleam::xml::Node::find(document, path);
  if (!node) return;
  for (const gleam::xml::NodePtr& child : node->children) {
    // Both attributes are needed: the title finds the place and the score group is the value
    // stored there. Other children, such as task_element, are skipped.
    if (!child || child->name != "obj" || !child->attribute("title_key") || !child->attribute("score_group")) continue;
    const std::string title = attribute_text(*child, "title_key");
    // The first place whose object carries the title receives the group. Only objects already in
    // the markup can be found, because this works on the places before any generation fills the
    // free ones.
    auto place = std::find_if(places.begin(), places.end(),
                              [&](const Place& p) { return carries_title(manager, p.obj_name(), title); });
    if (place == places.end()) {
      report("При выставлении score_group из level.xml не найдена точка разметки с объектом с title_key = " +
                    title + ". Надо по-другому выставлять чтоб он выставился объекту после автогенерации");
      continue;
    }
    place->obj_creation_data().prize_index =
        node_int(*child, "score_group", -1, score_group_indices, path + "/obj");
  }
}

bool NecessaryObjectsTitles::is_data_correct(const ObjsDataManager& manager) {
  ProfileBlock profile("NecessaryObjectsTitles::is_data_correct");
  for (const TaskElementPtr& e : task_elements) {
    if (e->type == task_element_obj_by_title) {
      const std::string& title = static_cast<const TaskElementObjByTitle&>(*e).title_key;
      // The first flag is false here but true where generate_objs looks for candidates to put into
      // an empty place. A title whose object already stands in the markup does not need such a
      // candidate.
      if (manager.objs_with_title_key(title, false, true).empty()) {
        report("Не найден объект c item = false и title_key = " + title);
        return false;
      }
    } else if (e->type == task_element_compound_complete) {
      const StrDup id = static_cast<const TaskElementCompoundComplete&>(*e).presentation_data_id;
      if (!manager.presentation_exists(id)) {
        report("objs_data_manager.presentation_exists(presentation_data_id)");
        return false;
      }
      // A compound without parts would leave the player nothing to complete, so the data is
      // refused. The lookup follows the presentation_exists test above.
      if (manager.presentation(id)->compound_out_data.parts.empty()) return false;
    } else {
      report("Wrong task_element.type");
    }
  }
  return true;
}

// Takes the first place whose object has the presentation, then searches the reactions of all
// placed objects for the actions that set each part of that compound. Every place that can set a
// part is collected, not just the first. The indices refer to places as passed in, so a caller
// must use them before it removes anything else. On false, result may be partly filled.
bool resolve_compound_element(const ObjsDataManager& manager, const TaskElementCompoundComplete& element,
                              const Places& places, CompoundPlaces& result) {
  const StrDup id = element.presentation_data_id;
  auto compound = std::find_if(places.begin(), places.end(), [&](const Place& p) {
    return !p.obj_name().empty() && has_presentation(manager, p.obj_name(), id);
  });
  if (compound == places.end()) {
    report("Не найден объект для task_element_compound_complete с presentation_data_id = " + id.str());
    return false;
  }
  result.compound_place = static_cast<size_t>(compound - places.begin());
  result.part_places.clear();
  const PresentationDataPtr presentation = manager.presentation(id);
  const size_t parts = presentation ? presentation->compound_out_data.parts.size() : 0;
  for (size_t part = 0; part < parts; ++part) {
    bool found = false;
    for (size_t p = 0; p < places.size(); ++p) {
      const ObjDataPtr data = places[p].obj_name().empty() ? nullptr : manager.obj_data(places[p].obj_name());
      if (!data) continue;
      bool names_part = false;
      for (const ObjState& state : data->states) {
        for (const ObjReaction& reaction : state.reactions) {
          auto set_part = std::dynamic_pointer_cast<ObjActionDataCompoundSetPart>(reaction.action.data());
          // Both the compound's name and the part number must match, as one object may hold
          // actions for several compounds or several parts.
          if (set_part && set_part->compound_obj_name == compound->obj_name() &&
              set_part->part_index == static_cast<int>(part)) {
            names_part = true;
          }
        }
      }
      if (names_part) {
        found = true;
        // An object that sets two parts is met once for each of them, but its place is listed only
        // once.
        if (std::find(result.part_places.begin(), result.part_places.end(), p) == result.part_places.end()) {
          result.part_places.push_back(p);
        }
      }
    }
    if (!found) {
      report("Не найден объект который выставит для compound_out presentation_data_id = " + id.str() +
                    " part_index = " + std::to_string(part));
      return false;
    }
  }
  return true;
}

// The places come by value, so the passes can remove entries without touching the caller's markup.
// Elements that cannot be drawn or placed are counted in result.shortfall rather than stopping the
// generation.
NecessaryObjectsResult& NecessaryObjectsTitles::generate_objs(NecessaryObjectsResult& result, Game& game, Places places,
                                                              float rf, float nep) {
  result.objs.clear();
  result.task_list.reset();
  result.shortfall = 0;
  const ObjsDataManager& manager = game.objs_data_manager();
  auto task_list = std::make_shared<TaskListTitles>();
  ObjDataList pool = manager.all_objs(true, true);

  // Draw the elements, each only once the elements it waits for are drawn.
  const size_t count = titles_check_level_complete_ability.value() ? task_elements.size()
                                                            : static_cast<size_t>(std::max(num, 0));
  TaskElements pending = task_elements;
  TaskElements available;
  TaskElements drawn;
  std::set<std::string> done_ids;
  while (drawn.size() < count) {
    // Moves every element whose prerequisites are drawn from pending to available. If B waits for
    // A, the first round offers only A; once A's id is in done_ids, the next round offers B. Task
    // order therefore respects the dependencies.
    for (size_t i = pending.size(); i-- > 0;) {
      if (!prerequisites_met(*pending[i], done_ids)) continue;
      available.push_back(pending[i]);
      pending[i] = pending.back();
      pending.pop_back();
    }
    // Nothing can be drawn any more: the elements have run out, or the rest wait for ids that will
    // never be drawn.
    if (available.empty()) break;
    const size_t pick = random_index(available.size());
    drawn.push_back(available[pick]);
    if (!available[pick]->id.empty()) done_ids.insert(available[pick]->id.str());
    available[pick] = available.back();
    available.pop_back();
  }

  // Copies the creation data out before the place is removed. Removal can change which place an
  // index means, so callers with several indices go from the highest to the lowest, and a
  // reference into places must not be used afterwards.
  auto take_place = [&](size_t index) {
    result.objs.push_back(places[index].obj_creation_data());
    remove_place(places, index);
  };

  for (const TaskElementPtr& e : drawn) {
    bool placed = false;
    if (e->type == task_element_obj_by_title) {
      const std::string& title = static_cast<const TaskElementObjByTitle&>(*e).title_key;
      std::vector<size_t> everpresent;
      std::vector<size_t> others;
      // Places that already hold an object with the title are preferred, everpresent ones first.
      // An empty place is filled only when there are none.
      for (size_t p = 0; p < places.size(); ++p) {
        if (!carries_title(manager, places[p].obj_name(), title)) continue;
        (places[p].obj_everpresent() ? everpresent : others).push_back(p);
      }
      if (!everpresent.empty()) {
        take_place(everpresent[random_index(everpresent.size())]);
        placed = true;
      } else if (!others.empty()) {
        take_place(others[random_index(others.size())]);
        placed = true;
      } else {
        const ObjDataList candidates = manager.objs_with_title_key(title, true, true);
        if (candidates.empty()) {
          report("При попытке выставить объект задания в пустую точку возникла ошибка:\nНет ObjData: "
                        "randomable, !item, title_key = " + title);
        } else {
          // Each variant is a fitting pair of an empty place and a candidate, and the draw is
          // among pairs. A place that fits two candidates therefore counts twice against a place
          // that fits one.
          std::vector<std::pair<size_t, size_t>> variants;
          for (size_t p = 0; p < places.size(); ++p) {
            if (!places[p].obj_name().empty()) continue;
            for (size_t c = 0; c < candidates.size(); ++c) {
              if (fits_place(manager, *candidates[c], places[p])) variants.emplace_back(p, c);
            }
          }
          if (variants.empty()) {
            report("!variants.empty()");
          } else {
            const auto [p, c] = variants[random_index(variants.size())];
            places[p].obj_creation_data().obj_data_name = candidates[c]->name;
            take_place(p);
            placed = true;
          }
        }
      }
      // Takes every object with this title out of the pool, not just the placed one, so the random
      // filling cannot add a second answer to the same task.
      if (placed) remove_from_pool(pool, [&](const ObjData& d) { return has_title_key(manager, d, title); });
    } else if (e->type == task_element_compound_complete) {
      const auto& compound = static_cast<const TaskElementCompoundComplete&>(*e);
      CompoundPlaces resolved;
      if (!resolve_compound_element(manager, compound, places, resolved)) {
        report("В разметке не найдены объекты для task_element_compound_complete с presentation_data_id = " +
                      compound.presentation_data_id.str());
      } else {
        std::vector<size_t> indices = resolved.part_places;
        // The compound's own place joins those of its parts. Sorting and removing repeats lets
        // each place be taken once, from the highest index down, which keeps the remaining indices
        // valid.
        indices.push_back(resolved.compound_place);
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
          if (places[*it].obj_name().empty()) {
            report("!places[place_index].obj_name().empty()");
            continue;
          }
          remove_obj_from_pool(pool, places[*it].obj_name());
          take_place(*it);
        }
        placed = true;
      }
    } else {
      report("Wrong task_element.type");
    }
    if (placed) {
      task_list->add_element(e);
    } else if (!e->id.empty()) {
      // The element did not make it into the task list, so its id is struck from the prerequisites
      // of the other drawn elements. Otherwise they would wait for a task that can never be
      // completed.
      for (const TaskElementPtr& other : drawn) {
        auto& prerequisites = other->prerequisites;
        for (size_t i = prerequisites.size(); i-- > 0;) {
          if (prerequisites[i] == e->id) {
            prerequisites[i] = prerequisites.back();
            prerequisites.pop_back();
          }
        }
      }
    }
  }
  if (drawn.size() < count) report("M_NOT_IMPLEMENTED");
  // Covers both elements that were never drawn and elements that found no place. With a count of
  // 5, four drawn and one of them not placed, the list has 3 and the shortfall is 2. The test
  // keeps the unsigned subtraction from wrapping.
  if (task_list->size() < count) result.shortfall = count - task_list->size();

  // The fixed places: every everpresent one and a share of the others.
  {
    std::vector<size_t> everpresent;
    std::vector<size_t> others;
    for (size_t p = places.size(); p-- > 0;) {
      if (places[p].obj_name().empty()) continue;
      (places[p].obj_everpresent() ? everpresent : others).push_back(p);
    }
    // The share is cut down to a whole number: 7 other places at 30 percent give 2.1, so 2 are
    // kept. Fixed places that are not chosen keep their object name, so the free pass below does
    // not fill them.
    const auto k = static_cast<size_t>(static_cast<float>(others.size()) * nep / 100.0f);
    std::vector<size_t> chosen = draw_distinct(others, k);
    chosen.insert(chosen.end(), everpresent.begin(), everpresent.end());
    std::sort(chosen.begin(), chosen.end());
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
      if (places[*it].obj_name().empty()) {
        report("!places[place_index].obj_name().empty()");
        continue;
      }
      // A fixed object that is now in the scene must not be drawn again for a free place.
      remove_obj_from_pool(pool, places[*it].obj_name());
      take_place(*it);
    }
  }

  // The free places: every everpresent one and a share of the others, with random objects.
  {
    std::vector<size_t> everpresent;
    std::vector<size_t> others;
    for (size_t p = places.size(); p-- > 0;) {
      if (!places[p].obj_name().empty()) continue;
      (places[p].obj_everpresent() ? everpresent : others).push_back(p);
    }
    // Both percentages apply, hence the division by 10000: 40 places at 50 and 50 percent give 10.
    // Everpresent free places are added on top and do not depend on either percentage.
    const auto k = static_cast<size_t>(static_cast<float>(others.size()) * nep * rf / 10000.0f);
    std::vector<size_t> chosen = draw_distinct(others, k);
    chosen.insert(chosen.end(), everpresent.begin(), everpresent.end());
    std::sort(chosen.begin(), chosen.end());
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
      Place& place = places[*it];
      if (!place.obj_name().empty()) {
        report("place.obj_name().empty()");
        continue;
      }
      ObjDataList variants;
      // The variants are rebuilt for every place, because the pool loses an object with each one
      // filled. A place that nothing fits is reported and left out of the result.
      for (const ObjDataPtr& d : pool) {
        if (fits_place(manager, *d, place)) variants.push_back(d);
      }
      if (variants.empty()) {
        report("!variants.empty()");
        continue;
      }
      place.obj_creation_data().obj_data_name = variants[random_index(variants.size())]->name;
      if (place.obj_name().empty()) {
        report("!place.obj_name().empty()");
        continue;
      }
      // The name has to be read through place before take_place removes the entry behind that
      // reference.
      remove_obj_from_pool(pool, place.obj_name());
      take_place(*it);
    }
  }

  // A negative group size becomes 0 before the cast; -1 would otherwise turn into 4294967295.
  task_list->set_output_group_size(static_cast<uint32_t>(std::max(output_group, 0)));
  result.task_list = task_list;
  return result;
}

// Makes no random choices. It settles every task element against a copy of the markup, then asks
// PlacementCheck about the titles that still need an object, the remaining random objects and the
// free places. All elements are considered, not just num of them, since any may be drawn.
bool NecessaryObjectsTitles::check_marking(Game& game, const Places& places) {
  ProfileBlock profile("NecessaryObjectsTitles::check_marking");
  const ObjsDataManager& manager = game.objs_data_manager();
  ObjDataPool pool = randomable_pool(manager, ObjKeys(), true);
  auto drop_from_pool = [&pool](auto pred) { std::erase_if(pool, [&](const auto& entry) { return pred(*entry.second); }); };
  Places copy = places;
  std::vector<std::string> titles_to_fill;
  for (const TaskElementPtr& e : task_elements) {
    if (e->type == task_element_obj_by_title) {
      const std::string& title = static_cast<const TaskElementObjByTitle&>(*e).title_key;
      auto found = std::find_if(copy.begin(), copy.end(),
                                [&](const Place& p) { return carries_title(manager, p.obj_name(), title); });
      if (found != copy.end()) {
        remove_place(copy, static_cast<size_t>(found - copy.begin()));
      } else {
        titles_to_fill.push_back(title);
      }
      // However the title gets its object, the generator draws no other object of that title.
      drop_from_pool([&](const ObjData& data) { return has_title_key(manager, data, title); });
    } else if (e->type == task_element_compound_complete) {
      const auto& compound = static_cast<const TaskElementCompoundComplete&>(*e);
      CompoundPlaces resolved;
      if (!resolve_compound_element(manager, compound, copy, resolved)) {
        report("В разметке не найдены объекты для task_element_compound_complete с presentation_data_id = " +
               compound.presentation_data_id.str());
        return false;
      }
      drop_from_pool([&](const ObjData& data) { return has_presentation(manager, data, compound.presentation_data_id); });
      // Places of part objects stay in the copy. They hold named objects, so they are not counted
      // among the free places below.
      remove_place(copy, resolved.compound_place);
    } else {
      report("Wrong task_element.type");
    }
  }

  Places free_places;
  for (const Place& place : copy) {
    if (place.obj_name().empty()) free_places.push_back(place);
  }
  std::vector<ObjDataList> title_candidates;
  for (const std::string& title : titles_to_fill) title_candidates.push_back(manager.objs_with_title_key(title, true, true));
  ObjDataList random_objs;
  for (const auto& entry : pool) random_objs.push_back(entry.second);
  // Objects wanted beyond the task elements: num 10 with 7 elements gives 3, and num 5 with 7
  // gives 0.
  const int extra = std::max(0, num - static_cast<int>(task_elements.size()));
  return PlacementCheck().run(manager, title_candidates, random_objs, extra, free_places);
}

}  // namespace varok::game::logic
