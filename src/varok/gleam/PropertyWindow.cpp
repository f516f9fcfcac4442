#include "src/varok/gleam/PropertyWindow.h"

#include <memory>

#include "src/varok/Log.h"

namespace varok::gleam {

namespace {

std::unique_ptr<PropertyWindow> g_window;

LogCategory& property_window_log() {
  static LogCategory category("PropertyWindow", log_information_bit);
  return category;
}

void say(const char* text) {
  LogLine line = property_window_log().begin_line();
  if (!line.active()) return;
  line << text;
  line.end();
}

}  // namespace

void PropertyWindow::show() { say("the property window is not available in this program; nothing is shown"); }

void PropertyWindow::hide() { say("the property window is not available in this program; nothing to hide"); }

PropertyWindow& property_window() {
  if (!g_window) g_window = std::make_unique<PropertyWindow>();
  return *g_window;
}

void release_property_window() { g_window.reset(); }

}  // namespace varok::gleam
