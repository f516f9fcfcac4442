/*
 * Shows a person of the level over the play field and runs its talk. Each update reads the
 * person's show state: when it is shown, a tooltip is opened and placed and the scene is paused;
 * when it is leaving, the tooltip is released. In between, the tooltip's button tells the person
 * that the dialog is finished and resumes the scene. Drawing lays the veil first and the picture
 * on top. The person is held weakly, so the renderer counts as finished once the person is gone.
 * Tooltip placing goes through a small interface and keeps no state between calls.
 */
#include "Gui/scene/PersonRenderer.h"

#include <cmath>

#include "Gui/scene/SceneHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "logic/Person.h"
#include "logic/Tooltip_Text_Button.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

// An alpha.
gleam::ConfigValueReadOnly<int> config_keys::separate_window_dark_alpha("draw/@dyn_obj_in_separate_window__dark_alpha", 96,
                                                                        Range<int>{0, 255});

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

class TextButtonNear : public NearTooltip {
 public:
  explicit TextButtonNear(lib::Tooltip_Text_Button& tooltip) : m_tooltip(tooltip) {}
  math::Dimensions2 size() const override { return m_tooltip.dimensions(); }
  void set_max_width(int width) override { m_tooltip.set_text_width(width); }
  bool mirrored_horizontally() const override { return m_tooltip.is_mirrored_horizontally(); }
  bool mirrored_vertically() const override { return m_tooltip.is_mirrored_vertically(); }
  void mirror_horizontally() override {
    m_tooltip.mirror_horizontally();
    // Placing reads the size again after a mirroring, so the new layout has to be ready before
    // this returns.
    m_tooltip.relayout();
  }
  void mirror_vertically() override {
    m_tooltip.mirror_vertically();
    m_tooltip.relayout();
  }
  void set_position(math::Point2<int> at) override { m_tooltip.set_position(at); }

 private:
  // Borrowed: the adapter lives only for one placing call.
  lib::Tooltip_Text_Button& m_tooltip;
};

}  // namespace

void place_tooltip_near(NearTooltip& tooltip, int x, int y, int gap) {
  // Each round mirrors at least one way that was not mirrored, so the third round places it.
  for (int round = 0; round < 3; ++round) {
    math::Dimensions2 size = tooltip.size();
    // With a height of 768 this starts at 385 pixels; the width limit is then 682, and the size is
    // read again because the narrower layout is taller or shorter than the first.
    if (2 * size.height > kScreenHeight) {
      tooltip.set_max_width(2 * kScreenWidth / 3);
      size = tooltip.size();
    }
    const int w = size.width;
    const int h = size.height;
    const bool mirrored_h = tooltip.mirrored_horizontally();
    const bool mirrored_v = tooltip.mirrored_vertically();
    // A way mirrored in an earlier round, or before the call, is kept. Mirrored horizontally, the
    // left edge stands `gap` left of the point; mirrored vertically, the top edge is level with
    // it.
    if (mirrored_h || mirrored_v) {
      if (mirrored_h && mirrored_v) {
        tooltip.set_position({x - gap, y});
      } else if (mirrored_h) {
        tooltip.set_position({x - gap, y - h});
      } else {
        tooltip.set_position({x - w + gap, y});
      }
      return;
    }
    // For the point (100, 300), gap 20 and a 300 x 200 tooltip this is (-180, 100): the left side
    // is out, so it is mirrored and the next round places it at (80, 100).
    math::Point2<int> at{x - w + gap, y - h};
    tooltip.set_position(at);
    bool moved_left = false;
    if (at.x + w > kScreenWidth) {
      at.x = kScreenWidth - w;
      moved_left = true;
    }
    // Before any pushing, at.y + h is y itself, so this holds only for a point below the screen.
    if (at.y + h > kScreenHeight) {
      at.y = kScreenHeight - h;
      tooltip.set_position(at);
      return;
    }
    if (moved_left) {
      // Pushed in from the right it cannot open leftwards any more; above the top it would be
      // out of sight, so it opens downwards from the point instead, still flush with the right.
      if (at.y < 0) {
        tooltip.mirror_vertically();
        // The width is asked again because mirroring laid the tooltip out anew.
        at = {kScreenWidth - tooltip.size().width, y};
      }
      tooltip.set_position(at);
      return;
    }
    if (at.x >= 0 && at.y >= 0) return;
    if (at.x < 0) tooltip.mirror_horizontally();
    if (at.y < 0) tooltip.mirror_vertically();
  }
}

void place_tooltip_near(lib::Tooltip_Text_Button& tooltip, int x, int y, int gap) {
  TextButtonNear near(tooltip);
  place_tooltip_near(near, x, y, gap);
}

void draw_person_picture(Gleam::Graphics& g, Gleam::Image& picture, const math::Vector2<float>& at) {
  if (at.x != std::trunc(at.x) || at.y != std::trunc(at.y)) {
    g.DrawImageSubpixel(&picture, at.x, at.y);
  } else {
    g.DrawImage(&picture, static_cast<int>(at.x), static_cast<int>(at.y));
  }
}

PersonRenderer::PersonRenderer(SceneHost* desktop, const std::shared_ptr<logic::Person>& person)
    : BasicGameRenderer(desktop, levels_drawing::persons),
      m_person(person),
      m_veil_alpha(config_keys::separate_window_dark_alpha.value()) {
  m_plane_index = 0;
  // Without a person no image is loaded, is_finished() is true at once and draw() does nothing.
  if (!person) {
    expect_failed("!person.expired()");
    return;
  }
  if (person->params().dialog_before_task_id.empty()) {
    m_image = gleam::skin_access().get_image_ptr(person->params().image_path, false);
    if (!m_image) expect_failed("m_image");
  }
}

PersonRenderer::~PersonRenderer() = default;

logic::Person& PersonRenderer::person() const {
  // The lock ends on return, so the reference lasts only as long as the person's owner keeps it.
  if (const std::shared_ptr<logic::Person> locked = m_person.lock()) return *locked;
  expect_failed("!m_person.expired()");
  static logic::Person nobody;
  return nobody;
}

// An expired person locks to null, which equals no object's address.
bool PersonRenderer::is_of(const logic::Person& person) const { return m_person.lock().get() == &person; }

bool PersonRenderer::is_finished() const {
  const std::shared_ptr<logic::Person> locked = m_person.lock();
  return !locked || !locked->params().dialog_before_task_id.empty();
}

void PersonRenderer::update(float /*dt*/) {
  const int state = person().show_state();
  // The tooltip pointer doubles as the mark that the talk was opened: while it is set, further
  // updates in the shown state open nothing.
  if (state == logic::Person::leaving) {
    m_tooltip.reset();
  } else if (state == logic::Person::shown && !m_tooltip) {
    show_tooltip();
  }
}

void PersonRenderer::show_tooltip() {
  logic::Person& who = person();
  m_tooltip = std::make_shared<lib::Tooltip_Text_Button>(person_tooltip_path);
  m_tooltip->set_on_button([this] { on_tooltip_button(); });
  scene_host()->control().add_child(*m_tooltip);
  const std::string& key = who.params().lang_xml_path;
  // The text comes before the placing, which depends on the size the text gives.
  m_tooltip->set_text(gleam::skin_access().text(who.task_given() ? who.complete_task_key() : key));
  const logic::Vector2F& at = who.image_pos();
  const logic::Vector2I& offset = who.params().tooltip_position;
  place_tooltip_near(*m_tooltip, static_cast<int>(at.x) + offset.x, static_cast<int>(at.y) + offset.y, 20);
  scene_host()->pause();
}

void PersonRenderer::on_tooltip_button() {
  // Only taken off the screen here: the call comes from the tooltip's own button, and a null
  // pointer would let update() open the talk again while the person is still shown.
  if (m_tooltip) m_tooltip->remove_from_parent();
  person().on_dialog_finished();
  scene_host()->resume();
}

void PersonRenderer::draw(Gleam::Graphics& g) {
  // Without a picture the veil is left out too.
  if (!m_image) return;
  const logic::Person& who = person();
  if (who.show_state() == logic::Person::shown) {
    const Gleam::Color previous = g.GetColor();
    g.SetColor(Gleam::Color(0, 0, 0, m_veil_alpha));
    const math::Point2<int> at = scene_host()->control().position();
    const math::Dimensions2 size = scene_host()->control().dimensions();
    g.FillRect(at.x, at.y, size.width, size.height);
    g.SetColor(previous);
  }
  draw_person_picture(g, *m_image, who.image_pos());
}

}  // namespace varok::game::gui
