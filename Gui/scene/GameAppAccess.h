#pragma once
// What the game's screens need of the game application, which lives above them: the music, the
// sleep between updates while play is paused, the fixed update step, whether 3D drawing is on,
// and the session's game-action bus. The application installs itself; tests install their own.
#include <string>
#include <utility>

namespace Gleam {
class Graphics;
}

namespace varok::game::logic {
class GamePacketSender;
}

namespace varok::game::gui {

class GameAppAccess {
 public:
  GameAppAccess() = default;
  GameAppAccess(const GameAppAccess&) = delete;
  GameAppAccess& operator=(const GameAppAccess&) = delete;
  virtual ~GameAppAccess() = default;

  // Nothing changes when that playlist already plays (only its order may).
  virtual void play_music_playlist(const std::string& playlist, bool random) = 0;
  virtual void set_update_sleep(bool sleep) = 0;
  virtual float update_step_seconds() const = 0;
  virtual bool app_3d_enabled() const = 0;
  // The level's end silences the music.
  virtual void stop_music() {}
  // The user's options take effect (cursors, the best results' defaults) once loading is done.
  virtual void apply_settings() {}
  // The user's options written to their file at once: the options confirmed must outlive a kill.
  virtual void save_user_options() {}
  // Null without a session.
  virtual logic::GamePacketSender* game_packet_sender() = 0;
  // The application timer: seconds since the program started.
  virtual float elapsed_seconds() const { return 0; }
  // Frames per second, and the rate the longest frame of the last seconds would give.
  virtual float frame_rate() const { return 0; }
  virtual float frame_rate_min() const { return 0; }
  // What the loader of coming screens is doing, for the developer.
  virtual void draw_screens_data_debug(Gleam::Graphics& /*g*/) {}
  // The shell's wait-for-vertical-sync switch and the vertical-sync pacing flag beside it; a
  // screen that wants the processor time for itself turns both off for a while.
  struct VSync {
    bool wait = false;
    bool flag = false;
  };
  virtual VSync vsync() const { return {}; }
  virtual void set_vsync(VSync /*vsync*/) {}
  // True the first time only: what happens once in a run of the program asks here.
  bool first_level_left() { return !std::exchange(m_level_left, true); }
  bool first_dialog_shown() { return !std::exchange(m_dialog_shown, true); }

 private:
  bool m_level_left = false;
  bool m_dialog_shown = false;
};

// Null when none is installed: the screens then play no music and never sleep, and 3D is what the
// framework's graphics host says.
GameAppAccess* find_game_app_access();
void set_game_app_access(GameAppAccess* access);
// The installed access's step, or the application's frame time without one.
float update_step_seconds();
// Whether the program draws through the 3D device, which places pictures at fractions of a pixel.
bool app_3d_enabled();

}  // namespace varok::game::gui
