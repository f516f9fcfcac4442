/*
 * Implements the task list whose elements are titles to find or compound objects to complete. A
 * title element is matched by comparing title keys, so any object with that title will do, while a
 * compound element is matched by the presentation it names. Taking an object can complete title
 * elements, and installing the last part completes compound ones, through two separate index
 * methods that the base list calls from its bus handlers. The free functions below find the
 * compound object and the objects that would install its missing parts; tips and the resolution of
 * elements both use them.
 */
#include "logic/Report.h"
#include "src/varok/PtrRefs.h"
#include "logic/TaskListTitles.h"
#include "logic/TasksListImages.h"

#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/ObjAction.h"
#include "logic/StreamHelpers.h"
#include "logic/XmlValues.h"
#include "platform/Random.h"

namespace varok::game::logic {

namespace {
Factory<TaskListTitles> task_list_titles_factory(TaskListTitles::type_name);

// Every compound-set-part action in any reaction of any state of the record.
template <class F>
void for_each_set_part(const ObjData& data, F f) {
  for (const ObjState& state : data.states) {
    for (const ObjReaction& reaction : state.reactions) {
      if (reaction.action.type() != obj_action_compound_set_part) continue;
      if (auto set_part = std::dynamic_pointer_cast<ObjActionDataCompoundSetPart>(reaction.action.data())) {
        f(*set_part);
      }
    }
  }
}

// Returns the earliest match in the game's object order, so when several objects share the
// presentation the same one is chosen as long as that order holds.
std::shared_ptr<MaterialObj> first_with_presentation(Game& game, StrDup presentation) {
  for (const auto& o : game.objs()) {
    auto obj = std::dynamic_pointer_cast<MaterialObj>(o);
    if (obj && obj->presentation_curr_name() == presentation) return obj;
  }
  return nullptr;
}

}  // namespace

void TaskListTitles::write(io::OStream& out) const {
  out.write_u8(version);
  write_base(out);
  write_task_elements(out, m_elements);
}

void TaskListTitles::read(io::IStream& in) {
  uint8_t v = 0;
  if (!read_version(in, version, v, "TaskListTitles: unknown version")) return;
  read_base(in);
  if (!in.ok()) return;
  // The list's own version is passed on, not the base body's, because it decides whether elements
  // or bare title keys follow.
  read_task_elements(in, v, m_elements);
}

// Shown title elements are the only ones that count here. An object that merely serves as a part
// of a compound gives false, so on_take goes no further with it.
bool TaskListTitles::is_obj_in_task(MaterialObj& obj) {
  Game* game = obj.game();
  if (!is_obj_available(obj) || !game) return false;
  const StrDup presentation = obj.presentation_curr_name();
  if (!game->objs_data_manager().presentation_exists(presentation)) return false;
  const std::string title = title_key_of_presentation(game->objs_data_manager(), presentation);
  for (uint32_t i = 0; i < size(); ++i) {
    if (!is_shown(i) || m_elements[i]->type != task_element_obj_by_title) continue;
    if (static_cast<const TaskElementObjByTitle&>(*m_elements[i]).title_key == title) return true;
  }
  return false;
}

int TaskListTitles::element_index(MaterialObj& obj) {
  const int r = element_index_of(obj);
  if (r < 0 || static_cast<size_t>(r) >= m_elements.size()) return -1;
  // element_index_of may also give a compound element that this object can supply a part for.
  // Taking the part does not complete that element, so such an index becomes -1.
  return m_elements[static_cast<size_t>(r)]->type == task_element_obj_by_title ? r : -1;
}

// The object here is the compound itself, not the part. An element is found once all parts are
// installed: with the states [true, true, false] the result is -1, and setting the third part
// makes it match.
int TaskListTitles::compound_element_index(MaterialObj& obj) {
  Game* game = obj.game();
  if (!game) return -1;
  const PresentationDataPtr presentation = game->objs_data_manager().presentation(obj.presentation_curr_name());
  if (!presentation || presentation->out_type != presentation_data::out_compound) {
    report("presentation_data->out_type == presentation_data::out_compound");
    return -1;
  }
  const std::vector<bool>& stats = obj.presentation_curr_stats().compound_parts_stats;
  // When the states do not match the parts of the presentation, completeness cannot be judged, and
  // the compound counts as unfinished.
  if (stats.size() != presentation->compound_out_data.parts.size()) return -1;
  for (bool installed : stats) {
    if (!installed) return -1;
  }
  for (uint32_t i = 0; i < size(); ++i) {
    if (is_element_done(i) || m_elements[i]->type != task_element_compound_complete) continue;
    if (static_cast<const TaskElementCompoundComplete&>(*m_elements[i]).presentation_data_id == obj.presentation_curr_name()) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::vector<uint32_t> TaskListTitles::element_indices_of(MaterialObj& obj) {
  Game* game = obj.game();
  const StrDup presentation = obj.presentation_curr_name();
  if (!game || !game->objs_data_manager().presentation_exists(presentation)) {
    report("obj->game()->objs_data_manager().presentation_exists(presentation_name)");
    return {};
  }
  const std::string title = title_key_of_presentation(game->objs_data_manager(), presentation);
  std::vector<uint32_t> result;
  for (uint32_t i = 0; i < size(); ++i) {
    if (is_element_done(i)) continue;
    const TaskElementBase& e = *m_elements[i];
    if (e.type == task_element_obj_by_title) {
      if (static_cast<const TaskElementObjByTitle&>(e).title_key == title) result.push_back(i);
    } else if (e.type == task_element_compound_complete) {
      // A part belongs to a compound element if its record can set at least one part of that
      // compound. This lets the base list connect parts with the element they serve.
      if (!compound_parts_settable_by(*game, static_cast<const TaskElementCompoundComplete&>(e), obj).empty()) {
        result.push_back(i);
      }
    }
  }
  return result;
}

StrDup TaskListTitles::element_id(uint32_t i) const {
  if (i >= m_elements.size()) {
    report("element_index < m_elements.size()");
    return {};
  }
  return m_elements[i]->id;
}

std::vector<StrDup> TaskListTitles::element_prerequisites(uint32_t i) const {
  if (i >= m_elements.size()) {
    report("element_index < m_elements.size()");
    return {};
  }
  return m_elements[i]->prerequisites;
}

// While a bonus task runs, tips come from its lowest element alone; otherwise all elements of the
// main group are considered. One object is returned, or none.
MaterialObjList TaskListTitles::tip_objs(Game& game) {
  std::vector<MaterialObjList> candidates;
  std::vector<uint32_t> elements;
  if (!output_group_1_cur().empty()) {
    elements.push_back(*output_group_1_cur().begin());
  } else {
    elements.assign(shown_elements().begin(), shown_elements().end());
  }
  for (uint32_t i : elements) {
    // Shown indices are restored from the stream apart from the elements, so one may lie beyond
    // the list.
    if (i >= m_elements.size()) continue;
    MaterialObjList objs = element_tip_objs(game, *m_elements[i]);
    if (objs.empty()) {
      report("!objs.empty()");
      continue;
    }
    candidates.push_back(std::move(objs));
  }
  if (candidates.empty()) return {};
  // The element is drawn first and then one of its objects, so an element with many objects is not
  // favoured. With five objects for one title and one for another, each title still has the same
  // chance.
  const MaterialObjList& v = candidates[random_index(candidates.size())];
  return {v[random_index(v.size())]};
}

std::shared_ptr<MaterialObj> compound_obj_of_element(Game& game, const TaskElementCompoundComplete& element) {
  if (!game.objs_data_manager().presentation_exists(element.presentation_data_id)) return nullptr;
  return first_with_presentation(game, element.presentation_data_id);
}

// The search covers reactions in all states of the object's record, not just its present state. An
// empty set means that the compound or the record was not found, or that the object sets no part
// of this compound.
std::set<uint32_t> compound_parts_settable_by(Game& game, const TaskElementCompoundComplete& element, MaterialObj& obj) {
  std::set<uint32_t> parts;
  const auto compound = compound_obj_of_element(game, element);
  if (!compound) return parts;
  const ObjDataPtr data = game.objs_data_manager().obj_data(obj.obj_data_name());
  if (!data) return parts;
  for_each_set_part(*data, [&](const ObjActionDataCompoundSetPart& set_part) {
    // Negative part indices are left out, as the conversion to unsigned would turn -1 into a huge
    // index.
    if (set_part.compound_obj_name == compound->obj_data_name() && set_part.part_index >= 0) {
      parts.insert(static_cast<uint32_t>(set_part.part_index));
    }
  });
  return parts;
}

// On success there is one slot per part, in part order, and a null slot means the part is already
// installed. If a missing part has no object to set it, the whole result is empty, compound
// included, so callers never get a partly solvable element. On a count mismatch the compound is
// returned without slots.
CompoundCompleteObjs compound_complete_objs(Game& game, const TaskElementCompoundComplete& element) {
  CompoundCompleteObjs result;
  const ObjsDataManager& manager = game.objs_data_manager();
  if (!manager.presentation_exists(element.presentation_data_id)) return result;
  result.compound_obj = first_with_presentation(game, element.presentation_data_id);
  if (!result.compound_obj) {
    report("Не найден объект для task_element_compound_complete с presentation_data_id = " +
                  element.presentation_data_id.str());
    return result;
  }
  const PresentationDataPtr presentation = manager.presentation(element.presentation_data_id);
  const std::vector<bool>& stats = result.compound_obj->presentation_curr_stats().compound_parts_stats;
  const size_t parts = presentation->compound_out_data.parts.size();
  if (stats.size() != parts) {
    report(
        "presentation_stats.compound_parts_stats.size() == compound_presentation_data->compound_out_data.parts.size()");
    return result;
  }
  result.part_objs.assign(parts, nullptr);
  for (size_t b = 0; b < parts; ++b) {
    if (stats[b]) continue;
    // The first object able to set the part is used. Each part is searched for independently, so
    // an object whose record names two missing parts can fill both slots.
    for (const auto& o : game.objs()) {
      auto obj = std::dynamic_pointer_cast<MaterialObj>(o);
      const ObjDataPtr data = obj ? manager.obj_data(obj->obj_data_name()) : nullptr;
      if (!data) continue;
      bool names_b = false;
      for_each_set_part(*data, [&](const ObjActionDataCompoundSetPart& set_part) {
        if (set_part.compound_obj_name == result.compound_obj->obj_data_name() &&
            set_part.part_index == static_cast<int>(b)) {
          names_b = true;
        }
      });
      if (names_b) {
        result.part_objs[b] = obj;
        break;
      }
    }
    if (!result.part_objs[b]) {
      report("Не найден объект который выставит для compound_out presentation_data_id = " +
                    element.presentation_data_id.str() + " part_index = " + std::to_string(b));
      // With three parts, the first installed and no object for the third, the object already
      // found for the second is dropped as well.
      return {};
    }
  }
  return result;
}

// A title element gives all objects with that title and leaves the choice to the caller. A
// compound element gives a single object, already chosen here.
MaterialObjList element_tip_objs(Game& game, const TaskElementBase& element) {
  MaterialObjList result;
  const ObjsDataManager& manager = game.objs_data_manager();
  if (element.type == task_element_obj_by_title) {
    const std::string& title = static_cast<const TaskElementObjByTitle&>(element).title_key;
    for (const auto& o : game.objs()) {
      auto obj = std::dynamic_pointer_cast<MaterialObj>(o);
      if (obj && title_key_of_presentation(manager, obj->presentation_curr_name()) == title) result.push_back(obj);
    }
    return result;
  }
  if (element.type == task_element_compound_complete) {
    const auto& compound = static_cast<const TaskElementCompoundComplete&>(element);
    const CompoundCompleteObjs r = compound_complete_objs(game, compound);
    if (!r.compound_obj || !manager.presentation_exists(r.compound_obj->presentation_curr_name())) {
      report(
          "objs.compound_obj && game.objs_data_manager().presentation_exists(objs.compound_obj->presentation_curr_name())");
      return result;
    }
    MaterialObjList parts;
    for (const auto& p : r.part_objs) {
      if (p) parts.push_back(p);
    }
    // All slots are null when every part is installed, so there is nothing left to point at. This
    // also keeps front() and the random index off an empty list.
    if (parts.empty()) return result;
    const PresentationDataPtr presentation = manager.presentation(r.compound_obj->presentation_curr_name());
    // The parts kept their order, so the front is the lowest one missing: with parts 1 and 2
    // outstanding, the tip points at the object for part 1. Without a fixed order any missing part
    // is a valid next step.
    if (presentation->compound_out_data.install_parts_in_order) {
      result.push_back(parts.front());
    } else {
      result.push_back(parts[random_index(parts.size())]);
    }
    return result;
  }
  report("Wrong task_element.type");
  return result;
}

}  // namespace varok::game::logic
