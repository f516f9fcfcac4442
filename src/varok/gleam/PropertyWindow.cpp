/*
 * Keeps one process-wide bridge to the property window, made on first use with whichever library
 * is installed at that moment. Showing, hiding, reading the selection and showing a group all go
 * through load first, which makes a single attempt to get the window and connects it with the
 * callback. From then on the callback's window pointer is the one record of whether there is a
 * window, and the operations return early without it.
 */
#include "src/varok/gleam/PropertyWindow.h"

#include "src/varok/Properties.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/PropertyWndCallback.h"

namespace varok::gleam {

namespace {

constexpr const char* kLibrary = "property_wnd";
constexpr const char* kEntry = "property_wnd_interface";

std::shared_ptr<PropertyWindowLibrary>& installed_library() {
  static std::shared_ptr<PropertyWindowLibrary> library;
  return library;
}

std::unique_ptr<PropertyWindow>& bridge() {
  static std::unique_ptr<PropertyWindow> held;
  return held;
}

}  // namespace

void set_property_window_library(std::shared_ptr<PropertyWindowLibrary> library) {
  installed_library() = std::move(library);
}

PropertyWindow::PropertyWindow(std::shared_ptr<PropertyWindowLibrary> library)
    : m_callback(std::make_unique<PropertyWndCallback>()), m_library(std::move(library)) {}

PropertyWindow::~PropertyWindow() {
  if (m_library_loaded) {
    // Cleared before the window lets go of the callback, so store events during the teardown are
    // no longer passed to the window.
    m_callback->set_interface(nullptr);
    if (m_entry)
      if (prop_wnd::PropertyWndInterface* window = m_entry()) window->set_callback(nullptr);
    // The entry may hold code or state that belongs to the library, so it is emptied before the
    // unload.
    m_entry = nullptr;
    m_library->unload();
  }
  m_callback.reset();
}

void PropertyWindow::load() {
  if (m_load_attempted) return;
  // Set before the attempt, so a failure is final for this bridge; a new try needs a new bridge.
  m_load_attempted = true;
  if (!m_library || !m_library->load(kLibrary)) return;
  // Set before the entry is looked up, so the destructor also unloads a library that has no such
  // entry.
  m_library_loaded = true;
  m_entry = m_library->entry(kEntry);
  if (!m_entry) return;
  prop_wnd::PropertyWndInterface* window = m_entry();
  if (window != nullptr) window->set_callback(m_callback.get());
  m_callback->set_interface(window);
}

prop_wnd::PropertyWndInterface* PropertyWindow::window() const { return m_callback->window(); }

void PropertyWindow::show() {
  load();
  if (prop_wnd::PropertyWndInterface* w = window()) {
    m_shown = true;
    w->show();
  }
}

void PropertyWindow::hide() {
  load();
  if (prop_wnd::PropertyWndInterface* w = window()) {
    m_shown = false;
    w->hide();
  }
}

bool PropertyWindow::selected_groups(prop_wnd::GroupList& out) {
  load();
  prop_wnd::PropertyWndInterface* w = window();
  if (w == nullptr) return false;
  bool appended = false;
  for (const auto& group : w->selected_groups()) {
    // The window may still show a group that has left its store since.
    if (!group || !PropertyWndCallback::is_live(*group)) continue;
    out.push_back(group);
    appended = true;
  }
  return appended;
}

void PropertyWindow::show_group(const std::shared_ptr<properties::Properties>& group, int screen_x, int screen_y) {
  load();
  prop_wnd::PropertyWndInterface* w = window();
  if (w == nullptr) return;
  if (!group) {
    w->show_groups({}, screen_x, screen_y);
    return;
  }
  // A group that left its store changes nothing in the window, unlike null, which empties it.
  if (!PropertyWndCallback::is_live(*group)) return;
  w->show_groups(group_with_twin(group), screen_x, screen_y);
  // Picking a control is asking to see it: the window opens, and F9 closes it as usual.
  if (!m_shown) {
    m_shown = true;
    w->show();
  }
}

// The group must not be null; show_group checks that first.
prop_wnd::GroupList group_with_twin(const std::shared_ptr<properties::Properties>& group) {
  prop_wnd::GroupList groups{group};
  properties::PropertyManager* common = common_property_manager();
  properties::PropertyManager* other = group->store() == common ? lang_property_manager() : common;
  if (other != nullptr)
    if (auto twin = other->find_properties(group->name())) groups.push_back(twin);
  return groups;
}

PropertyWindow& property_window() {
  if (!bridge()) bridge() = std::make_unique<PropertyWindow>(installed_library());
  return *bridge();
}

PropertyWindow* find_property_window() { return bridge().get(); }

void release_property_window() { bridge().reset(); }

}  // namespace varok::gleam
