#pragma once
// The vertical scroll bar of a skinned list: the framework's bar with pictures from the skin for
// its background, its thumb (normal, under the mouse, dragged) and its two arrow buttons. It is
// made unattached and scrolls the one list it is attached to.
#include <memory>
#include <string>

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/ScrollbuttonWidget.h"

namespace Gleam {
class Image;
class ListWidget;
}  // namespace Gleam

namespace varok::gleam {

class ScrollBar;

// An arrow of the bar. Types 1 and 3 step back, 2 and 4 forward.
class ScrollBarButton : public Gleam::ScrollbuttonWidget {
 public:
  // Adds itself to the bar; pictures "/normal", "/active" and "/selected" under the path.
  ScrollBarButton(ScrollBar& bar, int type, const std::string& path);

  void Draw(Gleam::Graphics* g) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseDownCode(int mouseX, int mouseY, int clickCode) override;
  void MouseUpAt(int mouseX, int mouseY) override;

  int type() const { return m_type; }
  Gleam::Image* current_image() const { return m_current; }

  class BL : public Gleam::ButtonListener {
   public:
    explicit BL(ScrollBarButton& button) : m_button(&button) {}
    void OnButtonPress(int id) override;

   private:
    ScrollBarButton* m_button;
  };

 private:
  void show(Gleam::Image* image);

  ScrollBar* m_bar;
  Gleam::Image* m_normal = nullptr;
  Gleam::Image* m_active = nullptr;
  Gleam::Image* m_selected = nullptr;
  Gleam::Image* m_current = nullptr;
  int m_type;
  BL m_listener{*this};
};

class ScrollBar : public Gleam::ScrollbarWidget {
 public:
  // Sized by the skin's dimensions of the path; not placed anywhere until attached.
  explicit ScrollBar(const std::string& path);
  ~ScrollBar() override;

  void Update() override;
  void Draw(Gleam::Graphics* g) override;
  void MouseLeave() override;
  void MouseMove(int mouseX, int mouseY) override;
  void MouseUpAt(int mouseX, int mouseY) override;
  void DrawThumb(Gleam::Graphics* g, int thumbX, int thumbY, int thumbWidth, int thumbHeight) override;
  int GetThumbSize() override;

  // Leaves the list it scrolled before, goes along the new list's right edge and scrolls it.
  virtual void attach(Gleam::ListWidget* list);
  // Leaves its list and reports every position to the listener instead (null: to no one), for
  // a host that scrolls something other than a list and places the bar itself.
  void report_to(Gleam::ScrollListener* target);

  void set_thumb_size(int size) { m_thumb_size = size; }
  void step_down();
  void step_up();

  Gleam::ListWidget* list() const { return m_list; }
  Gleam::Image* thumb_image() const { return m_thumb_current; }

  class SBListener : public Gleam::ScrollListener {
   public:
    void OnScrollPosition(int id, double position) override;
    Gleam::ListWidget* list = nullptr;
  };

 private:
  void detach();
  void show_thumb(Gleam::Image* image);
  void show_thumb_for(int mouseX, int mouseY);

  Gleam::ListWidget* m_list = nullptr;
  Gleam::Image* m_thumb_normal = nullptr;
  Gleam::Image* m_thumb_active = nullptr;
  Gleam::Image* m_thumb_selected = nullptr;
  Gleam::Image* m_thumb_current = nullptr;
  // -1: the framework's size.
  int m_thumb_size = -1;
  Gleam::Image* m_background = nullptr;
  std::shared_ptr<SBListener> m_scroll_listener;
  bool m_reporting = false;
};

}  // namespace varok::gleam
