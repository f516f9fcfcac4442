#pragma once
// What the screens and controls need of the running application: its size, frame time, cursor,
// widget manager, display, a sound player and its demo. The application object is reached through gApp
// unless another access is installed; tests install one of their own.
#include <cstdint>
#include <string>

#include "src/varok/math/Rect.h"

namespace Gleam {
class DDInterface;
class WidgetManager;
}  // namespace Gleam

namespace varok::gleam {

class AppAccess {
 public:
  AppAccess() = default;
  AppAccess(const AppAccess&) = delete;
  AppAccess& operator=(const AppAccess&) = delete;
  virtual ~AppAccess() = default;

  virtual math::Dimensions2 size() const = 0;
  // The fixed update step in milliseconds.
  virtual int frame_time_ms() const = 0;
  virtual int cursor_type() const = 0;
  virtual void set_cursor_type(int type) = 0;
  virtual Gleam::WidgetManager* widget_manager() const = 0;
  // Null without a display.
  virtual Gleam::DDInterface* display() const = 0;
  virtual void switch_screen_mode(bool windowed, bool accelerated) = 0;
  virtual void enable_custom_cursors(bool enabled) = 0;
  virtual bool custom_cursors_enabled() const { return false; }
  // The main window's client area's top-left corner in screen coordinates.
  virtual math::Point2<int> client_origin_on_screen() const { return {0, 0}; }
  virtual bool is_3d_supported() const = 0;
  // Plays a sound file once; the sound service that writes placeholders stands behind it.
  virtual void play_sound(const std::string& path) = 0;
  // Whether a demo records or plays: what the screens show must then follow from the updates
  // alone, never from how far a thread came or how fast the machine is.
  virtual bool demo_running() const { return false; }
  // A number that a screen takes from beside the updates (how far a loader thread came): live,
  // the number itself; a recording keeps it, and its playback answers what was kept at the same
  // update (the number itself where nothing was kept).
  virtual uint32_t demo_value(uint32_t value) { return value; }
};

// The installed access, else one over the application object; a logic error when neither exists.
AppAccess& app_access();
// The same, or null when there is neither.
AppAccess* find_app_access();
// Null goes back to the application object.
void set_app_access(AppAccess* access);

}  // namespace varok::gleam
