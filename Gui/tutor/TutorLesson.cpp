/*
 * Carries a tutorial lesson from attachment to its end and keeps the player's records in step.
 * Attaching reads the record to decide whether the lesson is enabled, then lets the derived class
 * subscribe. teach() asks the derived class for hints, keeps them and counts the show. Marking a
 * lesson taught writes the record and disables it, while closing hints leaves it enabled.
 */
#include "Gui/tutor/TutorLesson.h"

#include "Core/CampaignPlayer.h"
#include "Gui/tutor/Tutor.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game {

namespace {
// Seconds between two lessons: patience, at most an hour.
gleam::ConfigValueReadOnly<float> teach_time_interval_min("tutor/@teach_time_interval_min", 10.0f,
                                                          Range<float>{0.0f, 3600.0f});
}  // namespace

TutorLesson::TutorLesson(int lesson_id) : m_lesson_id(lesson_id), m_interval(teach_time_interval_min.value()) {}

TutorLesson::~TutorLesson() = default;

void TutorLesson::attach_to_tutor(Tutor& tutor) {
  m_tutor = &tutor;
  const std::shared_ptr<core::CampaignPlayer> player = tutor.campaign_player();
  // Without a player there is no record to consult, and the lesson starts enabled.
  m_enabled = !(player && player->tutor_record_shown(static_cast<size_t>(m_lesson_id)));
  on_attached();
}

gui::TutorTooltips TutorLesson::teach() {
  if (is_tooltip_active()) expect_failed("!is_tooltip_active()");
  if (!m_enabled) return {};
  gui::TutorTooltips hints = find_hints();
  if (hints.empty()) return {};
  // Added to the earlier hints, so is_tooltip_active() covers those too; only hide_hints() empties
  // the list.
  m_hints.insert(m_hints.end(), hints.begin(), hints.end());
  if (m_tutor != nullptr) {
    if (const std::shared_ptr<core::CampaignPlayer> player = m_tutor->campaign_player()) {
      player->add_tutor_record_show(static_cast<size_t>(m_lesson_id));
    }
  }
  return hints;
}

bool TutorLesson::is_tooltip_active() const {
  for (const std::shared_ptr<gui::TutorTooltip>& hint : m_hints) {
    if (hint->is_visible()) return true;
  }
  return false;
}

void TutorLesson::mark_taught() {
  if (m_tutor != nullptr) {
    if (const std::shared_ptr<core::CampaignPlayer> player = m_tutor->campaign_player()) {
      player->set_tutor_record_shown(static_cast<size_t>(m_lesson_id));
    }
  }
  // Set even without a tutor or player, so the lesson stops for this session although nothing is
  // recorded.
  m_enabled = false;
}

void TutorLesson::hide_hints() {
  // A close action may give the lesson new hints; those are not closed here.
  const gui::TutorTooltips hints = std::move(m_hints);
  // Must come before the loop: clearing afterwards would lose hints that a close action adds.
  m_hints.clear();
  for (const std::shared_ptr<gui::TutorTooltip>& hint : hints) hint->on_ok();
}

std::shared_ptr<gui::TutorTooltip> TutorLesson::make_centred_hint(const std::u16string& text) const {
  const gleam::Control& control = m_tutor->host_control();
  return gui::make_tooltip(text, math::Rect2<int>(control.position(), control.dimensions()));
}

std::u16string TutorLesson::text_of(const std::string& key) { return gleam::skin_access().text(key); }

}  // namespace varok::game
