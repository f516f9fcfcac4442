#pragma once
// The head-up display's panel of a bonus task: hidden while the task list's bonus group is empty,
// it slides in when the group fills, shows a title and one numbered line per bonus element,
// strikes a line through with a pen when its element is erased from the task (action 34), and
// slides out once the group has emptied. The head-up display makes it, hands it clicks and can
// hide it at once.
#include <memory>
#include <string>
#include <vector>

#include "Core/ImagesCache.h"
#include "Gui/scene/ElementDisappearance.h"
#include "Gui/play/HudPanels.h"
#include "framework/graphics/Color.h"
#include "logic/GamePacketSender.h"
#include "logic/Mover1D.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class Font;
class Image;
}  // namespace Gleam

namespace varok::game::logic {
class GameAction;
class TaskList;
}  // namespace varok::game::logic

namespace varok::game::gui {

class BonusTaskInterface : public InterfaceElementBasicRenderer {
 public:
  enum State { appearing = 0, shown = 1, disappearing = 2, hidden = 3 };
  static constexpr const char* skin_path = "menu/game/interface/BonusTask";

  struct Element {
    BonusTaskInterface* panel = nullptr;
    std::u16string text;
    std::vector<ImagePtr> lines;
    // 1-based place in the panel; the title has -1 here and as its index.
    int number = -1;
    int index = -1;
    int offset = 0;
    bool crossed = false;
    std::shared_ptr<DisappearanceByCross> effect;

    void refresh();
    int height() const;
    math::Vector2<float> position() const;
  };

  explicit BonusTaskInterface(GameDesktop& desktop);
  ~BonusTaskInterface() override;

  bool is_finished() const override { return false; }
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics& /*g*/) override {}
  void update(float dt) override;
  bool draw_when_paused() const override { return true; }

  // The head-up display's.
  void on_click(math::Point2<int> p);
  // At once: no slide and no sound. The next update starts a new appearance when the bonus group
  // still holds elements.
  void hide();
  // A restart or a new task list: the panel starts over, as `hide`.
  void reset() { hide(); }
  // Where the panel stands when shown, at its picture's cell size.
  math::Rect2<int> rect() const;

  std::u16string line_text(int number, int index) const;
  std::vector<ImagePtr> line_images(int number, int index, const std::u16string* text) const;
  math::Vector2<float> position_at(float t) const;

  int state() const { return m_state; }
  math::Vector2<float> position() const { return m_position; }
  math::Point2<int> position_src() const { return m_position_src; }
  math::Point2<int> position_dst() const { return m_position_dst; }
  const std::vector<Element>& lines() const { return m_lines; }
  const math::Rect2<int>& elements_box() const { return m_elements_box; }

 private:
  std::shared_ptr<logic::TaskList> task_list() const;
  void build_lines();
  void appear();
  void disappear();
  void on_erase_from_task(logic::GameAction& action);
  void draw_lines(Gleam::Graphics& g, bool whole_pixels);

  GameDesktop* m_desktop;
  lib::ImagesCache m_images;
  logic::GamePacketClient m_client;
  int m_state = hidden;
  std::shared_ptr<Gleam::Image> m_image;
  Gleam::Font* m_title_font = nullptr;
  Gleam::Font* m_items_font = nullptr;
  Gleam::Color m_title_color;
  Gleam::Color m_items_color;
  ImagePtr m_element_cross_image;
  ImagePtr m_pen_image;
  math::Point2<int> m_position_src;
  math::Point2<int> m_position_dst;
  math::Vector2<float> m_position;
  lib::Mover1D m_slide;
  std::vector<Element> m_lines;
  math::Rect2<int> m_elements_box;
};

}  // namespace varok::game::gui
