#pragma once
// One registry per kind of widget-backed control: the framework tells its listeners only a widget
// id, so each kind numbers its controls (from 1, never reusing a number) and one shared listener
// finds the control by that number. An event for a control that is gone finds nothing.
#include <map>

namespace varok::gleam::impl {

template <typename Control, typename Listener>
class WidgetRegistry {
 public:
  static WidgetRegistry& instance() {
    static WidgetRegistry registry;
    return registry;
  }

  int register_control(Control* control) {
    m_controls[++m_counter] = control;
    return m_counter;
  }
  void unregister(int id) { m_controls.erase(id); }
  Control* find(int id) const {
    auto it = m_controls.find(id);
    return it != m_controls.end() ? it->second : nullptr;
  }
  Listener* listener() { return &m_listener; }

 private:
  WidgetRegistry() = default;

  int m_counter = 0;
  std::map<int, Control*> m_controls;
  Listener m_listener;
};

}  // namespace varok::gleam::impl
