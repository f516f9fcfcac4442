/*
 * Holds the lessons taught on a play field and the helpers that build their tooltips. A find_hints
 * method tests its lesson's own condition, such as a time on the play clock, a game event seen
 * earlier or a part of the display being shown, and returns either nothing or a tooltip. Lessons
 * taught once call mark_taught when the hint is made or closed; those that remind keep m_next, the
 * play time before which they stay silent, and move it on when the tooltip closes or a game event
 * arrives. Event subscriptions are made in on_attached, because the packet sender comes from the
 * tutor.
 */
#include "Gui/tutor/TutorGameLessons.h"

#include <algorithm>

#include "Gui/scene/SkinNumbers.h"
#include "Core/CampaignPlayer.h"
#include "Gui/play/BonusTaskInterface.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/HudInterface.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/play/TaskElementHintImage.h"
#include "Gui/play/TaskListInterface.h"
#include "Gui/tutor/Tutor.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/ConfigKeys.h"
#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/Shape.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::game {

namespace {

// Seconds before a lesson teaches, or reminds: patience, at most an hour.
constexpr Range<float> lesson_seconds{0.0f, 3600.0f};
gleam::ConfigValueReadOnly<float> ghosts_time_to_teach("tutor_lesson_ghosts/@time_to_teach", 90.0f, lesson_seconds);
gleam::ConfigValueReadOnly<float> time_time_to_teach("tutor_lesson_time/@time_to_teach", 30.0f, lesson_seconds);
// Counted from the creation of the level's objects, unlike the two values above, which are
// compared with the play time itself.
gleam::ConfigValueReadOnly<float> tip_time_to_teach("tutor_lesson_tip/@time_to_teach", 10.0f, lesson_seconds);
// One wait serves three cases: an object was taken, a tip was used, or the lesson's tooltip was
// closed.
gleam::ConfigValueReadOnly<float> tip_remind_interval("tutor_lesson_tip/@remind_interval", 180.0f, lesson_seconds);
// How many times the tip lesson teaches.
gleam::ConfigValueReadOnly<float> tip_teach_times("tutor_lesson_tip/@teach_times", 3.0f, Range<float>{0.0f, 100.0f});

// A rectangle of one pixel counts as shown; a zero or negative width or height means that the part
// is not on the display.
bool not_empty(const math::Rect2<int>& rect) { return rect.width() >= 1 && rect.height() >= 1; }

// Integer division drops the half: edges 10 and 15 give 12.
math::Point2<int> centre(const math::Rect2<int>& rect) {
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Gives null for a null image and for an image of another kind; the region is then left without a
// mask.
std::shared_ptr<Gleam::MemoryImage> memory_image(const std::shared_ptr<Gleam::Image>& image) {
  return std::dynamic_pointer_cast<Gleam::MemoryImage>(image);
}

// Indexed by play mode, so the order must follow the modes 0 to 4 that TutorLesson_TasksList
// derives from its lesson id.
const char* const kTasksListKeys[] = {"search_by_title", "search_pairs", "search_differences", "search_by_image",
                                      "search_by_keys"};

}  // namespace

// The order of the list is the order of priority, because the tutor stops at the first lesson that
// returns tooltips. Bad clicks come first, so that no other lesson delays them while the fouls
// meter is held back.
std::vector<std::shared_ptr<TutorLesson>> make_game_lessons() {
  std::vector<std::shared_ptr<TutorLesson>> lessons;
  lessons.push_back(std::make_shared<TutorLesson_BadClicks>());
  // Walks the ids by counting, so the task list ids must stay consecutive.
  for (int id = tutor_lesson_id::tasks_list_by_title; id <= tutor_lesson_id::tasks_list_by_image; ++id) {
    lessons.push_back(std::make_shared<TutorLesson_TasksList>(id));
  }
  lessons.push_back(std::make_shared<TutorLesson_Ghost>());
  lessons.push_back(std::make_shared<TutorLesson_Ghosts>());
  lessons.push_back(std::make_shared<TutorLesson_Tip>());
  lessons.push_back(std::make_shared<TutorLesson_DynObj>());
  lessons.push_back(std::make_shared<TutorLesson_CompoundObj>());
  for (int id : {tutor_lesson_id::candlestick, tutor_lesson_id::candle, tutor_lesson_id::match}) {
    lessons.push_back(std::make_shared<TutorLesson_Obj>(id));
  }
  lessons.push_back(std::make_shared<TutorLesson_LightingObj>());
  lessons.push_back(std::make_shared<TutorLesson_Time>());
  lessons.push_back(std::make_shared<TutorLesson_Fairy>());
  lessons.push_back(std::make_shared<TutorLesson_Score>());
  lessons.push_back(std::make_shared<TutorLesson_BonusTask>());
  lessons.push_back(std::make_shared<TutorLesson_TaskElementHintImage>());
  return lessons;
}

// Finds the bad-clicks lesson by its type in the tutor's list. Without a tutor, or with a list
// that has no such lesson, clicks count as usual.
bool tutor_bad_click_counts(const Tutor* tutor) {
  if (tutor == nullptr) return true;
  for (const std::shared_ptr<TutorLesson>& lesson : tutor->lessons()) {
    if (auto* bad_clicks = dynamic_cast<TutorLesson_BadClicks*>(lesson.get())) {
      if (!bad_clicks->click_counts()) return false;
    }
  }
  return true;
}

// --- The game's basic lesson and its hint recipes ---

bool TutorLessonGameBasic::can_teach() {
  const gui::GameDesktop& field = desktop();
  return TutorLesson::can_teach() && !field.has_live_ghost() && !field.has_separate_window_obj() && field.game_input();
}

void TutorLessonGameBasic::on_attached() {
  // These lessons need a play field, so one attached to any other tutor is reported and disabled.
  // An override that calls this must test has_desktop itself before it goes on, as this method
  // returns no result.
  if (!has_desktop()) {
    expect_failed("tutor()->game_desktop_()");
    disable();
  }
}

// Dereferences the pointer without a test; the caller must know that the tutor has a play field.
gui::GameDesktop& TutorLessonGameBasic::desktop() const { return *tutor()->game_desktop_(); }
logic::Game& TutorLessonGameBasic::game() const { return desktop().game(); }
// May be null, so the hint methods test it before they ask for a rectangle or a panel.
gui::Interface* TutorLessonGameBasic::hud() const { return desktop().interface_(); }
float TutorLessonGameBasic::now() const { return tutor()->now(); }
bool TutorLessonGameBasic::has_desktop() const { return tutor()->game_desktop_() != nullptr; }

std::shared_ptr<gui::TutorTooltip> TutorLessonGameBasic::make_hud_hint(const std::u16string& text,
                                                                       const math::Rect2<int>& rect,
                                                                       math::Point2<int> region_at,
                                                                       const std::string& mask_file) const {
  // The pointer aims at the centre of the part, while the region left undarkened has its own
  // position, so the mask picture may be larger than the part or offset from it.
  gui::RegionWithoutDark region;
  region.x = region_at.x;
  region.y = region_at.y;
  region.mask = memory_image(gleam::skin_access().get_image_ptr(mask_file, false));
  return gui::make_tooltip_with_pointer(text, centre(rect), region);
}

std::shared_ptr<gui::TutorTooltip> TutorLessonGameBasic::make_hud_hint(const std::u16string& text,
                                                                       const math::Rect2<int>& rect,
                                                                       const std::string& region_path,
                                                                       const std::string& mask_file) const {
  // The position comes from the skin and the shape from the mask file, so the two have to be
  // changed together.
  return make_hud_hint(text, rect, gleam::common_skin_access().position(region_path), mask_file);
}

// Lights the object with its own picture at the place where it is drawn, and points at the centre
// of its hit box. Returns null when the object has no renderer or no shape, so the caller must
// test the result before putting it in a list.
std::shared_ptr<gui::TutorTooltip> TutorLessonGameBasic::make_obj_hint(const std::u16string& text,
                                                                       logic::MaterialObj& obj) const {
  const std::shared_ptr<gui::ObjRenderer> renderer = desktop().renderer_of(obj);
  const std::shared_ptr<logic::Shape>& shape = obj.shape();
  if (!renderer || !shape) return nullptr;
  const logic::Vector2F at = gui::obj_draw_position(renderer->drawer());
  gui::RegionWithoutDark region;
  region.x = static_cast<int>(at.x);
  region.y = static_cast<int>(at.y);
  region.mask = gui::obj_image(renderer->drawer());
  return gui::make_tooltip_with_pointer_and_light(text, desktop(), hit_centre(obj), region);
}

math::Point2<int> TutorLessonGameBasic::hit_centre(const logic::MaterialObj& obj) {
  // Each edge is cut to a whole number before the two are averaged: 10.9 and 21.9 give (10 + 21) /
  // 2 = 15. The shape must exist, which make_obj_hint has tested before its call.
  const logic::RectF box = obj.shape()->box();
  return {(static_cast<int>(box.left) + static_cast<int>(box.right)) / 2,
          (static_cast<int>(box.top) + static_cast<int>(box.bottom)) / 2};
}

void TutorLessonGameBasic::remind_on_close(gui::TutorTooltip& hint, float seconds, float& next) {
  // The callback keeps a reference to next and the lesson's address, so next must be a member of
  // the lesson, not a local variable. The wait starts at the closing, not at the showing: closed
  // at 40 with 180 seconds, the lesson stays silent until 220.
  hint.set_on_close([this, seconds, &next] { next = now() + seconds; });
}

// --- Bad clicks ---

TutorLesson_BadClicks::TutorLesson_BadClicks()
    : TutorLessonGameBasic(tutor_lesson_id::bad_clicks),
      m_foul_edge(logic::config_keys::error_for_foul.value() - logic::config_keys::click_error.value()) {}

// The edge is the foul threshold less the cost of one bad click, so from here one more click would
// make a foul. With a threshold of 100 and a cost of 30 the edge would be 70.
bool TutorLesson_BadClicks::meter_at_foul_edge() { return game().bad_clicks_meter().value() >= m_foul_edge; }

gui::TutorTooltips TutorLesson_BadClicks::find_hints() {
  if (!meter_at_foul_edge()) return {};
  // Marked when the hint is made, without waiting for the player to close it.
  mark_taught();
  return make_hints();
}

gui::TutorTooltips TutorLesson_BadClicks::make_hints() {
  std::shared_ptr<gui::TutorTooltip> hint = make_centred_hint(text_of("menu/tutor/bad_clicks"));
  hint->set_tutor(*tutor());
  return {hint};
}

// Clicks stop counting only while the lesson is enabled and the meter is at the edge. The player
// thus cannot earn a foul before the lesson has had its turn; once the lesson is disabled, clicks
// count whatever the meter shows.
bool TutorLesson_BadClicks::click_counts() { return !enabled() || !meter_at_foul_edge(); }

// --- Task lists ---

TutorLesson_TasksList::TutorLesson_TasksList(int lesson_id)
    : TutorLessonGameBasic(lesson_id),
      m_play_mode(lesson_id >= 1 && lesson_id <= 5 ? lesson_id - 1 : logic::play_mode_none) {}

void TutorLesson_TasksList::on_attached() {
  TutorLessonGameBasic::on_attached();
  if (!has_desktop()) return;
  m_client.set_sender(&tutor()->game_packet_sender());
  // Starts the first wait anew with each level: with the default of 10 seconds, a level started at
  // play time 0 gets its hint at 10 at the earliest.
  m_client.subscribe(logic::game_action_level_started, [this](logic::GameAction&) {
    m_next = now() + gleam::common_skin_access().float_value_in("menu/tutor/TutorLesson_TasksList", "time_to_teach",
                                                                10.0f, gui::skin_range::wait_seconds);
  });
  m_client.subscribe(logic::game_action_take_obj, [this](logic::GameAction&) {
    // There is one lesson for each kind of list, so an object taken in another mode says nothing
    // about this one. In its own mode a find shows that the player has understood the list, and
    // the lesson is over even if its hint never appeared.
    if (game().play_mode() != m_play_mode) return;
    hide_hints();
    mark_taught();
  });
}

gui::TutorTooltips TutorLesson_TasksList::find_hints() {
  gui::Interface* display = hud();
  // The test for a negative mode also guards the index into kTasksListKeys below. The constructor
  // turns lesson ids 1 to 5 into modes 0 to 4, so id 3 gives mode 2 and the text
  // "search_differences".
  if (m_play_mode < 0 || game().play_mode() != m_play_mode || m_next > now() || display == nullptr || is_tooltip_active()) return {};
  gui::TaskListInterface* panel = display->task_list();
  // The count is tested before the first element is asked for its alpha. Anything below 255 means
  // that the element is not yet fully opaque, and the hint waits for it.
  if (panel == nullptr || display->task_element_count() == 0 || display->task_element_alpha(0) != 255) return {};
  std::shared_ptr<gui::TutorTooltip> hint =
      make_hud_hint(text_of("menu/tutor/" + std::string(kTasksListKeys[m_play_mode])), panel->elements_out_box(),
                    "menu/game/interface/tasks_list/region_without_dark", "data\\Gui\\Images\\tasks_list_region_without_dark");
  // Closing the hint does not mark the lesson as taught: it comes back after the interval until
  // the player takes an object.
  remind_on_close(*hint, tutor_remind_interval(), m_next);
  return {hint};
}

// --- The ghost of a foul ---

TutorLesson_Ghost::TutorLesson_Ghost() : TutorLesson(tutor_lesson_id::ghost) {}

// The base here is TutorLesson, so this lesson does not inherit the rule of TutorLessonGameBasic
// that a live ghost holds a lesson back.
void TutorLesson_Ghost::on_attached() {
  m_client.set_sender(&tutor()->game_packet_sender());
  // The event only leaves a flag; the hint is made when the tutor next gives the lesson its turn.
  m_client.subscribe(logic::game_action_ghost, [this](logic::GameAction&) { m_ghost_seen = true; });
}

gui::TutorTooltips TutorLesson_Ghost::find_hints() {
  if (!m_ghost_seen) return {};
  mark_taught();
  return make_hints();
}

gui::TutorTooltips TutorLesson_Ghost::make_hints() { return {make_centred_hint(text_of("menu/tutor/ghost"))}; }

// --- Parts of the head-up display ---

TutorLessonHudPart::TutorLessonHudPart(int lesson_id, std::string text_key, std::string region_path,
                                       std::string mask_file)
    : TutorLessonGameBasic(lesson_id),
      m_text_key(std::move(text_key)),
      m_region_path(std::move(region_path)),
      m_mask_file(std::move(mask_file)) {}

// The null test must come first, since the hud_rect methods dereference the display without one.
bool TutorLessonHudPart::rect_shown() const { return hud() != nullptr && not_empty(hud_rect()); }

gui::TutorTooltips TutorLessonHudPart::find_hints() {
  // The time is a point on the play clock, not a wait after some event: with 30 the lesson is
  // silent at 29.9 and may teach at 30.
  if (time_to_teach() > now() || is_tooltip_active()) return {};
  return make_hints();
}

std::u16string TutorLessonHudPart::hint_text() { return text_of(m_text_key); }

gui::TutorTooltips TutorLessonHudPart::make_hints() {
  // Tested here as well as in can_teach, because not each of the derived lessons tests it there
  // and hud_rect below needs a display.
  if (!rect_shown()) return {};
  std::shared_ptr<gui::TutorTooltip> hint = make_hud_hint(hint_text(), hud_rect(), m_region_path, m_mask_file);
  // Only the score lesson insists on its mask; the others accept a region without one.
  if (lesson_id() == tutor_lesson_id::score && !hint->region_without_dark().mask) {
    expect_failed("region_without_dark.mask");
  }
  // Taught only once the player has closed the hint; a hint that is still open leaves the record
  // as it was.
  hint->set_on_close([this] { mark_taught(); });
  return {hint};
}

TutorLesson_Ghosts::TutorLesson_Ghosts()
    : TutorLessonHudPart(tutor_lesson_id::ghosts, "menu/tutor/ghosts", "menu/game/interface/ghosts/region_without_dark",
                         "data\\Gui\\Images\\ghosts_region_without_dark"),
      m_time_to_teach(ghosts_time_to_teach.value()) {}
// While the fouls display is hidden the lesson declines its turn at once, before the play field's
// own conditions are looked at.
bool TutorLesson_Ghosts::can_teach() { return rect_shown() && TutorLessonGameBasic::can_teach(); }
math::Rect2<int> TutorLesson_Ghosts::hud_rect() const { return hud()->fouls_rect(); }

TutorLesson_Time::TutorLesson_Time()
    : TutorLessonHudPart(tutor_lesson_id::time, "menu/tutor/time", "menu/game/interface/time/region_without_dark",
                         "data\\Gui\\Images\\game_time_region_without_dark"),
      m_time_to_teach(time_time_to_teach.value()) {}
bool TutorLesson_Time::can_teach() { return rect_shown() && TutorLessonGameBasic::can_teach(); }
math::Rect2<int> TutorLesson_Time::hud_rect() const { return hud()->time_rect(); }

TutorLesson_Score::TutorLesson_Score()
    : TutorLessonHudPart(tutor_lesson_id::score, "menu/tutor/score", "menu/game/interface/score/region_without_dark",
                         "data\\Gui\\Images\\score_region_without_dark"),
      m_time_to_teach(gui::required_float_in(gleam::common_skin_access(), "menu/tutor/TutorLesson_Score", "time_to_teach",
                                        gui::skin_range::wait_seconds)) {}
math::Rect2<int> TutorLesson_Score::hud_rect() const { return hud()->score_rect(); }

TutorLesson_TaskElementHintImage::TutorLesson_TaskElementHintImage()
    : TutorLessonHudPart(tutor_lesson_id::task_element_hint_image, "menu/tutor/TutorLesson_TaskElementHintImage",
                         "menu/tutor/TutorLesson_TaskElementHintImage/region_without_dark",
                         "data\\Gui\\Images\\task_element_hint_image_region_without_dark") {}
bool TutorLesson_TaskElementHintImage::can_teach() { return rect_shown() && TutorLessonGameBasic::can_teach(); }
math::Rect2<int> TutorLesson_TaskElementHintImage::hud_rect() const {
  const gui::TaskListInterface* panel = hud()->task_list();
  // Without a panel the empty rectangle makes rect_shown false, so the lesson waits instead of
  // pointing at nothing.
  return panel != nullptr ? panel->hint_image().box() : math::Rect2<int>{};
}
float TutorLesson_TaskElementHintImage::time_to_teach() const {
  // Read from the skin on first use and then kept, whereas the score lesson reads its time in the
  // constructor. The value is therefore looked up only when the lesson comes to compare it with
  // the clock.
  if (!m_time_to_teach) {
    m_time_to_teach =
        gui::required_float_in(gleam::common_skin_access(), "menu/tutor/TutorLesson_TaskElementHintImage", "time_to_teach",
                          gui::skin_range::wait_seconds);
  }
  return *m_time_to_teach;
}

// --- The bonus task ---

TutorLesson_BonusTask::TutorLesson_BonusTask() : TutorLessonGameBasic(tutor_lesson_id::bonus_task) {}

gui::TutorTooltips TutorLesson_BonusTask::find_hints() {
  const gui::Interface* display = hud();
  if (display == nullptr || !display->bonus_task_shown() || is_tooltip_active()) return {};
  const math::Rect2<int> rect = display->bonus_task_rect();
  // The region starts at the corner of the task's own rectangle and not at a position from the
  // skin, so it follows the task wherever it is shown.
  std::shared_ptr<gui::TutorTooltip> hint = make_hud_hint(text_of("menu/tutor/TutorLesson_BonusTask"), rect,
                                                          math::Point2<int>{rect.left, rect.top},
                                                          "data\\Gui\\Images\\bonus_task_region_without_dark");
  hint->set_on_close([this] { mark_taught(); });
  return {hint};
}

// --- The tip ---

TutorLesson_Tip::TutorLesson_Tip()
    : TutorLessonGameBasic(tutor_lesson_id::tip),
      m_time_to_teach(tip_time_to_teach.value()),
      m_remind_interval(tip_remind_interval.value()),
      m_teach_times(tip_teach_times.value()),
      m_on_task_element(gleam::common_skin_access().bool_value("menu/game", "tip_if_click_on_task_element", false)) {}

void TutorLesson_Tip::on_attached() {
  TutorLessonGameBasic::on_attached();
  if (!has_desktop()) return;
  m_client.set_sender(&tutor()->game_packet_sender());
  // Sets the first, shorter wait; the two subscriptions below replace it with the reminder
  // interval. With the defaults, objects created at 0 allow a hint from 10, and an object taken at
  // 8 moves that to 188.
  m_client.subscribe(logic::game_action_objs_created,
                     [this](logic::GameAction&) { m_next = now() + m_time_to_teach; });
  m_client.subscribe(logic::game_action_take_obj, [this](logic::GameAction&) { m_next = now() + m_remind_interval; });
  // A used tip closes the hint and starts a new wait, but does not mark the lesson as taught; only
  // the number of showings does that.
  m_client.subscribe(logic::game_action_tip_used, [this](logic::GameAction&) {
    hide_hints();
    m_next = now() + m_remind_interval;
  });
}

gui::TutorTooltips TutorLesson_Tip::find_hints() {
  if (m_next > now() || is_tooltip_active()) return {};
  const std::shared_ptr<core::CampaignPlayer> player = tutor()->campaign_player();
  // With nobody logged in there is no record, and the count is taken as 0.
  const int shown = player ? player->tutor_record_show_count(static_cast<size_t>(lesson_id())) : 0;
  // The count is of earlier showings: with a limit of 3 the lesson teaches at 0, 1 and 2 and is
  // marked as taught at 3. A limit of 0 ends it before its first hint.
  if (static_cast<float>(shown) >= m_teach_times) {
    mark_taught();
    return {};
  }
  return make_hints();
}

gui::TutorTooltips TutorLesson_Tip::make_hints() {
  gui::Interface* display = hud();
  if (display == nullptr) return {};
  const math::Rect2<int> rect = display->tip_button_rect();
  std::shared_ptr<gui::TutorTooltip> hint;
  if (not_empty(rect)) {
    // A tip button and tips given by clicking a task element are meant to exclude each other; a
    // skin that has both is reported.
    if (m_on_task_element) expect_failed("!tip_button_exists || !tip_if_click_on_task_element_");
    gui::RegionWithoutDark region;
    // The button's picture for state 0 becomes the mask, so the region left undarkened has the
    // shape of the button itself.
    const auto* button = dynamic_cast<const gleam::ImageTextPushButton*>(display->tip_button());
    Gleam::Image* image = button != nullptr ? button->state_image(0) : nullptr;
    if (image != nullptr) {
      region.x = rect.left;
      region.y = rect.top;
      // A copy: the tooltip may outlive the button's picture.
      if (const auto* pixels = dynamic_cast<const Gleam::MemoryImage*>(image)) {
        region.mask = std::make_shared<Gleam::MemoryImage>(*pixels);
      }
    } else {
      expect_failed("image");
    }
    hint = gui::make_tooltip_with_pointer(text_of("menu/tutor/tip"), centre(rect), region);
  } else if (m_on_task_element) {
    // Tips are given here by clicking a task element, so there is no button to point at and the
    // hint stands in the centre.
    hint = make_centred_hint(text_of("menu/tutor/tip"));
  } else {
    return {};
  }
  // Uses the tip's own interval, 180 seconds by default, in place of the tutor's general one,
  // which is 3.
  remind_on_close(*hint, m_remind_interval, m_next);
  return {hint};
}

}  // namespace varok::game
