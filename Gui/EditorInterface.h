#pragma once
// Stands in for the level editor's interface, of which the place renderers ask only its option
// flag and its selected place; the editor itself is not part of the program yet.
namespace varok::game::logic {
class Place;
}

namespace varok::game::gui {

class EditorInterface {
 public:
  virtual ~EditorInterface() = default;
  // Places whose present flag is clear show only while it is set.
  virtual bool option_flag() const = 0;
  // Null while none is selected.
  virtual const logic::Place* selected_place() const = 0;
  // The scene's renderers of lower planes (as unsigned numbers) are not drawn while it edits.
  virtual uint32_t first_shown_plane() const { return 0; }
};

}  // namespace varok::game::gui
