#pragma once
// The bridge to the developer property window. The window comes from a library that the bridge
// loads at the first operation that needs it; without the library (or its entry, or an entry
// that hands out no window) every operation does nothing and the window never shows.
//
// The library is a seam, not a shared object: the program installs its built-in panel as the
// library "property_wnd" (one window and one GL context; golden frames and full screen see it),
// and tests install one that is missing or a recording fake.
#include <functional>
#include <memory>
#include <string>

#include "src/varok/gleam/PropertyWndInterface.h"

namespace varok::gleam {

class PropertyWndCallback;

class PropertyWindowLibrary {
 public:
  using Entry = std::function<prop_wnd::PropertyWndInterface*()>;

  PropertyWindowLibrary() = default;
  PropertyWindowLibrary(const PropertyWindowLibrary&) = delete;
  PropertyWindowLibrary& operator=(const PropertyWindowLibrary&) = delete;
  virtual ~PropertyWindowLibrary() = default;

  // False when there is no such library.
  virtual bool load(const std::string& name) = 0;
  // Empty when the library has no such entry.
  virtual Entry entry(const std::string& name) = 0;
  virtual void unload() = 0;
};

// What the next bridge loads its window from; null: no library (the default).
void set_property_window_library(std::shared_ptr<PropertyWindowLibrary> library);

class PropertyWindow {
 public:
  explicit PropertyWindow(std::shared_ptr<PropertyWindowLibrary> library);
  // Takes the callback away from the window and unloads the library.
  ~PropertyWindow();
  PropertyWindow(const PropertyWindow&) = delete;
  PropertyWindow& operator=(const PropertyWindow&) = delete;

  // Only the bridge's first call does anything.
  void load();
  void show();
  void hide();
  bool is_shown() const { return m_shown; }
  // Appends the groups selected in the window that a store still holds; true when it appended.
  bool selected_groups(prop_wnd::GroupList& out);
  // The group, with the group of its name in the other store when that store has one, in the
  // window, which opens; null shows none.
  void show_group(const std::shared_ptr<properties::Properties>& group, int screen_x, int screen_y);

  PropertyWndCallback& callback() { return *m_callback; }
  // The window once loaded, else null.
  prop_wnd::PropertyWndInterface* window() const;

 private:
  std::unique_ptr<PropertyWndCallback> m_callback;
  std::shared_ptr<PropertyWindowLibrary> m_library;
  PropertyWindowLibrary::Entry m_entry;
  bool m_library_loaded = false;
  bool m_shown = false;
  bool m_load_attempted = false;
};

// The group followed by the group of its name in the other store (the language store for a group
// of the common store, else the common store) when that store has one.
prop_wnd::GroupList group_with_twin(const std::shared_ptr<properties::Properties>& group);

// Made on first use, with its callback.
PropertyWindow& property_window();
// The bridge when it was made, else null; never makes one.
PropertyWindow* find_property_window();
// Lets the bridge go; a later property_window makes a new one.
void release_property_window();

}  // namespace varok::gleam
