#pragma once
// The level editor's dialog as the program builds it in: a panel of the play field beside the
// editor's control, reached only as the dialog library "editor" through its entry names. Every
// field of the shared parameter area is a labelled edit row of the framework with its type and
// range beside it: Return hands the typed value over, written into the parameter area and carried
// into the place by the field's slot; a value of the wrong kind or outside the range is refused
// and its row marked. Yes-no fields step with Up and Down. Below the fields stand the lists, each
// a list box of the framework under its title: a press on a line sets that list's index or name
// and gives the list the keyboard, the wheel and the list's scroll bar scroll it, and Up and Down
// step its choice. Below them a button for each slot that is not a field's writer. It binds the
// record's last slot, through which the editor tells it of changes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Gui/editor/EditorLibrary.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/math/Rect.h"

namespace varok::gleam {
class EditRowList;
class ListBox;
}

namespace varok::game::gui {

class EditorPanel : public gleam::Control, public EditorDialogModule {
 public:
  // The panel's fields, in their order on the panel.
  enum Field : int {
    field_x,
    field_y,
    field_name,
    field_parent,
    field_shown,
    field_flag_a,
    field_flag_b,
    field_everpresent,
    field_number,
    field_place_id,
    field_quad_flag_a,
    field_quad_flag_b,
    field_tint,
    field_brightness,
    field_contrast,
    field_saturation,
    field_hue,
    field_alpha,
    field_angle,
    field_scale,
    field_third_scale,
    field_second_alpha,
    field_second_angle,
    field_second_scale,
    field_brush_size,
    field_dyn_object,
    field_dyn_state,
    field_data_name,
    field_data_state,
    field_data_reaction,
    field_data_action,
    field_count
  };

  // Where the panel stands: it follows the rectangle it is given every update (the editor's
  // control); none, it keeps the skin's place.
  EditorPanel(gleam::Control& parent, std::function<math::Rect2<int>()> anchor);
  ~EditorPanel() override;

  // The built-in library: a panel of the parent for the name "editor", none for any other. The
  // panel made is handed to `made` as well.
  static EditorDialogLoader loader(gleam::Control& parent, std::function<math::Rect2<int>()> anchor,
                                   std::function<void(EditorPanel*)> made = {});

  bool has_entry(const std::string& name) const override;
  void init_editor_dialog(EditorCallbacks* callbacks) override;
  void show_editor_dialog() override;
  void hide_editor_dialog() override;
  bool inited_editor_dialog() override;

  // The panel stands on the editor's control: shown while the dialog is shown and the control is.
  void follow_control(bool control_visible);
  // Whether the editor holds the level's places (edit mode is on); none: always. Without them
  // (F5 in play) the buttons and fields that work on the places, save them or open a level are
  // shown greyed and do nothing: the editor's places are then empty or stale.
  void set_editing(std::function<bool()> editing) { m_editing = std::move(editing); }
  bool editing() const { return !m_editing || m_editing(); }
  // The slot works on the editor's places, so only in edit mode.
  static bool needs_places(size_t slot);
  // Whether the panel is shown and the window point lies on it.
  bool covers(math::Point2<int> p) const;

  void on_update(float seconds) override;
  void on_draw(Gleam::Graphics& g) override;
  void on_left_down(int x, int y) override;

  // --- What a test or the mouse does ---
  // The fields; they exist with a skin only.
  gleam::EditRowList& rows() { return *m_rows; }
  bool has_rows() const { return m_rows != nullptr; }
  // The edit row of a field.
  int row_of(Field field) const;
  // The field's range or kind as its row shows it at the right.
  static const char* field_tag(Field field);
  // Hands the text to the field as Return in its row does; false when refused.
  bool commit_field(Field field, const std::u16string& text);
  // The buttons' rectangles in panel coordinates; empty for a slot without a button (the
  // fields' writers).
  math::Rect2<int> button_rect(size_t slot) const;
  // The list's place in panel coordinates: its title line, then its list box.
  math::Rect2<int> list_rect(size_t list) const;
  // The list box of a list; they exist with a skin only.
  gleam::ListBox* list_box(size_t list) const;
  size_t list_count() const;
  const char* list_title(size_t list) const;
  size_t list_size(size_t list) const;
  // The chosen line of the list, -1 when none.
  int chosen_line(size_t list) const;
  void press_button(size_t slot);
  void choose_line(size_t list, int line);
  // Notifications seen through the bound slot.
  int applied() const { return m_applied; }
  // The line under the fields: what the last look-up found, or why a button did nothing.
  const std::string& status() const { return m_status; }

 private:
  struct Layout;
  Layout layout() const;
  bool commit_row(int row, const std::u16string& text);
  bool apply(Field field, const std::string& text);
  std::string field_text(Field field) const;
  void refresh_fields();
  void set_status(std::string text);
  // The keyboard back to the play field once a value is taken, so that its keys work again.
  void release_keyboard();
  void data_command(size_t slot);
  // The list boxes where the layout puts them, and showing the lists and choices of the record.
  void place_lists();
  void sync_lists();
  // The list's choice one line on (step 1) or back (-1), scrolled into view.
  void step_line(size_t list, int step);

  EditorCallbacks* m_callbacks = nullptr;
  std::function<math::Rect2<int>()> m_anchor;
  std::function<bool()> m_editing;
  std::unique_ptr<gleam::EditRowList> m_rows;
  std::vector<int> m_row_field;
  std::vector<std::unique_ptr<gleam::ListBox>> m_lists;
  // The lines each list box shows, as the record gave them.
  std::vector<std::vector<std::string>> m_list_shown;
  // The chosen lines of the lists whose choice has no field of its own.
  std::vector<int> m_chosen;
  int m_applied = 0;
  bool m_stale = true;
  bool m_dialog_shown = false;
  bool m_control_visible = true;
  // The panel's own fields: the object data that slots 45 and 48 to 51 work on, its state, the
  // state's reaction and the action that slot 51 puts in.
  std::string m_data_name;
  int m_data_state = 0;
  int m_data_reaction = 0;
  int m_data_action = 0;
  std::string m_status;
};

}  // namespace varok::game::gui
