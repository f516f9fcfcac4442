#pragma once
// What the scene's renderers ask of the level editor over the play field, kept apart from the
// editor itself so that renderers (and their tests) need nothing else of it.
#include <cstdint>

namespace varok::game::logic {
class Place;
}

namespace varok::game::gui {

class PlaceEditorView {
 public:
  virtual ~PlaceEditorView() = default;
  // Places whose present flag is clear show only while it is set.
  virtual bool option_flag() const = 0;
  // Null while none is selected.
  virtual const logic::Place* selected_place() const = 0;
  // The scene's renderers of lower planes (as unsigned numbers) are not drawn while it edits.
  virtual uint32_t first_shown_plane() const { return 0; }
};

}  // namespace varok::game::gui
