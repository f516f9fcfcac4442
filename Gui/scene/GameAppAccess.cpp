/*
 * Holds one process-wide pointer to the game application, which it does not own, and answers from
 * it, or from the framework when none is installed.
 */
#include "Gui/scene/GameAppAccess.h"

#include "framework/graphics/GraphicsHost.h"
#include "src/varok/gleam/AppAccess.h"

namespace varok::game::gui {

namespace {
GameAppAccess*& installed() {
  static GameAppAccess* access = nullptr;
  return access;
}
}  // namespace

GameAppAccess* find_game_app_access() { return installed(); }
void set_game_app_access(GameAppAccess* access) { installed() = access; }

float update_step_seconds() {
  if (const GameAppAccess* access = installed()) return access->update_step_seconds();
  const gleam::AppAccess* app = gleam::find_app_access();
  // A frame time of 10 ms gives 0.01; without any application the step is 0, which callers must
  // tolerate.
  return app != nullptr ? static_cast<float>(app->frame_time_ms()) / 1000.0f : 0.0f;
}

bool app_3d_enabled() {
  if (const GameAppAccess* access = installed()) return access->app_3d_enabled();
  // Without the game's application (tools, drawing tests) the framework's host knows the device.
  const Gleam::GraphicsHost* host = Gleam::GetGraphicsHost();
  return host != nullptr && host->Is3DAccelerated();
}

}  // namespace varok::game::gui
