/*
 * Works out which objects of the running level would satisfy one element of a task list, as a list
 * of alternative variants. A titles list is resolved directly, while the other kinds go through a
 * helper that applies each kind's own matching rule. An empty answer means that nothing in the
 * level can complete the element, and TaskList::attach relies on this when it completes such
 * elements. Tips and taking on the player's behalf start from the same variants: a tip draws one
 * at random, taking uses the first.
 */
#include "logic/Report.h"
#include "logic/TaskElementResolution.h"

#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/ObjsDataManager.h"
#include "logic/TaskListTitles.h"
#include "logic/TasksListDifferences.h"
#include "logic/TasksListGroups.h"
#include "logic/TasksListImages.h"
#include "logic/TasksListPairs.h"
#include "logic/XmlValues.h"
#include "platform/Random.h"

namespace varok::game::logic {

namespace {

// A failed check is reported and breaks out of the switch, so the caller gets an empty list rather
// than an error. The index matters for images, groups and pairs under rule 0. Differences and
// pairs under rule 1 ignore it, so there every element has the same variants.
std::vector<TaskElementVariant> other_kind_variants(Game& game, const TaskList& list, uint32_t i) {
  std::vector<TaskElementVariant> variants;
  const ObjsDataManager& manager = game.objs_data_manager();
  const MaterialObjList objs = material_objs(game);
  switch (list.type()) {
    case task_list_pairs: {
      const auto* pairs = dynamic_cast<const TasksListPairs*>(&list);
      if (!pairs) {
        report("dynamic_cast<const TasksListPairs*>(&task_list)");
        break;
      }
      // Pair tests ask the list whether objects are in the task; they change nothing in it.
      auto& judge = const_cast<TasksListPairs&>(*pairs);
      // Under rule 0 the element is a title, and its one variant is the first two available
      // objects carrying it. With A, B and C under the title the answer is {A, B}; with A alone
      // there is no variant, because a pair needs both halves.
      if (pairs->pair_rule() == 0) {
        if (i >= pairs->titles().size()) {
          report("element_index < tasks_list.titles().size()");
          break;
        }
        TaskElementVariant found;
        for (const auto& obj : objs) {
          if (found.size() == 2) break;
          if (title_key_of_presentation(manager, obj->presentation_curr_name()) == pairs->titles()[i] &&
              is_obj_available(*obj)) {
            found.push_back({obj, task_element_obj_take});
          }
        }
        if (found.size() == 2) variants.push_back(std::move(found));
      } else if (pairs->pair_rule() == 1) {
        // Starting h at g + 1 keeps an object from pairing with itself and tests each couple once.
        // The break leaves at most one variant per g: if A, B and C all match each other, the
        // result is {A, B} and {B, C}, without {A, C}.
        for (size_t g = 0; g < objs.size(); ++g) {
          for (size_t h = g + 1; h < objs.size(); ++h) {
            if (is_pair_of(objs[g].get(), objs[h].get(), judge, manager) && is_obj_available(*objs[g]) &&
                is_obj_available(*objs[h])) {
              variants.push_back({{objs[g], task_element_obj_take}, {objs[h], task_element_obj_take}});
              break;
            }
          }
        }
      }
      break;
    }
    case task_list_differences:
      if (game.windows().size() != 2) report("game.windows().size() == 2");
      // An object without a counterpart is itself a difference, so each one is a variant of its
      // own.
      for (const auto& obj : objs) {
        if (!has_counterpart(game, *obj)) variants.push_back({{obj, task_element_obj_take}});
      }
      break;
    case task_list_images: {
      const auto* images = dynamic_cast<const TasksListImages*>(&list);
      if (!images) {
        report("dynamic_cast<const TasksListImages*>(&task_list)");
        break;
      }
      if (i >= images->images().size()) break;
      for (const auto& obj : objs) {
        if (obj->presentation_curr_name() == images->images()[i].presentation_name && is_obj_available(*obj)) {
          variants.push_back({{obj, task_element_obj_take}});
        }
      }
      break;
    }
    case task_list_groups: {
      const auto* groups = dynamic_cast<const TasksListGroups*>(&list);
      if (!groups) {
        report("dynamic_cast<const TasksListGroups*>(&task_list)");
        break;
      }
      const TaskGroup* group = groups->group(i);
      if (!group) {
        report("element_index < tasks_list.groups().size()");
        break;
      }
      for (const auto& obj : objs) {
        const PresentationDataPtr presentation = manager.presentation(obj->presentation_curr_name());
        // An object whose presentation is missing is reported and skipped, and the search goes on
        // with the rest.
        if (!presentation) {
          report("presentation_data");
          continue;
        }
        // The presentation's keys are asked about the group's keys, not the other way round, so
        // the two sides must not be swapped.
        if (presentation->keys.contains(group->keys) && is_obj_available(*obj)) {
          variants.push_back({{obj, task_element_obj_take}});
        }
      }
      break;
    }
    default:
      break;
  }
  return variants;
}

}  // namespace

std::vector<TaskElementVariant> task_element_objs_variants(Game& game, const TaskList& list, uint32_t i) {
  std::vector<TaskElementVariant> variants;
  if (list.type() != task_list_titles) return other_kind_variants(game, list, i);
  const auto* titles = dynamic_cast<const TaskListTitles*>(&list);
  if (!titles) {
    report("dynamic_cast<const TaskListTitles*>(&task_list)");
    return variants;
  }
  if (i >= titles->elements().size()) {
    report("element_index < elements.size()");
    return variants;
  }
  // Elements are dereferenced without a null test. The reader of the list fails the stream on an
  // empty reference, and code that fills the list must likewise add no null elements.
  const TaskElementBase& e = *titles->elements()[i];
  if (e.type == task_element_obj_by_title) {
    const std::string& title = static_cast<const TaskElementObjByTitle&>(e).title_key;
    for (const auto& o : game.objs()) {
      auto obj = std::dynamic_pointer_cast<MaterialObj>(o);
      if (!obj) continue;
      if (title_key_of_presentation(game.objs_data_manager(), obj->presentation_curr_name()) != title) continue;
      // Objects sharing the title are alternatives, so each becomes a separate variant: three
      // matching objects give three variants of one entry.
      if (is_obj_available(*obj)) variants.push_back({{obj, task_element_obj_take}});
    }
  } else if (e.type == task_element_compound_complete) {
    const CompoundCompleteObjs r = compound_complete_objs(game, static_cast<const TaskElementCompoundComplete&>(e));
    if (r.compound_obj) {
      // Missing parts are all needed together, so they form a single variant. Null slots stand for
      // parts already installed: slots [A, null, C] give the variant {A, C}, both to be clicked.
      TaskElementVariant variant;
      for (const auto& part : r.part_objs) {
        if (part) variant.push_back({part, task_element_obj_click});
      }
      if (variant.empty()) {
        report("!task_element_objs.empty()");
      } else {
        variants.push_back(std::move(variant));
      }
    }
  } else {
    report("Wrong task_element.type");
  }
  return variants;
}

int task_element_tip_kind(const TaskList& list, uint32_t i) {
  switch (list.type()) {
    case task_list_pairs:
      return 1;
    case task_list_differences:
    case task_list_images:
    case task_list_groups:
      return 0;
    case task_list_titles: {
      const auto* titles = dynamic_cast<const TaskListTitles*>(&list);
      if (!titles) {
        report("dynamic_cast<const TaskListTitles*>(&task_list)");
        return 2;
      }
      if (i >= titles->elements().size()) {
        report("task_element_id < elements.size()");
        return 2;
      }
      const int type = titles->elements()[i]->type;
      if (type == task_element_obj_by_title || type == task_element_compound_complete) return 0;
      report("Wrong task_element.type");
      return 2;
    }
    default:
      if (list.type() == 5) report("Wrong task_list.type");
      return 2;
  }
}

std::vector<TaskElementObj> task_element_tip_objs(Game& game, const TaskList& list, uint32_t i) {
  const std::vector<TaskElementVariant> variants = task_element_objs_variants(game, list, i);
  if (variants.empty()) return {};
  // The empty check above keeps the modulo from dividing by zero. With 3 variants a draw of 7
  // picks index 1.
  const TaskElementVariant& v = variants[static_cast<size_t>(platform::rand()) % variants.size()];
  const int kind = task_element_tip_kind(list, i);
  // For a compound element the front entry is the object for the missing part with the lowest
  // index, since the variant is built in part order.
  if (kind == 0 && !v.empty()) return {v.front()};
  if (kind == 1) return v;
  return {};
}

void take_task_element(Game& game, const TaskList& list, uint32_t i) {
  const std::vector<TaskElementVariant> variants = task_element_objs_variants(game, list, i);
  if (variants.empty()) {
    report("Не найдены объекты, взятие которых выполнит заданный элемент задания");
    return;
  }
  const TaskElementVariant& first = variants.front();
  // Both halves must go to the game in one call; the loop below would take them as two separate
  // objects.
  if (list.type() == task_list_pairs && first.size() == 2) {
    game.take_pair(first[0].obj.get(), first[1].obj.get());
    return;
  }
  for (const TaskElementObj& entry : first) {
    if (entry.kind == task_element_obj_take) {
      game.before_take_obj(entry.obj.get());
    } else {
      // An entry to be clicked is not carried out here. The report names the object so that it can
      // be clicked by hand.
      report("Не поддерживаемый тип элемента задания. Кликните по объекту name = " +
                    entry.obj->obj_data_name().str());
    }
  }
}

}  // namespace varok::game::logic
