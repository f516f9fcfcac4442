/*
 * Binds a text spot's look to developer properties and lets a developer edit its language text in
 * place. Binding gives the holders updaters that write straight into the spot, then shows the text
 * under the key. While an edit runs, the text stored in the skin itself contains the caret
 * character at m_caret. So each change takes the text without the caret, alters it, and stores it
 * again with the caret put back. Selecting the holder starts that state and deselecting it or
 * changing the key ends it, so m_caret, m_editing and the stored text have to change together.
 */
#include "src/varok/gleam/gui/TextSpotProp.h"

#include "framework/graphics/Font.h"
#include "framework/media/ImageFont.h"
#include "platform/Window.h"
#include "src/varok/PropertyValueSelecter.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/GleamVisualHoldersManager.h"
#include "src/varok/gleam/PropertyValueSelecters.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::gleam {

namespace {

// Read when a spot is bound, so a spot bound while this is off gets no editing listener;
// set_text_key reads it again before it ends an edit.
ConfigValueReadOnly<bool> debug_can_edit_text("debug/@can_edit_text", false);

// An ordinary character of the stored text, told from a real underscore only by standing at
// m_caret during an edit.
constexpr char16_t kCaret = u'_';
// Windows virtual key codes. Backspace has the same number as the character it sends, so on_char
// can compare with it too.
constexpr int kBackspace = 0x08;
constexpr int kEnter = 0x0D;
constexpr int kEnd = 0x23;
constexpr int kHome = 0x24;
constexpr int kLeft = 0x25;
constexpr int kRight = 0x27;
constexpr int kDelete = 0x2E;

// One selecter shared by all text spots. It is null until set, and bind_properties then offers
// none for the font.
std::shared_ptr<properties::PropertyValueSelecter>& font_selecter() {
  static std::shared_ptr<properties::PropertyValueSelecter> selecter;
  return selecter;
}

// A font resource of the skin by id, else an image font from the descriptor file of that name.
class UniversalFontLoader : public TextSpotProp::FontLoader {
 public:
  Gleam::Font* load(const std::string& name) override {
    if (Gleam::Font* resource = skin().find_font(name)) return resource;
    std::shared_ptr<Gleam::ImageFont> font = skin().load_font_file(name);
    // A failed load returns before m_last changes, so the file font loaded earlier stays held; the
    // updater then leaves the spot's font alone.
    if (!font) return nullptr;
    m_last = std::move(font);
    return m_last.get();
  }

 private:
  std::shared_ptr<Gleam::ImageFont> m_last;
};

// The words stand in the order of the numbers that word_index gives them for "align" and
// "rect_alignment_hor": left 0, center 1, right 2.
class RectHorAligmentPropertyValueSelecter : public properties::StringListPropertyValueSelecter {
 public:
  int count() const override { return 3; }
  std::string string_at(int index) const override {
    static const char* const kWords[] = {"left", "center", "right"};
    // An index outside 0..2 gives an empty string instead of reading past the table.
    return index >= 0 && index < 3 ? kWords[index] : std::string();
  }
};

class RectVerAligmentPropertyValueSelecter : public properties::StringListPropertyValueSelecter {
 public:
  int count() const override { return 3; }
  std::string string_at(int index) const override {
    static const char* const kWords[] = {"top", "center", "bottom"};
    return index >= 0 && index < 3 ? kWords[index] : std::string();
  }
};

// Passes the visual editor's events on to the prop, adding the Ctrl and Shift states. It does not
// own the prop.
class TextSpotPropEventListener : public GleamVisualHoldersEventListener {
 public:
  explicit TextSpotPropEventListener(TextSpotProp& prop) : m_prop(&prop) {}
  void on_key_down(RectanglePropertyHolderBase&, int virtual_key) override {
    m_prop->on_key(virtual_key, is_control_down(), is_shift_down());
  }
  void on_char(RectanglePropertyHolderBase&, char16_t c) override { m_prop->on_char(c, is_control_down()); }
  void on_selected(RectanglePropertyHolderBase&) override { m_prop->on_select(); }
  void on_deselected(RectanglePropertyHolderBase&) override { m_prop->on_deselect(); }

 private:
  TextSpotProp* m_prop;
};

// An index of a word among three, or -1.
int word_index(const std::string& text, const char* first, const char* second, const char* third) {
  if (text == first) return 0;
  if (text == second) return 1;
  if (text == third) return 2;
  return -1;
}

// Language text can spell a line break as two characters, a backslash and an n, which the editing
// keys treat as one. In the three characters a, backslash, n, position 1 gives true and position 2
// false, since nothing follows it.
bool is_line_break_pair(const std::u16string& text, int at) {
  return at >= 0 && static_cast<size_t>(at) + 1 < text.size() && text[static_cast<size_t>(at)] == u'\\' &&
         text[static_cast<size_t>(at) + 1] == u'n';
}

}  // namespace

// --- UndoRedo ---

void TextSpotProp::UndoRedo::record(const std::u16string& before, const std::u16string& after) {
  m_undo.push_back(before);
  // A new edit makes the undone texts unreachable, as they no longer follow from the current one.
  m_redo.clear();
  m_current = after;
}

// The current text is in neither stack; a step moves it to the other one. After the edits a to ab
// and ab to abc, undo gives ab, a second undo a, and redo then ab.
std::u16string TextSpotProp::UndoRedo::undo() {
  if (m_undo.empty()) return m_current;
  m_redo.push_back(m_current);
  m_current = m_undo.back();
  m_undo.pop_back();
  return m_current;
}

std::u16string TextSpotProp::UndoRedo::redo() {
  if (m_redo.empty()) return m_current;
  m_undo.push_back(m_current);
  m_current = m_redo.back();
  m_redo.pop_back();
  return m_current;
}

// --- TextSpotProp ---

TextSpotProp::TextSpotProp(Control& owner, const std::string& holder_path, const std::string& text_key,
                           const std::string& rectangle_store_id, const std::string& text_store_id)
    : TextSpotProp(owner, holder_path, text_key, rectangle_store_id, text_store_id, nullptr) {}

// Members are initialised in the order of their declaration, so the spot exists before its view,
// and both views before the rectangle holder that takes them. A null font loader is replaced in
// bind_properties.
TextSpotProp::TextSpotProp(Control& owner, const std::string& holder_path, const std::string& text_key,
                           const std::string& rectangle_store_id, const std::string& text_store_id,
                           std::shared_ptr<FontLoader> font_loader)
    : m_spot(std::make_shared<TextSpot>()),
      m_font_loader(std::move(font_loader)),
      m_owner_view(owner),
      m_spot_view(*m_spot),
      m_rectangle_holder(
          std::make_unique<PropertySpotHolder>(m_spot_view, m_owner_view, false, holder_path, rectangle_store_id)),
      m_text_holder(holder_path, text_store_id),
      m_text_key(text_key),
      m_undo_redo(std::make_shared<UndoRedo>()) {
  bind_properties();
}

TextSpotProp::~TextSpotProp() {
  // The caret stands in the skin's text, not only in the spot, so it would stay there after this
  // object is gone.
  if (m_editing) end_edit();
}

void TextSpotProp::set_on_text_changed(std::function<void()> callback) {
  m_spot->set_on_text_changed(std::move(callback));
}

void TextSpotProp::set_font_value_selecter(std::shared_ptr<properties::PropertyValueSelecter> selecter) {
  font_selecter() = std::move(selecter);
}

void TextSpotProp::bind_properties() {
  if (!m_font_loader) m_font_loader = std::make_shared<UniversalFontLoader>();
  // The updaters capture plain pointers, so m_spot and m_font_loader must keep their objects once
  // bound. Both are declared before the holders and are therefore destroyed after them.
  TextSpot* spot = m_spot.get();
  FontLoader* loader = m_font_loader.get();
  m_text_holder.value("font", "", properties::make_updater([spot, loader](const std::string& name) {
                        if (Gleam::Font* font = loader->load(name)) spot->set_font(font);
                      }));
  m_text_holder.color_property(
      "color", Gleam::Color(0, 0, 0, 255),
      properties::make_value_updater<Gleam::Color>([spot](const Gleam::Color& c) { spot->set_color(c); }));
  m_text_holder.value("align", "left", properties::make_updater([spot](const std::string& text) {
                        const int align = word_index(text, "left", "center", "right");
                        // An unknown word such as "middle" gives -1 and leaves the alignment as it
                        // was; the two block alignments below do the same.
                        if (align >= 0) spot->set_align(align);
                      }));
  m_rectangle_holder->value("rect_alignment_hor", "left", properties::make_updater([spot](const std::string& text) {
                              const int align = word_index(text, "left", "center", "right");
                              if (align >= 0) spot->set_rect_alignment_hor(align);
                            }));
  m_rectangle_holder->value("rect_alignment_ver", "top", properties::make_updater([spot](const std::string& text) {
                              const int align = word_index(text, "top", "center", "bottom");
                              if (align >= 0) spot->set_rect_alignment_ver(align);
                            }));
  // The listener hangs on the rectangle holder, so it is selecting the spot's rectangle that
  // starts an edit.
  if (GleamVisualHoldersManager* manager = visual_holders_manager();
      manager != nullptr && debug_can_edit_text.value())
    manager->add_listener(m_rectangle_holder.get(), std::make_shared<TextSpotPropEventListener>(*this));
  if (PropertyValueSelecters* selecters = property_value_selecters()) {
    const std::string& name = m_text_holder.object_name();
    if (font_selecter()) selecters->set(name, "font", font_selecter());
    selecters->set(name, "rect_alignment_hor", std::make_shared<RectHorAligmentPropertyValueSelecter>());
    selecters->set(name, "rect_alignment_ver", std::make_shared<RectVerAligmentPropertyValueSelecter>());
    selecters->set(name, "align", std::make_shared<RectHorAligmentPropertyValueSelecter>());
  }
  refresh();
}

void TextSpotProp::refresh() {
  if (m_text_key.empty()) return;
  Skin& s = skin();
  // A missing key is created with an empty text, so that an edit has an entry to work on.
  if (!s.text_exist(m_text_key)) s.set_text(m_text_key, std::u16string());
  m_spot->set_text(s.text(m_text_key));
}

void TextSpotProp::set_text_key(const std::string& key) {
  if (key == m_text_key) return;
  if (m_editing && debug_can_edit_text.value() && !m_text_key.empty()) {
    // The edit must end before m_text_key changes, because store writes under the current key; the
    // caret would otherwise stay in the old key's text.
    end_edit();
    m_caret = -1;
  }
  m_text_key = key;
  refresh();
}

void TextSpotProp::assign_text_key(const std::string& key) {
  m_text_key = key;
  // An empty key is taken over but leaves the shown text in place.
  if (!key.empty()) m_spot->set_text(skin().text(key));
}

std::u16string TextSpotProp::stored() const { return skin().text(m_text_key); }

void TextSpotProp::store(const std::u16string& text) { skin().set_text(m_text_key, text); }

// With ab_c stored and m_caret 2 this gives abc. If no edit runs, or another character stands at
// m_caret, the stored text comes back unchanged.
std::u16string TextSpotProp::without_caret() const {
  std::u16string text = stored();
  if (m_editing && m_caret >= 0 && static_cast<size_t>(m_caret) < text.size() &&
      text[static_cast<size_t>(m_caret)] == kCaret)
    text.erase(static_cast<size_t>(m_caret), 1);
  return text;
}

void TextSpotProp::end_edit() {
  // This has to come before m_editing is cleared, since without_caret removes nothing outside an
  // edit.
  store(without_caret());
  m_editing = false;
  refresh();
}

void TextSpotProp::on_select() {
  const int length = static_cast<int>(stored().size());
  // -1 means no position yet, so the caret goes to the end: abc is stored as abc_ with m_caret 3.
  // With an empty key it stays -1 and no edit starts.
  if (m_caret == -1 && !m_text_key.empty()) m_caret = length;
  // A second selection during an edit must not insert a second caret.
  if (m_caret < 0 || m_editing) return;
  if (m_caret > static_cast<int>(m_spot->text().size())) m_caret = length;
  std::u16string text = stored();
  text.insert(static_cast<size_t>(std::min(m_caret, length)), 1, kCaret);
  store(text);
  m_editing = true;
  refresh();
}

void TextSpotProp::on_deselect() {
  if (m_caret < 0) return;
  // Only the caret goes: without an edit in progress the character there is the developer's.
  const std::u16string text = without_caret();
  // Reset only after without_caret has used the position; the next selection then starts at the
  // end of the text.
  m_caret = -1;
  store(text);
  refresh();
  m_editing = false;
}

// Both texts come without a caret, and m_caret must already be the position after the edit. The
// history thus never records the caret character.
void TextSpotProp::edited(const std::u16string& before, std::u16string text) {
  m_undo_redo->record(before, text);
  text.insert(static_cast<size_t>(m_caret), 1, kCaret);
  store(text);
  refresh();
}

void TextSpotProp::on_char(char16_t c, bool control) {
  // Backspace and the Ctrl combinations are handled in on_key; their characters must not be
  // inserted as well.
  if (m_caret < 0 || !m_editing || c == kBackspace || control) return;
  const std::u16string before = without_caret();
  std::u16string text = before;
  text.insert(static_cast<size_t>(m_caret), 1, c);
  ++m_caret;
  edited(before, text);
}

// The old caret is taken out before m_caret changes. The target counts in the text without the
// caret, from 0 to its length; no undo step is recorded.
void TextSpotProp::move_caret(int to) {
  std::u16string text = without_caret();
  m_caret = to;
  text.insert(static_cast<size_t>(m_caret), 1, kCaret);
  store(text);
  refresh();
}

void TextSpotProp::on_key(int virtual_key, bool control, bool shift) {
  const bool v = virtual_key == 0x56 || virtual_key == 0x76;
  const bool z = virtual_key == 0x5A || virtual_key == 0x7A;
  if (control && v) {
    if (m_caret < 0 || !m_editing) return;
    const std::optional<std::u16string> clip = platform::clipboard_text();
    if (!clip || clip->empty()) return;
    const std::u16string before = without_caret();
    std::u16string text = before;
    text.insert(static_cast<size_t>(m_caret), *clip);
    // The caret ends up behind the pasted text: xyz pasted at 1 into ab gives axyzb with m_caret
    // 4.
    m_caret += static_cast<int>(clip->size());
    edited(before, text);
    return;
  }
  // The history holds texts without positions, so the caret goes to the end. This bypasses edited,
  // which would record the step as a new edit and clear the redo stack.
  auto restore = [this](std::u16string text) {
    m_caret = static_cast<int>(text.size());
    text.push_back(kCaret);
    m_editing = true;
    store(text);
    refresh();
  };
  // Tested before the return on Shift below, which would swallow the redo.
  if (control && shift && z) {
    if (m_undo_redo->can_redo()) restore(m_undo_redo->redo());
    return;
  }
  if (m_caret < 0 || shift) return;
  if (control && z) {
    if (m_undo_redo->can_undo()) restore(m_undo_redo->undo());
    return;
  }
  if (!m_editing) return;
  const std::u16string before = without_caret();
  const int length = static_cast<int>(before.size());
  switch (virtual_key) {
    case kBackspace: {
      if (m_caret <= 0) return;
      // With a, backslash, n and the caret at 3, the pair starts at 1, so two characters go and
      // the caret moves to 1.
      const int removed = m_caret > 1 && is_line_break_pair(before, m_caret - 2) ? 2 : 1;
      std::u16string text = before;
      text.erase(static_cast<size_t>(m_caret - removed), static_cast<size_t>(removed));
      m_caret -= removed;
      edited(before, text);
      return;
    }
    case kHome:
      move_caret(0);
      return;
    case kEnd:
      move_caret(length);
      return;
    case kDelete: {
      if (m_caret >= length) return;
      std::u16string text = before;
      // The caret stays where it is, as only what follows it is removed.
      text.erase(static_cast<size_t>(m_caret), is_line_break_pair(before, m_caret) ? 2 : 1);
      edited(before, text);
      return;
    }
    case kLeft:
      // Stepping over the whole pair keeps the caret character from splitting it.
      if (m_caret > 0) move_caret(m_caret - (m_caret > 1 && is_line_break_pair(before, m_caret - 2) ? 2 : 1));
      return;
    case kRight:
      if (m_caret < length) move_caret(m_caret + (is_line_break_pair(before, m_caret) ? 2 : 1));
      return;
    case kEnter: {
      std::u16string text = before;
      // Enter inserts one real newline character, not the two-character spelling, so Backspace
      // removes it as a single character.
      text.insert(static_cast<size_t>(m_caret), 1, u'\n');
      ++m_caret;
      edited(before, text);
      return;
    }
    default:
      return;
  }
}

}  // namespace varok::gleam
