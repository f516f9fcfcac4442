/*
 * Chooses the animation an item or mark plays and tells when it has ended; the game waits on both
 * answers to change its state.
 */
#include "minigames/restore_places/RestorePlacesObj.h"

#include "minigames/restore_places/RestorePlaces.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/a3d/Animation.h"

namespace varok::restore_places {

RestorePlacesItem::RestorePlacesItem(RestorePlaces& owner) : RestorePlacesObj(owner) {
  m_drawer.set_animation(owner.animation("/item.a3d"));
  VAROK_EXPECT(m_drawer.animation());
}

bool RestorePlacesItem::item_finished() const {
  VAROK_EXPECT(m_drawer.animation() && !m_drawer.animation()->is_looped());
  return m_drawer.finished();
}

RestorePlacesUserMark::RestorePlacesUserMark(RestorePlaces& owner) : RestorePlacesObj(owner) {
  m_drawer.set_animation(owner.animation("/user_mark.a3d"));
  VAROK_EXPECT(m_drawer.animation());
}

// Swaps the placed mark's animation for its result and winds the time back, or the result would
// start where the old one stood.
void RestorePlacesUserMark::set_result(bool paired) {
  m_mark_state = 2;
  m_paired = paired;
  m_drawer.set_animation(m_owner.animation(paired ? "/user_mark_success.a3d" : "/user_mark_fail.a3d"));
  m_drawer.set_time(0);
  VAROK_EXPECT(m_drawer.animation());
}

// A placed mark is not finished, even if its first animation has ended.
bool RestorePlacesUserMark::mark_finished() const { return m_mark_state == 2 && m_drawer.finished(); }

}  // namespace varok::restore_places
