/*
 * Draws a button from four state records, picking the current one by state_index() at each use, so
 * that a state change needs no more than a redraw. The constructor fills the records from the
 * style, which is either a shared one or the button's own element, while the caption is always
 * looked up from the button's own path. In a button that fits its content the centre is the
 * lasting value: on_draw derives size and position from it, and correct_position moves it.
 */
#include "src/varok/gleam/gui/ImageTextPushButton.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Rect.h"
#include "src/varok/Log.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "src/varok/gleam/a3d/AnimationRender.h"

namespace varok::gleam {

namespace {

// The order is that of Impl::states: the word at index i names the skin element that fills record
// i.
constexpr const char* kStates[4] = {"normal", "active", "selected", "disabled"};
const std::string kStylesPath = "menu/buttons/";

void log_error_line(const std::string& text) {
  LogLine line = log_unnamed_error().begin_line();
  if (!line.active()) return;
  line << text;
  line.end();
}

}  // namespace

struct ImageTextPushButton::Impl {
  struct State {
    std::shared_ptr<a3d::AnimationRender> animation;
    Gleam::Image* image = nullptr;
    Gleam::Font* font = nullptr;
    Gleam::Color colour = Gleam::Color(255, 255, 255, 255);
  };

  const State& current() const { return states[owner->state_index()]; }
  State& current() { return states[owner->state_index()]; }

  // The image decides the size if there is one, then the caption in the state's font; otherwise it
  // is 0, 0. An animation has no part in it.
  math::Dimensions2 content_size() const {
    const State& s = current();
    if (s.image != nullptr) return {s.image->width, s.image->height};
    if (!caption.empty() && s.font != nullptr) return {s.font->StringWidth(caption), s.font->GetHeight()};
    return {};
  }

  ImageTextPushButton* owner = nullptr;
  State states[4];
  std::u16string caption;
  bool fit = false;
  math::Point2<int> centre;
};

ImageTextPushButton::ImageTextPushButton(Control& parent, const std::string& skin_path)
    : BasicButton(parent, skin_path), m(std::make_unique<Impl>()) {
  m->owner = this;
  SkinAccess& skin = skin_access();
  // A "type" of "round" gives the style "menu/buttons/round"; without a type the button's own
  // element serves as its style.
  const std::string style =
      skin.value_exist(skin_path, "type") ? kStylesPath + skin.string(skin_path, "type", "") : skin_path;
  set_dimensions(skin.dimensions(style));
  if (skin.value_exist(style, "sound_path")) set_sound_path(skin.string(style, "sound_path", ""));

  Gleam::Font* shared_font = skin.find_font(style + "/font");
  for (int i = 0; i < 4; ++i) {
    Impl::State& state = m->states[i];
    const std::string element = style + "/" + kStates[i];
    state.image = skin.find_image(element);
    state.colour = skin.color(element);
    Gleam::Font* own = skin.find_font(element + "/font");
    // A state's own font goes before the font that the style shares among its states.
    state.font = own != nullptr ? own : shared_font;
  }
  // A missing font is logged here even for a button without a caption, and construction goes on.
  for (int i = 0; i < 4; ++i)
    if (m->states[i].font == nullptr) log_error_line(std::string("No ") + kStates[i] + ".font for " + skin_path);
  for (int i = 0; i < 4; ++i) m->states[i].animation = state_visual(style, kStates[i]);

  const std::string key = caption_key(skin_path);
  if (!key.empty()) m->caption = skin.text(key);

  m->fit = dimensions() == math::Dimensions2{0, 0};
  if (m->fit) {
    const math::Dimensions2 content = m->content_size();
    // At position 100, 50 with content of 40 by 20 the centre is 120, 60. It has to be stored
    // here, since every later draw works the position out from it.
    m->centre = position() + math::Point2<int>{content.width / 2, content.height / 2};
    set_dimensions(content);
  }
}

ImageTextPushButton::~ImageTextPushButton() = default;

std::string ImageTextPushButton::caption_key(const std::string& path) {
  const std::string text_path = skin_access().string(path, "text_path", "");
  return text_path.empty() ? std::string() : kStylesPath + text_path;
}

// Gives an empty pointer when the element names no animation or it does not load; callers test for
// that. Each call makes a new AnimationRender, so buttons of one style do not share one.
std::shared_ptr<a3d::AnimationRender> ImageTextPushButton::state_visual(const std::string& path,
                                                                        const std::string& state) {
  SkinAccess& skin = skin_access();
  const std::string element = path + "/" + state;
  if (!skin.value_exist(element, "animation_3d_path")) return {};
  std::shared_ptr<a3d::Animation> animation = a3d::load_animation(skin.string(element, "animation_3d_path", ""), 1);
  if (!animation) return {};
  return std::make_shared<a3d::AnimationRender>(std::move(animation));
}

bool ImageTextPushButton::contains_point(math::Point2<int> p) const {
  const Impl::State& state = m->current();
  if (!state.animation) return BasicButton::contains_point(p);
  // The point is taken relative to the button, and the top eight bits of the hit value decide:
  // 0x01000000 is a hit, 0x00FFFFFF is none.
  return (state.animation->hit(p - absolute_position()) >> 24) != 0;
}

void ImageTextPushButton::on_update(float seconds) {
  // Only the current state's animation is given time; the others stand still until their state is
  // current.
  if (Impl::State& state = m->current(); state.animation) state.animation->add_time(seconds);
}

void ImageTextPushButton::on_draw(Gleam::Graphics& g) {
  if (m->fit) {
    const math::Dimensions2 content = m->content_size();
    set_dimensions(content);
    // If the content grows to 60 by 20 around the centre 120, 60, the position becomes 90, 50.
    // Should the point come back through correct_position, the centre stays as it was, because the
    // same halves are added again.
    set_position(m->centre - math::Point2<int>{content.width / 2, content.height / 2});
  }
  Impl::State& state = m->current();
  const math::Dimensions2 size = dimensions();
  // The image goes first, then the animation over it, and the caption on top.
  if (state.image != nullptr) g.DrawImageSized(state.image, 0, 0, size.width, size.height);
  if (state.animation) {
    state.animation->set_position(0, 0);
    state.animation->render(g);
  }
  if (m->caption.empty()) return;
  if (state.font == nullptr) {
    log_error_line("!m->state_curr().font, base = " + skin_path());
    return;
  }
  // In a button of 100 by 40, a caption 60 wide in a font of height 16 and ascent 12 starts at x
  // 20 with its baseline at 12 + 12 = 24.
  const int x = (size.width - state.font->StringWidth(m->caption)) / 2;
  const int y = (size.height - state.font->GetHeight()) / 2 + state.font->GetAscent();
  state.font->DrawString(&g, x, y, m->caption, state.colour, Gleam::Rect());
}

void ImageTextPushButton::correct_position(math::Point2<int>& point) {
  // fit stays false until the constructor has filled the states, so earlier calls leave the centre
  // alone.
  if (!m || !m->fit) return;
  const math::Dimensions2 content = m->content_size();
  m->centre = point + math::Point2<int>{content.width / 2, content.height / 2};
}

void ImageTextPushButton::on_selected() {
  BasicButton::on_selected();
  // The current record may now be another one, with its own image, font and colour, hence the
  // redraw here and in the three methods below.
  mark_dirty();
}

void ImageTextPushButton::on_deselected() {
  BasicButton::on_deselected();
  mark_dirty();
}

void ImageTextPushButton::on_activated() {
  BasicButton::on_activated();
  mark_dirty();
}

void ImageTextPushButton::on_deactivated() {
  BasicButton::on_deactivated();
  mark_dirty();
}

void ImageTextPushButton::set_text(const std::u16string& text) {
  m->caption = text;
  mark_dirty();
}

const std::u16string& ImageTextPushButton::text() const { return m->caption; }

Gleam::Image* ImageTextPushButton::state_image(int index) const {
  return index >= 0 && index < 4 ? m->states[index].image : nullptr;
}

void ImageTextPushButton::set_state_image(Gleam::Image* image, int index) {
  if (index >= 0 && index < 4) m->states[index].image = image;
}

Gleam::Font* ImageTextPushButton::state_font(int index) const {
  return index >= 0 && index < 4 ? m->states[index].font : nullptr;
}

Gleam::Color ImageTextPushButton::state_colour(int index) const {
  return index >= 0 && index < 4 ? m->states[index].colour : Gleam::Color(0, 0, 0, 0);
}

std::shared_ptr<a3d::AnimationRender> ImageTextPushButton::state_animation(int index) const {
  return index >= 0 && index < 4 ? m->states[index].animation : nullptr;
}

bool ImageTextPushButton::fits_content() const { return m->fit; }
math::Point2<int> ImageTextPushButton::centre() const { return m->centre; }

}  // namespace varok::gleam
