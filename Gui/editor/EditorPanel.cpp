/*
 * Shows a panel of fields, list boxes and buttons that all work on one EditorCallbacks record,
 * handed over by init_editor_dialog. A typed value passes through commit_row to apply, which
 * checks it, writes it into the record and invokes the slot that carries it on; a list line goes
 * through choose_line, a button through press_button. These paths set m_stale instead of rewriting
 * the fields, and on_update later reads the record back through refresh_fields and sync_lists.
 * Layout computes the rectangles on demand, so drawing and presses agree. Without a skin there are
 * no fields or boxes, yet commit_field and choose_line still work.
 */
#include "Gui/editor/EditorPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "Gui/editor/EditorCallbacks.h"
#include "Gui/editor/EditorInterface.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/media/ImageLib.h"
#include "logic/ObjAction.h"
#include "logic/ObjData.h"
#include "platform/FileChooser.h"
#include "src/varok/Bounded.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/EditBox.h"
#include "src/varok/gleam/gui/EditRowList.h"
#include "src/varok/gleam/gui/ListBox.h"
#include "src/varok/gleam/gui/Skin.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/WinMessages.h"

namespace varok::game::gui {

namespace {

// Also the stem of the rows' and the font's skin paths; the lists' path below repeats it in full
// and has to be changed with it.
constexpr const char* kPanelSkinPath = "menu/editor-dialog";
constexpr int kMargin = 4;
// One line's height in pixels, shared by list titles, list items, the status line and the buttons'
// spacing, so a change here moves the whole layout under the fields.
constexpr int kLine = 12;
// Whole lines in each list box, inside the box's margins of 4 above and below.
constexpr int kListLines = 4;
// 4 lines of 12 and the two margins of 4 make 56.
constexpr int kListBoxHeight = kListLines * kLine + 8;
// The look of every list box; the layout places and sizes them.
constexpr const char* kListSkinPath = "menu/editor-dialog/list";
constexpr int kListColumns = 2;
constexpr int kButtonColumns = 3;
// The status line's start when a button or field needs edit mode; it goes once edit mode is on.
constexpr const char* kNeedsEditMode = "F4 first: ";

// The values index kListTitles, m_lists, m_list_shown and m_chosen, and their order is the order
// on the panel. list_count_ has to stay last, since it sizes those tables.
enum PanelList : size_t {
  list_levels,
  list_objects,
  list_static_objects,
  list_dyn_objects,
  list_presentation_groups,
  list_presentations,
  list_shadows,
  list_lights,
  list_places,
  list_count_
};

// In the order of PanelList. A title left out would be a null pointer, from which on_draw would
// build a string.
constexpr const char* kListTitles[list_count_] = {"levels", "objects", "static objects", "dynamic objects",
                                                  "presentation groups", "presentations", "shadows", "lights",
                                                  "places"};

std::string pair_text(const std::pair<std::string, std::string>& p) { return p.first + " / " + p.second; }

// The lines of one list as text, built anew from the record on each call. Line n always stands for
// entry n of the record's vector, and choose_line relies on this when it uses the line number as
// an index; sorting or filtering here would choose the wrong entry.
std::vector<std::string> list_lines(const EditorCallbacks& c, size_t list) {
  std::vector<std::string> lines;
  switch (list) {
    case list_levels:
      return c.level_names;
    case list_objects:
      for (const auto& p : c.obj_list) lines.push_back(pair_text(p));
      return lines;
    case list_static_objects:
      for (const auto& p : c.static_obj_list) lines.push_back(pair_text(p));
      return lines;
    case list_dyn_objects:
      // An object "door" with 3 states reads "door (3)". The count is the same number that bounds
      // the "dyn state" field in apply.
      for (const auto& [name, states] : c.dyn_obj_list) lines.push_back(name + " (" + std::to_string(states) + ")");
      return lines;
    case list_presentation_groups:
      return c.presentation_groups;
    case list_presentations:
      return c.presentation_list;
    case list_shadows:
      return c.shadow_list;
    case list_lights:
      return c.light_list;
    case list_places:
      for (const auto& [id, name] : c.place_list) lines.push_back(std::to_string(id) + " " + name);
      return lines;
    default:
      return lines;
  }
}



// A list of the panel: a press on a line takes the keyboard, so that the wheel scrolls the list
// and Up and Down step its choice.
class PanelListBox : public gleam::ListBox {
 public:
  // The step function gets -1 for Up and 1 for Down; what a step means is left to the panel's
  // step_line.
  PanelListBox(Gleam::WidgetContainer& host, std::function<void(int)> step)
      : gleam::ListBox(host, kListSkinPath), m_step(std::move(step)) {
    wantsFocus = true;
    // The panel's line, so that the boxes show whole lines; the page is counted in it anew.
    itemHeight = kLine;
    Resize(x, y, width, height);
  }

  // Up and Down are taken here and not passed on, so the base class cannot act on them a second
  // time; other keys keep its behaviour.
  void KeyDown(int key) override {
    if (key == static_cast<int>(platform::VK_UP))
      m_step(-1);
    else if (key == static_cast<int>(platform::VK_DOWN))
      m_step(1);
    else
      gleam::ListBox::KeyDown(key);
  }

 private:
  std::function<void(int)> m_step;
};

// The list scrolled just as far as needed to show the line.
void scroll_to_line(gleam::ListBox& box, int line) {
  // A negative line means nothing is chosen, and a box may have no scrollbar; in both cases the
  // list stays where it is.
  if (line < 0 || box.scrollbar == nullptr) return;
  const int first = static_cast<int>(box.scrollPosition);
  // At least one line counts as shown. With a page of 0 the second branch below would scroll to
  // line + 1, past the very line wanted.
  const int shown = std::max(1, static_cast<int>(box.pageSize));
  if (line < first)
    box.scrollbar->SetValue(line);
  else if (line >= first + shown)
    box.scrollbar->SetValue(line - shown + 1);
}

// How apply reads a typed text and which hint field_tag gives. The kinds text and choice get no
// check of their own there; where their value has to exist, the field's own case looks it up.
enum class Kind { real, integer, yes_no, text, choice };

// One field's label, kind and range. For an integer, a high that is not above low means there is
// no fixed range: the hint says "index" and the limit is checked where the value is used.
struct FieldRule {
  const char* label;
  Kind kind;
  double low;
  double high;
};

// Ranges: a place within the scenes' reach; the recolouring values as far as they still give a
// picture (0 changes nothing, alpha scales by 1 + alpha, the hue turns once per 2); angles one
// turn either way in radians; scales from a hundredth to a hundredfold.
constexpr double kTurn = 6.2832;
// Indexed by EditorPanel::Field, so the rows have to keep the order of that enumeration; an entry
// put in the wrong place would give a field another one's label, kind and range.
constexpr FieldRule kFields[EditorPanel::field_count] = {
    {"x", Kind::real, -4096, 4096},
    {"y", Kind::real, -4096, 4096},
    {"light file", Kind::text, 0, 0},
    {"parent", Kind::text, 0, 0},
    {"placed", Kind::yes_no, 0, 1},
    {"light on", Kind::yes_no, 0, 1},
    {"task contour", Kind::yes_no, 0, 1},
    {"everpresent", Kind::yes_no, 0, 1},
    {"prize index", Kind::integer, -1, 9999},
    {"place id", Kind::integer, -1, 2147483647.0},
    {"mirror x", Kind::yes_no, 0, 1},
    {"mirror y", Kind::yes_no, 0, 1},
    {"tint", Kind::yes_no, 0, 1},
    {"brightness", Kind::real, -10, 10},
    {"contrast", Kind::real, -10, 10},
    {"saturation", Kind::real, -10, 10},
    {"hue", Kind::real, -2, 2},
    {"alpha", Kind::real, -1, 1},
    {"angle", Kind::real, -kTurn, kTurn},
    {"scale", Kind::real, 0.01, 100},
    {"light scale", Kind::real, 0.01, 100},
    {"shadow alpha", Kind::real, -1, 1},
    {"shadow angle", Kind::real, -kTurn, kTurn},
    {"shadow scale", Kind::real, 0.01, 100},
    {"brush size", Kind::real, 0, EditorInterface::kMaxBrushSize},
    {"dyn object", Kind::choice, 0, 0},
    {"dyn state", Kind::integer, 0, 0},
    {"object data", Kind::text, 0, 0},
    {"state", Kind::integer, 0, 0},
    {"reaction", Kind::integer, 0, 0},
    {"action", Kind::choice, 0, logic::obj_actions_count - 1},
};

// Headings before the fields that open a group.
struct Heading {
  // The heading's row goes directly above this field's row.
  EditorPanel::Field before;
  const char* text;
};
// The constructor looks through the whole table for each field, so a heading is placed by its
// field and not by its position here.
constexpr Heading kHeadings[] = {{EditorPanel::field_x, "place"},
                                 {EditorPanel::field_quad_flag_a, "picture, light and shadow"},
                                 {EditorPanel::field_brush_size, "mask brush, drawing order"},
                                 {EditorPanel::field_data_name, "object data, its states and reactions"}};

// The slots a field's Return invokes: every writer has its field and no button of its own.
bool is_writer(size_t slot) { return (slot >= 17 && slot <= 24) || (slot >= 28 && slot <= 41); }
// Slot 6 does nothing and slot 15 only reads the flag that slot 14's button turns over.
bool has_button(size_t slot) { return slot < editor_slot_count - 1 && !is_writer(slot) && slot != 6 && slot != 15; }

// The fields down to the second quad's scale write into the selected place (or choose it).
bool field_needs_places(EditorPanel::Field field) { return field < EditorPanel::field_brush_size; }

// The slots that have a button, in ascending order. The position in this vector is the button's
// place in the grid, and button_rect, on_left_down and on_draw all take it from here. As slot 6
// has no button, slot 7 stands at place 6, which is column 0 of row 2.
std::vector<size_t> button_slots() {
  std::vector<size_t> slots;
  for (size_t slot = 0; slot < editor_slot_count; ++slot)
    if (has_button(slot)) slots.push_back(slot);
  return slots;
}

std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Takes blanks and tabs off both ends; a text of nothing else becomes empty. The second search
// cannot fail, as the first has already found a character to keep.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Accepts "1" and "0", with blanks around them allowed. Anything else, an empty text included,
// gives no value, which apply treats as a refusal and not as "no".
std::optional<bool> yes_no(const std::string& text) {
  const std::string t = trimmed(text);
  if (t == "1") return true;
  if (t == "0") return false;
  return std::nullopt;
}

}  // namespace

// Where lists and buttons lie, in the panel's own coordinates, worked out from two numbers.
// Nothing is cached, so a change of width or of the fields' height takes effect with the next
// layout() call.
struct EditorPanel::Layout {
  int width;
  int lists_top;
  // Columns share what the margins leave: a width of 212 gives (212 - 4 * 3) / 2 = 100 for each
  // list. Pixels lost in the division stay free at the right edge.
  int list_width() const { return (width - kMargin * (kListColumns + 1)) / kListColumns; }
  // The title line, the box and the margin under it.
  static int list_height() { return kLine + kListBoxHeight + kMargin; }
  // The rectangle of title and box together, without the margin under them. At width 212, list 3
  // is in column 1 of row 1: its left is 4 + 104 = 108 and its top is lists_top + 72, with a
  // height of 68.
  math::Rect2<int> list(size_t k) const {
    const int column = static_cast<int>(k % kListColumns);
    const int row = static_cast<int>(k / kListColumns);
    const int left = kMargin + column * (list_width() + kMargin);
    const int top = lists_top + row * list_height();
    return {left, top, left + list_width(), top + list_height() - kMargin};
  }
  // The division rounds up so that a half-filled last row still counts: 9 lists in 2 columns take
  // (9 + 1) / 2 = 5 rows, and the buttons start 5 * 72 + 4 = 364 under lists_top.
  int buttons_top() const {
    const int rows = (static_cast<int>(list_count_) + kListColumns - 1) / kListColumns;
    return lists_top + rows * list_height() + kMargin;
  }
  // The button at place k of the buttons, in slot order.
  math::Rect2<int> button(size_t k) const {
    const int w = (width - kMargin * (kButtonColumns + 1)) / kButtonColumns;
    const int column = static_cast<int>(k % kButtonColumns);
    const int row = static_cast<int>(k / kButtonColumns);
    const int left = kMargin + column * (w + kMargin);
    const int top = buttons_top() + row * kLine;
    // One pixel less than the line leaves a gap between rows; a press on that gap hits no button.
    return {left, top, left + w, top + kLine - 1};
  }
};

// lists_top leaves room for the status line with a margin on either side, 20 under the fields in
// all. on_draw finds the status line again by subtracting kLine and kMargin from lists_top, so
// both places have to change together.
EditorPanel::Layout EditorPanel::layout() const {
  // The status line under the fields, then the lists; without the skin's rows, under the margin.
  const int fields_bottom = m_rows ? m_rows->GetRect().y + m_rows->GetRect().height : kMargin;
  return Layout{static_cast<int>(dimensions().width), fields_bottom + kMargin + kLine + kMargin};
}

// The panel is a child of parent, and anchor, which may be empty, tells on_update where to put it.
// The row table m_row_field is filled even without a skin, because commit_field finds its field
// through row_of.
EditorPanel::EditorPanel(gleam::Control& parent, std::function<math::Rect2<int>()> anchor)
    : gleam::Control(parent, kPanelSkinPath),
      m_anchor(std::move(anchor)),
      m_list_shown(list_count_),
      m_chosen(list_count_, -1) {
  // The fields' and the lists' look is the skin's; a program without one (a test's) has buttons
  // only, and chooses lines through choose_line.
  if (gleam::skin_exists()) {
    m_rows = std::make_unique<gleam::EditRowList>(impl(), std::string(kPanelSkinPath) + "/rows");
    for (size_t list = 0; list < list_count_; ++list) {
      auto box = std::make_unique<PanelListBox>(impl(), [this, list](int step) { step_line(list, step); });
      box->set_on_click([this, list](int line) { choose_line(list, line); });
      m_lists.push_back(std::move(box));
    }
    // Gives the boxes their first rectangles; on_update repeats this whenever the fields' height
    // or the panel's width has changed.
    place_lists();
  }
  std::vector<gleam::EditRowList::Row> rows;
  // rows and m_row_field grow in step, one entry each per row, with -1 for a heading. The heading
  // "place" stands before the x field, so that field's row comes one later than its heading;
  // commit_row and row_of depend on the two staying parallel.
  for (int f = 0; f < field_count; ++f) {
    for (const Heading& h : kHeadings) {
      if (h.before != f) continue;
      rows.push_back({to_wide(h.text), {}, {}, true, false, {}});
      m_row_field.push_back(-1);
    }
    gleam::EditRowList::Row row{to_wide(kFields[f].label), {}, to_wide(field_tag(static_cast<Field>(f))), false, false, {}};
    // The "dyn object" row gets no choices here: they depend on the level, and refresh_fields
    // supplies them.
    if (kFields[f].kind == Kind::yes_no) row.choices = {u"0", u"1"};
    // One choice for each action id in ascending order, in the same wording that apply turns back
    // into an id.
    if (f == field_data_action)
      for (int id = 0; id < logic::obj_actions_count; ++id) row.choices.push_back(to_wide(logic::obj_action_id_to_text(id)));
    rows.push_back(std::move(row));
    m_row_field.push_back(f);
  }
  if (m_rows) {
    m_rows->set_rows(std::move(rows));
    m_rows->set_on_commit([this](int row, const std::u16string& text) { return commit_row(row, text); });
  }
  // The panel starts hidden and waits for show_editor_dialog.
  hide();
}

// The hook set by init_editor_dialog captures this panel, so it is taken out of the record before
// the panel goes. The record therefore has to outlive the panel, or be replaced by a null one
// through init_editor_dialog first.
EditorPanel::~EditorPanel() {
  if (m_callbacks != nullptr) m_callbacks->editor_apply_params = nullptr;
  // The child widgets go here, while the control that hosts them and the members their callbacks
  // use still exist.
  m_lists.clear();
  m_rows.reset();
}

// The returned loader keeps a reference to parent, which has to outlive both the loader and the
// panels it makes; anchor and made are copied. Each call for "editor" makes a new panel owned by
// the caller, while made receives a plain pointer that is valid as long as that owner keeps the
// panel. Other names give null, which means no library.
EditorDialogLoader EditorPanel::loader(gleam::Control& parent, std::function<math::Rect2<int>()> anchor,
                                       std::function<void(EditorPanel*)> made) {
  return [&parent, anchor, made](const std::string& name) -> std::unique_ptr<EditorDialogModule> {
    if (name != "editor") return nullptr;
    auto panel = std::make_unique<EditorPanel>(parent, anchor);
    if (made) made(panel.get());
    return panel;
  };
}

// Four of the names match the calls of EditorDialogModule; "editor_dialog" is answered as present
// too, though the interface has no call for it.
bool EditorPanel::has_entry(const std::string& name) const {
  return name == "init_editor_dialog" || name == "show_editor_dialog" || name == "hide_editor_dialog" ||
         name == "inited_editor_dialog" || name == "editor_dialog";
}

// Keeps a plain pointer to the record, without owning it. Null leaves the panel with nothing to
// work on: lists count as empty, presses and typed values are ignored, and inited_editor_dialog
// answers false.
void EditorPanel::init_editor_dialog(EditorCallbacks* callbacks) {
  m_callbacks = callbacks;
  if (m_callbacks == nullptr) return;
  // The hook notes that the record changed and leaves the reading to the next on_update, so
  // several calls in a row cost one refresh.
  m_callbacks->editor_apply_params = [this] {
    ++m_applied;
    m_stale = true;
    mark_dirty();
  };
  refresh_fields();
  sync_lists();
}

// Shown here means wanted: if the control is hidden at the moment, the panel stays invisible until
// follow_control reports it visible. The update with 0 seconds brings fields, lists and position
// up to date before the first drawing.
void EditorPanel::show_editor_dialog() {
  m_dialog_shown = true;
  set_visible(m_control_visible);
  on_update(0);
}

// Clearing the flag keeps follow_control from bringing the panel back. The keyboard is given up as
// well, so that keys do not go on into a field nobody can see.
void EditorPanel::hide_editor_dialog() {
  m_dialog_shown = false;
  release_keyboard();
  hide();
}

bool EditorPanel::inited_editor_dialog() { return m_callbacks != nullptr; }

// The control's visibility is remembered even while the dialog is not shown, because
// show_editor_dialog uses it later. A shown dialog disappears and returns together with the
// control.
void EditorPanel::follow_control(bool control_visible) {
  m_control_visible = control_visible;
  if (!m_dialog_shown) return;
  if (!control_visible) release_keyboard();
  set_visible(control_visible);
  if (control_visible) on_update(0);
}

// Takes a point in the coordinates of absolute_position. The right and bottom edges do not belong
// to the panel: at x 100 with a width of 212 it covers 100 to 311. A hidden panel covers nothing.
bool EditorPanel::covers(math::Point2<int> p) const {
  if (!is_visible()) return false;
  const math::Point2<int> at = absolute_position();
  const math::Dimensions2 size = dimensions();
  return p.x >= at.x && p.y >= at.y && p.x < at.x + static_cast<int>(size.width) &&
         p.y < at.y + static_cast<int>(size.height);
}

// Brings the panel up to date in a fixed order: the fields first, then the boxes' places, which
// hang under the fields, then the boxes' lines and choices, and last the panel's own position.
void EditorPanel::on_update(float seconds) {
  gleam::Control::on_update(seconds);
  // The prefix tells this hint from other messages, which stay until something replaces them.
  if (m_status.rfind(kNeedsEditMode, 0) == 0 && editing()) set_status({});
  if (m_stale) refresh_fields();
  place_lists();
  // The record's lists change with the level, the places and the object data: what is shown
  // follows them while it can be seen.
  if (is_visible()) sync_lists();
  if (!m_anchor) return;
  const math::Rect2<int> at = m_anchor();
  const math::Point2<int> now = position();
  // Just the anchor's top left corner counts, and the panel is moved when that corner has really
  // changed.
  if (now.x != at.left || now.y != at.top) set_position({at.left, at.top});
}

// --- The fields ---

bool EditorPanel::needs_places(size_t slot) {
  // Tells which slots work on the editor's places: press_button refuses them outside edit mode and
  // on_draw shows them as unbound. The writers are included through the default branch.
  switch (slot) {
    case 0:   // open a level: its places are taken into the editor
    case 10:  // save the level: the markup takes the editor's places
    case 11:
    case 12:  // imports add places
    case 13:
    case 16:
    case 25:
    case 26:
    case 27:
    case 42:
    case 43:
    case 44:
      return true;
    default:
      return is_writer(slot);
  }
}

// The hint shown beside a field, such as "-4096..4096" for x or "index" for a state. The texts are
// built once, on the first call, and are not changed afterwards, so the returned pointers stay
// valid; a field out of range gives an empty text.
const char* EditorPanel::field_tag(Field field) {
  static const std::vector<std::string> tags = [] {
    std::vector<std::string> all;
    for (const FieldRule& f : kFields) {
      switch (f.kind) {
        case Kind::real:
        case Kind::integer:
          all.push_back(f.high > f.low ? number_text(f.low) + ".." + number_text(f.high) : "index");
          break;
        case Kind::yes_no:
          all.push_back("0 / 1");
          break;
        case Kind::text:
          all.push_back("text");
          break;
        case Kind::choice:
          all.push_back("Up, Down");
          break;
      }
    }
    return all;
  }();
  // The id's range would read "-1..2.14748e+09" in the %g form, so a short word stands in its
  // place.
  if (field == field_place_id) return "id";
  return field >= 0 && field < field_count ? tags[static_cast<size_t>(field)].c_str() : "";
}

// The row of a field, counting the headings above it, or -1 if it has none.
int EditorPanel::row_of(Field field) const {
  for (size_t row = 0; row < m_row_field.size(); ++row)
    if (m_row_field[row] == field) return static_cast<int>(row);
  return -1;
}

// The text a field shows for its current value, the reverse of what apply reads. It uses the
// record without a check, so callers have to make sure that there is one.
std::string EditorPanel::field_text(Field field) const {
  const EditorCallbacks& c = *m_callbacks;
  const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
  switch (field) {
    case field_x: return number_text(c.place_x);
    case field_y: return number_text(c.place_y);
    case field_name: return c.params_name;
    case field_parent: return c.parent_name;
    case field_shown: return flag(c.params_flag);
    case field_flag_a: return flag(c.place_flag_a);
    case field_flag_b: return flag(c.place_flag_b);
    case field_everpresent: return flag(c.obj_everpresent);
    case field_number: return std::to_string(c.place_number);
    case field_place_id: return std::to_string(c.selected_place_id);
    case field_quad_flag_a: return flag(c.quad_flag_a);
    case field_quad_flag_b: return flag(c.quad_flag_b);
    case field_tint: return flag(c.quad_colour_flag);
    case field_brightness:
    case field_contrast:
    case field_saturation:
    case field_hue:
    // The distance from field_brightness is the index: saturation is 2. This needs the five
    // enumerators to stay consecutive and in the order of the fixed indices in apply.
    case field_alpha: return number_text(c.quad_values[field - field_brightness]);
    case field_angle: return number_text(c.quad_angle);
    case field_scale: return number_text(c.quad_scale);
    case field_third_scale: return number_text(c.third_quad_scale);
    case field_second_alpha: return number_text(c.second_quad_value);
    case field_second_angle: return number_text(c.second_quad_angle);
    case field_second_scale: return number_text(c.second_quad_scale);
    case field_brush_size: return number_text(c.brush_size);
    case field_dyn_object: return c.dyn_obj_name;
    case field_dyn_state: return std::to_string(c.dyn_state_index);
    // The four object-data fields live in the panel itself, not in the record; data_command uses
    // them when a button is pressed.
    case field_data_name: return m_data_name;
    case field_data_state: return std::to_string(m_data_state);
    case field_data_reaction: return std::to_string(m_data_reaction);
    case field_data_action: return logic::obj_action_id_to_text(m_data_action);
    default: return {};
  }
}

// Copies the record's values into the rows. The flag is cleared first, even when there is no
// record or no rows, so on_update does not come back here until something sets it again.
void EditorPanel::refresh_fields() {
  m_stale = false;
  if (m_callbacks == nullptr || !m_rows) return;
  // The dynamic objects to step through are the level's.
  std::vector<std::u16string> dyn_names;
  for (const auto& [name, states] : m_callbacks->dyn_obj_list) dyn_names.push_back(to_wide(name));
  for (size_t row = 0; row < m_row_field.size(); ++row) {
    const int f = m_row_field[row];
    // Headings have no value to show.
    if (f < 0) continue;
    const int index = static_cast<int>(row);
    m_rows->set_text(index, to_wide(field_text(static_cast<Field>(f))));
    // A refused row keeps its mark while the designer is still in its field; once the field
    // shows the parameter's own value again the mark goes.
    const gleam::EditBox* field = m_rows->field_of(index);
    if (m_rows->row(index).marked && (field == nullptr || !field->hasFocus)) m_rows->set_marked(index, false);
  }
  const int dyn_row = row_of(field_dyn_object);
  // The choices are compared first, so that the whole row list is set anew when the level's
  // dynamic objects have changed and not on every refresh.
  if (dyn_row >= 0 && m_rows->row(dyn_row).choices != dyn_names) {
    // The rows are the panel's own: only the one whose choices changed is given them anew.
    std::vector<gleam::EditRowList::Row> rows;
    for (int i = 0; i < m_rows->row_count(); ++i) rows.push_back(m_rows->row(i));
    rows[static_cast<size_t>(dyn_row)].choices = dyn_names;
    // Replacing the rows could lose the place the designer scrolled to, so the first visible row
    // is noted and restored.
    const int first = m_rows->first_row();
    m_rows->set_rows(std::move(rows));
    m_rows->scroll_to(first);
  }
  mark_dirty();
}

// Reached from the row list when a typed text is committed. Headings and rows out of range are
// refused. An accepted value gives up the keyboard; after a refusal the focus is left alone, so
// the text can be corrected.
bool EditorPanel::commit_row(int row, const std::u16string& text) {
  if (row < 0 || static_cast<size_t>(row) >= m_row_field.size() || m_row_field[static_cast<size_t>(row)] < 0)
    return false;
  const bool taken = apply(static_cast<Field>(m_row_field[static_cast<size_t>(row)]), to_narrow(text));
  if (taken) release_keyboard();
  return taken;
}

// Sets a field from code by the same path as typing. With rows, the outcome is read from the mark
// that the row list leaves on a refused row; without them the text goes straight to apply and its
// answer is returned.
bool EditorPanel::commit_field(Field field, const std::u16string& text) {
  const int row = row_of(field);
  if (row < 0) return false;
  if (!m_rows) return apply(field, to_narrow(text));
  m_rows->commit(row, text);
  return !m_rows->row(row).marked;
}

// A typed value: refused (false, nothing written) when it is not of the field's kind or lies
// outside its range; else written into the parameter area and carried into the place by the
// field's writer. A writer that cannot take it (an angle or scale the picture refuses) reads the
// value it kept back, and the field is refused too.
bool EditorPanel::apply(Field field, const std::string& text) {
  if (m_callbacks == nullptr || field < 0 || field >= field_count) return false;
  // The message starts with kNeedsEditMode, by which on_update recognises and removes it once edit
  // mode is on.
  if (field_needs_places(field) && !editing()) {
    set_status(kNeedsEditMode + std::string("a place's fields need edit mode"));
    return false;
  }
  EditorCallbacks& c = *m_callbacks;
  const FieldRule& rule = kFields[field];
  // An unset slot is skipped without counting as a refusal: the value is then written into the
  // record and nothing carries it further.
  const auto call = [](const auto& slot_function) {
    if (slot_function) slot_function();
  };
  std::optional<float> real;
  std::optional<int32_t> integer;
  std::optional<bool> flag;
  switch (rule.kind) {
    case Kind::real:
      real = parse_number<float>(text);
      if (!real || !Range<double>{rule.low, rule.high}.contains(*real)) return false;
      break;
    case Kind::integer:
      integer = parse_number<int32_t>(text);
      // The second test refuses any text with a point or an exponent, so "2.0" and "1e3" are not
      // taken as integers, whatever the number parser makes of them.
      if (!integer || trimmed(text).find_first_of(".eE") != std::string::npos) return false;
      // States and reactions have no fixed range here: the "dyn state" case checks its value
      // against the chosen object, and the object-data cases refuse negative values.
      if (rule.high > rule.low && !Range<double>{rule.low, rule.high}.contains(*integer)) return false;
      break;
    case Kind::yes_no:
      flag = yes_no(text);
      if (!flag) return false;
      break;
    case Kind::text:
    case Kind::choice:
      break;
  }
  // A writer whose place refuses the value reads back what the place kept.
  const auto kept = [](float asked, float now) { return asked == now; };
  // In the cases with a writer the record is written first and the slot invoked afterwards,
  // because the slots take no arguments and find the value in the record.
  switch (field) {
    case field_x: c.place_x = *real; call(c.editor_set_pos); break;
    case field_y: c.place_y = *real; call(c.editor_set_pos); break;
    case field_name: c.params_name = text; call(c.editor_set_params_name); break;
    case field_parent: {
      const std::string asked = trimmed(text);
      c.parent_name = asked;
      call(c.editor_set_parent);
      // Set before the refusal below can return, so that the fields are read from the record again
      // in either case.
      m_stale = true;
      // An unknown name is emptied by the writer: the parent stays as it was.
      if (c.parent_name != asked) return false;
      break;
    }
    case field_shown: c.params_flag = *flag; call(c.editor_set_params_flag); break;
    case field_flag_a: c.place_flag_a = *flag; call(c.editor_set_place_flag_a); break;
    case field_flag_b: c.place_flag_b = *flag; call(c.editor_set_place_flag_b); break;
    case field_everpresent: c.obj_everpresent = *flag; call(c.editor_set_everpresent); break;
    case field_number: c.place_number = *integer; call(c.editor_set_place_number); break;
    case field_place_id: c.selected_place_id = *integer; call(c.editor_select_place_by_id); break;
    case field_quad_flag_a: c.quad_flag_a = *flag; call(c.editor_set_quad_flag_a); break;
    case field_quad_flag_b: c.quad_flag_b = *flag; call(c.editor_set_quad_flag_b); break;
    case field_tint: c.quad_colour_flag = *flag; call(c.editor_set_quad_colour_flag); break;
    case field_brightness: c.quad_values[0] = *real; call(c.editor_set_quad_value_0); break;
    case field_contrast: c.quad_values[1] = *real; call(c.editor_set_quad_value_1); break;
    case field_saturation: c.quad_values[2] = *real; call(c.editor_set_quad_value_2); break;
    case field_hue: c.quad_values[3] = *real; call(c.editor_set_quad_value_3); break;
    case field_alpha: c.quad_values[4] = *real; call(c.editor_set_quad_value_4); break;
    // If 0.5 was typed and the writer put 0.25 back into the record, the two differ and the field
    // is refused. An exact comparison is right here, since an accepted value is the very one just
    // stored.
    case field_angle: c.quad_angle = *real; call(c.editor_set_quad_angle); if (!kept(*real, c.quad_angle)) return false; break;
    case field_scale: c.quad_scale = *real; call(c.editor_set_quad_scale); if (!kept(*real, c.quad_scale)) return false; break;
    case field_third_scale:
      c.third_quad_scale = *real;
      call(c.editor_set_third_scale);
      if (!kept(*real, c.third_quad_scale)) return false;
      break;
    case field_second_alpha: c.second_quad_value = *real; call(c.editor_set_second_value); break;
    case field_second_angle:
      c.second_quad_angle = *real;
      call(c.editor_set_second_angle);
      if (!kept(*real, c.second_quad_angle)) return false;
      break;
    case field_second_scale:
      c.second_quad_scale = *real;
      call(c.editor_set_second_scale);
      if (!kept(*real, c.second_quad_scale)) return false;
      break;
    // No slot is invoked; the size is simply left in the record.
    case field_brush_size: c.brush_size = *real; break;
    case field_dyn_object: {
      const std::string name = trimmed(text);
      const auto found = std::find_if(c.dyn_obj_list.begin(), c.dyn_obj_list.end(),
                                      [&name](const auto& entry) { return entry.first == name; });
      // Only a name from the level's own list is taken, compared exactly after trimming.
      if (found == c.dyn_obj_list.end()) return false;
      c.dyn_obj_name = name;
      // The old state number may not exist in the new object, so the choice starts again at its
      // first state.
      c.dyn_state_index = 0;
      m_stale = true;
      break;
    }
    case field_dyn_state: {
      // A state of the dynamic object chosen.
      const auto found = std::find_if(c.dyn_obj_list.begin(), c.dyn_obj_list.end(),
                                      [&c](const auto& entry) { return entry.first == c.dyn_obj_name; });
      // An object with 3 states takes 0 to 2. With no known object chosen, every state is refused.
      if (found == c.dyn_obj_list.end() || *integer < 0 || *integer >= found->second) return false;
      c.dyn_state_index = *integer;
      break;
    }
    // Any name is accepted, even an empty one; whether such object data exists shows when a button
    // asks for it.
    case field_data_name: m_data_name = trimmed(text); break;
    case field_data_state:
      // The upper limit depends on the object data named at the time of use, so data_command
      // checks it. Negative values have to be stopped here, because that check looks at the upper
      // end alone. The reaction below follows the same rule.
      if (*integer < 0) return false;
      m_data_state = *integer;
      break;
    case field_data_reaction:
      if (*integer < 0) return false;
      m_data_reaction = *integer;
      break;
    case field_data_action: {
      const int id = logic::obj_action_id_from_text(trimmed(text));
      if (id < 0 || id >= logic::obj_actions_count) return false;
      m_data_action = id;
      break;
    }
    default: return false;
  }
  // The other fields show the parameter area again, as the writer left it.
  m_stale = true;
  mark_dirty();
  return true;
}

// The text stays in the status line until the next call; on_update clears just the hint about edit
// mode.
void EditorPanel::set_status(std::string text) {
  m_status = std::move(text);
  mark_dirty();
}

// Takes the focus away if it is in one of the panel's fields or lists, and leaves it alone if it
// is elsewhere in the program. Without an application or a focused widget there is nothing to do.
void EditorPanel::release_keyboard() {
  const gleam::AppAccess* app = gleam::find_app_access();
  Gleam::WidgetManager* widgets = app != nullptr ? app->widget_manager() : nullptr;
  if (widgets == nullptr || widgets->focusWidget == nullptr) return;
  // A field being typed in, or a list the wheel and Up and Down would go on moving.
  const auto ours = [this](const Gleam::WidgetContainer* w) {
    if (m_rows && w == m_rows.get()) return true;
    return std::any_of(m_lists.begin(), m_lists.end(), [w](const auto& box) { return w == box.get(); });
  };
  // The focus may lie on a child, such as the edit box inside the row list, so the search climbs
  // through the parents until it meets one of the panel's own widgets.
  for (const Gleam::WidgetContainer* w = widgets->focusWidget; w != nullptr; w = w->parent)
    if (ours(w)) {
      widgets->SetFocus(nullptr);
      return;
    }
}

// --- The lists and buttons ---

math::Rect2<int> EditorPanel::button_rect(size_t slot) const {
  const std::vector<size_t> slots = button_slots();
  // The position among the slots that have buttons, not the slot number, is the place in the grid.
  // A slot without a button gives an empty rectangle.
  const auto found = std::find(slots.begin(), slots.end(), slot);
  if (found == slots.end()) return {};
  return layout().button(static_cast<size_t>(found - slots.begin()));
}

// Title and box together; the box itself starts one line lower.
math::Rect2<int> EditorPanel::list_rect(size_t list) const {
  return list < list_count_ ? layout().list(list) : math::Rect2<int>{};
}

// Null for a list out of range, and for every list when there is no skin, as no boxes are made
// then.
gleam::ListBox* EditorPanel::list_box(size_t list) const {
  return list < m_lists.size() ? m_lists[list].get() : nullptr;
}

void EditorPanel::place_lists() {
  // Each box takes its list's rectangle less the title line that on_draw paints: 68 - 12 leaves
  // the 56 of kListBoxHeight. Resize is called when something differs, as this runs on every
  // update.
  const Layout at = layout();
  for (size_t list = 0; list < m_lists.size(); ++list) {
    gleam::ListBox& box = *m_lists[list];
    const math::Rect2<int> r = at.list(list);
    const int top = r.top + kLine;
    if (box.x != r.left || box.y != top || box.width != r.right - r.left || box.height != r.bottom - top)
      box.Resize(r.left, top, r.right - r.left, r.bottom - top);
  }
}

// Brings the boxes in line with the record in two steps, first the lines and then the choice.
// m_list_shown holds what each box was last given, so an unchanged list is not rebuilt on each
// update.
void EditorPanel::sync_lists() {
  if (m_callbacks == nullptr) return;
  for (size_t list = 0; list < m_lists.size(); ++list) {
    gleam::ListBox& box = *m_lists[list];
    std::vector<std::string> lines = list_lines(*m_callbacks, list);
    if (lines != m_list_shown[list]) {
      // Lines come and go one at a time mostly (a place added, a list reread): the list stays
      // where the designer scrolled it.
      const double first = box.scrollPosition;
      box.clear();
      for (const std::string& line : lines) box.add_line(to_wide(line));
      m_list_shown[list] = std::move(lines);
      // The old position is set after the new lines are in, since the emptied box had nothing to
      // scroll.
      if (box.scrollbar != nullptr) box.scrollbar->SetValue(first);
      // With the selection cleared, the comparison below finds a difference if a line is chosen
      // and selects it again in the new lines.
      box.set_selected_index(-1);
    }
    const int chosen = chosen_line(list);
    // The box scrolls to the choice when the choice changes and not on each update; otherwise the
    // designer could not scroll away from the chosen line with the wheel.
    if (box.selected_index() != chosen) {
      box.set_selected_index(chosen);
      scroll_to_line(box, chosen);
    }
  }
}

void EditorPanel::step_line(size_t list, int step) {
  const int size = static_cast<int>(list_size(list));
  if (size == 0) return;
  const int now = chosen_line(list);
  choose_line(list, std::clamp(now < 0 ? (step > 0 ? 0 : size - 1) : now + step, 0, size - 1));
  sync_lists();
}

size_t EditorPanel::list_count() const { return list_count_; }
const char* EditorPanel::list_title(size_t list) const { return list < list_count_ ? kListTitles[list] : ""; }

// Counts the record's lines, not the box's, so it is right without a skin and before the next
// sync_lists.
size_t EditorPanel::list_size(size_t list) const {
  return m_callbacks == nullptr ? 0 : list_lines(*m_callbacks, list).size();
}

// The choice of levels, objects, shadows, dynamic objects and places is kept in the record, so
// that slots and other code see it; the remaining lists keep theirs in m_chosen. The result is -1
// when no line is chosen.
int EditorPanel::chosen_line(size_t list) const {
  if (m_callbacks == nullptr || list >= list_count_) return -1;
  const EditorCallbacks& c = *m_callbacks;
  switch (list) {
    case list_levels:
      return c.level_index;
    case list_objects:
      return c.obj_index;
    case list_shadows:
      return c.shadow_index;
    case list_dyn_objects:
      // Found by name, so the choice follows the object when the list is reordered; an empty name
      // chooses nothing.
      for (size_t i = 0; i < c.dyn_obj_list.size(); ++i)
        if (!c.dyn_obj_name.empty() && c.dyn_obj_list[i].first == c.dyn_obj_name) return static_cast<int>(i);
      return -1;
    case list_places:
      for (size_t i = 0; i < c.place_list.size(); ++i)
        if (c.place_list[i].first == c.selected_place_id) return static_cast<int>(i);
      return -1;
    default:
      return m_chosen[list] < static_cast<int>(list_size(list)) ? m_chosen[list] : -1;
  }
}

// Records the choice without invoking a slot; a button press acts on it later. Choosing a place,
// for instance, sets selected_place_id, and slot 13 then selects it. A line out of range is
// ignored, which keeps the indexing below within the record's vectors.
void EditorPanel::choose_line(size_t list, int line) {
  if (m_callbacks == nullptr || list >= list_count_ || line < 0 || line >= static_cast<int>(list_size(list))) return;
  EditorCallbacks& c = *m_callbacks;
  const auto index = static_cast<size_t>(line);
  switch (list) {
    case list_levels:
      c.level_index = line;
      break;
    case list_objects:
      c.obj_index = line;
      // The object chosen is the one the object-data field names next.
      m_data_name = c.obj_list[index].second;
      break;
    case list_static_objects:
      m_chosen[list] = line;
      m_data_name = c.static_obj_list[index].second;
      break;
    case list_shadows:
      c.shadow_index = line;
      break;
    case list_dyn_objects:
      c.dyn_obj_name = c.dyn_obj_list[index].first;
      // As in apply, a newly chosen object starts at its first state.
      c.dyn_state_index = 0;
      break;
    case list_places:
      c.selected_place_id = c.place_list[index].first;
      break;
    default:
      m_chosen[list] = line;
      break;
  }
  m_stale = true;
  mark_dirty();
}

// Slots 45 and 48 to 51 work on the object data named in the panel's field, its state and the
// state's reaction there; what they found or did shows in the status line.
void EditorPanel::data_command(size_t slot) {
  // press_button is the caller and has already made sure that there is a record.
  EditorCallbacks& c = *m_callbacks;
  const std::string quoted = "\"" + m_data_name + "\"";
  // Works on the name alone, so it comes before the lookup and needs no object data of that name.
  if (slot == 48) {
    if (c.editor_intern) set_status("interned " + std::string(c.editor_intern(m_data_name).str()));
    return;
  }
  if (!c.editor_obj_data) return;
  const std::shared_ptr<logic::ObjData> data = c.editor_obj_data(m_data_name);
  if (!data) {
    set_status("no object data " + quoted);
    return;
  }
  // The count before any change. Slot 49 adds a state and therefore reads the size again for its
  // message.
  const auto states = static_cast<int>(data->states.size());
  switch (slot) {
    case 45:
      set_status("object data " + quoted + ": " + std::to_string(states) + " states");
      return;
    case 49:
      if (c.editor_add_state) c.editor_add_state(data);
      set_status(quoted + " has " + std::to_string(data->states.size()) + " states");
      return;
    default:
      break;
  }
  // Slots 50 and 51 are left, and both need an existing state. With 3 states, number 3 is reported
  // as missing; negative numbers were already refused by apply.
  if (m_data_state >= states) {
    set_status(quoted + " has no state " + std::to_string(m_data_state));
    return;
  }
  // A reference into the states vector: it holds as long as data is kept and no state is added or
  // removed, so nothing below may change that vector.
  logic::ObjState& state = data->states[static_cast<size_t>(m_data_state)];
  const std::string where = quoted + " state " + std::to_string(m_data_state);
  if (slot == 50) {
    if (c.editor_add_reaction) c.editor_add_reaction(state);
    set_status(where + " has " + std::to_string(state.reactions.size()) + " reactions");
    return;
  }
  // Only slot 51 gets this far, and it also needs an existing reaction.
  if (m_data_reaction >= static_cast<int>(state.reactions.size())) {
    set_status(where + " has no reaction " + std::to_string(m_data_reaction));
    return;
  }
  if (c.editor_add_action)
    c.editor_add_action(state.reactions[static_cast<size_t>(m_data_reaction)],
                        static_cast<logic::ObjActionId>(m_data_action));
  set_status(where + " reaction " + std::to_string(m_data_reaction) + " acts: " +
             logic::obj_action_id_to_text(m_data_action));
}

// Runs a slot as its button would. Without a record, or for a slot with no button, nothing
// happens; a slot that works on places is refused outside edit mode, with a hint in the status
// line.
void EditorPanel::press_button(size_t slot) {
  if (m_callbacks == nullptr || !has_button(slot)) return;
  if (needs_places(slot) && !editing()) {
    std::string label = editor_slot_name(slot);
    // Cuts the 7 characters of "editor_" so that the hint names the slot just as its button does.
    if (label.rfind("editor_", 0) == 0) label.erase(0, 7);
    set_status(kNeedsEditMode + label + " needs edit mode");
    return;
  }
  EditorCallbacks& c = *m_callbacks;
  // The text of the chosen line, or an empty string when none is chosen; the lookups of slots 46
  // and 47 then ask for that empty name.
  const auto chosen_in = [this](size_t list, const std::vector<std::string>& lines) {
    const int line = chosen_line(list);
    return line >= 0 && static_cast<size_t>(line) < lines.size() ? lines[static_cast<size_t>(line)] : std::string();
  };
  const auto call = [](const auto& slot_function) {
    if (slot_function) slot_function();
  };
  switch (slot) {
    case 0: call(c.editor_open_level); break;
    case 1: call(c.editor_set_mode_0); break;
    case 2: call(c.editor_set_mode_1); break;
    case 3: call(c.editor_set_mode_2); break;
    case 4: call(c.editor_set_mode_3); break;
    case 5: call(c.editor_set_mode_4); break;
    case 7: call(c.editor_next_plane); break;
    case 8: call(c.editor_previous_plane); break;
    case 9: call(c.editor_reload_obj_data); break;
    case 10: call(c.editor_save_level); break;
    case 11:
      // The pictures the image reader takes; a cancelled list imports nothing.
      if (c.editor_add_objects_from_images) {
        // The chooser is opened after the slot is known to be set, so nobody picks files that
        // would go nowhere.
        if (const auto files = platform::choose_files("Objects from pictures", ImageLib::ReaderExtensions()))
          c.editor_add_objects_from_images(*files);
      }
      break;
    case 12:
      // The animation's textures come along, so every file is offered.
      if (c.editor_add_animation_3d) {
        if (const auto files = platform::choose_files("A 3D animation (.a3d) with its files", {}))
          c.editor_add_animation_3d(*files);
      }
      break;
    case 13: call(c.editor_select_place_by_id); break;
    // Reads the flag through one slot and writes the opposite through the other, so both have to
    // be set.
    case 14: if (c.editor_set_option && c.editor_option) c.editor_set_option(!c.editor_option()); break;
    case 16: call(c.editor_set_place_obj); break;
    case 25: call(c.editor_raise_place); break;
    case 26: call(c.editor_lower_place); break;
    case 27: call(c.editor_delete_place); break;
    case 42: call(c.editor_set_place_shadow); break;
    case 43: call(c.editor_raise_dyn_state); break;
    case 44: call(c.editor_lower_dyn_state); break;
    case 46: {
      const std::string name = chosen_in(list_presentations, c.presentation_list);
      if (c.editor_presentation)
        set_status("presentation \"" + name + "\"" + (c.editor_presentation(name) ? " found" : ": none"));
      break;
    }
    case 47: {
      const std::string name = chosen_in(list_lights, c.light_list);
      if (c.editor_light_source)
        set_status("light \"" + name + "\"" + (c.editor_light_source(name) ? " found" : ": none"));
      break;
    }
    case 45:
    case 48:
    case 49:
    case 50:
    case 51: data_command(slot); break;
    case 52: call(c.editor_save_obj_data); break;
    case 53: call(c.editor_save_obj_data_2); break;
    default: break;
  }
  // Whatever the slot did to the record shows in the fields at the next update.
  m_stale = true;
  mark_dirty();
}

// The position is in the panel's own coordinates, like the rectangles of Layout. The keyboard is
// given up before the button runs, and a press beside all buttons does just that.
void EditorPanel::on_left_down(int x, int y) {
  if (m_callbacks == nullptr) return;
  const Layout at = layout();
  const auto in = [x, y](const math::Rect2<int>& r) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; };
  // A press beside the fields ends typing there.
  release_keyboard();
  const std::vector<size_t> slots = button_slots();
  for (size_t k = 0; k < slots.size(); ++k) {
    if (in(at.button(k))) {
      press_button(slots[k]);
      return;
    }
  }
}

// Paints the background, the status line, the list titles and the buttons. Without a record it
// stops after the frame.
void EditorPanel::on_draw(Gleam::Graphics& g) {
  const int width = static_cast<int>(dimensions().width);
  const int height = static_cast<int>(dimensions().height);
  g.SetColor(Gleam::Color(236, 233, 216));
  g.FillRect(0, 0, width, height);
  g.SetColor(Gleam::Color(90, 90, 90));
  g.DrawRect(0, 0, width - 1, height - 1);
  if (m_callbacks == nullptr) return;
  gleam::SkinAccess& skin = gleam::skin_access();
  // The panel's own font is preferred, with "DebugFont" as the fallback. If neither exists,
  // drawing ends here, so the buttons' boxes are missing along with the text.
  Gleam::Font* font = skin.find_font(std::string(kPanelSkinPath) + "/font");
  if (font == nullptr) font = skin.find_font("DebugFont");
  if (font == nullptr) return;
  g.SetFont(font);
  const int ascent = font->GetAscent();
  // y is the top of the line; DrawString wants the baseline, hence the added ascent.
  const auto text_in = [ascent](Gleam::Graphics& to, const std::string& line, int x, int y, const Gleam::Color& colour) {
    to.SetColor(colour);
    to.DrawString(to_wide(line), x, y + ascent);
  };
  const auto text = [&g, &text_in](const std::string& line, int x, int y, const Gleam::Color& colour) {
    text_in(g, line, x, y, colour);
  };
  const Gleam::Color ink(0, 0, 0);
  const Layout layout = this->layout();
  {
    // The clip is set on a copy, so a long message is cut at the margin while g stays unclipped
    // for the rest.
    Gleam::Graphics clipped(g);
    clipped.ClipRect(kMargin, layout.lists_top - kLine - kMargin, width - 2 * kMargin, kLine);
    text_in(clipped, m_status, kMargin, layout.lists_top - kLine - kMargin, Gleam::Color(0, 0, 128));
  }

  // The lists' titles with their sizes; the list boxes under them draw themselves.
  for (size_t list = 0; list < list_count_; ++list) {
    const math::Rect2<int> r = layout.list(list);
    text(std::string(kListTitles[list]) + " (" + std::to_string(list_size(list)) + ")", r.left, r.top,
         Gleam::Color(0, 0, 128));
  }

  // Asked anew at each drawing, so a button changes its look as soon as its slot is set or
  // removed.
  std::vector<bool> bound = editor_slots_bound(*m_callbacks);
  // Out of edit mode what works on the places is shown as not there.
  if (!editing())
    for (size_t slot = 0; slot < bound.size(); ++slot)
      if (needs_places(slot)) bound[slot] = false;
  const std::vector<size_t> slots = button_slots();
  for (size_t k = 0; k < slots.size(); ++k) {
    const size_t slot = slots[k];
    const math::Rect2<int> r = layout.button(k);
    // An unbound button gets the panel's own background colour and grey text, which leaves just
    // its outline standing out.
    g.SetColor(bound[slot] ? Gleam::Color(212, 208, 200) : Gleam::Color(236, 233, 216));
    g.FillRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    g.SetColor(Gleam::Color(128, 128, 128));
    g.DrawRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
    std::string label = editor_slot_name(slot);
    if (label.rfind("editor_", 0) == 0) label.erase(0, 7);
    // A fresh copy for each button keeps a long name within its own rectangle, and one button's
    // clip does not carry over to the next.
    Gleam::Graphics clipped(g);
    clipped.ClipRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top);
    text_in(clipped, label, r.left + 2, r.top - 1, bound[slot] ? ink : Gleam::Color(128, 128, 128));
  }
}

}  // namespace varok::game::gui
