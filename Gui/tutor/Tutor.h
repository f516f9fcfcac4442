#pragma once
// The tutorial's lesson manager. One lives in each play field, mini-game screen and trophy
// screen, which call update once per frame. While its host screen is on top and no screen change
// waits, it offers its lessons in list order the chance to teach; the first that gives tooltips
// has them shown on a modal veil over the host, which is paused until the player has closed them
// all. What a player was taught stays in the player's tutorial records.
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Gui/play/PlayFieldTutor.h"
#include "Gui/tutor/TutorTooltip.h"

namespace varok::gleam {
class Control;
class MiniGameBase;
}  // namespace varok::gleam

namespace varok::screens {
class Screen;
}

namespace varok::game::core {
class CampaignPlayer;
}

namespace varok::game::logic {
class GamePacketSender;
}

namespace varok::game {

class Tutor;
class TutorLesson;

// What the tutor needs of the session controller, which lives above the play screens: the
// session's bus and player, the screen stack, and the modal veil a hint is shown on.
class TutorSession {
 public:
  TutorSession() = default;
  TutorSession(const TutorSession&) = delete;
  TutorSession& operator=(const TutorSession&) = delete;
  virtual ~TutorSession() = default;

  virtual logic::GamePacketSender& game_packet_sender() = 0;
  // The current profile's player; null while nobody is logged in.
  virtual std::shared_ptr<core::CampaignPlayer> campaign_player() = 0;
  virtual const screens::Screen* top_screen() const = 0;
  // Pushes or pops queued that the screen system has not carried out yet.
  virtual bool screen_commands_waiting() const = 0;
  // The player holds the select button down (a drag, or a click under way): a lesson opening now
  // would take what the player is doing away.
  virtual bool select_held() const { return false; }
  // The first live game screen whose play field this is; null when none is.
  virtual const screens::Screen* game_screen_of(const gui::GameDesktop& desktop) const = 0;
  // Pushes a modal veil of the alpha holding the tooltips; the veil calls the tutor's end_hint
  // once the player has closed them all.
  virtual void show_hint(Tutor& tutor, const gui::TutorTooltips& tooltips, int veil_alpha) = 0;
  virtual void play_sound(const std::string& path);
};

// A screen other than the play field that keeps a tutor.
class TutorHost {
 public:
  TutorHost() = default;
  TutorHost(const TutorHost&) = delete;
  TutorHost& operator=(const TutorHost&) = delete;
  virtual ~TutorHost() = default;
  virtual const screens::Screen& host_screen() const = 0;
  virtual gleam::Control& host_control() const = 0;
};

class TutorMiniGameHost : public TutorHost {
 public:
  // Null while the screen runs no mini-game.
  virtual gleam::MiniGameBase* mini_game() const = 0;
  virtual int mini_game_type() const = 0;
  // Whether the hosted radio is sending its message; empty when the game is no radio.
  virtual std::optional<bool> radio_transmitting() const { return std::nullopt; }
};

class TutorTrophyHost : public TutorHost {};

// Lesson ids: the places of the lessons in a player's tutorial records.
namespace tutor_lesson_id {
inline constexpr int first_mini_game = 6;
inline constexpr int last_mini_game = 19;
inline constexpr int trophy_room = 32;
inline constexpr int pipe_test = 34;
inline constexpr int pick_lock_warning_angle = 37;
inline constexpr int pick_lock_warning_depth = 38;
inline constexpr int pick_lock_iteration_success = 39;
inline constexpr int pick_lock_foul = 40;
inline constexpr int radio_transmitting = 42;
}  // namespace tutor_lesson_id

// Seconds before a lesson closed by the player may come back ("tutor/@remind_interval").
float tutor_remind_interval();

class Tutor : public gui::PlayFieldTutor {
 public:
  Tutor(TutorSession& session, gui::GameDesktop& desktop);
  Tutor(TutorSession& session, TutorMiniGameHost& screen);
  Tutor(TutorSession& session, TutorTrophyHost& screen);
  ~Tutor() override;
  Tutor(const Tutor&) = delete;
  Tutor& operator=(const Tutor&) = delete;

  void update() override;
  // False while a lesson on bad clicks holds the fouls meter back.
  bool bad_click_counts() const override;
  // The veil's tooltips are all closed.
  void end_hint();
  void pause_host();
  void resume_host();

  gui::GameDesktop* game_desktop_() const { return m_desktop; }
  gleam::MiniGameBase* mini_game() const;
  // -1 outside a mini-game screen.
  int mini_game_type() const;
  // The host's answer; empty outside a mini-game screen.
  std::optional<bool> radio_transmitting() const;
  gleam::Control& host_control() const;
  TutorSession& session() const { return m_session; }
  logic::GamePacketSender& game_packet_sender() const;
  // Null while nobody is logged in.
  std::shared_ptr<core::CampaignPlayer> campaign_player() const;
  // Seconds on the host's clock: the level's or the mini-game's play time; always 0 for a trophy
  // screen.
  float now() const;
  float time_since_last_hint() const;
  bool hint_exists() const { return m_hint_exists; }
  const std::vector<std::shared_ptr<TutorLesson>>& lessons() const { return m_lessons; }

 private:
  void create_lessons();
  void create_trophy_room_lessons();
  void create_mini_game_lessons();
  void attach_lessons();
  const screens::Screen* host_screen() const;

  TutorSession& m_session;
  gui::GameDesktop* m_desktop = nullptr;
  TutorMiniGameHost* m_mini_game_screen = nullptr;
  TutorTrophyHost* m_trophy_screen = nullptr;
  std::vector<std::shared_ptr<TutorLesson>> m_lessons;
  // The debug switch that silences the tutor, read once: the configuration stays as it is while a
  // host lives, and the tutor asks every update.
  bool m_disabled = false;
  bool m_hint_exists = false;
  float m_last_hint_end = -std::numeric_limits<float>::infinity();
};

// How a play field's build makes its tutor, teaching in the session (which outlives the play
// field): the game screen hands it over with every play field it builds.
gui::PlayFieldTutorMaker play_field_tutor_maker(TutorSession& session);
// The tutor of the play field; null without one.
Tutor* play_field_tutor(const gui::GameDesktop& desktop);

}  // namespace varok::game
