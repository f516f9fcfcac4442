#pragma once
// The head-up display's panels that the scene draws in renderer order rather than the head-up
// display itself: the upper panel above the scene, the task-list and bonus-task panels. The
// head-up display's snapshot finds them by this base.
#include <memory>

#include "Gui/play/PlayFieldRenderer.h"

namespace Gleam {
class Image;
}

namespace varok::game::gui {

class TaskListInterface;

// Whether a click on an element of the task-list or bonus-task panel gives a tip for it, a flag of
// the common skin: false unless the skin says so.
bool skin_flag_tip_if_click_on_task_element();

class InterfaceElementBasicRenderer : public PlayFieldRenderer {
 public:
  InterfaceElementBasicRenderer(GameDesktop* desktop, int32_t plane_index, int32_t level)
      : PlayFieldRenderer(desktop, level) {
    m_plane_index = plane_index;
  }

 protected:
  // A panel lives with the head-up display; one without it is the program's fault.
  void check_interface() const;
  bool interface_active() const;
};

// The upper part of the head-up display, drawn over every renderer of the scene while the head-up
// display is active, also while the game is paused.
class InterfaceUpper : public InterfaceElementBasicRenderer {
 public:
  static constexpr int32_t drawing_level = 100'000'000;

  InterfaceUpper(GameDesktop* desktop, std::shared_ptr<Gleam::Image> image, math::Point2<int> at)
      : InterfaceElementBasicRenderer(desktop, -1, drawing_level), m_image(std::move(image)), m_x(at.x), m_y(at.y) {}

  bool is_finished() const override { return !m_image; }
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics& /*g*/) override { check_interface(); }
  void update(float /*dt*/) override { check_interface(); }
  bool draw_when_paused() const override { return true; }

 private:
  std::shared_ptr<Gleam::Image> m_image;
  int m_x;
  int m_y;
};

// The task-list panel in the scene: the panel keeps its own host and order, the scene only drives
// it.
class TaskListPanelRenderer : public InterfaceElementBasicRenderer {
 public:
  TaskListPanelRenderer(GameDesktop* desktop, std::shared_ptr<TaskListInterface> panel);

  bool is_finished() const override { return false; }
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics& g) override;
  void update(float dt) override;
  bool draw_when_paused() const override { return true; }

 private:
  std::shared_ptr<TaskListInterface> m_panel;
};

}  // namespace varok::game::gui
