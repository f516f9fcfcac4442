/*
 * Connects the framework's widget tree to the application's controls. Control_Impl_ receives the
 * framework's callbacks and passes them to its owner's virtual hooks, while Control keeps its
 * position, size and flags in that widget rather than in copies of its own. The setters act and
 * call their change hook only when something really changes, and the default position and size
 * hooks report to the property holder if there is one. Parentage is kept twice, in the widget tree
 * and in m_parent, so children must be linked and unlinked through add_child and
 * remove_from_parent.
 */
#include "src/varok/gleam/Control.h"

#include <algorithm>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/HeldViews.h"
#include "src/varok/gleam/RectanglePropertyHolder.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Tooltip.h"
#include "src/varok/screens/Screen.h"

namespace varok::gleam {

// --- The widget ---

Control_Impl_::Control_Impl_(Control& owner, std::string skin_path)
    : m_owner(&owner), m_skin_path(std::move(skin_path)) {}

// Defined here because the header only forward-declares types that its unique_ptr members have to
// delete.
Control_Impl_::~Control_Impl_() = default;

// A disabled control still gets the framework's update but no on_update. Without application
// access a frame counts as 10 ms, so the hook receives 0.01 seconds.
void Control_Impl_::Update() {
  ProfileBlock profile("Control_Impl_::Update()");
  Gleam::Widget::Update();
  if (m_owner->is_enabled()) {
    const AppAccess* app = find_app_access();
    const int frame_ms = app != nullptr ? app->frame_time_ms() : 10;
    m_owner->on_update(static_cast<float>(frame_ms) / 1000.0f);
  }
}

void Control_Impl_::Draw(Gleam::Graphics* g) {
  ProfileBlock profile("Control_Impl_::Draw()");
  m_owner->on_draw(*g);
}

void Control_Impl_::MouseEnter() {
  Gleam::Widget::MouseEnter();
  m_owner->on_mouse_enter();
}

void Control_Impl_::MouseLeave() {
  Gleam::Widget::MouseLeave();
  m_owner->on_mouse_leave();
}

void Control_Impl_::MouseMove(int mouseX, int mouseY) {
  Gleam::Widget::MouseMove(mouseX, mouseY);
  m_owner->on_mouse_move(mouseX, mouseY);
}

// The framework's own handling runs first. A press with a click count of 2 calls only the
// double-click hook, not the down hook as well, and higher counts call neither.
void Control_Impl_::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
  Gleam::Widget::MouseDown(mouseX, mouseY, button, clickCount);
  if (button == 0 && clickCount == 1) m_owner->on_left_down(mouseX, mouseY);
  if (button == 0 && clickCount == 2) m_owner->on_left_double_click(mouseX, mouseY);
  if (button == 1 && clickCount == 1) m_owner->on_right_down(mouseX, mouseY);
  if (button == 1 && clickCount == 2) m_owner->on_right_double_click(mouseX, mouseY);
}

// A release with a click count of 2 calls no hook, so an override must not count on an up for a
// double click.
void Control_Impl_::MouseUp(int mouseX, int mouseY, int button, int clickCount) {
  Gleam::Widget::MouseUp(mouseX, mouseY, button, clickCount);
  if (button == 0 && clickCount == 1) m_owner->on_left_up(mouseX, mouseY);
  if (button == 1 && clickCount == 1) m_owner->on_right_up(mouseX, mouseY);
}

void Control_Impl_::accept_event(CaptureResult& result, const events::Event& event) {
  m_owner->accept_event(result, event);
}

void Control_Impl_::process_event(ProcessResult& result, const events::Event& event) {
  m_owner->process_event(result, event);
}

// Runs inside Control's constructors, so the hooks that the setters call are Control's own
// versions; overrides in derived classes are not reached yet. The position and size are set before
// a property holder exists, so the skin's values are not reported to it as changes.
void Control_Impl_::load_from_skin() {
  if (m_skin_path.empty()) return;
  SkinAccess& skin = skin_access();
  m_owner->set_position(skin.position(m_skin_path));
  m_owner->set_dimensions(skin.dimensions(m_skin_path));
  m_multi_instance = skin.bool_value(m_skin_path, "multi_instances", false);
  if (m_multi_instance) return;
  // Without a language store there is nothing to register with, and the control keeps its skin
  // rectangle.
  if (lang_property_manager() == nullptr) return;
  m_held = std::make_unique<HeldControlView>(*m_owner);
  m_property_holder = std::make_unique<ControlPropertyHolder>(*m_held, m_skin_path);
  // A stored rectangle reaches the control through the updaters at once.
  m_property_holder->register_rectangle();
}

// --- The control ---

Control::Control() : m_impl(std::make_unique<Control_Impl_>(*this, std::string())) {}

// Loading waits for the constructor body because it calls back into the control's setters, which
// need m_impl to be in place.
Control::Control(const std::string& skin_path) : m_impl(std::make_unique<Control_Impl_>(*this, skin_path)) {
  m_impl->load_from_skin();
}

// The parent's on_child_added runs here before the constructor of any derived class has started,
// so that hook must treat the child as a plain Control.
Control::Control(Control& parent, const std::string& skin_path)
    : m_impl(std::make_unique<Control_Impl_>(*this, skin_path)) {
  m_impl->load_from_skin();
  parent.add_child(*this);
}

Control::~Control() {
  // Children are not owned, but they must not keep a pointer to this control once it is gone.
  const std::vector<Gleam::Widget*> children(m_impl->children.begin(), m_impl->children.end());
  // The loop walks a copy because remove_from_parent takes widgets out of m_impl->children.
  // Widgets that carry no control are passed over.
  for (Gleam::Widget* widget : children) {
    Control* child = control_of(widget);
    if (child != nullptr && child->m_impl->m_parent == this) child->remove_from_parent();
  }
  // Must come before m_impl is released, since both the parent link and the widget to remove are
  // found through it.
  remove_from_parent();
  // The widget leaves whatever container still holds it (a widget manager, as a rule).
  m_impl.reset();
}

// The right and bottom edges are outside: at origin (10, 20) with size 100 by 50, x runs from 10
// to 109 and y from 20 to 69. With a hit mask, the mask's pixel under the point decides as well.
bool Control::contains_point(math::Point2<int> p) const {
  const math::Point2<int> origin = absolute_position();
  const math::Dimensions2 size = dimensions();
  if (p.x < origin.x || p.y < origin.y || p.x >= origin.x + size.width || p.y >= origin.y + size.height) return false;
  Gleam::MemoryImage* mask = m_impl->m_hit_mask.get();
  if (mask == nullptr) return true;
  const int mx = p.x - origin.x;
  const int my = p.y - origin.y;
  // The mask has the size of its image, not of the control; the part of a larger control beyond it
  // is never hit, and the index below stays within the mask.
  if (mx >= mask->width || my >= mask->height) return false;
  const uint32_t pixel = mask->GetBits()[static_cast<size_t>(my) * static_cast<size_t>(mask->width) +
                                        static_cast<size_t>(mx)];
  // True when any bit of the pixel's top byte is set: 0x01000000 is a hit, 0x00FFFFFF is not.
  return pixel > 0xFFFFFFu;
}

std::shared_ptr<Tooltip> Control::tooltip() const { return m_impl->m_tooltip; }

// An override that does not call this version leaves the property holder unaware of the move.
void Control::on_position_changed() {
  if (m_impl->m_property_holder) m_impl->m_property_holder->position_changed();
}

void Control::on_dimensions_changed() {
  if (m_impl->m_property_holder) m_impl->m_property_holder->dimensions_changed();
}

void Control::accept_event(CaptureResult& result, const events::Event& /*event*/) { result.set(false); }
void Control::process_event(ProcessResult& result, const events::Event& /*event*/) { result.set(false); }
void Control::on_update(float /*seconds*/) {}
void Control::on_draw(Gleam::Graphics& /*g*/) {}

// Walks up from the widget last pressed, so a press on a descendant counts too. If this control is
// not on that path, the capture belongs to something else and is left alone.
void Control::end_capture() {
  Gleam::WidgetManager* manager = m_impl->manager;
  if (manager == nullptr) return;
  for (const Gleam::WidgetContainer* at = manager->lastDownWidget; at != nullptr; at = at->parent)
    if (at == m_impl.get()) return manager->ReleaseCapturedButtons();
}

// Detaching first keeps a control under one parent at a time. The hook runs last, when both links
// are already in place.
void Control::add_child(Control& child) {
  child.remove_from_parent();
  m_impl->AddWidget(child.m_impl.get());
  child.m_impl->m_parent = this;
  on_child_added();
}

// Does nothing for a control that was not attached through add_child, such as one placed directly
// in a widget manager.
void Control::remove_from_parent() {
  Control* parent = m_impl->m_parent;
  if (parent == nullptr) return;
  parent->m_impl->RemoveWidget(m_impl.get());
  m_impl->m_parent = nullptr;
}

Control* Control::parent() const { return m_impl->m_parent; }

math::Point2<int> Control::position() const { return {m_impl->x, m_impl->y}; }

math::Point2<int> Control::absolute_position() const {
  const Gleam::Point p = m_impl->GetManagerPosition();
  return {p.x, p.y};
}

math::Dimensions2 Control::dimensions() const { return {m_impl->width, m_impl->height}; }

// The second comparison catches a correction that leads back to the current place: if
// correct_position keeps x at 0 or more, moving from (0, 0) to (-5, 0) neither moves the widget
// nor calls the hook.
void Control::set_position(math::Point2<int> point) {
  if (point == position()) return;
  correct_position(point);
  if (point == position()) return;
  m_impl->Move(point.x, point.y);
  on_position_changed();
}

// Negative sides become 0 before the comparison, but what correct_dimensions makes of the size is
// used as it is.
void Control::set_dimensions(math::Dimensions2 size) {
  size.width = std::max(size.width, 0);
  size.height = std::max(size.height, 0);
  if (size == dimensions()) return;
  correct_dimensions(size);
  if (size == dimensions()) return;
  m_impl->Resize(m_impl->x, m_impl->y, size.width, size.height);
  on_dimensions_changed();
}

void Control::set_visible(bool visible) {
  if (m_impl->visible == visible) return;
  m_impl->SetVisible(visible);
  on_visible_changed();
}

// Reads this widget's own flag without looking at its parents.
bool Control::is_visible() const { return m_impl->visible; }

void Control::set_enabled(bool enabled) {
  if (is_enabled() == enabled) return;
  m_impl->SetDisabled(!enabled);
  on_enabled_changed();
}

bool Control::is_enabled() const { return !m_impl->disabled; }

void Control::set_hand_cursor(bool on) { m_impl->ShowHandCursor(on); }

// Either way the whole modifier is replaced, so other flags set in it do not survive the call.
void Control::set_mouse_blocked(bool blocked) {
  if (blocked)
    m_impl->flagModifier = Gleam::WidgetFlagModifier{0, Gleam::WidgetFlagMouse};
  else
    m_impl->flagModifier = Gleam::WidgetFlagModifier{Gleam::WidgetFlagMouse, 0};
}

void Control::set_tooltip(std::shared_ptr<Tooltip> tooltip) { m_impl->m_tooltip = std::move(tooltip); }

void Control::set_hit_mask(Gleam::Image* image) {
  if (image == nullptr) {
    m_impl->m_hit_mask.reset();
    return;
  }
  auto mask = std::make_unique<Gleam::MemoryImage>();
  mask->CreateBlank(image->width, image->height);
  // contains_point reads these pixels, so the image must be drawn onto a cleared surface.
  mask->ClearAll();
  Gleam::Graphics g(mask.get());
  g.DrawImage(image, 0, 0);
  m_impl->m_hit_mask = std::move(mask);
}

void Control::mark_dirty() { m_impl->MarkChildDirty(m_impl.get()); }

const std::string& Control::skin_path() const { return m_impl->m_skin_path; }
bool Control::is_multi_instance() const { return m_impl->m_multi_instance; }
ControlPropertyHolder* Control::property_holder() const { return m_impl->m_property_holder.get(); }

// Borrows the widget's flag modifier and the context's translation and stretch mode, then puts
// them back after drawing; a new exit between these steps would have to restore them too.
void Control::draw_to(Gleam::Graphics& g, int x, int y) {
  if (!is_visible()) return;
  const AppAccess* app = find_app_access();
  Gleam::WidgetManager* manager = m_impl->manager;
  // A control outside any widget tree takes its flag masks from the application's manager, if
  // there is one.
  if (manager == nullptr && app != nullptr) manager = app->widget_manager();
  Gleam::WidgetFlagMasks masks = manager != nullptr ? manager->GetTopFlagMasks() : Gleam::WidgetFlagMasks{};
  const Gleam::WidgetFlagModifier saved_modifier = m_impl->flagModifier;
  m_impl->flagModifier.addFlags |= Gleam::WidgetFlagDraw;
  m_impl->flagModifier.removeFlags &= ~Gleam::WidgetFlagDraw;
  const bool saved_nearest = g.GetNearestStretch();
  const float saved_x = g.translateX;
  const float saved_y = g.translateY;
  // The translation is replaced, not added to, so x and y count from the target's own origin.
  g.translateX = static_cast<float>(x);
  g.translateY = static_cast<float>(y);
  m_impl->DrawAll(masks, &g);
  g.translateX = saved_x;
  g.translateY = saved_y;
  g.SetNearestStretch(saved_nearest);
  m_impl->flagModifier = saved_modifier;
}

// Climbs from the control itself, and the nearest control that represents a screen gives the
// answer. Containers that are not widgets, or carry no control, are stepped over; with no screen
// on the way the result is false.
bool Control::belongs_to_active_screen() const {
  for (Gleam::WidgetContainer* node = m_impl.get(); node != nullptr; node = node->parent) {
    Control* control = control_of(dynamic_cast<Gleam::Widget*>(node));
    if (control == nullptr) continue;
    if (screens::Screen* screen = control->represented_screen()) return screen->is_top();
  }
  return false;
}

Control* control_of(Gleam::Widget* widget) {
  auto* impl = dynamic_cast<Control_Impl_*>(widget);
  return impl != nullptr ? &impl->owner() : nullptr;
}

// Halves are cut toward zero: a width of 301 in a parent of 800 gives x = 249. A control larger
// than its parent gets a negative position.
void center_in_parent(Control& control) {
  Control* parent = control.parent();
  if (parent == nullptr) return;
  const math::Dimensions2 outer = parent->dimensions();
  const math::Dimensions2 inner = control.dimensions();
  control.set_position({(outer.width - inner.width) / 2, (outer.height - inner.height) / 2});
}

// Starts from the skin's position, not the current one, so repeated calls do not add up. With a
// skin x of 200 and a width of 51, "center" gives 175 and "right" gives 149; other values keep
// 200. Since the width is read now, call it again after a resize.
void apply_align(Control& control, const std::string& path) {
  SkinAccess& skin = skin_access();
  if (!skin.value_exist(path, "align") || !skin.value_exist(path, "position")) return;
  const std::string align = skin.string(path, "align", "");
  math::Point2<int> p = skin.position(path);
  if (align == "center")
    p.x -= control.dimensions().width / 2;
  else if (align == "right")
    p.x -= control.dimensions().width;
  control.set_position(p);
}

void apply_align(Control& control) { apply_align(control, control.skin_path()); }

}  // namespace varok::gleam
