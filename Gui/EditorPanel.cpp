/*
 * Paints the level editor's dialog and turns clicks into changes of the shared EditorCallbacks
 * record or calls of its slots. init_editor_dialog has to hand over the record first; until then
 * the panel shows an empty frame and ignores clicks. Painting and hit testing both take their
 * rectangles from Layout, so they agree. on_left_down leads to press_button, choose_line or the
 * paging of a list, and each marks the panel dirty after a change; on_draw then reads the record
 * afresh, as no copy of its lists is kept.
 */
#include "Gui/EditorPanel.h"

#include <algorithm>
#include <cstdio>

#include "Gui/EditorCallbacks.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/media/ImageLib.h"
#include "logic/ObjData.h"
#include "platform/FileChooser.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

constexpr const char* kPanelSkinPath = "menu/editor-dialog";
constexpr int kMargin = 4;
constexpr int kLine = 12;
// Has to equal the number of strings field_lines returns: an eighth would start at y 88 and run
// into the list titles at 92.
constexpr int kFieldLines = 7;
constexpr int kListLines = 5;
constexpr int kListColumns = 2;
constexpr int kButtonColumns = 3;

// The order serves as the index into kListTitles, m_first_line and m_chosen, and as the place in
// the layout, left to right and then down. list_count_ has to stay last, since it sizes them.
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

constexpr const char* kListTitles[list_count_] = {"levels", "objects", "static objects", "dynamic objects",
                                                  "presentation groups", "presentations", "shadows", "lights",
                                                  "places"};

std::string pair_text(const std::pair<std::string, std::string>& p) { return p.first + " / " + p.second; }

// Gives one line per entry in the record's own order, so a line number is also an index into the
// record's list; choose_line relies on that. A number beyond the enum gives no lines.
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
      // An entry "door" with the number 3 reads "door (3)".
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

// Writes six significant digits without trailing zeros: 0.5 gives "0.5" and 1234567 gives
// "1.23457e+06". The longest such text is well under 32 characters.
std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

std::vector<std::string> field_lines(const EditorCallbacks& c) {
  // Paired flags are printed side by side, so "flags 10" means that place_flag_a is set and
  // place_flag_b is clear.
  const auto flag = [](bool on) { return on ? std::string("1") : std::string("0"); };
  std::string values;
  for (const float v : c.quad_values) values += " " + number(v);
  return {
      "pos " + number(c.place_x) + ";" + number(c.place_y) + "  number " + std::to_string(c.place_number) +
          "  place id " + std::to_string(c.selected_place_id),
      "name \"" + c.params_name + "\"  parent \"" + c.parent_name + "\"",
      "shown " + flag(c.params_flag) + "  flags " + flag(c.place_flag_a) + flag(c.place_flag_b) + "  everpresent " +
          flag(c.obj_everpresent),
      "quad flags " + flag(c.quad_flag_a) + flag(c.quad_flag_b) + "  colour " + flag(c.quad_colour_flag) +
          "  values" + values,
      "quad angle " + number(c.quad_angle) + "  scale " + number(c.quad_scale) + "  third scale " +
          number(c.third_quad_scale),
      "second value " + number(c.second_quad_value) + "  angle " + number(c.second_quad_angle) +
          "  scale " + number(c.second_quad_scale) + "  brush " + number(c.brush_size),
      "level " + std::to_string(c.level_index) + "  object " + std::to_string(c.obj_index) + "  shadow " +
          std::to_string(c.shadow_index) + "  dyn \"" + c.dyn_obj_name + "\" state " +
          std::to_string(c.dyn_state_index),
  };
}

}  // namespace

// Derives all rectangles from the panel's width: the fields on top, the lists below them and the
// buttons last. The heights are fixed by the constants, so the skin's height has no influence on
// where anything stands.
struct EditorPanel::Layout {
  int width;
  // Margins stand left, right and between the columns: a width of 300 leaves (300 - 12) / 2 = 144
  // for each list.
  int list_width() const { return (width - kMargin * (kListColumns + 1)) / kListColumns; }
  // A title line, kListLines entries and the gap below make 72 + 4 = 76 pixels from one row of
  // lists to the next.
  static int list_height() { return kLine * (kListLines + 1) + kMargin; }
  static int lists_top() { return kMargin + kLine * kFieldLines + kMargin; }
  // At width 300 list 3 falls in column 1, row 1: left 4 + 148 = 152, top 92 + 76 = 168, right
  // 296, bottom 240.
  math::Rect2<int> list(size_t k) const {
    const int column = static_cast<int>(k % kListColumns);
    const int row = static_cast<int>(k / kListColumns);
    const int left = kMargin + column * (list_width() + kMargin);
    const int top = lists_top() + row * list_height();
    return {left, top, left + list_width(), top + list_height() - kMargin};
  }
  static int buttons_top() {
    // Rounded up, so an odd list still gets its row: nine lists in two columns take five rows, and
    // the buttons start at 92 + 380 + 4 = 476.
    const int rows = (static_cast<int>(list_count_) + kListColumns - 1) / kListColumns;
    return lists_top() + rows * list_height() + kMargin;
  }
  // At width 300 w is 284 / 3 = 94, and slot 4 in column 1, row 1 spans 102 to 196 across and 488
  // to 499 down. The pixel taken off the bottom parts the rows, and a click on it hits no button.
  math::Rect2<int> button(size_t slot) const {
    const int w = (width - kMargin * (kButtonColumns + 1)) / kButtonColumns;
    const int column = static_cast<int>(slot % kButtonColumns);
    const int row = static_cast<int>(slot / kButtonColumns);
    const int left = kMargin + column * (w + kMargin);
    const int top = buttons_top() + row * kLine;
    return {left, top, left + w, top + kLine - 1};
  }
};

EditorPanel::EditorPanel(gleam::Control& parent, std::function<math::Rect2<int>()> anchor)
    : gleam::Control(parent, kPanelSkinPath),
      m_anchor(std::move(anchor)),
      m_first_line(list_count_, 0),
      m_chosen(list_count_, -1) {
  // Building the panel does not show it; that is left to show_editor_dialog.
  hide();
}

EditorPanel::~EditorPanel() {
  // The function in the slot holds this, so it must not stay in the record once the panel is gone.
  // The record therefore has to outlive the panel.
  if (m_callbacks != nullptr) m_callbacks->editor_apply_params = nullptr;
}

EditorDialogLoader EditorPanel::loader(gleam::Control& parent, std::function<math::Rect2<int>()> anchor) {
  // Holds the parent by reference and the anchor by copy, so the parent has to live as long as the
  // loader is used. Each call for "editor" builds a new panel, which the caller owns.
  return [&parent, anchor](const std::string& name) -> std::unique_ptr<EditorDialogModule> {
    if (name != "editor") return nullptr;
    return std::make_unique<EditorPanel>(parent, anchor);
  };
}

bool EditorPanel::has_entry(const std::string& name) const {
  return name == "init_editor_dialog" || name == "show_editor_dialog" || name == "hide_editor_dialog" ||
         name == "inited_editor_dialog" || name == "editor_dialog";
}

void EditorPanel::init_editor_dialog(EditorCallbacks* callbacks) {
  // The record is not owned; it is read and written in place from here on. Null leaves the panel
  // without a record, which inited_editor_dialog then reports.
  m_callbacks = callbacks;
  if (m_callbacks == nullptr) return;
  // Takes the place of whatever function the slot held before. The repaint is needed because the
  // panel has no other word of values the editor changed.
  m_callbacks->editor_apply_params = [this] {
    ++m_applied;
    mark_dirty();
  };
}

void EditorPanel::show_editor_dialog() {
  set_visible(true);
  // Moves the panel to its anchor at once, so it does not stand at an old place until the next
  // update.
  on_update(0);
}
void EditorPanel::hide_editor_dialog() { hide(); }
bool EditorPanel::inited_editor_dialog() { return m_callbacks != nullptr; }

void EditorPanel::on_update(float seconds) {
  gleam::Control::on_update(seconds);
  if (!m_anchor) return;
  const math::Rect2<int> at = m_anchor();
  const math::Point2<int> now = position();
  // Called only when the place differs, so a resting anchor causes no moves.
  if (now.x != at.left || now.y != at.top) set_position({at.left, at.top});
}

math::Rect2<int> EditorPanel::button_rect(size_t slot) const {
  return Layout{static_cast<int>(dimensions().width)}.button(slot);
}

size_t EditorPanel::list_count() const { return list_count_; }
const char* EditorPanel::list_title(size_t list) const { return list < list_count_ ? kListTitles[list] : ""; }

size_t EditorPanel::list_size(size_t list) const {
  return m_callbacks == nullptr ? 0 : list_lines(*m_callbacks, list).size();
}

// Where the record has a field for the choice, that field decides, so a change made by the editor
// shows here too. The level, object and shadow indices come back as they stand, even beyond their
// lists, so a caller has to check the range before indexing.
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
      // The first entry of that name wins, and an empty name means no choice whatever the list
      // holds.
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

void EditorPanel::choose_line(size_t list, int line) {
  // Lines outside the list are ignored, which also covers clicks on the blank rows under a short
  // list.
  if (m_callbacks == nullptr || list >= list_count_ || line < 0 || line >= static_cast<int>(list_size(list))) return;
  EditorCallbacks& c = *m_callbacks;
  const auto index = static_cast<size_t>(line);
  switch (list) {
    case list_levels:
      c.level_index = line;
      break;
    case list_objects:
      c.obj_index = line;
      break;
    case list_shadows:
      c.shadow_index = line;
      break;
    case list_dyn_objects:
      c.dyn_obj_name = c.dyn_obj_list[index].first;
      // The former index counted the states of the object chosen before, so it has no meaning for
      // this one.
      c.dyn_state_index = 0;
      break;
    case list_places:
      c.selected_place_id = c.place_list[index].first;
      break;
    default:
      m_chosen[list] = line;
      break;
  }
  mark_dirty();
}

// Slots with arguments take them from the panel's choices: the object chosen in the object list
// names the object data, presentation and light that the look-ups ask for.
void EditorPanel::press_button(size_t slot) {
  if (m_callbacks == nullptr || slot >= editor_slot_count) return;
  EditorCallbacks& c = *m_callbacks;
  const int object = c.obj_index;
  // An index outside the list, such as -1, gives an empty name. Otherwise the second text of the
  // pair is taken, the part after the slash in the list.
  const std::string chosen_object =
      object >= 0 && static_cast<size_t>(object) < c.obj_list.size() ? c.obj_list[static_cast<size_t>(object)].second
                                                                      : std::string();
  // Turns a list's choice back into its text, again empty when nothing valid is chosen.
  const auto chosen_in = [this](size_t list, const std::vector<std::string>& lines) {
    const int line = chosen_line(list);
    return line >= 0 && static_cast<size_t>(line) < lines.size() ? lines[static_cast<size_t>(line)] : std::string();
  };
  // Calling an empty function would throw, so an unbound slot is tested for and left alone; its
  // button then only causes a repaint.
  const auto call = [](const auto& slot_function, auto&&... args) {
    if (slot_function) slot_function(std::forward<decltype(args)>(args)...);
  };
  // These numbers have to keep step with editor_slot_name and editor_slots_bound, from which
  // on_draw takes each button's label and shade. A slot inserted in between moves all the cases
  // after it.
  switch (slot) {
    case 0: call(c.editor_open_level); break;
    case 1: call(c.editor_set_mode_0); break;
    case 2: call(c.editor_set_mode_1); break;
    case 3: call(c.editor_set_mode_2); break;
    case 4: call(c.editor_set_mode_3); break;
    case 5: call(c.editor_set_mode_4); break;
    case 6: call(c.editor_nothing); break;
    case 7: call(c.editor_next_plane); break;
    case 8: call(c.editor_previous_plane); break;
    case 9: call(c.editor_reload_obj_data); break;
    case 10: call(c.editor_save_level); break;
    case 11:
      // The pictures the image reader takes; a cancelled list imports nothing.
      if (c.editor_add_objects_from_images) {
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
    // Works as a toggle: the new value is the opposite of what editor_option reports, so both
    // slots have to be bound.
    case 14: if (c.editor_set_option && c.editor_option) c.editor_set_option(!c.editor_option()); break;
    case 15: call(c.editor_option); break;
    case 16: call(c.editor_set_place_obj); break;
    case 17: call(c.editor_set_parent); break;
    case 18: call(c.editor_set_pos); break;
    case 19: call(c.editor_set_params_name); break;
    case 20: call(c.editor_set_params_flag); break;
    case 21: call(c.editor_set_place_flag_a); break;
    case 22: call(c.editor_set_place_flag_b); break;
    case 23: call(c.editor_set_everpresent); break;
    case 24: call(c.editor_set_place_number); break;
    case 25: call(c.editor_raise_place); break;
    case 26: call(c.editor_lower_place); break;
    case 27: call(c.editor_delete_place); break;
    case 28: call(c.editor_set_quad_flag_a); break;
    case 29: call(c.editor_set_quad_flag_b); break;
    case 30: call(c.editor_set_quad_colour_flag); break;
    case 31: call(c.editor_set_quad_value_0); break;
    case 32: call(c.editor_set_quad_value_1); break;
    case 33: call(c.editor_set_quad_value_2); break;
    case 34: call(c.editor_set_quad_value_3); break;
    case 35: call(c.editor_set_quad_value_4); break;
    case 36: call(c.editor_set_quad_angle); break;
    case 37: call(c.editor_set_quad_scale); break;
    case 38: call(c.editor_set_third_scale); break;
    case 39: call(c.editor_set_second_value); break;
    case 40: call(c.editor_set_second_angle); break;
    case 41: call(c.editor_set_second_scale); break;
    case 42: call(c.editor_set_place_shadow); break;
    case 43: call(c.editor_raise_dyn_state); break;
    case 44: call(c.editor_lower_dyn_state); break;
    case 45: call(c.editor_obj_data, chosen_object); break;
    case 46: call(c.editor_presentation, chosen_in(list_presentations, c.presentation_list)); break;
    case 47: call(c.editor_light_source, chosen_in(list_lights, c.light_list)); break;
    case 48: call(c.editor_intern, chosen_object); break;
    case 49:
      // Needs both slots, since what editor_obj_data returns for the chosen object goes straight
      // into editor_add_state.
      if (c.editor_add_state && c.editor_obj_data) c.editor_add_state(c.editor_obj_data(chosen_object));
      break;
    case 50:
    case 51:
      if (c.editor_obj_data) {
        const std::shared_ptr<logic::ObjData> data = c.editor_obj_data(chosen_object);
        // Leaves the switch and not the method, so the panel is still marked dirty.
        if (!data || data->states.empty()) break;
        // Both slots work at the tail: 50 passes on the last state, 51 the last reaction of that
        // state, and without a reaction 51 does nothing. data has to stay in scope, as it keeps
        // the object behind these references alive.
        logic::ObjState& state = data->states.back();
        if (slot == 50) call(c.editor_add_reaction, state);
        else if (!state.reactions.empty()) call(c.editor_add_action, state.reactions.back(), logic::ObjActionId{});
      }
      break;
    case 52: call(c.editor_save_obj_data); break;
    case 53: call(c.editor_save_obj_data_2); break;
    // The last slot ends up here. init_editor_dialog bound it to the panel itself, so unless it
    // was bound anew its button raises m_applied by one.
    default: call(c.editor_apply_params); break;
  }
  mark_dirty();
}

void EditorPanel::on_left_down(int x, int y) {
  if (m_callbacks == nullptr) return;
  const Layout layout{static_cast<int>(dimensions().width)};
  // The right and bottom edges lie outside, which fits rectangles given as left plus width: a
  // button from 4 to 98 takes x from 4 to 97.
  const auto in = [x, y](const math::Rect2<int>& r) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; };
  for (size_t slot = 0; slot < editor_slot_count; ++slot) {
    if (in(layout.button(slot))) {
      press_button(slot);
      return;
    }
  }
  for (size_t list = 0; list < list_count_; ++list) {
    const math::Rect2<int> r = layout.list(list);
    if (!in(r)) continue;
    // Row 0 is the title and rows 1 to 5 are the entries: a click 30 pixels below the top gives
    // row 2, the second entry in view.
    const int row = (y - r.top) / kLine;
    if (row == 0) {
      // The title line pages: its left half back, its right half on.
      const int size = static_cast<int>(list_size(list));
      int& first = m_first_line[list];
      first += x < (r.left + r.right) / 2 ? -kListLines : kListLines;
      // With 12 lines the right half leads from 0 to 5 and then to 7, so the last page stays full;
      // the left half leads back to 2 and then 0. A list of fewer than five lines stays at 0,
      // where max keeps the upper bound from dropping below the lower one, as clamp requires.
      first = std::clamp(first, 0, std::max(0, size - kListLines));
      mark_dirty();
      return;
    }
    choose_line(list, m_first_line[list] + row - 1);
    return;
  }
}

void EditorPanel::on_draw(Gleam::Graphics& g) {
  const int width = static_cast<int>(dimensions().width);
  const int height = static_cast<int>(dimensions().height);
  g.SetColor(Gleam::Color(236, 233, 216));
  g.FillRect(0, 0, width, height);
  g.SetColor(Gleam::Color(90, 90, 90));
  g.DrawRect(0, 0, width - 1, height - 1);
  if (m_callbacks == nullptr) return;
  gleam::SkinAccess& skin = gleam::skin_access();
  Gleam::Font* font = skin.find_font(std::string(kPanelSkinPath) + "/font");
  // The skin's debug font stands in for a missing panel font; with neither, only the background
  // and its frame appear.
  if (font == nullptr) font = skin.find_font("DebugFont");
  if (font == nullptr) return;
  g.SetFont(font);
  const int ascent = font->GetAscent();
  // DrawString takes the baseline, so the ascent is added here and callers can pass the top of a
  // line.
  const auto text_in = [ascent](Gleam::Graphics& to, const std::string& line, int x, int y, const Gleam::Color& colour) {
    to.SetColor(colour);
    to.DrawString(to_wide(line), x, y + ascent);
  };
  const auto text = [&g, &text_in](const std::string& line, int x, int y, const Gleam::Color& colour) {
    text_in(g, line, x, y, colour);
  };
  const Gleam::Color ink(0, 0, 0);
  const std::vector<std::string> fields = field_lines(*m_callbacks);
  for (size_t i = 0; i < fields.size(); ++i) text(fields[i], kMargin, kMargin + static_cast<int>(i) * kLine, ink);

  const Layout layout{width};
  for (size_t list = 0; list < list_count_; ++list) {
    const math::Rect2<int> r = layout.list(list);
    g.SetColor(Gleam::Color(255, 255, 255));
    g.FillRect(r.left, r.top + kLine, r.right - r.left, r.bottom - r.top - kLine);
    g.SetColor(Gleam::Color(150, 150, 150));
    g.DrawRect(r.left, r.top + kLine, r.right - r.left - 1, r.bottom - r.top - kLine - 1);
    const std::vector<std::string> lines = list_lines(*m_callbacks, list);
    text(std::string(kListTitles[list]) + " (" + std::to_string(lines.size()) + ")", r.left, r.top,
         Gleam::Color(0, 0, 128));
    const int chosen = chosen_line(list);
    // The clip is set on a copy, so long lines end at this list's edge while g stays free for the
    // other parts. The copy is made after SetFont and so carries the font.
    Gleam::Graphics clipped(g);
    clipped.ClipRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top);
    for (int row = 0; row < kListLines; ++row) {
      const int line = m_first_line[list] + row;
      // The list ends inside the page, so the remaining rows stay blank.
      if (line >= static_cast<int>(lines.size())) break;
      const int y = r.top + kLine * (row + 1);
      // The bar has to be painted before the text, or it would cover it.
      if (line == chosen) {
        g.SetColor(Gleam::Color(49, 106, 197));
        g.FillRect(r.left + 1, y, r.right - r.left - 2, kLine);
      }
      text_in(clipped, lines[static_cast<size_t>(line)], r.left + 2, y,
              line == chosen ? Gleam::Color(255, 255, 255) : ink);
    }
  }

  // An unbound slot gets the panel's background colour and grey text, yet it still takes clicks.
  const std::vector<bool> bound = editor_slots_bound(*m_callbacks);
  for (size_t slot = 0; slot < editor_slot_count; ++slot) {
    const math::Rect2<int> r = layout.button(slot);
    g.SetColor(bound[slot] ? Gleam::Color(212, 208, 200) : Gleam::Color(236, 233, 216));
    g.FillRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    g.SetColor(Gleam::Color(128, 128, 128));
    g.DrawRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
    std::string label = editor_slot_name(slot);
    // Seven is the length of "editor_", so "editor_save_level" is shown as "save_level". A name
    // without that prefix stays whole.
    if (label.rfind("editor_", 0) == 0) label.erase(0, 7);
    Gleam::Graphics clipped(g);
    clipped.ClipRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top);
    text_in(clipped, label, r.left + 2, r.top - 1, bound[slot] ? ink : Gleam::Color(128, 128, 128));
  }
}

}  // namespace varok::game::gui
