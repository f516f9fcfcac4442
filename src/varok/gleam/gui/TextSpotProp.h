#pragma once
// A text spot whose words and look are editable data: the text is the language text under a key,
// font, colour, line alignment and block placement are developer properties under a holder path.
// With the visual editor on and "debug/@can_edit_text" set, a developer can edit the language
// text in place: selecting the spot's holder shows a caret ("_") in the stored text, and typed
// keys change it, with undo and redo.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/gleam/GleamPropertyHolder.h"
#include "src/varok/gleam/HeldViews.h"
#include "src/varok/gleam/RectanglePropertyHolder.h"
#include "src/varok/gleam/TextSpot.h"

namespace Gleam {
class Font;
}

namespace varok::properties {
class PropertyValueSelecter;
}

namespace varok::gleam {

class Control;

class TextSpotProp {
 public:
  class UndoRedo {
   public:
    // One edit: the text before it and after it.
    void record(const std::u16string& before, const std::u16string& after);
    // The text to go back to, or forward to; the current one when there is none.
    std::u16string undo();
    std::u16string redo();
    bool can_undo() const { return !m_undo.empty(); }
    bool can_redo() const { return !m_redo.empty(); }

   private:
    std::vector<std::u16string> m_undo;
    std::vector<std::u16string> m_redo;
    std::u16string m_current;
  };

  class FontLoader {
   public:
    virtual ~FontLoader() = default;
    // Null when the name gives no font.
    virtual Gleam::Font* load(const std::string& name) = 0;
  };

  TextSpotProp(Control& owner, const std::string& holder_path, const std::string& text_key,
               const std::string& rectangle_store_id, const std::string& text_store_id);
  TextSpotProp(Control& owner, const std::string& holder_path, const std::string& text_key,
               const std::string& rectangle_store_id, const std::string& text_store_id,
               std::shared_ptr<FontLoader> font_loader);
  ~TextSpotProp();
  TextSpotProp(const TextSpotProp&) = delete;
  TextSpotProp& operator=(const TextSpotProp&) = delete;

  const std::shared_ptr<TextSpot>& spot() const { return m_spot; }
  const std::string& text_key() const { return m_text_key; }
  // Ends an edit of the old key first.
  void set_text_key(const std::string& key);
  // Shows the key's text as it is, without creating a missing one.
  void assign_text_key(const std::string& key);
  PropertySpotHolder& rectangle_holder() { return *m_rectangle_holder; }
  GleamPropertyHolder& text_holder() { return m_text_holder; }
  bool is_editing() const { return m_editing; }
  void set_editing(bool editing) { m_editing = editing; }
  int caret() const { return m_caret; }
  void set_caret(int caret) { m_caret = caret; }
  UndoRedo& undo_redo() { return *m_undo_redo; }
  void set_on_text_changed(std::function<void()> callback);

  // Offered for the "font" property of every text spot property bound from now on.
  static void set_font_value_selecter(std::shared_ptr<properties::PropertyValueSelecter> selecter);

  // The editing, as the visual editor's listener drives it.
  void on_select();
  void on_deselect();
  // With the Ctrl and Shift states as the visual editor saw them.
  void on_char(char16_t c, bool control);
  void on_key(int virtual_key, bool control, bool shift);

 private:
  void bind_properties();
  void refresh();
  std::u16string stored() const;
  void store(const std::u16string& text);
  // The stored text without the caret character.
  std::u16string without_caret() const;
  // Takes the caret character out of the stored text and shows it.
  void end_edit();
  void move_caret(int to);
  void edited(const std::u16string& before, std::u16string text);

  std::shared_ptr<TextSpot> m_spot;
  std::shared_ptr<FontLoader> m_font_loader;
  HeldControlView m_owner_view;
  HeldSpotView m_spot_view;
  std::unique_ptr<PropertySpotHolder> m_rectangle_holder;
  GleamPropertyHolder m_text_holder;
  std::string m_text_key;
  int m_caret = -1;
  bool m_editing = false;
  std::shared_ptr<UndoRedo> m_undo_redo;
};

}  // namespace varok::gleam
