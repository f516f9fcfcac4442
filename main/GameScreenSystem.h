#pragma once
// The game's screen system as far as the program's start runs it: the session controller that
// owns the session and the screens and opens the game with its logos, the title screen it
// goes on to while the menus are not part of the program. The user
// options and screen-data cache are the small parts the application object calls; their full
// versions come with the menus.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logic/CursorManager.h"
#include "main/Session.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/Statics.h"
#include "src/varok/gleam/gui/BasicScreen.h"
#include "src/varok/gleam/gui/ScreenSystem.h"

namespace Gleam {
class Graphics;
class ResourceManager;
class WidgetManager;
}  // namespace Gleam

namespace varok::gleam {
class App;
class ImageTextPushButton;
namespace a3d {
class AnimationRender;
}
}

namespace varok::game {

namespace gui {

class ScreenSystem;

// The user's options from the user configuration, with the volumes applied when made.
struct UserOptions {
  explicit UserOptions(ScreenSystem& system);
  bool full_screen = false;
  bool acceleration_3d = true;
  bool custom_cursors = true;
  int sound_volume = 100;
  int music_volume = 100;
};

// Prepares coming screens in the background; nothing is prepared ahead yet.
class ScreensDataLoader {
 public:
  void join_all() {}
  void pump() {}
};

class ScreenDataBasic;

class ScreensDataCache {
 public:
  void cancel_all() {}
  // Nothing is prepared ahead yet: the data loads when its screen is taken.
  void request(const std::shared_ptr<ScreenDataBasic>& /*data*/) {}
  // Loads the data on the calling (main) thread and builds its screen: the dialog screen for
  // dialog data, the game screen for game data; null, noted, when none can be made.
  std::shared_ptr<gleam::BasicScreen> take_screen(const std::shared_ptr<ScreenDataBasic>& data);
  ScreensDataLoader& loader() { return m_loader; }

 private:
  ScreensDataLoader m_loader;
};

// Where the logos lead while the menus are not part of the program: the title picture with the
// game's name writing itself out, a burning lantern, and a bell whose tooltip shows under a
// resting pointer; Escape asks to quit.
class TitleScreen : public gleam::BasicScreen {
 public:
  explicit TitleScreen(ScreenSystem& system);
  ~TitleScreen() override;
  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;
  void on_escape() override;
  // Until the menus of the campaign exist, the title opens the demo levels as campaign levels:
  // Enter or a click the garden, the keys 1 to 7 the seven levels of the campaign in its order.
  void on_enter() override { open_level("garden"); }
  void on_click() override { open_level("garden"); }
  void open_level(const std::string& name);
  static const std::vector<std::string>& demo_levels();

  gleam::StaticText& caption() const { return *m_caption; }
  gleam::AnimationSpot& lantern() { return m_lantern; }
  gleam::ImagePushButton& bell() const { return *m_bell; }
  // The a3d animation over the title picture; without an animation when its file is missing.
  gleam::a3d::AnimationRender& emblem() const { return *m_emblem; }
  gleam::ImageTextPushButton& sail() const { return *m_sail; }
  gleam::ImageTextPushButton& leave() const { return *m_leave; }

 private:
  std::shared_ptr<Gleam::MemoryImage> m_background;
  std::shared_ptr<gleam::a3d::AnimationRender> m_emblem;
  std::unique_ptr<gleam::ImageTextPushButton> m_sail;
  std::unique_ptr<gleam::ImageTextPushButton> m_leave;
  std::unique_ptr<gleam::StaticText> m_caption;
  std::unique_ptr<gleam::StaticText> m_hint;
  std::unique_ptr<gleam::ImagePushButton> m_bell;
  std::unique_ptr<gleam::Control> m_level_keys;
  gleam::AnimationSpot m_lantern;
  float m_step;
};

// Shown while a level or a screen loads; nothing asks to close during it.
class LoadingScreen : public gleam::BasicScreen {
 public:
  explicit LoadingScreen(ScreenSystem& system);
};

class SessionControllerBase {
 public:
  explicit SessionControllerBase(ScreenSystem& system);
  virtual ~SessionControllerBase();
  SessionControllerBase(const SessionControllerBase&) = delete;
  SessionControllerBase& operator=(const SessionControllerBase&) = delete;

  core::Session& session() { return m_session; }
  void push_modal_screen(std::shared_ptr<gleam::BasicScreen> screen);
  void push_screen(std::shared_ptr<gleam::BasicScreen> screen);
  // Pops the top screen; it is deleted once off the stack.
  void pop_screen();
  // Once per update, after the screen commands ran: deletes popped screens.
  void on_calculate();

 private:
  ScreenSystem& m_system;
  core::Session m_session;
  std::vector<std::shared_ptr<gleam::BasicScreen>> m_screens;
  std::vector<std::shared_ptr<gleam::BasicScreen>> m_retired;
  // The logos are over: the logo screen goes once its pop has run.
  bool m_logos_over = false;
};

class ScreenSystem : public gleam::ScreenSystem {
 public:
  ScreenSystem(Gleam::WidgetManager& widgets, Gleam::ResourceManager* resources, core::ProfilesList& profiles,
               gleam::App& app);
  ~ScreenSystem() override;

  void on_calculate() override;

  SessionControllerBase* session_controller() { return m_controller.get(); }
  core::ProfilesList& profiles() { return m_profiles; }
  // Lets the session controller go (the program is ending).
  void release_session_controller();
  bool session_controller_released() const { return m_controller == nullptr; }
  CursorManager& cursor_manager() { return m_cursors; }
  bool app_lost_focus() const { return m_lost_focus; }
  void set_app_lost_focus(bool lost) { m_lost_focus = lost; }
  gleam::App& app() const { return m_app; }
  // The time step of the application's tick, in seconds.
  float step_seconds() const;

 private:
  gleam::App& m_app;
  core::ProfilesList& m_profiles;
  [[maybe_unused]] Gleam::ResourceManager* m_resources;
  CursorManager m_cursors;
  std::unique_ptr<SessionControllerBase> m_controller;
  bool m_lost_focus = false;
};

// The session of the game screen system (of the application object); null, with the
// expectation "screen_system().session_controller()" logged, when there is none.
core::Session* session();

}  // namespace gui
}  // namespace varok::game
