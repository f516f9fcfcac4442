#pragma once
// The bases of the game's screens. A full screen adds to the framework screen its music playlist
// (switched whenever it becomes the top screen), the push transition its skin names, and a flag
// the session controller lets it go by once it has been popped. A modal screen is pushed over
// another, which stays active below its dimming rectangle.
#include <memory>
#include <string>

#include "src/varok/gleam/gui/BasicScreen.h"
#include "src/varok/gleam/gui/ScreenEffect.h"

namespace varok::game::gui {

struct BasicScreenMusic;

class BasicScreen : public gleam::BasicScreen {
 public:
  BasicScreen(gleam::ScreenSystem& system, const std::string& skin_path);
  ~BasicScreen() override;

  void on_activated() override;
  void on_popped() override;
  // Escape, Enter and the unclaimed select press under their game names.
  void on_escape() override { on_cancel(); }
  void on_enter() override { on_forward(); }
  void on_click() override { on_select(); }
  virtual void on_cancel() {}
  virtual void on_forward() {}
  virtual void on_select() {}

  // The effect the screen keeps for its pushes (null: none). It is started at every push.
  virtual gleam::PushScreenEffect* push_screen_effect();
  std::unique_ptr<gleam::ScreenEffect> create_push_effect() override;

  gleam::ScreenSystem& system() const { return screen_system(); }
  const std::string& playlist() const;
  bool playlist_random() const;
  // A new playlist plays at once; the current one is left playing.
  void set_playlist(const std::string& playlist);
  // Takes effect when the playlist next starts.
  void set_playlist_random(bool random);
  bool removed() const;

 private:
  std::unique_ptr<BasicScreenMusic> m_music;
};

class BasicModalScreen : public BasicScreen {
 public:
  BasicModalScreen(gleam::ScreenSystem& system, const std::string& skin_path);
  ~BasicModalScreen() override;

 private:
  struct Private;
  std::unique_ptr<Private> m_private;
};

}  // namespace varok::game::gui
