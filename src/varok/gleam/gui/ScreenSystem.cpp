#include "src/varok/gleam/gui/ScreenSystem.h"

#include <algorithm>

#include "framework/widgets/WidgetManager.h"
#include "platform/WinMessages.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/gleam/Tooltip.h"
#include "src/varok/gleam/gui/BasicScreen.h"

namespace varok::gleam {

namespace {
constexpr int kNoSystemCursor = 11;
constexpr uint32_t kRepeatBit = 1u << 30;

int signed_low(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
int signed_high(uint32_t word) { return static_cast<int16_t>((word >> 16) & 0xFFFF); }
}  // namespace

ScreenSystem::ScreenSystem(Gleam::WidgetManager& widget_manager) : m_widget_manager(widget_manager) {}

ScreenSystem::~ScreenSystem() {
  if (m_tooltip && m_widget_manager.transientPopup == &m_tooltip->impl()) m_widget_manager.RemoveTransientPopup();
}

void ScreenSystem::attach(screens::Screen& screen, bool modal) {
  auto* basic = dynamic_cast<BasicScreen*>(&screen);
  if (basic == nullptr) return;
  ++m_screen_changes;
  basic->attach_auxiliary_controls();
  m_widget_manager.AddWidget(&basic->control().impl());
  if (modal) ++m_modal_count;
  basic->start_push_effect();
}

void ScreenSystem::on_pushed(screens::Screen& screen) { attach(screen, false); }
void ScreenSystem::on_pushed_modal(screens::Screen& screen) { attach(screen, true); }

void ScreenSystem::on_popping() {
  auto* basic = dynamic_cast<BasicScreen*>(top_screen());
  if (basic == nullptr) return;
  ++m_screen_changes;
  m_widget_manager.RemoveWidget(&basic->control().impl());
  basic->detach_auxiliary_controls();
  if (basic->is_modal()) --m_modal_count;
  basic->on_popped();
}

math::Point2<int> ScreenSystem::map_point(uint32_t lparam) const {
  int x = signed_low(lparam);
  int y = signed_high(lparam);
  m_widget_manager.MapWindowToApp(x, y);
  return {x, y};
}

void ScreenSystem::translate_message(uint32_t message, uint32_t wparam, uint32_t lparam) {
  // Kept also while events are dropped: a release lost with them would leave the button held.
  if (message == platform::WM_LBUTTONDOWN || message == platform::WM_LBUTTONDBLCLK) {
    m_select_held = true;
    m_screen_changes_at_press = m_screen_changes;
  }
  if (message == platform::WM_LBUTTONUP) m_select_held = false;
  if (!commands_empty()) {
    // The event is lost, but a key let go must not stay held: whoever asks which keys are down (a
    // mini-game) would see it held until it was pressed again.
    if (message == platform::WM_KEYUP || message == platform::WM_SYSKEYUP) m_input.set_key(static_cast<int>(wparam), false);
    return;
  }
  const bool repeat = (lparam & kRepeatBit) != 0;
  switch (message) {
    case platform::WM_MOUSEMOVE: {
      const math::Point2<int> point = map_point(lparam);
      hide_tooltip_if_left(point);
      const math::Point2<int> delta = point - m_input.position();
      m_input.set_position(point);
      PositionEvent event(m_input, delta);
      dispatch_event(event);
      return;
    }
    case platform::WM_NCMOUSEMOVE:
      hide_tooltip_if_left(map_point(lparam));
      return;
    case platform::WM_LBUTTONDOWN: {
      SelectPressEvent event(m_input);
      dispatch_event(event);
      return;
    }
    case platform::WM_LBUTTONUP: {
      SelectReleaseEvent event(m_input, m_screen_changes != m_screen_changes_at_press);
      dispatch_event(event);
      return;
    }
    case platform::WM_LBUTTONDBLCLK: {
      {
        SelectPressEvent press(m_input);
        dispatch_event(press);
      }
      OpenEvent_ open(m_input);
      dispatch_event(open);
      return;
    }
    case platform::WM_RBUTTONDOWN: {
      ContextPressEvent event(m_input);
      dispatch_event(event);
      return;
    }
    case platform::WM_RBUTTONUP: {
      ContextReleaseEvent event(m_input);
      dispatch_event(event);
      return;
    }
    case platform::WM_RBUTTONDBLCLK: {
      {
        ContextPressEvent press(m_input);
        dispatch_event(press);
      }
      ContextOpenEvent open(m_input);
      dispatch_event(open);
      return;
    }
    case platform::WM_MBUTTONDOWN: {
      MiddlePressEvent event(m_input);
      dispatch_event(event);
      return;
    }
    case platform::WM_MBUTTONUP: {
      MiddleReleaseEvent event(m_input);
      dispatch_event(event);
      return;
    }
    case platform::WM_MOUSEWHEEL: {
      WheelEvent event(m_input, signed_high(wparam));
      dispatch_event(event);
      return;
    }
    case platform::WM_KEYDOWN:
    case platform::WM_SYSKEYDOWN: {
      const int key = static_cast<int>(wparam);
      {
        KeyPressEvent event(m_input, key, repeat);
        dispatch_event(event);
      }
      // Only now: a handler of a first press still sees the key up.
      m_input.set_key(key, true);
      return;
    }
    case platform::WM_KEYUP:
    case platform::WM_SYSKEYUP: {
      const int key = static_cast<int>(wparam);
      {
        KeyReleaseEvent event(m_input, key);
        dispatch_event(event);
      }
      m_input.set_key(key, false);
      return;
    }
    case platform::WM_CHAR:
    case platform::WM_SYSCHAR: {
      CharEvent event(m_input, static_cast<uint8_t>(wparam & 0xFF), repeat);
      dispatch_event(event);
      return;
    }
    case platform::WM_MOUSEHOVER:
      on_hover(lparam);
      return;
    default:
      return;
  }
}

void ScreenSystem::collect(Control& control, const events::Event& event, Candidates& candidates) {
  if (!control.is_enabled() || !control.is_visible()) return;
  const auto& children = control.impl().children;
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (Control* child = control_of(*it)) collect(*child, event, candidates);
  CaptureResult result;
  control.accept_event(result, event);
  if (result.get()) candidates.emplace_back(&control, VitalityHandle(control));
}

void ScreenSystem::dispatch_event(events::Event& event) {
  if (!commands_empty()) return;
  events::Event* outer = m_current_event;
  m_current_event = &event;
  // The pooled list is taken for this dispatch, so that a handler that dispatches again gets a
  // list of its own.
  Candidates candidates;
  candidates.swap(m_candidates);
  candidates.clear();
  const auto& top_level = m_widget_manager.children;
  for (auto it = top_level.rbegin(); it != top_level.rend(); ++it) {
    Control* control = control_of(*it);
    if (control == nullptr) continue;
    collect(*control, event, candidates);
    // The top screen takes every event, even while its input is switched off (a map waiting for
    // its level): nothing of a screen beneath it may answer a click aimed at it.
    const screens::Screen* screen = control->represented_screen();
    if (screen != nullptr && screen->is_top() && (!control->is_enabled() || !control->is_visible())) break;
  }
  event.set_processed(nullptr);
  for (auto& [control, vitality] : candidates) {
    if (!vitality.alive()) continue;
    ProcessResult result;
    control->process_event(result, event);
    if (result.get() && event.processed() == nullptr) event.set_processed(control);
  }
  candidates.clear();
  m_candidates.swap(candidates);
  m_current_event = outer;
}

// --- Tooltips ---

void ScreenSystem::hide_tooltip_if_left(math::Point2<int> point) {
  if (!m_tooltip || m_tooltip->contains_point(point)) return;
  m_tooltip.reset();
  m_widget_manager.RemoveTransientPopup();
}

void ScreenSystem::on_hover(uint32_t lparam) {
  if (m_tooltip && m_widget_manager.transientPopup == nullptr) m_tooltip.reset();
  const math::Point2<int> point = map_point(lparam);
  if (m_tooltip && m_tooltip->contains_point(point)) return;
  std::shared_ptr<Tooltip> found = find_tooltip(point);
  if (found) {
    m_tooltip = found;
    m_widget_manager.RemoveTransientPopup();
    m_widget_manager.SetTransientPopup(&found->impl());
    place_tooltip(*found, point);
  } else {
    m_tooltip.reset();
    m_widget_manager.RemoveTransientPopup();
  }
}

namespace {
std::shared_ptr<Tooltip> search(Control& control, math::Point2<int> point) {
  if (!control.is_enabled() || !control.is_visible() || !control.contains_point(point)) return {};
  const auto& children = control.impl().children;
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (Control* child = control_of(*it))
      if (std::shared_ptr<Tooltip> found = search(*child, point)) return found;
  return control.tooltip();
}
}  // namespace

std::shared_ptr<Tooltip> ScreenSystem::find_tooltip(math::Point2<int> point) const {
  const auto& top_level = m_widget_manager.children;
  for (auto it = top_level.rbegin(); it != top_level.rend(); ++it) {
    Control* control = control_of(*it);
    if (control == nullptr) continue;
    if (std::shared_ptr<Tooltip> found = search(*control, point)) return found;
    if (control->represented_screen() != nullptr) break;
  }
  return {};
}

void ScreenSystem::place_tooltip(Tooltip& tooltip, math::Point2<int> point) {
  const AppAccess* app = find_app_access();
  const int app_width = app != nullptr ? app->size().width : m_widget_manager.width;
  const math::Dimensions2 size = tooltip.dimensions();
  int x = point.x - size.width / 2;
  if (x < 0) x = 0;
  if (x + size.width > app_width) x = app_width - size.width;
  int y = point.y - (size.height - 2);
  if (y < 0) y = 0;
  const math::Point2<int> offset = tooltip.offset();
  tooltip.set_position({x - offset.x, y - offset.y});
}

// --- Application wrappers ---

int ScreenSystem::cursor() const { return app_access().cursor_type(); }

void ScreenSystem::set_cursor(int type) {
  AppAccess* app = find_app_access();
  if (app != nullptr && app->cursor_type() != type) app->set_cursor_type(type);
}

void ScreenSystem::hide_cursor(bool restore) {
  if (restore) {
    set_cursor(m_remembered_cursor);
    return;
  }
  m_remembered_cursor = cursor();
  set_cursor(kNoSystemCursor);
}

void ScreenSystem::switch_screen_mode(bool windowed, bool accelerated) {
  app_access().switch_screen_mode(windowed, accelerated);
}

void ScreenSystem::set_custom_cursors(bool enabled) { app_access().enable_custom_cursors(enabled); }

bool ScreenSystem::acceleration_3d_available() const { return app_access().is_3d_supported(); }

}  // namespace varok::gleam
