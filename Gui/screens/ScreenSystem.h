#pragma once
// The game's screen system: the framework's stack with the session controller on top, which it
// starts in the calculate after its installation and updates every calculate after the queued
// screen commands ran; the game cursors, with the system cursor hidden while custom cursors are
// on and the pointer is over the window; and whether the application has the input focus.
// Beside it, the free accessors through which every screen reaches the session and its parts.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "logic/CursorManager.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class ResourceManager;
class WidgetManager;
}  // namespace Gleam

namespace varok::gleam {
class App;
}

namespace varok::game::core {
class CampaignBase;
class CampaignPlayer;
class ProfilesList;
class Session;
}  // namespace varok::game::core

namespace varok::game::gui {

class ScreenSystem;
class ScreensDataCache;
class ScreensDataLoader;
class SessionControllerBase;
struct ScreenSystem_Impl_;

// One controller per controller class, made on first request from the screen system and the
// profiles list.
class SessionControllerRegistry {
 public:
  SessionControllerRegistry(ScreenSystem& system, core::ProfilesList& profiles)
      : m_system(system), m_profiles(profiles) {}

  template <class T>
  std::shared_ptr<SessionControllerBase> find() const {
    auto it = m_controllers.find(std::type_index(typeid(T)));
    return it == m_controllers.end() ? nullptr : it->second;
  }
  template <class T>
  std::shared_ptr<SessionControllerBase> create() {
    std::shared_ptr<SessionControllerBase>& slot = m_controllers[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>(m_system, m_profiles);
    return slot;
  }
  template <class T>
  std::shared_ptr<SessionControllerBase> get() {
    std::shared_ptr<SessionControllerBase> found = find<T>();
    return found ? found : create<T>();
  }

 private:
  ScreenSystem& m_system;
  core::ProfilesList& m_profiles;
  std::map<std::type_index, std::shared_ptr<SessionControllerBase>> m_controllers;
};

class ScreenSystem : public gleam::ScreenSystem {
 public:
  ScreenSystem(Gleam::WidgetManager& widgets, Gleam::ResourceManager* resources, core::ProfilesList& profiles,
               gleam::App& app);
  ~ScreenSystem() override;

  void on_calculate() override;

  // The previous controller is only let go, never started or stopped; the new one starts in the
  // next calculate.
  void install_controller(std::shared_ptr<SessionControllerBase> controller);
  std::shared_ptr<SessionControllerBase>& session_controller();
  SessionControllerRegistry& controllers();
  CursorManager& cursor_manager();
  math::Point2<int> cursor_position();
  int64_t update_step_ms() const;
  // The time step of the application's tick, in seconds.
  float step_seconds() const { return static_cast<float>(update_step_ms()) / 1000.0f; }
  // Until it, the application does not end on an empty stack.
  bool controller_started() const;
  bool has_focus() const;
  void set_focus_lost();
  void clear_focus_lost();
  bool app_lost_focus() const { return !has_focus(); }
  // Whether the system cursor was last asked to show.
  bool system_cursor_shown() const;
  gleam::App& app() const;

 private:
  void keep_system_cursor_in_step();

  std::unique_ptr<ScreenSystem_Impl_> m;
};

// Hides or shows the pointer for the screens that want none (the logos and the loading): through
// the game's cursor manager, whose shown flag the game's own pointer follows as the system one
// follows the display count; a framework screen system moves the display count alone.
void show_pointer(gleam::ScreenSystem& system, bool show);

// The installed controller of the given screen system's registry kind.
std::shared_ptr<SessionControllerBase> single_session_controller(ScreenSystem& system);

// The game application's screen system; null, with "game_app().screen_system()" logged, without.
ScreenSystem* screen_system();
// The installed controller; null, with "screen_system().session_controller()" logged, without one.
SessionControllerBase* session_controller();
// The session of the current controller; null, with "screen_system().session_controller()"
// logged, without one.
core::Session* session();
// The session's campaign, or null.
const core::CampaignBase* campaign();
// The current profile's campaign player; null, with "session().profile()" logged, when nobody is
// logged in.
std::shared_ptr<core::CampaignPlayer> campaign_player();
ScreensDataCache* screens_data_cache();
ScreensDataLoader* screens_data_loader();

// Whether the best results follow a completed campaign, a flag of the common skin that several
// screens read: true unless the skin says otherwise. (The task panels' flag is in HudPanels.h.)
bool skin_flag_show_best_results_screen();

}  // namespace varok::game::gui
