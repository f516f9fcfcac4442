#pragma once
// The base of every on-screen element of the application layer. A control owns one framework
// widget (its Control_Impl_), which puts it into the widget tree and forwards the widget's update,
// draw and mouse callbacks to the control. Input events of the screen system reach controls in two
// passes instead: accept_event, then process_event for those that accepted.
//
// A parent detaches its children when it goes, so a child that outlives its parent is left
// detached rather than pointing at freed memory.
#include <memory>
#include <string>

#include "framework/widgets/Widget.h"
#include "src/varok/VitalityInformer.h"
#include "src/varok/gleam/InputEvents.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class Graphics;
class MemoryImage;
}  // namespace Gleam

namespace varok::screens {
class Screen;
}

namespace varok::gleam {

class Control;
class ControlPropertyHolder;
class HeldControl;
class Tooltip;

class Control_Impl_ : public Gleam::Widget {
 public:
  Control_Impl_(Control& owner, std::string skin_path);
  ~Control_Impl_() override;

  void Update() override;
  void Draw(Gleam::Graphics* g) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseMove(int mouseX, int mouseY) override;
  void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;
  void MouseUp(int mouseX, int mouseY, int button, int clickCount) override;

  void accept_event(CaptureResult& result, const events::Event& event);
  void process_event(ProcessResult& result, const events::Event& event);
  void load_from_skin();

  Control& owner() const { return *m_owner; }

 private:
  friend class Control;
  Control* m_owner;
  std::string m_skin_path;
  Control* m_parent = nullptr;
  std::shared_ptr<Tooltip> m_tooltip;
  std::unique_ptr<Gleam::MemoryImage> m_hit_mask;
  // The holder reads and moves the control through this view; it goes after the holder.
  std::unique_ptr<HeldControl> m_held;
  std::unique_ptr<ControlPropertyHolder> m_property_holder;
  bool m_multi_instance = false;
};

class Control : public VitalityInformer {
 public:
  Control();
  explicit Control(const std::string& skin_path);
  Control(Control& parent, const std::string& skin_path);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control();

  // p in window coordinates.
  virtual bool contains_point(math::Point2<int> p) const;
  virtual std::shared_ptr<Tooltip> tooltip() const;
  virtual bool is_visually_editable() const { return false; }
  virtual void accept_event(CaptureResult& result, const events::Event& event);
  virtual void process_event(ProcessResult& result, const events::Event& event);
  virtual void on_update(float seconds);
  virtual void on_draw(Gleam::Graphics& g);
  virtual void on_child_added() {}
  virtual void correct_position(math::Point2<int>& /*point*/) {}
  virtual void on_position_changed();
  virtual void correct_dimensions(math::Dimensions2& /*size*/) {}
  virtual void on_dimensions_changed();
  virtual void on_visible_changed() {}
  virtual void on_enabled_changed() {}
  virtual void on_mouse_move(int /*x*/, int /*y*/) {}
  virtual void on_mouse_enter() {}
  virtual void on_mouse_leave() {}
  virtual void on_left_down(int /*x*/, int /*y*/) {}
  virtual void on_left_up(int /*x*/, int /*y*/) {}
  virtual void on_left_double_click(int /*x*/, int /*y*/) {}
  virtual void on_right_down(int /*x*/, int /*y*/) {}
  virtual void on_right_up(int /*x*/, int /*y*/) {}
  virtual void on_right_double_click(int /*x*/, int /*y*/) {}
  // The screen this control stands for in the widget tree (a screen's root control), or null;
  // the screen look-ups stop at such a control.
  virtual screens::Screen* represented_screen() const { return nullptr; }

  // A button pressed on this control or a control within it, and still held, stops taking the
  // mouse: it gets its release now, and later input goes wherever the mouse is.
  void end_capture();
  void add_child(Control& child);
  void remove_from_parent();
  Control* parent() const;

  math::Point2<int> position() const;
  math::Point2<int> absolute_position() const;
  math::Dimensions2 dimensions() const;
  void set_position(math::Point2<int> point);
  void set_dimensions(math::Dimensions2 size);

  void set_visible(bool visible);
  void hide() { set_visible(false); }
  bool is_visible() const;
  void set_enabled(bool enabled);
  void disable() { set_enabled(false); }
  bool is_enabled() const;
  void set_hand_cursor(bool on);
  void no_hand_cursor() { set_hand_cursor(false); }
  void set_mouse_blocked(bool blocked);
  void set_tooltip(std::shared_ptr<Tooltip> tooltip);
  // A copy of the image, drawn into a memory image of its size; null drops the mask.
  void set_hit_mask(Gleam::Image* image);
  void mark_dirty();

  Control_Impl_& impl() const { return *m_impl; }
  const std::string& skin_path() const;
  bool is_multi_instance() const;
  // The control's entry in the language property store: none without a skin path, for a
  // multi-instance control, or when no language store was registered at construction.
  ControlPropertyHolder* property_holder() const;

  // The control with its subtree into another context at (x, y), even where the tree would not
  // draw it now; nothing when the control is hidden.
  void draw_to(Gleam::Graphics& g, int x, int y);
  bool belongs_to_active_screen() const;

 private:
  std::unique_ptr<Control_Impl_> m_impl;
};

// The control that a widget carries, or null for a widget of the framework's own.
Control* control_of(Gleam::Widget* widget);

void center_in_parent(Control& control);
void apply_align(Control& control, const std::string& path);
void apply_align(Control& control);

}  // namespace varok::gleam
