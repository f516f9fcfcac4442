#pragma once
// The lessons of the mini-game screen and the trophy screen. Each centres its tooltip on the
// host's control; "now" is the mini-game's play time (always 0 in the trophy screen).
//
// The mini-game screen posts the running mini-game's events: 16 to 22 (16, 18, 20 and 22 end
// the lesson of the running kind, 17, 19 and 21 postpone its reminder), 47 when the pipe-move
// test button is switched early, 50 to 53 for the lock's angle and depth warnings, a
// successful turn and a foul.
#include <string>

#include "Gui/tutor/TutorLesson.h"
#include "logic/GamePacketSender.h"

namespace varok::game {

// Teaches the running mini-game of its kind, again after every close (a reminder after
// tutor/@remind_interval seconds of play) until the mini-game reports an end.
class TutorLesson_MiniGame : public TutorLesson {
 public:
  explicit TutorLesson_MiniGame(int lesson_id);
  ~TutorLesson_MiniGame() override;
  void on_attached() override;
  gui::TutorTooltips find_hints() override;
  virtual gui::TutorTooltips make_hints();
  int mini_game_type() const { return m_mini_game_type; }
  float next_teach_time() const { return m_next; }

 private:
  void done();
  void remind();

  logic::GamePacketClient m_client;
  logic::GamePacketSender::Subscription m_subscriptions[5];
  int m_mini_game_type;
  float m_next = 0;
};

// Once the player switched the pipe-move test early.
class TutorLesson_PipeTest : public TutorLesson {
 public:
  TutorLesson_PipeTest();
  void on_attached() override;
  gui::TutorTooltips find_hints() override;
  virtual gui::TutorTooltips make_hints();

 private:
  logic::GamePacketClient m_client;
  bool m_test_seen = false;
};

// Once the radio has been seen sending its message.
class TutorLesson_RadioTransmitting : public TutorLesson {
 public:
  TutorLesson_RadioTransmitting();
  void on_attached() override;
  gui::TutorTooltips find_hints() override;
  virtual gui::TutorTooltips make_hints();

 private:
  logic::GamePacketClient m_client;
  bool m_transmitting_seen = false;
};

// Once its action has come: the text of the key.
class TutorLessonByEvent : public TutorLesson {
 public:
  TutorLessonByEvent(int lesson_id, int action_id, std::string text_key);
  void on_attached() override;
  gui::TutorTooltips find_hints() override;
  virtual gui::TutorTooltips make_hints();
  int action_id() const { return m_action_id; }
  const std::string& text_key() const { return m_text_key; }

 private:
  logic::GamePacketClient m_client;
  int m_action_id;
  std::string m_text_key;
  bool m_event_seen = false;
};

// At the first visit of the trophy room; its tooltip is linked to the tutor.
class TutorLesson_TrophyRoom : public TutorLesson {
 public:
  TutorLesson_TrophyRoom();
  gui::TutorTooltips find_hints() override;
  virtual std::u16string hint_text();
  virtual gui::TutorTooltips make_hints();
};

}  // namespace varok::game
