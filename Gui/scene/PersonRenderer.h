#pragma once
// A person of the level drawn over everything else: its picture walks in, and while it stands the
// play field is paused under a dark veil and the person talks in a speech tooltip whose button
// ends the talk (the first talk gives the person's task, a later one closes it); then it walks
// out. A person who talks through dialog screens has no picture and no renderer's work.
#include <memory>

#include "Gui/scene/BasicRenderer.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class Image;
}  // namespace Gleam

namespace varok::game::lib {
class Tooltip_Text_Button;
}

namespace varok::game::logic {
class Person;
}

namespace varok::game::gui {

namespace config_keys {
// draw/@dyn_obj_in_separate_window__dark_alpha: the black veil over the play field while a person
// talks, drawn by the person's renderer and by the play field.
extern gleam::ConfigValueReadOnly<int> separate_window_dark_alpha;
}  // namespace config_keys

inline constexpr const char* person_tooltip_path = "menu/game/persons/tooltip";

// What placing a tooltip beside a point needs of the tooltip.
class NearTooltip {
 public:
  virtual ~NearTooltip() = default;
  virtual math::Dimensions2 size() const = 0;
  // Lays the tooltip out again no wider than that.
  virtual void set_max_width(int width) = 0;
  virtual bool mirrored_horizontally() const = 0;
  virtual bool mirrored_vertically() const = 0;
  // Lays it out again.
  virtual void mirror_horizontally() = 0;
  virtual void mirror_vertically() = 0;
  virtual void set_position(math::Point2<int> at) = 0;
};

// Beside the point on the 1024 x 768 screen: its bottom-right corner `gap` right of the point and
// level with it, pushed back in at the right and the bottom, and mirrored to open the other way
// where it would leave the screen at the left or the top. A tooltip taller than half the screen
// is first narrowed to two thirds of the screen's width.
void place_tooltip_near(NearTooltip& tooltip, int x, int y, int gap);
void place_tooltip_near(lib::Tooltip_Text_Button& tooltip, int x, int y, int gap);

// The picture's top-left corner at the point: at sub-pixel precision only when the point has a
// fractional part, so that a person standing still is drawn crisp.
void draw_person_picture(Gleam::Graphics& g, Gleam::Image& picture, const math::Vector2<float>& at);

class PersonRenderer : public BasicGameRenderer {
 public:
  // The person's picture comes from the language skin; a missing one is reported and the person
  // is not drawn.
  PersonRenderer(SceneHost* desktop, const std::shared_ptr<logic::Person>& person);
  ~PersonRenderer() override;

  bool is_finished() const override;
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics& /*g*/) override {}
  void update(float dt) override;
  bool draw_when_paused() const override { return true; }

  // The person; a process-wide empty one, after a report, once it is gone.
  logic::Person& person() const;
  bool is_of(const logic::Person& person) const;
  const std::shared_ptr<Gleam::Image>& image() const { return m_image; }
  // While the person talks.
  const std::shared_ptr<lib::Tooltip_Text_Button>& tooltip() const { return m_tooltip; }

 private:
  void show_tooltip();
  void on_tooltip_button();

  std::weak_ptr<logic::Person> m_person;
  // How dark the field goes behind a shown person; drawn every frame, read once.
  int m_veil_alpha = 96;
  std::shared_ptr<Gleam::Image> m_image;
  std::shared_ptr<lib::Tooltip_Text_Button> m_tooltip;
};

}  // namespace varok::game::gui
