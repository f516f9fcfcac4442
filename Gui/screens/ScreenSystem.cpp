/*
 * Connects the screens to the session controller and keeps the mouse pointer in order. An
 * installed controller is started by the next calculate step, which then updates it and refreshes
 * the cursors. The free functions at the end reach the current system, controller, session and
 * campaign from the application, each building on the one before and passing a null result on.
 */
#include "Gui/screens/ScreenSystem.h"

#include "Core/Profile.h"
#include "Core/Session.h"
#include "Gui/screens/GameScreensAccess.h"
#include "Gui/screens/ScreensDataCache.h"
#include "Gui/screens/SessionController.h"
#include "logic/CursorManager.h"
#include "platform/Cursor.h"
#include "platform/Window.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/App.h"

namespace varok::game::gui {

// The pointer's count is read when this is built, before the system changes it, so the destructor
// has a value to return to.
struct ScreenSystem_Impl_ {
  ScreenSystem_Impl_(ScreenSystem& owner, gleam::App& a, core::ProfilesList& profiles)
      : app(a), registry(owner, profiles) {}

  gleam::App& app;
  SessionControllerRegistry registry;
  std::shared_ptr<SessionControllerBase> controller;
  bool pending = false;
  bool started = false;
  bool focus_lost = false;
  CursorManager cursors;
  bool system_cursor_shown = true;
  // The pointer's display count as the program found it.
  int pointer_count_found = platform::cursor_display_count();
};

ScreenSystem::ScreenSystem(Gleam::WidgetManager& widgets, Gleam::ResourceManager* /*resources*/,
                           core::ProfilesList& profiles, gleam::App& app)
    : gleam::ScreenSystem(widgets), m(std::make_unique<ScreenSystem_Impl_>(*this, app, profiles)) {
  // Needs m already set, since the lookup goes through controllers(). The controller isn't started
  // here but in the first calculate step, when construction is over.
  install_controller(single_session_controller(*this));
}

// The controller lets go of its screens first, while the system and the registry still exist. The
// loop then moves the display count one call at a time: found at 0 and now at -2, it shows the
// pointer twice.
ScreenSystem::~ScreenSystem() {
  if (m->controller) m->controller->release_screens();
  m->controller.reset();
  // The display count is the process's, and the screens leave it wherever they were when the
  // program ended (over the logos, which hide the pointer until the loading closes, say): a next
  // program in the process (a test's) must find it as this one did.
  for (int count = platform::cursor_display_count(); count != m->pointer_count_found;)
    count = platform::show_cursor(count < m->pointer_count_found);
  m.reset();
}

void ScreenSystem::install_controller(std::shared_ptr<SessionControllerBase> controller) {
  m->controller = std::move(controller);
  m->pending = true;
}

void ScreenSystem::on_calculate() {
  if (m->pending && m->controller) {
    // Cleared before start(), so a controller installed from within that call keeps its own
    // pending mark and is started in the next step.
    m->pending = false;
    m->started = true;
    m->controller->start();
  }
  // The step is handed over in microseconds: 10 ms becomes 10000.
  if (m->controller) m->controller->update(static_cast<int64_t>(update_step_ms()) * 1000);
  const math::Point2<int> pointer = cursor_position();
  m->cursors.set_cursor_pos(pointer.x, pointer.y);
  // The setting is read at each step, and before the system pointer is adjusted, which depends on
  // whether custom cursors are in use.
  m->cursors.create_cursors(gleam::user_config().get<bool>("screen/@custom_cursors", false));
  keep_system_cursor_in_step();
}

// Shows the system pointer outside the window's client area and hides it inside, but only with
// custom cursors; without them it counts as outside and stays shown.
void ScreenSystem::keep_system_cursor_in_step() {
  bool outside = true;
  if (m->cursors.custom_cursors()) {
    int x = 0;
    int y = 0;
    const auto window = static_cast<platform::WindowId>(m->app.GetMainWindow());
    // If the position can't be read, the pointer stays as it was until a later step.
    if (!platform::cursor_position(x, y)) return;
    platform::screen_to_client(window, x, y);
    const platform::WindowRect client = platform::client_rect(window);
    // The right and bottom edges count as inside.
    outside = x < client.x || x > client.x + client.width || y < client.y || y > client.y + client.height;
  }
  // Calls the platform only on a change: show and hide calls add up in a count, so repeating one
  // each step would need as many opposite calls to undo.
  if (outside != m->system_cursor_shown) {
    m->system_cursor_shown = outside;
    platform::show_cursor(outside);
  }
}

std::shared_ptr<SessionControllerBase>& ScreenSystem::session_controller() { return m->controller; }
SessionControllerRegistry& ScreenSystem::controllers() { return m->registry; }
CursorManager& ScreenSystem::cursor_manager() { return m->cursors; }
math::Point2<int> ScreenSystem::cursor_position() { return input().position(); }
int64_t ScreenSystem::update_step_ms() const { return static_cast<int64_t>(m->app.update_step_ms()); }
// Never reset, so it stays true when another controller is installed and still waits for its
// start.
bool ScreenSystem::controller_started() const { return m->started; }
bool ScreenSystem::has_focus() const { return !m->focus_lost; }
void ScreenSystem::set_focus_lost() { m->focus_lost = true; }
void ScreenSystem::clear_focus_lost() { m->focus_lost = false; }
bool ScreenSystem::system_cursor_shown() const { return m->system_cursor_shown; }
gleam::App& ScreenSystem::app() const { return m->app; }

// A game screen system goes through its cursor manager; any other kind changes the platform's
// pointer directly.
void show_pointer(gleam::ScreenSystem& system, bool show) {
  auto* game_system = dynamic_cast<ScreenSystem*>(&system);
  if (game_system == nullptr) {
    platform::show_cursor(show);
  } else if (show) {
    game_system->cursor_manager().show_system_cursor();
  } else {
    game_system->cursor_manager().hide_system_cursor();
  }
}

std::shared_ptr<SessionControllerBase> single_session_controller(ScreenSystem& system) {
  return system.controllers().get<SingleSessionController>();
}

ScreenSystem* screen_system() {
  // The cast gives null both without an application and with one that doesn't offer game screens,
  // so one check covers both cases.
  auto* app = dynamic_cast<GameScreensAccess*>(find_game_app_access());
  ScreenSystem* system = app != nullptr ? app->screen_system() : nullptr;
  if (system == nullptr) expect_failed("game_app().screen_system()");
  return system;
}

SessionControllerBase* session_controller() {
  ScreenSystem* system = screen_system();
  SessionControllerBase* controller = system != nullptr ? system->session_controller().get() : nullptr;
  if (controller == nullptr) expect_failed("screen_system().session_controller()");
  return controller;
}

// A controller without a session gives a plain null with no failure raised, so callers must expect
// it.
core::Session* session() {
  SessionControllerBase* controller = session_controller();
  return controller != nullptr ? controller->session() : nullptr;
}

const core::CampaignBase* campaign() {
  core::Session* current = session();
  return current != nullptr ? current->campaign() : nullptr;
}

std::shared_ptr<core::CampaignPlayer> campaign_player() {
  core::Session* current = session();
  if (current == nullptr) return nullptr;
  // Having no session is an ordinary null result, but a session without a profile is reported as a
  // failure.
  if (!current->profile()) {
    expect_failed("session().profile()");
    return nullptr;
  }
  return current->profile()->campaign_player();
}

// Unlike screen_system(), a missing application is not reported here.
ScreensDataCache* screens_data_cache() {
  auto* app = dynamic_cast<GameScreensAccess*>(find_game_app_access());
  return app != nullptr ? app->screens_data_cache() : nullptr;
}

// The loader belongs to the cache, so the pointer must not outlive it.
ScreensDataLoader* screens_data_loader() {
  ScreensDataCache* cache = screens_data_cache();
  return cache != nullptr ? &cache->loader() : nullptr;
}

// Skins without this entry show the screen.
bool skin_flag_show_best_results_screen() {
  return gleam::common_skin_access().bool_value("menu/game/campaign_complete", "show_best_results_screen", true);
}

}  // namespace varok::game::gui
