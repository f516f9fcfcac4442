/*
 * Teaches the mini-games, some single events and the trophy room with tooltips centred on the
 * host's control. Most lessons subscribe to the session's bus when attached and turn actions into
 * flags or wait times, which find_hints() checks when the tutor asks. A mini-game lesson comes
 * back after each close until an action reports it done. The others count as taught once their
 * tooltip is closed.
 */
#include "Gui/tutor/TutorScreenLessons.h"

#include <utility>

#include "Core/MiniGameType.h"
#include "Gui/tutor/Tutor.h"
#include "logic/GamePacketSender.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game {

// The mini-game type is the id's distance from first_mini_game, so first_mini_game + 2 teaches
// type 2. The ids must therefore follow the order of the types.
TutorLesson_MiniGame::TutorLesson_MiniGame(int lesson_id)
    : TutorLesson(lesson_id), m_mini_game_type(lesson_id - tutor_lesson_id::first_mini_game) {
  if (lesson_id < tutor_lesson_id::first_mini_game || lesson_id > tutor_lesson_id::last_mini_game) {
    expect_failed("tutor_lesson_id_first_mini_game <= lesson_id && lesson_id <= tutor_lesson_id_last_mini_game");
  }
  if (m_mini_game_type < 0 || m_mini_game_type >= gui::mini_game_types_num) {
    expect_failed("0 <= mini_game_type_ && mini_game_type_ < gui::mini_game_types_num");
  }
}

// The five subscriptions made directly on the bus are held here, not by m_client, so they are
// taken back here; their handlers capture this. A lesson that was never attached has no sender to
// ask.
TutorLesson_MiniGame::~TutorLesson_MiniGame() {
  if (m_client.attached()) {
    for (const logic::GamePacketSender::Subscription& subscription : m_subscriptions) {
      m_client.sender()->unsubscribe(subscription);
    }
  }
}

// Actions 16, 18, 20 and 22 finish the lesson, while 17, 19 and 21 postpone it. A subscription
// added directly on the bus needs its own slot in m_subscriptions so that the destructor can undo
// it.
void TutorLesson_MiniGame::on_attached() {
  logic::GamePacketSender& bus = tutor()->game_packet_sender();
  m_client.set_sender(&bus);
  m_subscriptions[0] = bus.subscribe(16, [this](logic::GameAction&) { done(); });
  m_client.subscribe(21, [this](logic::GameAction&) { remind(); });
  m_client.subscribe(22, [this](logic::GameAction&) { done(); });
  m_subscriptions[1] = bus.subscribe(17, [this](logic::GameAction&) { remind(); });
  m_subscriptions[2] = bus.subscribe(18, [this](logic::GameAction&) { done(); });
  m_subscriptions[3] = bus.subscribe(19, [this](logic::GameAction&) { remind(); });
  m_subscriptions[4] = bus.subscribe(20, [this](logic::GameAction&) { done(); });
}

void TutorLesson_MiniGame::done() {
  // All mini-game lessons hear the same actions, so only the one for the running type may be
  // marked taught.
  if (tutor()->mini_game_type() != m_mini_game_type) return;
  hide_hints();
  mark_taught();
}

// The type is not compared here, so the action postpones each attached mini-game lesson while a
// mini-game runs.
void TutorLesson_MiniGame::remind() {
  if (tutor()->mini_game() != nullptr) m_next = tutor()->now() + tutor_remind_interval();
}

gui::TutorTooltips TutorLesson_MiniGame::find_hints() {
  const gleam::MiniGameBase* game = tutor()->mini_game();
  if (game == nullptr || tutor()->mini_game_type() != m_mini_game_type || tutor()->now() < m_next) return {};
  // No tooltip opens while the player holds select or context down; the lesson is asked again
  // later.
  if (game->select_down() || game->context_down() || is_tooltip_active()) return {};
  return make_hints();
}

gui::TutorTooltips TutorLesson_MiniGame::make_hints() {
  std::shared_ptr<gui::TutorTooltip> hint =
      make_centred_hint(text_of("menu/tutor/" + std::string(gui::mini_game_type_name(m_mini_game_type))));
  // Closing only postpones the hint. It returns after the remind interval unless done() has marked
  // the lesson taught.
  hint->set_on_close([this] {
    if (tutor()->mini_game() == nullptr) {
      expect_failed("tutor()->mini_game()");
      return;
    }
    m_next = tutor()->now() + tutor_remind_interval();
  });
  return {hint};
}

TutorLesson_PipeTest::TutorLesson_PipeTest() : TutorLesson(tutor_lesson_id::pipe_test) {}

void TutorLesson_PipeTest::on_attached() {
  m_client.set_sender(&tutor()->game_packet_sender());
  // The flag stays set, so an action that arrives before the tutor asks is not lost.
  m_client.subscribe(47, [this](logic::GameAction&) { m_test_seen = true; });
}

gui::TutorTooltips TutorLesson_PipeTest::find_hints() {
  if (tutor()->mini_game_type() != gui::mini_game_pipe_move || !m_test_seen || is_tooltip_active()) return {};
  return make_hints();
}

gui::TutorTooltips TutorLesson_PipeTest::make_hints() {
  std::shared_ptr<gui::TutorTooltip> hint = make_centred_hint(text_of("menu/tutor/TutorLesson_PipeTest"));
  // Marked on closing, not on showing. Until then is_tooltip_active() keeps a second copy from
  // opening.
  hint->set_on_close([this] { mark_taught(); });
  return {hint};
}

TutorLesson_RadioTransmitting::TutorLesson_RadioTransmitting() : TutorLesson(tutor_lesson_id::radio_transmitting) {}

void TutorLesson_RadioTransmitting::on_attached() { m_client.set_sender(&tutor()->game_packet_sender()); }

// The state is polled at each call instead of taken from an action. Once transmitting has been
// seen the flag stays, so the hint can still come after the transmission stops, as long as the
// radio is the current type.
gui::TutorTooltips TutorLesson_RadioTransmitting::find_hints() {
  const bool radio = tutor()->mini_game_type() == gui::mini_game_radio;
  // The screen answers for its radio: the lesson lies below the kinds and cannot see one.
  if (tutor()->mini_game() != nullptr && radio) {
    const std::optional<bool> transmitting = tutor()->radio_transmitting();
    if (!transmitting.has_value())
      expect_failed("radio");
    else if (*transmitting)
      m_transmitting_seen = true;
  }
  if (!radio || !m_transmitting_seen || is_tooltip_active()) return {};
  return make_hints();
}

gui::TutorTooltips TutorLesson_RadioTransmitting::make_hints() {
  std::shared_ptr<gui::TutorTooltip> hint = make_centred_hint(text_of("menu/tutor/TutorLesson_RadioTransmitting"));
  hint->set_on_close([this] { mark_taught(); });
  return {hint};
}

TutorLessonByEvent::TutorLessonByEvent(int lesson_id, int action_id, std::string text_key)
    : TutorLesson(lesson_id), m_action_id(action_id), m_text_key(std::move(text_key)) {}

// The action to wait for and the text come from the constructor, so one class serves many lessons.
// The action's data is not read; its arrival is enough.
void TutorLessonByEvent::on_attached() {
  m_client.set_sender(&tutor()->game_packet_sender());
  m_client.subscribe(m_action_id, [this](logic::GameAction&) { m_event_seen = true; });
}

gui::TutorTooltips TutorLessonByEvent::find_hints() {
  if (!m_event_seen || is_tooltip_active()) return {};
  return make_hints();
}

gui::TutorTooltips TutorLessonByEvent::make_hints() {
  std::shared_ptr<gui::TutorTooltip> hint = make_centred_hint(text_of(m_text_key));
  hint->set_on_close([this] { mark_taught(); });
  return {hint};
}

TutorLesson_TrophyRoom::TutorLesson_TrophyRoom() : TutorLesson(tutor_lesson_id::trophy_room) {}

// Needs no event: the hint is given the first time the tutor asks, and closing it ends the lesson.
gui::TutorTooltips TutorLesson_TrophyRoom::find_hints() {
  if (is_tooltip_active()) return {};
  return make_hints();
}

std::u16string TutorLesson_TrophyRoom::hint_text() { return text_of("menu/tutor/TutorLesson_TrophyRoom"); }

gui::TutorTooltips TutorLesson_TrophyRoom::make_hints() {
  std::shared_ptr<gui::TutorTooltip> hint = make_centred_hint(hint_text());
  hint->set_on_close([this] { mark_taught(); });
  hint->set_tutor(*tutor());
  return {hint};
}

}  // namespace varok::game
