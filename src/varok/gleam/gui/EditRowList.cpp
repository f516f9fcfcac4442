/*
 * Shows a long list of rows through a fixed set of edit fields, one for each slot that fits the
 * height, made once in the constructor. The row under a slot is m_first plus the slot, so
 * scrolling only changes m_first and binds the fields anew. m_rows holds the texts and the fields
 * are views of it: typed text comes back through commit, which asks the callback and then stores
 * the text or marks the row. Draw paints labels, tags and marks itself, at the same slot positions
 * as the fields.
 */
#include "src/varok/gleam/gui/EditRowList.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "src/varok/gleam/gui/EditBox.h"
#include "src/varok/gleam/gui/ScrollBar.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::gleam {

namespace {

// Without a "color" in the skin the target is left as it is, which keeps the default given in the
// class.
void colour_of(Skin& s, const std::string& element, Gleam::Color& out) {
  if (s.value_exist(element, "color")) out = s.color(element);
}

// A skin's size that would make rows of no height or a label wider than the panel is clamped:
// the list must stay usable whatever the skin says.
int clamped(int value, int low, int high) { return std::clamp(value, low, std::max(low, high)); }

constexpr int kGap = 4;
constexpr int kUp = 0x26;
constexpr int kDown = 0x28;

}  // namespace

// A row's edit field: Up and Down step a row with choices through them.
class EditRowList::Field : public EditBox {
 public:
  Field(EditRowList& list, int slot, const std::string& path) : EditBox(list, path), m_list(list), m_slot(slot) {}

  void KeyDown(int virtual_key) override {
    const int index = m_list.m_first + m_slot;
    // The range test comes first, because a slot below the last row has no entry in m_rows to look
    // at.
    const bool choosing = index < m_list.row_count() && !m_list.m_rows[static_cast<size_t>(index)].choices.empty();
    if (choosing && (virtual_key == kUp || virtual_key == kDown)) {
      m_list.step_choice(index, virtual_key == kDown ? 1 : -1);
      return;
    }
    EditBox::KeyDown(virtual_key);
  }

 private:
  EditRowList& m_list;
  int m_slot;
};

EditRowList::EditRowList(Gleam::WidgetContainer& host, const std::string& path) {
  Skin& s = skin();
  const math::Point2<int> at = s.position(path);
  const math::Dimensions2 size = s.dimensions(path);
  Resize(at.x, at.y, std::max(size.width, 1), std::max(size.height, 1));
  m_font = s.find_font(path + "/font");
  // A height of 2 becomes 8. The lower bound keeps the division that counts the slots away from
  // zero and leaves each field at least 6 pixels high.
  m_row_height = clamped(s.int_value_in(path, "row_height", m_row_height, bounds::size), 8, std::max(height, 8));
  colour_of(s, path + "/background", m_background);
  colour_of(s, path + "/label", m_label);
  colour_of(s, path + "/heading", m_heading);
  colour_of(s, path + "/tag", m_tag);
  colour_of(s, path + "/mark", m_mark);

  m_scroll_bar = std::make_unique<ScrollBar>(path + "/scrollbar");
  m_scroll_bar->report_to(this);
  const int bar_width = clamped(m_scroll_bar->width, 0, width / 4);
  m_scroll_bar->ResizeScrollbar(width - bar_width, 0, bar_width, height);
  m_scroll_bar->SetHiddenWhenNotScrollable(true);
  AddWidget(m_scroll_bar.get());

  // With a width of 400, a bar of 16, a label of 120 and a tag of 48, inner is 376, the field
  // starts at 128 and is 200 wide. It ends at 328, and Draw puts the tag at 332, one gap further
  // on. In a very narrow list inner can be negative; clamped then gives 0 for both widths.
  const int inner = width - bar_width - 2 * kGap;
  m_tag_width = clamped(s.int_value_in(path, "tag_width", m_tag_width, bounds::size), 0, inner / 4);
  m_label_width = clamped(s.int_value_in(path, "label_width", m_label_width, bounds::size), 0, inner / 2);
  const int field_x = kGap + m_label_width + kGap;
  const int field_width = std::max(8, inner - m_label_width - m_tag_width - 2 * kGap);
  // Whole rows only: a height of 100 with rows of 22 gives 4 slots and leaves 12 pixels free at
  // the bottom.
  const int count = height / m_row_height;
  for (int i = 0; i < count; ++i) {
    auto field = std::make_unique<Field>(*this, i, path + "/field");
    field->Resize(field_x, i * m_row_height + 1, field_width, m_row_height - 2);
    field->SetVisible(false);
    // A click in a field is where the developer types next.
    field->wantsFocus = true;
    // The slot is captured, not the row: m_first is read when Return is pressed, so the text goes
    // to the row the field shows at that time.
    field->set_on_enter([this, i](const std::u16string& text) { commit(m_first + i, text); });
    m_fields.push_back(std::move(field));
  }
  host.AddWidget(this);
  bind_fields();
}

EditRowList::~EditRowList() {
  // The fields and the bar go before the widget that holds them.
  for (auto& field : m_fields) RemoveWidget(field.get());
  m_fields.clear();
  if (m_scroll_bar) RemoveWidget(m_scroll_bar.get());
  m_scroll_bar.reset();
  if (parent != nullptr) parent->RemoveWidget(this);
}

void EditRowList::set_rows(std::vector<Row> rows) {
  m_rows = std::move(rows);
  m_first = 0;
  // The bar counts in rows, with the slots as its page. m_first is already 0 here, so a report of
  // position 0 from the bar ends at once in scroll_to.
  m_scroll_bar->SetMaxValue(static_cast<double>(m_rows.size()));
  m_scroll_bar->SetPageSize(static_cast<double>(m_fields.size()));
  m_scroll_bar->SetValue(0);
  bind_fields();
}

void EditRowList::set_text(int index, const std::u16string& text) {
  if (index < 0 || index >= row_count()) return;
  m_rows[static_cast<size_t>(index)].text = text;
  EditBox* field = field_of(index);
  // A focused field keeps what is being typed. The row has the new text all the same, and the
  // field shows it when the fields are next bound.
  if (field != nullptr && !field->hasFocus) field->set_text(text);
}

void EditRowList::set_marked(int index, bool marked) {
  if (index < 0 || index >= row_count()) return;
  m_rows[static_cast<size_t>(index)].marked = marked;
  MarkDirty();
}

void EditRowList::commit(int index, const std::u16string& text) {
  if (index < 0 || index >= row_count() || m_rows[static_cast<size_t>(index)].heading) return;
  // The callback may set the rows anew (the panel follows the stores): the row is looked up again.
  const bool taken = !m_on_commit || m_on_commit(index, text);
  if (index >= row_count()) return;
  Row& row = m_rows[static_cast<size_t>(index)];
  // A refused text is not stored: row.text stays the last one taken, and only the mark changes.
  row.marked = !taken;
  if (taken) row.text = text;
  MarkDirty();
}

void EditRowList::step_choice(int index, int step) {
  if (index < 0 || index >= row_count()) return;
  const std::vector<std::u16string>& choices = m_rows[static_cast<size_t>(index)].choices;
  if (choices.empty()) return;
  const int count = static_cast<int>(choices.size());
  // Stays 0 when no choice equals the row's text. Adding count before the second remainder keeps
  // the index from going negative: of 3 choices, a step of -1 from index 0 gives (-1 + 3) % 3 = 2.
  int at = 0;
  for (int i = 0; i < count; ++i)
    if (choices[static_cast<size_t>(i)] == m_rows[static_cast<size_t>(index)].text) at = ((i + step) % count + count) % count;
  // A copy, because the commit callback may replace the rows and with them the choices.
  const std::u16string chosen = choices[static_cast<size_t>(at)];
  if (EditBox* field = field_of(index)) field->set_text(chosen);
  commit(index, chosen);
}

void EditRowList::scroll_to(int first) {
  // With 50 rows and 10 slots the last first row is 40; with fewer rows than slots it is 0.
  const int last_first = std::max(0, row_count() - rows_shown());
  const int clamped_first = std::clamp(first, 0, last_first);
  // This also ends the exchange with the bar when it reports the position the list already has.
  if (clamped_first == m_first) return;
  m_first = clamped_first;
  m_scroll_bar->value = m_first;
  bind_fields();
}

EditBox* EditRowList::field_of(int index) const {
  const int slot = index - m_first;
  if (index < 0 || index >= row_count() || slot < 0 || slot >= rows_shown()) return nullptr;
  if (m_rows[static_cast<size_t>(index)].heading) return nullptr;
  return m_fields[static_cast<size_t>(slot)].get();
}

void EditRowList::bind_fields() {
  for (size_t slot = 0; slot < m_fields.size(); ++slot) {
    EditBox& field = *m_fields[slot];
    const size_t index = static_cast<size_t>(m_first) + slot;
    const bool shows = index < m_rows.size() && !m_rows[index].heading;
    // The focus is dropped before the field is hidden, so that keys do not go on to a field nobody
    // can see.
    if (!shows && field.hasFocus && field.manager != nullptr) field.manager->SetFocus(nullptr);
    field.SetVisible(shows);
    if (shows) field.set_text(m_rows[index].text);
  }
  MarkDirty();
}

void EditRowList::Draw(Gleam::Graphics* g) {
  g->SetColor(m_background);
  g->FillRect(0, 0, width, height);
  if (m_font == nullptr) return;
  g->SetFont(m_font);
  const int ascent = m_font->GetAscent();
  // For a row of 22 and a font of height 14 and ascent 11 this is 4 + 11 = 15 below the row's top.
  const int baseline_shift = (m_row_height - m_font->GetHeight()) / 2 + ascent;
  const int right = m_scroll_bar->visible ? m_scroll_bar->x : width;
  for (int slot = 0; slot < rows_shown(); ++slot) {
    const int index = m_first + slot;
    if (index >= row_count()) break;
    const Row& row = m_rows[static_cast<size_t>(index)];
    const int top = slot * m_row_height;
    if (row.heading) {
      g->SetColor(m_heading);
      g->DrawString(row.label, kGap, top + baseline_shift);
      g->FillRect(kGap, top + m_row_height - 1, right - 2 * kGap, 1);
    } else {
      g->SetColor(m_label);
      g->DrawString(row.label, kGap, top + baseline_shift);
      if (!row.choices.empty()) {
        g->SetColor(m_heading);
        // The mark is 3 pixels wide in the gap of 4 between label and field, so it does not touch
        // the field.
        g->FillRect(kGap + m_label_width, top + 4, 3, m_row_height - 8);
      }
    }
    if (!row.tag.empty()) {
      g->SetColor(m_tag);
      g->DrawString(row.tag, right - kGap - m_tag_width, top + baseline_shift);
    }
    if (row.marked) {
      g->SetColor(m_mark);
      g->DrawRect(1, top, right - 3, m_row_height - 1);
    }
  }
}

// Only the sign of delta counts: one row for each call, however large the delta.
void EditRowList::MouseWheel(int delta) {
  if (delta > 0)
    scroll_to(m_first - 1);
  else if (delta < 0)
    scroll_to(m_first + 1);
}

void EditRowList::OnScrollPosition(int /*id*/, double position) {
  // Rounded to the nearest row, so 2.6 goes to row 3; scroll_to does the clamping.
  scroll_to(static_cast<int>(std::lround(position)));
}

}  // namespace varok::gleam
