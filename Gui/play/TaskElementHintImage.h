#pragma once
// A picture of an object that satisfies the task-list entry under the resting pointer, in a box of
// its own beside the panel, with a contour, fading in and out. Every play mode shows it but the
// images mode, whose entries are pictures already. The task-list panel owns one, updates it and
// draws it after its elements.
#include <memory>
#include <string>

#include "Core/ContourImage.h"
#include "Gui/scene/ElementDisappearance.h"
#include "logic/GamePacketSender.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class Graphics;
}

namespace varok::game::logic {
class GameAction;
}

namespace varok::game::gui {

class TaskListInterface;

class TaskElementHintImage {
 public:
  TaskElementHintImage(TaskListInterface& panel, const std::string& skin_path);
  ~TaskElementHintImage();
  TaskElementHintImage(const TaskElementHintImage&) = delete;
  TaskElementHintImage& operator=(const TaskElementHintImage&) = delete;

  void update(float dt);
  void draw(Gleam::Graphics& g);
  void reset();
  // The element's picture (-1: none) fades in; whatever showed fades out first.
  void show(int index);
  ImagePtr make_picture(int index) const;
  bool active() const;
  // Whether an entry under the resting pointer can show a picture at all: not in a list of
  // pictures, and not in a list of pairs, whose every entry asks for two of one kind.
  bool shows_pictures() const;

  int hint_index() const { return m_hint_index; }
  const math::Rect2<int>& box() const { return m_box; }
  const ImagePtr& leaving_picture() const { return m_leaving; }
  const ImagePtr& shown_picture() const { return m_shown; }
  const std::shared_ptr<AppearanceByAlpha>& fade_in() const { return m_fade_in; }
  const std::shared_ptr<DisappearanceByAlpha>& fade_out() const { return m_fade_out; }
  // Where a picture of that size stands in the box.
  math::Point2<int> place_of(const Gleam::MemoryImage& picture) const;

 private:
  void on_element_disappears(logic::GameAction& action);

  TaskListInterface* m_task_list_interface;
  logic::GamePacketClient m_client;
  math::Rect2<int> m_box;
  ContourParams m_contour;
  AlphaFadeParams m_fade_in_params;
  AlphaFadeParams m_fade_out_params;
  ImagePtr m_leaving;
  ImagePtr m_shown;
  int m_hint_index = -1;
  std::shared_ptr<DisappearanceByAlpha> m_fade_out;
  std::shared_ptr<AppearanceByAlpha> m_fade_in;
};

}  // namespace varok::game::gui
