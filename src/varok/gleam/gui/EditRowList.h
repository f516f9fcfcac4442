#pragma once
// A scrolling list of labelled edit rows, for developer panels: each row shows a label, a
// one-line edit field and a short tag at its right end; a heading row shows its label across the
// row and has no field. Only the rows that fit have fields, which show the rows from the first
// one scrolled to. Return in a field hands its text to the commit callback, which says whether
// the text was taken: a refused text stays in the field and the row is marked until a text is
// taken. A row may offer a fixed choice of texts: Up and Down in its field step through them and
// hand the new one over at once (a mark at the field's left shows such rows). Place, size, font,
// colours and the scroll bar come from the skin by path.
//
// Skin (under the path): "position", "dimensions", "row_height", "label_width", "tag_width";
// "/font"; colours of "/background", "/label", "/heading", "/tag", "/mark"; the edit fields'
// look under "/field" (its own place and size are ignored); the scroll bar under "/scrollbar".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/Widget.h"

namespace Gleam {
class Font;
}

namespace varok::gleam {

class EditBox;
class ScrollBar;

class EditRowList : public Gleam::Widget, private Gleam::ScrollListener {
 public:
  struct Row {
    std::u16string label;
    std::u16string text;
    std::u16string tag;
    bool heading = false;
    bool marked = false;
    // Empty: free text.
    std::vector<std::u16string> choices;
  };
  // The row's index and the typed text; true when the text was taken.
  using OnCommit = std::function<bool(int row, const std::u16string& text)>;

  // Adds itself to the host.
  EditRowList(Gleam::WidgetContainer& host, const std::string& path);
  ~EditRowList() override;

  // Back to the first row; every field shows its row's text.
  void set_rows(std::vector<Row> rows);
  int row_count() const { return static_cast<int>(m_rows.size()); }
  const Row& row(int index) const { return m_rows.at(static_cast<size_t>(index)); }
  // The row's text; its field shows it unless the developer is typing in it. An index outside
  // the rows is ignored.
  void set_text(int index, const std::u16string& text);
  void set_marked(int index, bool marked);
  void set_on_commit(OnCommit callback) { m_on_commit = std::move(callback); }
  // The field's text handed over as Return would.
  void commit(int index, const std::u16string& text);
  // The row's choice after (step 1) or before (-1) its text, set and handed over; the first
  // choice for a text that is none of them. Nothing for a row without choices.
  void step_choice(int index, int step);

  int first_row() const { return m_first; }
  // Clamped to the rows that can be scrolled to.
  void scroll_to(int first);
  // How many rows fit.
  int rows_shown() const { return static_cast<int>(m_fields.size()); }
  // The field that shows the row, or null (a heading, or a row scrolled out of view).
  EditBox* field_of(int index) const;
  ScrollBar* scroll_bar() const { return m_scroll_bar.get(); }

  void Draw(Gleam::Graphics* g) override;
  void MouseWheel(int delta) override;

 private:
  void OnScrollPosition(int id, double position) override;
  // Puts the fields over the rows from the first one shown.
  void bind_fields();
  class Field;

  std::vector<Row> m_rows;
  std::vector<std::unique_ptr<Field>> m_fields;
  std::unique_ptr<ScrollBar> m_scroll_bar;
  OnCommit m_on_commit;
  Gleam::Font* m_font = nullptr;
  int m_first = 0;
  int m_row_height = 22;
  int m_label_width = 120;
  int m_tag_width = 48;
  Gleam::Color m_background{236, 236, 228, 240};
  Gleam::Color m_label{30, 30, 30};
  Gleam::Color m_heading{20, 40, 120};
  Gleam::Color m_tag{90, 90, 90};
  Gleam::Color m_mark{220, 30, 30};
};

}  // namespace varok::gleam
