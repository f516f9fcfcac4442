/*
 * Runs the lessons of one host, which is a play field, a mini-game screen or a trophy screen. Each
 * constructor stores the pointer to its host, builds the lessons for it and then attaches them, so
 * the list must be complete before attach_lessons walks it. update offers the lessons their turn
 * and, once one hands over tooltips, shows them, sets m_hint_exists and pauses the host; end_hint
 * undoes this and notes the time. Exactly one of the three host pointers is set, and the clock,
 * the host control and the host screen are found by testing them in turn.
 */
#include "Gui/tutor/Tutor.h"

#include "Gui/play/GameDesktop.h"
#include "Gui/tutor/TutorGameLessons.h"
#include "Gui/tutor/TutorLesson.h"
#include "Gui/tutor/TutorScreenLessons.h"
#include "logic/Game.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Sound.h"

namespace varok::game {

namespace {
constexpr const char* kLessonSound = "data//sound//game//lesson";
constexpr int kDefaultVeilAlpha = 150;

bool tutor_disabled() { return gleam::app_config().get<bool>("debug/@tutor_disable", false); }

// Seconds of patience, not something that holds a screen: at most an hour.
gleam::ConfigValueReadOnly<float> remind_interval("tutor/@remind_interval", 3.0f, Range<float>{0.0f, 3600.0f});
}  // namespace

float tutor_remind_interval() { return remind_interval.value(); }

void TutorSession::play_sound(const std::string& path) { gleam::play_sound(path, false, false); }

Tutor::Tutor(TutorSession& session, gui::GameDesktop& desktop)
    : m_session(session), m_desktop(&desktop), m_disabled(tutor_disabled()) {
  create_lessons();
  attach_lessons();
}

Tutor::Tutor(TutorSession& session, TutorMiniGameHost& screen)
    : m_session(session), m_mini_game_screen(&screen), m_disabled(tutor_disabled()) {
  create_mini_game_lessons();
  attach_lessons();
}

Tutor::Tutor(TutorSession& session, TutorTrophyHost& screen)
    : m_session(session), m_trophy_screen(&screen), m_disabled(tutor_disabled()) {
  create_trophy_room_lessons();
  attach_lessons();
}

Tutor::~Tutor() = default;

bool Tutor::bad_click_counts() const { return tutor_bad_click_counts(this); }

gui::PlayFieldTutorMaker play_field_tutor_maker(TutorSession& session) {
  // The maker holds a reference to the session, so the session must outlive the maker as well as
  // the tutors it makes.
  return [&session](gui::GameDesktop& desktop) { return std::make_unique<Tutor>(session, desktop); };
}

// The cast also gives null for a play field whose tutor is of another class than Tutor.
Tutor* play_field_tutor(const gui::GameDesktop& desktop) { return dynamic_cast<Tutor*>(desktop.tutor()); }

void Tutor::create_lessons() { m_lessons = make_game_lessons(); }

void Tutor::create_trophy_room_lessons() { m_lessons.push_back(std::make_shared<TutorLesson_TrophyRoom>()); }

void Tutor::create_mini_game_lessons() {
  // Both ends are included: ids 6 to 19 make 14 lessons, which stand before the pipe, radio and
  // lock lessons and so get their turn first.
  for (int id = tutor_lesson_id::first_mini_game; id <= tutor_lesson_id::last_mini_game; ++id) {
    m_lessons.push_back(std::make_shared<TutorLesson_MiniGame>(id));
  }
  m_lessons.push_back(std::make_shared<TutorLesson_PipeTest>());
  m_lessons.push_back(std::make_shared<TutorLesson_RadioTransmitting>());
  const std::vector<std::shared_ptr<TutorLessonByEvent>> pick_lock = {
      std::make_shared<TutorLessonByEvent>(tutor_lesson_id::pick_lock_warning_angle, 50,
                                           "menu/Tutor/TutorLesson_PickLock_warning_angle"),
      std::make_shared<TutorLessonByEvent>(tutor_lesson_id::pick_lock_warning_depth, 51,
                                           "menu/Tutor/TutorLesson_PickLock_warning_depth"),
      std::make_shared<TutorLessonByEvent>(tutor_lesson_id::pick_lock_iteration_success, 52,
                                           "menu/Tutor/TutorLesson_PickLock_iteration_success"),
      std::make_shared<TutorLessonByEvent>(tutor_lesson_id::pick_lock_foul, 53, "menu/Tutor/TutorLesson_PickLock_foul"),
  };
  // The lock's events teach on the next moment of play after them.
  for (const std::shared_ptr<TutorLessonByEvent>& lesson : pick_lock) {
    lesson->set_interval(0);
    m_lessons.push_back(lesson);
  }
}

void Tutor::attach_lessons() {
  for (const std::shared_ptr<TutorLesson>& lesson : m_lessons) lesson->attach_to_tutor(*this);
}

gleam::MiniGameBase* Tutor::mini_game() const {
  return m_mini_game_screen != nullptr ? m_mini_game_screen->mini_game() : nullptr;
}

int Tutor::mini_game_type() const { return m_mini_game_screen != nullptr ? m_mini_game_screen->mini_game_type() : -1; }

std::optional<bool> Tutor::radio_transmitting() const {
  return m_mini_game_screen != nullptr ? m_mini_game_screen->radio_transmitting() : std::nullopt;
}

gleam::Control& Tutor::host_control() const {
  if (m_desktop != nullptr) return *m_desktop;
  if (m_mini_game_screen != nullptr) return m_mini_game_screen->host_control();
  // No test is needed here: with the other two pointers null, the tutor was made by the trophy
  // constructor, which sets this one.
  return m_trophy_screen->host_control();
}

logic::GamePacketSender& Tutor::game_packet_sender() const { return m_session.game_packet_sender(); }
std::shared_ptr<core::CampaignPlayer> Tutor::campaign_player() const { return m_session.campaign_player(); }

float Tutor::now() const {
  if (m_desktop != nullptr) return m_desktop->game().play_time();
  if (const gleam::MiniGameBase* game = mini_game()) return game->play_time();
  return 0;
}

// Before the first hint the end time is minus infinity, so no interval holds a lesson back. With a
// hint closed at 12.0 and the clock at 14.5 the result is 2.5, too short for an interval of 3. A
// trophy screen's clock stays at 0, so after its first hint the result is 0 and a lesson with an
// interval of 0 or more gets no second turn.
float Tutor::time_since_last_hint() const { return m_hint_exists ? 0.0f : now() - m_last_hint_end; }

const screens::Screen* Tutor::host_screen() const {
  if (m_desktop != nullptr) return m_session.game_screen_of(*m_desktop);
  if (m_mini_game_screen != nullptr) return &m_mini_game_screen->host_screen();
  return &m_trophy_screen->host_screen();
}

void Tutor::update() {
  if (m_disabled) return;
  if (m_hint_exists) expect_failed("!m_hint_exists");
  const screens::Screen* host = host_screen();
  // A queued push or pop is about to change the top screen, so the veil must wait until the host
  // is on top with nothing pending.
  if (host == nullptr || m_session.top_screen() != host || m_session.screen_commands_waiting()) return;
  if (m_session.select_held()) return;
  gui::TutorTooltips hints;
  for (const std::shared_ptr<TutorLesson>& lesson : m_lessons) {
    // The comparison is strict: a lesson with interval 0 still needs the host's clock to have
    // moved past the end of the last hint.
    if (lesson->interval() < time_since_last_hint() && lesson->can_teach()) {
      hints = lesson->teach();
      // A lesson may decline by returning nothing, and the next one is then asked in the same
      // update; the first with tooltips ends the search, so only one lesson is shown at a time.
      if (!hints.empty()) break;
    }
  }
  if (hints.empty()) return;
  const int alpha = gleam::common_skin_access().int_value_in("menu/tutor", "tooltip_fader_alpha", kDefaultVeilAlpha,
                                                             Range<int>{0, 255});
  m_session.show_hint(*this, hints, alpha);
  m_hint_exists = true;
  pause_host();
  m_session.play_sound(kLessonSound);
}

void Tutor::end_hint() {
  m_hint_exists = false;
  // Taken from the host's clock, so the intervals between hints are measured in play time.
  m_last_hint_end = now();
  resume_host();
}

// Does nothing for a trophy screen or for a mini-game screen that runs no game; resume_host
// mirrors it.
void Tutor::pause_host() {
  if (m_desktop != nullptr) {
    m_desktop->game().pause();
  } else if (gleam::MiniGameBase* game = mini_game()) {
    game->pause();
  }
}

void Tutor::resume_host() {
  if (m_desktop != nullptr) {
    m_desktop->game().resume();
  } else if (gleam::MiniGameBase* game = mini_game()) {
    game->resume();
  }
}

}  // namespace varok::game
