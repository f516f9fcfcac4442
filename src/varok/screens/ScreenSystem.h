#pragma once
// A stack of screens whose changes are requests: push, modal push and pop queue a command that
// the next calculate carries out, before it updates the active screens from the bottom up. A
// modal push leaves the screen below active; a normal push deactivates it.
#include <cstddef>

namespace varok::screens {

class Screen;
struct ScreenSystem_Impl_;

class ScreenSystem {
 public:
  ScreenSystem();
  ScreenSystem(const ScreenSystem&) = delete;
  ScreenSystem& operator=(const ScreenSystem&) = delete;
  virtual ~ScreenSystem();

  virtual void before_push(Screen& /*screen*/) {}
  virtual void before_push_modal(Screen& /*screen*/) {}
  virtual void before_pop() {}
  virtual void on_pushed(Screen& /*screen*/) {}
  virtual void on_pushed_modal(Screen& /*screen*/) {}
  // The leaving entry is still the top; it may be null.
  virtual void on_popping() {}
  virtual void on_calculate() {}
  virtual void on_reserved() {}

  void push(Screen& screen);
  void push_modal(Screen& screen);
  void pop();
  void calculate();

  Screen* top_screen() const;
  bool contains(const Screen* screen) const;
  bool stack_empty() const;
  bool commands_empty() const;
  bool commands_pending() const { return m_commands_pending; }
  // Entries from the bottom, null for screens destroyed while stacked.
  std::size_t stack_size() const;
  Screen* entry(std::size_t index) const;

 protected:
  void push_screen(Screen& screen);
  void push_modal_screen(Screen& screen);
  void pop_screen();

 private:
  friend class Screen;
  // A screen going away: drop its queued pushes, queue its pop when it is the active top, then
  // null its entries.
  void forget(Screen& screen);

  ScreenSystem_Impl_* m_impl;
  bool m_commands_pending = false;
};

}  // namespace varok::screens
