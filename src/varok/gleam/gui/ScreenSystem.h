#pragma once
// The screen stack bound to the framework: the control of every pushed basic screen enters the
// widget manager and leaves it when the screen is popped. Window messages become input events
// that are offered to every enabled, visible control in two passes (deeper and upper controls
// first): all that accept are then asked to process, and the first that consumes is recorded in
// the event. Mouse hover shows tooltips as the widget manager's transient popup.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "src/varok/VitalityInformer.h"
#include "src/varok/gleam/InputEvents.h"
#include "src/varok/math/Vector.h"
#include "src/varok/screens/ScreenSystem.h"

namespace Gleam {
class WidgetManager;
class Widget;
}  // namespace Gleam

namespace varok::gleam {

class Control;
class Tooltip;

class ScreenSystem : public screens::ScreenSystem {
 public:
  explicit ScreenSystem(Gleam::WidgetManager& widget_manager);
  ~ScreenSystem() override;

  void on_pushed(screens::Screen& screen) override;
  void on_pushed_modal(screens::Screen& screen) override;
  void on_popping() override;

  // Dropped while screen commands are queued: input that arrives during a screen change is lost.
  void translate_message(uint32_t message, uint32_t wparam, uint32_t lparam);
  void dispatch_event(events::Event& event);

  Input& input() { return m_input; }
  Gleam::WidgetManager& widget_manager() const { return m_widget_manager; }
  int modal_count() const { return m_modal_count; }
  // The select button pressed in the window and not let go yet (a drag, or a click under way).
  bool select_held() const { return m_select_held; }
  // The event being dispatched, or null.
  events::Event* current_event() const { return m_current_event; }
  std::shared_ptr<Tooltip> shown_tooltip() const { return m_tooltip; }

  int cursor() const;
  void set_cursor(int type);
  // False remembers the cursor and hides it (type 11); true sets the remembered one again.
  void hide_cursor(bool restore);
  void switch_screen_mode(bool windowed, bool accelerated);
  void set_custom_cursors(bool enabled);
  bool acceleration_3d_available() const;

 private:
  void attach(screens::Screen& screen, bool modal);
  using Candidates = std::vector<std::pair<Control*, VitalityHandle>>;
  void collect(Control& control, const events::Event& event, Candidates& candidates);
  math::Point2<int> map_point(uint32_t lparam) const;
  void hide_tooltip_if_left(math::Point2<int> point);
  void on_hover(uint32_t lparam);
  std::shared_ptr<Tooltip> find_tooltip(math::Point2<int> point) const;
  void place_tooltip(Tooltip& tooltip, math::Point2<int> point);

  Gleam::WidgetManager& m_widget_manager;
  Input m_input;
  Candidates m_candidates;
  events::Event* m_current_event = nullptr;
  int m_remembered_cursor = 0;
  int m_modal_count = 0;
  bool m_select_held = false;
  // Counts every push and pop; the count at the last select press tells its release whether the
  // screens changed under the held button.
  uint32_t m_screen_changes = 0;
  uint32_t m_screen_changes_at_press = 0;
  std::shared_ptr<Tooltip> m_tooltip;
};

}  // namespace varok::gleam
