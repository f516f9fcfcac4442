/*
 * Checks whether a level can be won, in two ways that both resolve task elements into variants of
 * objects on the field. One returns the first obstacle it finds as text. The other probes the hit
 * map to see whether those objects offer enough points to click, logs the ones that do not, then
 * shows a verdict and completes the mission.
 */
#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/Mission.h"
#include "logic/ObjsMap.h"
#include "logic/Report.h"
#include "logic/TaskElementResolution.h"
#include "logic/TaskList.h"
#include "platform/MessageBox.h"
#include "src/varok/Log.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/Config.h"

namespace varok::game::logic {

namespace {

gleam::ConfigValueReadOnly<int> pixels_for_take_min("debug/@check_level_complete_ability_pixels_for_take_min", 10,
                                                    Range<int>{0, 1 << 24});

void log_line(LogCategory& category, const std::string& utf8_text) {
  category.begin_line_with_text(ansi(utf8_text).c_str()).end();
}

// The points of the object's drawing rectangle, one apart from its left and top edges, at which
// the hit map answers with this object; counting stops at the limit.
int take_points(Game& game, MaterialObj& obj, int limit) {
  // The caller must have made sure that the shape is loaded. A box 3 wide and 2 high gives at most
  // 6 points, which fails the default minimum of 10.
  const RectF rect = obj.shape()->box();
  int count = 0;
  for (float y = rect.top; y < rect.bottom && count < limit; y += 1.0f) {
    for (float x = rect.left; x < rect.right && count < limit; x += 1.0f) {
      if (game.objs_map().find_obj(game, {x, y}).lock().get() == &obj) ++count;
    }
  }
  return count;
}

}  // namespace

// An empty result means no obstacle was found. The null check comes first because the later ones
// dereference the list.
std::string Game::task_list_shortfall() {
  if (!m_task_list) return "the level has no task list";
  if (m_task_shortfall > 0)
    return "the level asks for " + std::to_string(m_task_shortfall) + " more objects than it holds";
  if (m_task_list->elements_left() == 0 && !m_task_list->has_necessary_action())
    return "the task list asks for nothing: the level is won before the first move";
  for (uint32_t i = 0; i < m_task_list->size(); ++i) {
    if (!m_task_list->is_element_done(i) && task_element_objs_variants(*this, *m_task_list, i).empty())
      return "element " + std::to_string(i) + " of the task list has no object on the field to satisfy it";
  }
  return {};
}

void Game::check_complete_ability() {
  ProfileBlock profile("Game::Impl::check_complete_ability()");
  if (m_complete_ability_checked) return;
  // Set before the work so that later calls return at once; only an object without a shape clears
  // it again.
  m_complete_ability_checked = true;
  log_line(log_unnamed_information(), "check_complete_ability start");
  if (!m_task_list) {
    report("game.task_list()");
    return;
  }
  const int limit = pixels_for_take_min.value();
  bool ok = true;
  for (uint32_t i = 0; i < m_task_list->size(); ++i) {
    const std::vector<TaskElementVariant> variants = task_element_objs_variants(*this, *m_task_list, i);
    if (variants.empty()) ok = false;
    for (const TaskElementVariant& variant : variants) {
      for (const TaskElementObj& entry : variant) {
        // Entries without an object or with a kind of 2 or more do not affect the verdict.
        if (!entry.obj || entry.kind >= 2) continue;
        if (!entry.obj->shape()) {
          // Its picture is not loaded yet: ask again at the next update.
          m_complete_ability_checked = false;
          continue;
        }
        const int count = take_points(*this, *entry.obj, limit);
        if (count < limit) {
          ok = false;
          log_line(log_unnamed_error(), "Для объекта с obj_name = " + entry.obj->obj_data_name().str() +
                                            " кол-во точек взятия = " + std::to_string(count));
        }
      }
    }
  }
  // An incomplete pass drops its verdict, and the next call starts again from the first element.
  if (!m_complete_ability_checked) return;
  log_line(log_unnamed_information(), "check_complete_ability finish");
  ask(ok ? "Все объекты задания можно взять" : "Не все объекты задания можно взять. Смотрите log",
      "level_complete_ability_checked", platform::kMbOk);
  // The mission is completed whichever verdict was shown.
  if (m_mission) m_mission->force_complete();
}

}  // namespace varok::game::logic
