/*
 * Builds a level whose task is a list of pictures to find. The given titles are drawn at random
 * and placed first, then the remaining objects of the markup are added, then the pool fills up
 * missing tasks and free places. Last, some takeable objects outside the task are dropped. The
 * places shrink as they are used, while the object list and its flags for being in the task grow
 * in step.
 */
#include "logic/NecessaryObjectsImages.h"

#include <algorithm>
#include <cstdlib>

#include "logic/Game.h"
#include "logic/NecessaryObjectsKeys.h"
#include "logic/Report.h"
#include "logic/StreamHelpers.h"
#include "logic/TasksListImages.h"
#include "logic/XmlValues.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {

namespace {

Factory<NecessaryObjectsImages> images_generator_factory(NecessaryObjectsImages::type_name);
gleam::ConfigValueReadOnly<bool> check_level_complete_ability("debug/@check_level_complete_ability", false);

// Takes angle and mirroring from the place, so the picture in the task is turned the same way as
// the object in the level.
TaskImage image_of(StrDup presentation, const Place& place) {
  const ObjDrawingParams& main = place.obj_creation_data().position().image;
  return TaskImage{presentation, main.angle, main.mirror_x, main.mirror_y};
}

void erase_objs_with_presentation(const ObjsDataManager& manager, ObjDataPool& pool, StrDup presentation) {
  for (const ObjDataPtr& d : manager.objs_with_presentation(presentation, false, false)) pool.erase(d->name.str());
}

}  // namespace

// Names a random place after a random fitting candidate, adds its creation data count times, and
// takes both out of their lists. Returns null data when no candidate fits any place, and the
// caller must test for that.
std::pair<ObjDataPtr, Place> fill_place_with_states(const ObjsDataManager& manager, std::vector<ObjCreationData>& objs,
                                                    ObjDataList& candidates, Places& places, size_t count) {
  const auto [p, c] = fill_random_place(manager, candidates, places);
  if (p < 0) return {};
  // A copy, because remove_place below overwrites or drops the slot.
  const Place place = places[static_cast<size_t>(p)];
  if (!manager.exist(place.obj_name())) report("objs_data_manager.exist(place.obj_name())");
  // One entry per state; the level creates each object in its first state.
  for (size_t i = 0; i < count; ++i) objs.push_back(place.obj_creation_data());
  const ObjDataPtr data = candidates[static_cast<size_t>(c)];
  remove_place(places, static_cast<size_t>(p));
  candidates[static_cast<size_t>(c)] = candidates.back();
  candidates.pop_back();
  return {data, place};
}

void drop_objs_with_presentation(const ObjsDataManager& manager, ObjDataList& candidates, StrDup presentation) {
  // Going down from the end, the entry moved into a gap has already been tested.
  for (size_t i = candidates.size(); i-- > 0;) {
    if (has_presentation(manager, *candidates[i], presentation)) {
      candidates[i] = candidates.back();
      candidates.pop_back();
    }
  }
}

void NecessaryObjectsImages::write(io::OStream& out) const {
  NecessaryObjects::write(out);
  out.write_u8(0);
  out.write_i32(m_image_type);
  write_list(out, presentation_names, [](io::OStream& o, const StrDup& n) { o.write_string(n); });
}

void NecessaryObjectsImages::read(io::IStream& in) {
  NecessaryObjects::read(in);
  // The part that follows has no meaning once the base part has failed.
  if (!in.ok()) return;
  in.read_u8();
  m_image_type = in.read_i32();
  if (!in.ok()) return;
  read_list(in, presentation_names, 4, [](io::IStream& i, StrDup& n) { i.read_string(n); });
}

void NecessaryObjectsImages::write_xml(gleam::xml::NodeList& /*document*/, const std::string& /*path*/) const {
  throw_not_implemented();
}

void NecessaryObjectsImages::read_xml(const gleam::xml::NodeList& document, const std::string& path) {
  NecessaryObjects::read_xml(document, path);
  // Cleared before the node is looked up, so a missing element leaves no titles from an earlier
  // document.
  presentation_names.clear();
  const gleam::xml::NodePtr node = gleam::xml::Node::find(document, path);
  if (!node) return;
  for (const std::string& name : listed_values(*node, "presentation_name")) presentation_names.emplace_back(name);
}

// Gives the score group of each matching "obj" child to the first place whose object has that
// presentation. Two children with the same presentation reach the same place, and the later one
// wins.
void NecessaryObjectsImages::read_score_groups(const ObjsDataManager& manager, const gleam::xml::NodeList& document,
                                               const std::string& path, Places& places) {
  const gleam::xml::NodePtr node = gleam::xml::Node::find(document, path);
  if (!node) return;
  for (const gleam::xml::NodePtr& child : node->children) {
    if (!child || child->name != "obj" || !child->attribute("presentation_name") || !child->attribute("score_group")) {
      continue;
    }
    const StrDup presentation(attribute_text(*child, "presentation_name"));
    const auto group = node_int(*child, "score_group", -1, score_group_indices, path + "/obj");
    bool found = false;
    for (Place& place : places) {
      const ObjDataPtr data = manager.obj_data(place.obj_name());
      if (!data) {
        report("objs_data_manager.exist(" + place.obj_name().str() + ")");
        continue;
      }
      if (has_presentation(manager, *data, presentation)) {
        place.obj_creation_data().prize_index = group;
        found = true;
        break;
      }
    }
    if (!found) report("Could not find place with presentation_name = " + presentation.str());
  }
}

// Asks for the same objects that generate_objs draws from when no fixed place shows a title, and
// stops at the first title without one.
bool NecessaryObjectsImages::is_data_correct(const ObjsDataManager& manager) {
  for (const StrDup& name : presentation_names) {
    if (manager.objs_with_presentation(name, false, true).empty()) {
      report("Не найден объект c item = false и presentation_name = " + name.str());
      return false;
    }
  }
  return true;
}

// Works in the order titles, fixed objects, pool, thinning; the order matters because each stage
// takes places and pool entries away from the next.
NecessaryObjectsResult& NecessaryObjectsImages::generate_objs(NecessaryObjectsResult& result, Game& game,
                                                              Places places, float rf, float nep) {
  const ObjsDataManager& manager = game.objs_data_manager();
  // With the debug setting on, every title enters the task, whatever num says.
  const size_t wanted =
      check_level_complete_ability.value() ? presentation_names.size() : static_cast<size_t>(std::max(num, 0));
  const std::vector<StrDup> drawn = draw_distinct(presentation_names, wanted);
  const size_t p0 = places.size();

  result.objs.clear();
  result.shortfall = 0;
  auto task_list = std::make_shared<TasksListImages>();
  task_list->set_output_group_size(static_cast<uint32_t>(std::max(output_group, 0)));
  result.task_list = task_list;
  // Runs parallel to result.objs: each object added there needs one entry here, as the thinning at
  // the end looks both up by the same index.
  std::vector<bool> in_task;
  ObjDataPool pool = randomable_pool(manager, ObjKeys(), false);

  for (const StrDup& name : drawn) {
    if (places.empty()) break;
    std::vector<size_t> fixed;
    for (size_t p = 0; p < places.size(); ++p) {
      // Objects fixed by the markup that show the title are preferred; a free place is named only
      // when there is none.
      if (!places[p].obj_name().empty() && has_presentation(manager, places[p].obj_name(), name)) fixed.push_back(p);
    }
    size_t chosen = 0;
    if (!fixed.empty()) {
      chosen = fixed[random_index(fixed.size())];
    } else {
      const ObjDataList candidates = manager.objs_with_presentation(name, false, true);
      std::vector<std::pair<size_t, ObjDataList>> options;
      for (size_t p = 0; p < places.size(); ++p) {
        if (!places[p].obj_name().empty()) continue;
        ObjDataList fitting;
        for (const ObjDataPtr& d : candidates) {
          if (fits_place(manager, *d, places[p])) fitting.push_back(d);
        }
        if (!fitting.empty()) options.emplace_back(p, std::move(fitting));
      }
      // No free place can show this title; the pool may later supply another picture in its stead.
      if (options.empty()) continue;
      // The place is drawn first and the object second, so a place that many objects fit is no
      // likelier than others.
      const auto& option = options[random_index(options.size())];
      chosen = option.first;
      places[chosen].obj_creation_data().obj_data_name = option.second[random_index(option.second.size())]->name;
    }
    task_list->add_image(image_of(name, places[chosen]));
    result.objs.push_back(places[chosen].obj_creation_data());
    in_task.push_back(true);
    // Keeps the later filling from adding another object with a picture that is already asked for.
    erase_objs_with_presentation(manager, pool, name);
    remove_place(places, chosen);
  }

  if (task_list->size() < wanted) result.shortfall = wanted - task_list->size();
  // The index moves on only past free places: a removal brings the last place into slot p, which
  // must be looked at next.
  for (size_t p = 0; p < places.size();) {
    if (places[p].obj_name().empty()) {
      ++p;
      continue;
    }
    result.objs.push_back(places[p].obj_creation_data());
    in_task.push_back(false);
    pool.erase(places[p].obj_name().str());
    remove_place(places, p);
  }

  ObjDataList candidates;
  for (const auto& [name, data] : pool) candidates.push_back(data);
  if (!candidates.empty()) {
    while (!places.empty() && task_list->size() < wanted && !candidates.empty()) {
      // A count of 1 adds one object for the one flag pushed below; a larger count would put the
      // two lists out of step.
      const auto [data, place] = fill_place_with_states(manager, result.objs, candidates, places, 1);
      if (!data) break;
      in_task.push_back(true);
      const StrDup presentation = first_presentation_name(*data);
      task_list->add_image(image_of(presentation, place));
      // Without this, a later pass could ask for the same picture twice.
      drop_objs_with_presentation(manager, candidates, presentation);
    }
    while (!places.empty() && !candidates.empty()) {
      // The loop runs only while places are left, so p0 is not 0 here. With 10 places, 4 of them
      // left, and rf 80, the share is 0.6 and two more are filled.
      const float used = static_cast<float>(p0 - places.size()) / static_cast<float>(p0);
      if (!(rf / 100.0f > used)) break;
      const auto [data, place] = fill_place_with_states(manager, result.objs, candidates, places, 1);
      if (!data) break;
      in_task.push_back(false);
    }
  }

  std::vector<bool> everpresent;
  // Goes by the object's presentations, not by a flag of its place: what cannot be taken is kept.
  for (const ObjCreationData& c : result.objs) everpresent.push_back(!has_takeable_presentation(manager, c.obj_data_name));
  if (result.objs.size() != everpresent.size() || result.objs.size() != in_task.size()) {
    report("objs_num == everpresents.size() && objs_num == in_task.size()");
    return result;
  }
  size_t takeable = 0;
  std::vector<size_t> droppable;
  for (size_t i = 0; i < result.objs.size(); ++i) {
    if (everpresent[i]) continue;
    ++takeable;
    if (!in_task[i]) droppable.push_back(i);
  }
  // The percentage is taken of all takeable objects, but only those outside the task can go. With
  // nep 75, 20 takeable and 12 of them in the task, 5 of the other 8 are dropped; if k exceeds
  // their number, all of them go.
  const auto k = static_cast<size_t>((100.0f - nep) * static_cast<float>(takeable) / 100.0f);
  std::vector<size_t> dropped = draw_distinct(droppable, k);
  std::sort(dropped.begin(), dropped.end());
  // From the highest index down, so that the object moved into a gap is not one still to be
  // dropped. The flag lists no longer match result.objs after this.
  for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) {
    result.objs[*it] = result.objs.back();
    result.objs.pop_back();
  }
  return result;
}

}  // namespace varok::game::logic
