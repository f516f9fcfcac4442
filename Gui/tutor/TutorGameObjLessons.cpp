// The play field's lessons about objects of the scene: the dynamic object to open, the candle
// set, the fairy, and the two that only collect their objects.
#include <cmath>
#include <limits>

#include "Gui/play/FairyRenderer.h"
#include "Gui/scene/SkinNumbers.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/TrophyAction.h"
#include "Gui/tutor/Tutor.h"
#include "Gui/tutor/TutorGameLessons.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/CandleSet.h"
#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/ObjKinds.h"
#include "logic/PresentationData.h"
#include "logic/Shape.h"
#include "logic/TaskElementResolution.h"
#include "logic/TaskList.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game {

namespace {

// An object inside a dynamic object is drawn where its parent's state puts it.
bool has_own_drawing_params(const logic::MaterialObj& obj) { return obj.positions_by_state().empty(); }

// The null test comes first because an object may have no shape. The lessons call this before they
// build a hint, since hit_centre() needs an existing shape.
bool shape_ready(const logic::MaterialObj& obj) { return obj.shape() && obj.shape()->is_ready(); }

// While a compound object takes a candle-set part back, the lessons' closes do not postpone them.
bool g_reminders_suppressed = false;

}  // namespace

// --- The dynamic object to open ---

TutorLesson_DynObj::TutorLesson_DynObj() : TutorLessonGameBasic(tutor_lesson_id::dyn_obj) {}

// Without a desktop nothing is subscribed, so m_target stays empty and find_hints() gives no
// hints. The client gets its sender before the first subscribe, since the subscriptions are made
// through it.
void TutorLesson_DynObj::on_attached() {
  TutorLessonGameBasic::on_attached();
  if (!has_desktop()) return;
  m_client.set_sender(&tutor()->game_packet_sender());
  m_client.subscribe(logic::game_action_objs_created, [this](logic::GameAction&) {
    // Walks the indices up to the first missing or disabled object and keeps the last enabled one
    // before it. With objects 0 and 1 enabled and 2 disabled, the target is object 1, even if
    // object 3 is enabled.
    for (size_t i = 0;; ++i) {
      const std::shared_ptr<logic::DynamicObj> obj = game().dyn_obj_by_index(i).lock();
      if (!obj || !obj->enabled()) break;
      m_target = obj;
    }
    schedule();
  });
  m_client.subscribe(logic::game_action_output_group_changed, [this](logic::GameAction&) { schedule(); });
  m_client.subscribe(logic::game_action_dyn_obj_enabled, [this](logic::GameAction& action) {
    if (const auto data = action.data<logic::GameActionData_DynObj>()) m_target = data->obj;
  });
  // The action's object is not compared with m_target, so a state change of any dynamic object
  // ends the lesson. The close action of an open hint may still move m_next, which no longer
  // matters once the lesson is disabled.
  m_client.subscribe(logic::game_action_dyn_obj_state_changed, [this](logic::GameAction&) {
    hide_hints();
    mark_taught();
  });
}

// Sets m_next from how many entries of all output groups wait inside a dynamic object, compared
// with the count of the previous call. It runs when the objects are made and again whenever an
// output group changes.
void TutorLesson_DynObj::schedule() {
  const std::shared_ptr<logic::TaskList> list = game().task_list();
  if (!list) {
    expect_failed("game().task_list()");
    return;
  }
  int entries = 0;
  int inside = 0;
  for (int group = 0; group < static_cast<int>(logic::TaskList::output_groups_num()); ++group) {
    for (uint32_t entry : list->output_group(group)) {
      ++entries;
      const std::vector<logic::TaskElementVariant> variants = logic::task_element_objs_variants(game(), *list, entry);
      // An entry without variants has already been counted in entries but can't be counted in
      // inside. One such entry therefore rules out the case where all entries are inside.
      if (variants.empty()) {
        expect_failed("!actions_variants.empty()");
        continue;
      }
      // Only the first variant is looked at, and one object with a living parent is enough. The
      // break counts an entry once however many of its objects are inside, so inside never exceeds
      // entries.
      for (const logic::TaskElementObj& candidate : variants.front()) {
        if (candidate.obj && !has_own_drawing_params(*candidate.obj) && !candidate.obj->parent().expired()) {
          ++inside;
          break;
        }
      }
    }
  }
  // Zero has to be tested first: an empty task list gives 0 of 0 and would otherwise match the
  // next case and teach at once. Infinity keeps now() below m_next until a later call sets a
  // finite time.
  if (inside == 0) {
    m_next = std::numeric_limits<float>::infinity();
  } else if (inside == entries) {
    // Example with three entries: 3 inside teaches at once, while going from 0 to 1 inside starts
    // the wait, 30 seconds by default. Going from 1 to 2 matches no case, so a wait already
    // running is not restarted.
    m_next = now();
  } else if (m_entries_inside == 0) {
    m_next = now() + gleam::common_skin_access().float_value_in("menu/tutor/TutorLesson_DynObj", "time_to_teach", 30.0f,
                                                                gui::skin_range::wait_seconds);
  }
  m_entries = entries;
  // Stored last, because the cases above need the count of the previous call. It starts at 0, so
  // the first call counts as coming from a list with nothing inside.
  m_entries_inside = inside;
}

// A hint needs a living, enabled target with a ready shape, a wait that has run out and no earlier
// tooltip still showing.
gui::TutorTooltips TutorLesson_DynObj::find_hints() {
  const std::shared_ptr<logic::DynamicObj> obj = m_target.lock();
  if (!obj || !obj->enabled() || !shape_ready(*obj) || now() < m_next || is_tooltip_active()) return {};
  return make_hints();
}

gui::TutorTooltips TutorLesson_DynObj::make_hints() {
  const std::shared_ptr<logic::DynamicObj> obj = m_target.lock();
  std::shared_ptr<gui::TutorTooltip> hint = obj ? make_obj_hint(text_of("menu/tutor/dyn_obj"), *obj) : nullptr;
  // An empty result makes teach() neither keep a hint nor count a show, so the lesson is simply
  // asked again later.
  if (!hint) return {};
  // m_next is passed by reference and written when the tooltip closes. A later schedule() may
  // overwrite that time, for instance with now() when all entries are inside.
  remind_on_close(*hint,
                  gleam::common_skin_access().float_value_in("menu/tutor/TutorLesson_DynObj", "remind_interval", 30.0f,
                                                             gui::skin_range::wait_seconds),
                  m_next);
  return {hint};
}

// --- The compound object ---

TutorLesson_CompoundObj::TutorLesson_CompoundObj() : TutorLessonGameBasic(tutor_lesson_id::compound_obj) {}

void TutorLesson_CompoundObj::on_attached() {
  TutorLessonGameBasic::on_attached();
  if (!has_desktop()) return;
  m_client.set_sender(&tutor()->game_packet_sender());
  m_client.subscribe(logic::game_action_objs_created, [this](logic::GameAction&) {
    // The action may come again with new objects, so the old collection is dropped before the
    // search.
    m_collected.clear();
    std::shared_ptr<logic::CompoundObj> compound;
    for (const logic::Game::ObjPtr& obj : game().objs()) {
      // Each pass assigns compound anew, so it is null after the loop unless the break was taken.
      if ((compound = std::dynamic_pointer_cast<logic::CompoundObj>(obj))) break;
    }
    if (!compound) return;
    m_collected.push_back(compound);
    // The second pass starts again from the first object, because parts may stand before the
    // compound object in the list. The compound object itself is already the first element of
    // m_collected.
    for (const logic::Game::ObjPtr& obj : game().objs()) {
      const auto material = std::dynamic_pointer_cast<logic::MaterialObj>(obj);
      if (!material) continue;
      for (const logic::CompoundObjPart& part : compound->parts()) {
        if (part.item_obj_name == material->obj_data_name()) {
          m_collected.push_back(material);
          // An object whose name matches several parts is collected once. Different objects with
          // the same name are each collected.
          break;
        }
      }
    }
  });
}

gui::TutorTooltips TutorLesson_CompoundObj::make_hints() { throw_exception("NOT IMPLEMENTED"); }

// --- The candle set ---

TutorLesson_Obj::TutorLesson_Obj(int lesson_id) : TutorLessonGameBasic(lesson_id) {}

// One class serves the three candle-set lessons, and lesson_id() decides which object is watched.
// Taking that object or changing it as a light source ends the lesson; a compound object change
// only closes its hints.
void TutorLesson_Obj::on_attached() {
  TutorLessonGameBasic::on_attached();
  if (!has_desktop()) return;
  m_client.set_sender(&tutor()->game_packet_sender());
  m_client.subscribe(logic::game_action_objs_created, [this](logic::GameAction&) { on_objs_created(); });
  m_client.subscribe(logic::game_action_take_obj, [this](logic::GameAction& action) {
    if (const auto data = action.data<logic::GameActionTakeObj>()) on_used(data->obj);
  });
  m_client.subscribe(logic::game_action_light_source_change, [this](logic::GameAction& action) {
    // The pointer from lock() lives until the end of the whole call, so the raw pointer stays
    // valid inside on_used(). If the object is gone it is null, which on_used() ignores.
    if (const auto data = action.data<logic::GameActionLightSourceChange>()) on_used(data->obj.lock().get());
  });
  m_client.subscribe(logic::game_action_compound_obj_changed, [this](logic::GameAction& action) {
    const auto data = action.data<logic::GameActionCompoundObjChanged>();
    if (!data || data->obj == nullptr || data->obj->obj_data_name().str() != m_target_name) return;
    // hide_hints() runs the close actions, which would move m_next to now plus the interval. The
    // flag has to be set around exactly this call, so that the lesson can teach again without that
    // wait.
    g_reminders_suppressed = true;
    hide_hints();
    g_reminders_suppressed = false;
  });
}

// Fills the names, text key and target that find_hints() and on_used() rely on. Until it has run
// the target name is empty and both do nothing.
void TutorLesson_Obj::on_objs_created() {
  m_names = logic::candle_set_names(game().objs_data_manager());
  switch (lesson_id()) {
    case tutor_lesson_id::candlestick:
      m_target_name = m_names[1];
      m_text_key = "menu/tutor/candlestick";
      break;
    case tutor_lesson_id::candle:
      m_target_name = m_names[0];
      m_text_key = "menu/tutor/candle";
      break;
    // Any id other than candlestick or candle is handled as the match.
    default:
      m_target_name = m_names[2];
      m_text_key = "menu/tutor/match";
      break;
  }
  // Cleared first so that a target from an earlier set of objects is not kept when no object
  // matches now.
  m_target.reset();
  for (const logic::Game::ObjPtr& obj : game().objs()) {
    const auto material = std::dynamic_pointer_cast<logic::MaterialObj>(obj);
    // The empty name is refused so that a set without this part matches no object. An object
    // placed by its parent's state is skipped too. There is no break, so the last match in the
    // list becomes the target.
    if (material && !m_target_name.empty() && material->obj_data_name().str() == m_target_name &&
        has_own_drawing_params(*material)) {
      m_target = material;
    }
  }
}

void TutorLesson_Obj::on_used(const logic::MaterialObj* obj) {
  if (obj == nullptr || m_target_name.empty() || obj->obj_data_name().str() != m_target_name) return;
  hide_hints();
  mark_taught();
}

gui::TutorTooltips TutorLesson_Obj::find_hints() {
  const std::shared_ptr<logic::MaterialObj> obj = m_target.lock();
  // These tests also guard hit_centre() below, which needs a shape.
  if (!obj || !shape_ready(*obj) || m_next > now() || is_tooltip_active()) return {};
  // The candlestick has two hints, chosen by its current presentation and the items held. With
  // presentation names[3] and item names[0] it gets the first text; with names[4] and item
  // names[2] the second. Any other pairing gives no hint, even when the wait is over. The candle
  // and match lessons skip this step.
  if (lesson_id() == tutor_lesson_id::candlestick) {
    const logic::CandleSetNames& names = m_names;
    const std::string presentation = obj->presentation_curr_name().str();
    if (presentation == names[3] && game().has_item(names[0])) {
      m_text_key = "menu/tutor/candlestick";
    } else if (presentation == names[4] && game().has_item(names[2])) {
      m_text_key = "menu/tutor/candlestick_with_candle";
    } else {
      return {};
    }
  }
  m_pointer = hit_centre(*obj);
  return make_hints();
}

gui::TutorTooltips TutorLesson_Obj::make_hints() {
  const std::shared_ptr<logic::MaterialObj> obj = m_target.lock();
  std::shared_ptr<gui::TutorTooltip> hint = obj ? make_obj_hint(text_of(m_text_key), *obj) : nullptr;
  if (!hint) return {};
  const float interval = tutor_remind_interval();
  // The flag is read when the tooltip closes, not when it is made, which lets the compound object
  // handler suppress the delay. The interval is fixed when the hint is made.
  hint->set_on_close([this, interval] {
    if (!g_reminders_suppressed) m_next = now() + interval;
  });
  return {hint};
}

// --- A light-giving object ---

TutorLesson_LightingObj::TutorLesson_LightingObj() : TutorLessonGameBasic(tutor_lesson_id::lighting_obj) {}

void TutorLesson_LightingObj::on_attached() {
  TutorLessonGameBasic::on_attached();
  if (!has_desktop()) return;
  m_client.set_sender(&tutor()->game_packet_sender());
  m_client.subscribe(logic::game_action_objs_created, [this](logic::GameAction&) {
    const std::string& candlestick = logic::candle_set_names(game().objs_data_manager())[1];
    m_target.reset();
    for (const logic::Game::ObjPtr& obj : game().objs()) {
      const auto material = std::dynamic_pointer_cast<logic::MaterialObj>(obj);
      if (!material || material->obj_data_name().str() == candlestick) continue;
      const logic::PresentationDataPtr presentation = material->presentation_curr();
      // The first object whose current presentation gives light is taken, and the search stops
      // there. This is judged once, when the objects are made, so a later change of presentation
      // does not move the target.
      if (presentation && presentation->light_source) {
        m_target = material;
        break;
      }
    }
  });
}

gui::TutorTooltips TutorLesson_LightingObj::make_hints() { throw_exception("NOT IMPLEMENTED"); }

// --- The fairy ---

TutorLesson_Fairy::TutorLesson_Fairy()
    : TutorLesson(tutor_lesson_id::fairy),
      m_screen_size{gleam::config_keys::screen_lx.value(),
                    gleam::config_keys::screen_ly.value()} {}

// Unlike the object lessons above, this one does not ask for a desktop. It only remembers the
// fairy named by the action, weakly, so the lesson does not keep it alive.
void TutorLesson_Fairy::on_attached() {
  m_client.set_sender(&tutor()->game_packet_sender());
  m_client.subscribe(logic::game_action_fairy, [this](logic::GameAction& action) {
    if (const auto data = action.data<gui::GameActionData_Fairy>()) m_fairy = data->fairy;
  });
}

gui::TutorTooltips TutorLesson_Fairy::find_hints() {
  const std::shared_ptr<gui::FairyRenderer> fairy = m_fairy.lock();
  if (!fairy) return {};
  const int width = fairy->width();
  const int height = fairy->height();
  // The position is the fairy's centre, so half the size is taken off to get the corner. With x
  // 400.7 and width 60, left is 400 - 30 = 370.
  const int left = static_cast<int>(fairy->position().x) - width / 2;
  const int top = static_cast<int>(fairy->position().y) - height / 2;
  // The whole picture must be on the screen. On a screen 1024 wide, a fairy 60 wide passes with
  // left from 0 to 963, since 964 + 60 reaches 1024. A rejected fairy is tried again at the next
  // call.
  if (left < 0 || left + width >= m_screen_size.x || top < 0 || top + height >= m_screen_size.y) {
    return {};
  }
  // Marked before the hint exists, so the fairy is taught once and closing the tooltip needs no
  // action. The teach() call in progress has already passed its enabled test and still keeps and
  // counts the hint.
  mark_taught();
  return make_hints();
}

gui::TutorTooltips TutorLesson_Fairy::make_hints() {
  const std::shared_ptr<gui::FairyRenderer> fairy = m_fairy.lock();
  // find_hints() holds the fairy during its call, so this centred form serves calls made when no
  // fairy is alive.
  if (!fairy) return {make_centred_hint(text_of("menu/tutor/fairy"))};
  gui::RegionWithoutDark region;
  region.mask = fairy->fairy_light_image();
  if (!region.mask) expect_failed("fairy->fairy_light_image()");
  const math::Point2<int> at{static_cast<int>(fairy->position().x), static_cast<int>(fairy->position().y)};
  // Centres the mask on the fairy: with x 400 and a cell 128 wide, the region starts at 336.
  // Without a mask the region starts at the fairy's centre.
  region.x = at.x - (region.mask ? region.mask->CellWidth() / 2 : 0);
  region.y = at.y - (region.mask ? region.mask->CellHeight() / 2 : 0);
  return {gui::make_tooltip_with_pointer(text_of("menu/tutor/fairy"), at, region)};
}

}  // namespace varok::game
