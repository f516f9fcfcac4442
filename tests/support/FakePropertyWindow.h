/*
 * Stands in for the property window at the level of library loading: the fixture hands a library
 * object to the gleam layer, and a load, an entry lookup and a call of that entry lead to one
 * window held inside the library. What the window is told becomes plain text, so a test compares
 * strings and their order afterwards. The library keeps its own logs of the names asked for and
 * counts entry calls and unloads. Its kind decides where the chain stops: at the load, at the
 * entry or at the window pointer.
 */
#pragma once
// A property window for tests: installed as the library "property_wnd" (or as a library that
// is missing, or one without the entry), it records every call the program makes, in order, and
// selects the groups it was last shown. The bridge is released when the fixture goes.
#include <memory>
#include <string>
#include <vector>

#include "src/varok/Properties.h"
#include "src/varok/PropertyManager.h"
#include "src/varok/gleam/PropertyWindow.h"
#include "src/varok/gleam/PropertyWndInterface.h"

namespace testing_support {

class RecordingPropertyWindow : public varok::prop_wnd::PropertyWndInterface {
 public:
  void set_callback(varok::prop_wnd::PropertyWndCallback* c) override {
    // The pointer is borrowed, and a test can call through it to act as the window's user. Null is
    // logged with its own text, which tells detaching from attaching.
    callback = c;
    calls.push_back(c != nullptr ? "set_callback" : "set_callback(none)");
  }
  void show_groups(const varok::prop_wnd::GroupList& groups, int x, int y) override {
    shown = groups;
    std::string call = "show_groups";
    // A group named "a" and a null one shown at 10, 20 give "show_groups a <null> at 10,20"; an
    // empty list gives "show_groups at 10,20".
    for (const auto& g : groups) call += " " + (g ? g->name() : std::string("<null>"));
    calls.push_back(call + " at " + std::to_string(x) + "," + std::to_string(y));
  }
  // Empty until groups are shown or a test fills the list itself; asking adds nothing to the
  // calls.
  varok::prop_wnd::GroupList selected_groups() override { return shown; }
  void show() override { calls.push_back("show"); }
  void hide() override { calls.push_back("hide"); }
  void property_changed(varok::properties::Property& p) override { calls.push_back("property_changed " + p.name()); }
  void group_added(varok::properties::Properties& g) override { calls.push_back("group_added " + g.name()); }
  void group_removed(varok::properties::Properties& g) override { calls.push_back("group_removed " + g.name()); }
  void holder_added(varok::properties::PropertyHolder& h) override {
    calls.push_back("holder_added " + h.object_name());
  }
  void holder_removed(varok::properties::PropertyHolder& h) override {
    calls.push_back("holder_removed " + h.object_name());
  }

  varok::prop_wnd::PropertyWndCallback* callback = nullptr;
  varok::prop_wnd::GroupList shown;
  std::vector<std::string> calls;
};

class FakePropertyWindowLibrary : public varok::gleam::PropertyWindowLibrary {
 public:
  enum class Kind { kWindow, kMissing, kNoEntry, kNoWindow };
  explicit FakePropertyWindowLibrary(Kind k = Kind::kWindow) : kind(k) {}

  bool load(const std::string& name) override {
    // Noted before the result is decided, so failed attempts are listed too.
    loads.push_back(name);
    return kind != Kind::kMissing;
  }
  Entry entry(const std::string& name) override {
    entries.push_back(name);
    if (kind == Kind::kNoEntry || name != "property_wnd_interface") return {};
    // The entry holds a bare pointer to this library and must not outlive it. The kind is read
    // again when the entry is called.
    return [this]() -> varok::prop_wnd::PropertyWndInterface* {
      ++entry_calls;
      return kind == Kind::kNoWindow ? nullptr : &window;
    };
  }
  void unload() override { ++unloads; }

  Kind kind;
  RecordingPropertyWindow window;
  std::vector<std::string> loads;
  std::vector<std::string> entries;
  int entry_calls = 0;
  int unloads = 0;
};

// Installs the library for the next bridge; the bridge and the library go with it.
class ScopedPropertyWindow {
 public:
  explicit ScopedPropertyWindow(FakePropertyWindowLibrary::Kind kind = FakePropertyWindowLibrary::Kind::kWindow)
      : library(std::make_shared<FakePropertyWindowLibrary>(kind)) {
    // A bridge left from before goes first, so the next one is made from this library.
    varok::gleam::release_property_window();
    varok::gleam::set_property_window_library(library);
  }
  ~ScopedPropertyWindow() {
    // The member still shares the library here, so the window outlives the bridge's release.
    varok::gleam::release_property_window();
    varok::gleam::set_property_window_library(nullptr);
  }
  ScopedPropertyWindow(const ScopedPropertyWindow&) = delete;
  ScopedPropertyWindow& operator=(const ScopedPropertyWindow&) = delete;

  RecordingPropertyWindow& window() { return library->window; }

  std::shared_ptr<FakePropertyWindowLibrary> library;
};

}  // namespace testing_support
