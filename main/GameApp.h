#pragma once
// The game's application object: the product's identity and per-user folder, the language, the
// two skins and the first resources, the game's screen system, the music, the statistics file,
// and the close confirmation.
#include <functional>
#include <memory>
#include <string>

#include "Gui/screens/GameScreensAccess.h"
#include "Core/ProfilesList.h"
#include "src/varok/HiResTimer.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/gui/App.h"

namespace varok::game {

namespace core {
class Session;
}

namespace gui {
class ConfirmCloseGameScreen;
class ScreenSystem;
class ScreensDataCache;
}  // namespace gui

class GameApp : public gleam::App, public gui::GameScreensAccess {
 public:
  // Throws std::runtime_error "Cannot open data/properties.xml" when the product file is missing.
  GameApp();
  ~GameApp() override;

  void Init() override;
  void OnGotFocus() override;
  void OnLostFocus() override;
  void PresentFrame(const Gleam::Rect* updateRect) override;
  bool UpdateApp() override;

  bool want_shutdown() override;
  gleam::ScreenSystem* create_screen_system() override;
  bool close_request() override;

  void do_exit();
  void apply_settings() override;
  void save_user_options() override { save_user_config(); }
  void set_update_sleep(bool sleep) override { m_update_sleep = sleep ? 1 : 0; }
  void stop_music() override;
  void play_music_playlist(const std::string& path, bool random) override;
  float update_step_seconds() const override;
  bool app_3d_enabled() const override { return Is3DAccelerated(); }
  logic::GamePacketSender* game_packet_sender() override;
  gui::ScreenSystem* screen_system() override { return m_screen_system.get(); }
  gui::ScreensDataCache* screens_data_cache() override { return m_screens_data_cache.get(); }
  float elapsed_seconds() const override { return m_timer.elapsed_seconds(); }
  float frame_rate() const override { return fps(); }
  float frame_rate_min() const override { return frame_time(); }
  void draw_screens_data_debug(Gleam::Graphics& g) override;
  VSync vsync() const override { return {waitForVSync, vsyncUpdateMode}; }
  void set_vsync(VSync vsync) override {
    waitForVSync = vsync.wait;
    vsyncUpdateMode = vsync.flag;
  }
  // A missing or damaged file leaves the statistics as they were.
  void load_stats();
  // Written through a temporary file that replaces the old one; false (logged) when it could not
  // be written, and the old file stays.
  bool save_stats();
  std::string stats_path() const;

  gui::ScreenSystem* game_screen_system() const { return m_screen_system.get(); }
  core::ProfilesList& profiles() { return m_profiles; }
  gleam::MusicPlayer& music_player() { return m_music_player; }
  bool exiting() const { return m_exit; }
  int update_sleep() const { return m_update_sleep; }
  // Called once, right after the first frame that shows the logos was presented (the start-up
  // timing uses it); frames presented before the logo screen drew do not count.
  void set_first_logo_frame_hook(std::function<void()> hook) { m_first_logo_frame_hook = std::move(hook); }

 private:
  // The session of the screen system's controller, or null.
  core::Session* current_session() const;
  void load_properties(const std::string& data_path, const std::string& language);
  bool logos_drawn() const;
  // A language skin file that is missing or damaged ends the start (std::runtime_error naming
  // the file); a faulty texts file is reported and the start goes on.
  void check_skin_files();

  std::unique_ptr<gui::ScreensDataCache> m_screens_data_cache;
  HiResTimer m_timer;
  bool m_exit = false;
  core::ProfilesList m_profiles;
  std::unique_ptr<gui::ScreenSystem> m_screen_system;
  gleam::MusicPlayer m_music_player;
  int m_update_sleep = 0;
  // The close question while it is asked (its push may still be queued).
  std::weak_ptr<gui::ConfirmCloseGameScreen> m_confirm;
  std::function<void()> m_first_logo_frame_hook;
  bool m_logo_frame_presented = false;
};

// The running game application, or null.
GameApp* game_app();

}  // namespace varok::game
