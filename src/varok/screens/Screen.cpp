/*
 * Holds the state behind a screen's flags and its link to the stack system, which must outlive it
 * because the destructor calls back into it.
 */
#include "src/varok/screens/Screen.h"

#include "src/varok/screens/ScreenSystem.h"

namespace varok::screens {

struct Screen_Impl_ {
  Screen* owner;
  ScreenSystem* system;
  bool active = false;
  bool modal = false;
};

Screen::Screen(ScreenSystem& system) : m_impl(new Screen_Impl_{this, &system}) {}

Screen::~Screen() {
  // Has to precede the delete, since forget still reads the active flag through m_impl.
  m_impl->system->forget(*this);
  delete m_impl;
}

bool Screen::is_active() const { return m_impl->active; }
bool Screen::is_modal() const { return m_impl->modal; }
void Screen::set_modal(bool modal) { m_impl->modal = modal; }

void Screen::set_active(bool active) {
  if (m_impl->active == active) return;
  // Stored before the hook runs, so is_active already gives the new value inside it.
  m_impl->active = active;
  if (active)
    activate();
  else
    deactivate();
}

bool Screen::is_top() const { return m_impl->system->top_screen() == this; }
ScreenSystem& Screen::screen_system() const { return *m_impl->system; }

}  // namespace varok::screens
