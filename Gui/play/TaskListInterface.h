#pragma once
// The head-up display's panel of what is left to find: the elements of the level's current task
// list laid out in a grid, with a title line above them. Each element fades in, closes up when
// one above it in its column leaves, and plays a disappearance effect when it is done; a new
// task list fades the old elements out and comes in once the panel is empty. Clicks on elements
// are announced on the bus (action 55), every disappearance too (action 56).
//
// The operations that the head-up display answers for the panel (element count and alpha, the
// elements' box, clear and reset) are the panel's own.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Gui/scene/BasicRenderer.h"
#include "Gui/scene/ElementDisappearance.h"
#include "Gui/scene/ObjPresentationImage.h"
#include "Gui/play/TaskListLayout.h"
#include "logic/GamePacketSender.h"

namespace varok::gleam {
class TextSpotProp;
}

namespace varok::game::logic {
class Game;
class GameAction;
class TaskList;
}  // namespace varok::game::logic

namespace varok::game::gui {

class TaskElementHintImage;
class TaskListHost;
class TaskListInterface;

// A count of what is left on a list: the text with "%value%" replaced by the count, or, without
// that placeholder, the text followed by the count.
std::u16string count_left_text(std::u16string text, uint32_t left);

// The content of an element: its picture, one picture per text line, and a second picture (the
// object picture inside its contour) with its offset from the picture's corner.
struct TaskElementContent {
  ImagePtr image;
  std::vector<ImagePtr> lines;
  ImagePtr second;
  int second_x = 0;
  int second_y = 0;
};

class TaskElementInterface {
 public:
  enum State { appearing = 0, shown = 1, disappearing = 2, finished = 3 };

  TaskElementInterface(TaskListInterface& panel, int index, int column, int row);

  math::Vector2<float> position() const { return {x, y}; }
  void load_content();
  void refresh_text();
  void update(float dt);
  void draw(Gleam::Graphics& g);
  void draw_overlay(Gleam::Graphics& g);
  void start_disappearance();
  void start_effect(std::shared_ptr<ElementDisappearance> effect);
  bool prepare_text_spot();
  void draw_by_text_spot(Gleam::Graphics& g, math::Point2<int> point);

  TaskListInterface* panel;
  int column;
  int row;
  int state = appearing;
  TaskElementContent content;
  std::u16string text;
  std::shared_ptr<gleam::TextSpotProp> text_spot;
  int index;
  float x = 0;
  float y = 0;
  float alpha = 0;
  float joining_speed = 0;
  std::shared_ptr<ElementDisappearance> effect;

 private:
  void join(float dt);
};

class TaskListInterface : public BasicRenderer {
 public:
  static constexpr int32_t drawing_level = 200'000'000;

  TaskListInterface(TaskListHost& host, const std::string& skin_path);
  ~TaskListInterface() override;

  bool is_finished() const override { return false; }
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics& /*g*/) override {}
  void update(float dt) override;
  bool draw_when_paused() const { return true; }

  // Head-up display.
  void on_click(int px, int py);
  void on_task_list_set();
  void clear_elements() { m_elements.clear(); }
  void reset();
  size_t elements_count() const { return m_elements.size(); }
  // The alpha of the n-th element in list order; 0 past the last.
  float element_alpha(size_t n) const;
  math::Rect2<int> elements_out_box() const { return m_layout.elements_out_box(); }

  // Elements.
  logic::Game& game() const;
  TaskListHost& host() const { return *m_host; }
  int play_mode() const;
  bool is_element_done(const TaskElementInterface& element) const;
  bool stable() const;
  const TaskElementInterface* find_element(int index) const;
  int count_in_column(int column, int row) const;
  const TaskElementInterface* element_at(math::Vector2<float> p) const;
  int element_width() const;
  int const_element_height() const;
  int element_height(const TaskElementInterface& element) const;
  math::Point2<int> element_size(const TaskElementInterface& element) const {
    return {element_width(), element_height(element)};
  }
  math::Vector2<float> cell_position(int column, int row) const;
  void add_element(int index);
  bool try_add_element_at(int index, int column, int row);

  std::string element_title_key(int index) const;
  std::u16string element_skin_text_key(int index) const;
  TaskElementContent element_content(int index) const;
  ObjImageRecord make_element_images(const ObjImageKey& key, unsigned image_type) const;
  std::shared_ptr<DisappearanceByAlpha> make_alpha_disappearance(const TaskElementInterface& element,
                                                                 const AlphaFadeParams& params) const;
  void post_value(int id, int value);

  std::shared_ptr<logic::TaskList> elements_task_list() const { return m_elements_task_list.lock(); }
  const ImagePtr& title_image() const { return m_title_image; }
  const TaskListLayout& layout() const { return m_layout; }
  const TaskListLook& look() const { return m_look; }
  const std::string& skin_path() const { return m_layout.skin_path(); }
  TaskElementHintImage& hint_image() const { return *m_hint_image; }
  const std::list<TaskElementInterface>& elements() const { return m_elements; }
  std::list<TaskElementInterface>& elements() { return m_elements; }

 private:
  bool ready(logic::TaskList*& list) const;
  void on_erase_from_task(logic::GameAction& action);
  void make_title();
  bool has_necessary_element() const { return find_element(-1) != nullptr; }

  TaskListLayout m_layout;
  TaskListHost* m_host;
  logic::GamePacketClient m_client;
  std::weak_ptr<logic::TaskList> m_elements_task_list;
  ImagePtr m_title_image;
  std::list<TaskElementInterface> m_elements;
  TaskListLook m_look;
  std::unique_ptr<TaskElementHintImage> m_hint_image;
};

}  // namespace varok::game::gui
