/*
 * Keeps the full text of each line in m_lines beside the framework's list, which holds the text as
 * shown, possibly shortened. Both must change together, because one index serves for both. Adding,
 * removing and clearing end in update_scroll_bar, which makes or drops the bar as needed. Clicks
 * and highlight changes come from the framework with an id, through which the listener finds the
 * box.
 */
#include "src/varok/gleam/gui/ListBox.h"

#include <exception>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "src/varok/gleam/gui/ScrollBar.h"
#include "src/varok/gleam/gui/Skin.h"
#include "src/varok/gleam/gui/WidgetLook.h"
#include "src/varok/gleam/gui/WidgetRegistry.h"

namespace varok::gleam {

namespace {

using ListBoxRegistry = impl::WidgetRegistry<ListBox, impl::LBListener>;

// Room kept free on the right of a line for the scroll bar.
constexpr int kLineMargin = 30;

}  // namespace

ListBox::ListBox(Gleam::WidgetContainer& host, const std::string& path)
    : Gleam::ListWidget(ListBoxRegistry::instance().register_control(this), nullptr, ListBoxRegistry::instance().listener()),
      m_path(path) {
  try {
    apply_skin();
  } catch (const std::exception&) {
    // The destructor does not run for an object whose constructor throws, so the id has to be
    // given up here. The box has not been added to the host yet.
    ListBoxRegistry::instance().unregister(Gleam::ListWidget::id);
    throw;
  }
  host.AddWidget(this);
}

ListBox::~ListBox() {
  ListBoxRegistry::instance().unregister(Gleam::ListWidget::id);
  if (parent != nullptr) parent->RemoveWidget(this);
  m_scroll_bar.reset();
}

void ListBox::apply_skin() {
  Skin& s = skin();
  font = s.font(m_path + "/font");
  m_background = s.find_image(m_path + "/background");
  impl::apply_widget_look(*this, m_path, m_background != nullptr, {"text", "hilite", "select", "select_text"});
}

void ListBox::Draw(Gleam::Graphics* g) {
  if (m_background != nullptr) g->DrawImage(m_background, 0, 0);
  Gleam::ListWidget::Draw(g);
}

void ListBox::MouseLeave() {
  Gleam::ListWidget::MouseLeave();
  // No line stays highlighted once the mouse has left.
  highlightIndex = -1;
  MarkAllDirty();
}

void ListBox::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
  // The highlight follows mouse moves only: after a scroll under a still mouse it names the line
  // that was there before.
  Gleam::ListWidget::MouseMove(mouseX, mouseY);
  Gleam::ListWidget::MouseDown(mouseX, mouseY, button, clickCount);
}

int ListBox::add_line(const std::u16string& text) {
  m_lines.push_back(text);
  std::u16string shown = text;
  if (font != nullptr) {
    const int room = width - kLineMargin;
    if (font->StringWidth(shown) > room) {
      // Stands when not even the dots fit the room.
      shown = u"...";
      // The test reads keep before it is lowered, so the body runs from size - 1 down to 0.
      // "Hello" is tried as "Hell...", then "Hel...", and the first that fits is the longest. Each
      // try is measured whole, dots included.
      for (size_t keep = text.size(); keep-- > 0;) {
        std::u16string candidate = text.substr(0, keep) + u"...";
        if (font->StringWidth(candidate) <= room) {
          shown = std::move(candidate);
          break;
        }
      }
    }
  }
  const int index = AddLine(shown, false);
  update_scroll_bar();
  return index;
}

void ListBox::remove_line(int index) {
  if (index < 0 || index >= line_count()) return;
  // The same index goes from both lists, and before the bar is judged.
  m_lines.erase(m_lines.begin() + index);
  RemoveLine(index);
  update_scroll_bar();
  const int last = line_count() - 1;
  // With five lines and the last selected, removing one makes last 3, and a selection still at 4
  // moves to 3. After the only line has gone, last is -1, which stands for no selection.
  if (selectedIndex > last) SetSharedValue(last);
}

void ListBox::clear() {
  RemoveAll();
  m_lines.clear();
  update_scroll_bar();
}

std::u16string ListBox::line_text(int index) const {
  if (index < 0 || index >= line_count()) return {};
  return m_lines[static_cast<size_t>(index)];
}

void ListBox::focus() {
  if (manager != nullptr) manager->SetFocus(this);
}

void ListBox::update_scroll_bar() {
  // The bar exists only while the lines are taller than the box. If create_scroll_bar gives none,
  // it is asked again at the next change that still overflows.
  const bool overflows = GetOptimalHeight() > height;
  if (overflows && !m_scroll_bar) {
    m_scroll_bar = create_scroll_bar();
    if (m_scroll_bar) m_scroll_bar->attach(this);
  } else if (!overflows && m_scroll_bar) {
    m_scroll_bar.reset();
  }
}

std::shared_ptr<ScrollBar> ListBox::create_scroll_bar() { return std::make_shared<ScrollBar>(m_path + "/scrollbar"); }

void ListBox::on_line_clicked(int index) {
  MarkAllDirty();
  // The selection is set before the callback runs, so the callback finds the clicked line
  // selected.
  SetSharedValue(index);
  if (m_on_click) m_on_click(index);
}

void ListBox::on_line_double_clicked(int index) {
  if (m_on_double_click) m_on_double_click(index);
}

void ListBox::on_hilite_changed(int /*old_index*/, int /*new_index*/) { MarkAllDirty(); }

void impl::LBListener::OnListClicked(int id, int index, int clickCount) {
  ListBox* box = ListBoxRegistry::instance().find(id);
  if (box == nullptr) return;
  // A count of 1 selects and reports, 2 only reports, and other counts do nothing.
  if (clickCount == 1)
    box->on_line_clicked(index);
  else if (clickCount == 2)
    box->on_line_double_clicked(index);
}

void impl::LBListener::OnListHighlightChanged(int id, int oldIndex, int newIndex) {
  ListBox* box = ListBoxRegistry::instance().find(id);
  if (box != nullptr) box->on_hilite_changed(oldIndex, newIndex);
}

}  // namespace varok::gleam
