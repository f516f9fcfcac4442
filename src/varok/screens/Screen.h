#pragma once
// Anything that can stand on a screen stack: an active flag, a modal flag and the hooks the stack
// calls as it changes. Every hook does nothing here.
namespace varok::screens {

class ScreenSystem;
struct Screen_Impl_;

class Screen {
 public:
  explicit Screen(ScreenSystem& system);
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  // A stacked screen leaves a null entry; when it was the active top, a pop is queued for it.
  virtual ~Screen();

  virtual void activate() {}
  virtual void deactivate() {}
  virtual void on_command_queued_nonmodal() {}
  virtual void on_activated() {}
  virtual void on_deactivated() {}
  virtual void on_command_queued() {}
  virtual void on_calculate() {}
  virtual void on_reserved() {}

  bool is_active() const;
  bool is_modal() const;
  void set_modal(bool modal);
  // Calls activate or deactivate when the flag changes.
  void set_active(bool active);
  bool is_top() const;
  ScreenSystem& screen_system() const;

 private:
  Screen_Impl_* m_impl;
};

}  // namespace varok::screens
