#pragma once
// A list of text lines of the framework, placed, coloured and given its font by the skin. A line
// too wide for the list is shown cut short with "...", while the box keeps its whole text; a
// skinned scroll bar appears while the lines do not fit and goes again when they do. Clicks and
// double clicks on a line reach callbacks. It lives in the framework widget container given.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/widgets/ListListener.h"
#include "framework/widgets/ListWidget.h"

namespace Gleam {
class Image;
}

namespace varok::gleam {

class ListBox;
class ScrollBar;

namespace impl {
class LBListener : public Gleam::ListListener {
 public:
  void OnListClicked(int id, int index, int clickCount) override;
  void OnListHighlightChanged(int id, int oldIndex, int newIndex) override;
};
}  // namespace impl

class ListBox : public Gleam::ListWidget {
 public:
  // The skin must name a font ("/font" under the path): the skin's error otherwise.
  ListBox(Gleam::WidgetContainer& host, const std::string& path);
  ~ListBox() override;

  virtual void on_line_clicked(int index);
  virtual void on_line_double_clicked(int index);
  virtual void on_hilite_changed(int old_index, int new_index);
  virtual std::shared_ptr<ScrollBar> create_scroll_bar();

  void Draw(Gleam::Graphics* g) override;
  void MouseLeave() override;
  // The line under the press is the one clicked, also when the list scrolled (by the wheel or
  // its bar) since the mouse last moved over it.
  void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;

  int id() const { return Gleam::ListWidget::id; }
  // The index of the new line.
  int add_line(const std::u16string& text);
  void remove_line(int index);
  void clear();
  // The whole text, however the list shows it.
  std::u16string line_text(int index) const;
  int line_count() const { return static_cast<int>(m_lines.size()); }
  int selected_index() const { return selectedIndex; }
  void set_selected_index(int index) { SetSharedValue(index); }
  void focus();
  void set_on_click(std::function<void(int)> callback) { m_on_click = std::move(callback); }
  void set_on_double_click(std::function<void(int)> callback) { m_on_double_click = std::move(callback); }

  ScrollBar* scroll_bar() const { return m_scroll_bar.get(); }

 private:
  void apply_skin();
  void update_scroll_bar();

  std::string m_path;
  Gleam::Image* m_background = nullptr;
  std::function<void(int)> m_on_double_click;
  std::function<void(int)> m_on_click;
  std::vector<std::u16string> m_lines;
  std::shared_ptr<ScrollBar> m_scroll_bar;
};

}  // namespace varok::gleam
