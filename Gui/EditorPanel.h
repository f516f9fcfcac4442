#pragma once
// The level editor's dialog as the program builds it in: a panel of the play field beside the
// editor's control, reached only as the dialog library "editor" through its entry names. It
// shows every field and list of the shared parameter area, lets a line of each list be chosen
// (which sets that list's index or name in the parameter area), and has a button per slot of
// the record. It binds the record's last slot, through which the editor tells it of changes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Gui/EditorLibrary.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/math/Rect.h"

namespace varok::game::gui {

class EditorPanel : public gleam::Control, public EditorDialogModule {
 public:
  // Where the panel stands: it follows the rectangle it is given every update (the editor's
  // control); none, it keeps the skin's place.
  EditorPanel(gleam::Control& parent, std::function<math::Rect2<int>()> anchor);
  ~EditorPanel() override;

  // The built-in library: a panel of the parent for the name "editor", none for any other.
  static EditorDialogLoader loader(gleam::Control& parent, std::function<math::Rect2<int>()> anchor);

  bool has_entry(const std::string& name) const override;
  void init_editor_dialog(EditorCallbacks* callbacks) override;
  void show_editor_dialog() override;
  void hide_editor_dialog() override;
  bool inited_editor_dialog() override;

  void on_update(float seconds) override;
  void on_draw(Gleam::Graphics& g) override;
  void on_left_down(int x, int y) override;

  // --- What a test or the mouse does ---
  // The buttons' and lists' rectangles in panel coordinates, in slot and list order.
  math::Rect2<int> button_rect(size_t slot) const;
  size_t list_count() const;
  const char* list_title(size_t list) const;
  size_t list_size(size_t list) const;
  // The chosen line of the list, -1 when none.
  int chosen_line(size_t list) const;
  void press_button(size_t slot);
  void choose_line(size_t list, int line);
  // Notifications seen through the bound slot.
  int applied() const { return m_applied; }

 private:
  struct Layout;
  EditorCallbacks* m_callbacks = nullptr;
  std::function<math::Rect2<int>()> m_anchor;
  std::vector<int> m_first_line;
  // The chosen lines of the lists whose choice has no field of its own.
  std::vector<int> m_chosen;
  int m_applied = 0;
};

}  // namespace varok::game::gui
