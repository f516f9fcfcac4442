/*
 * Shows a text, an image or a filled rectangle as a control; the text and the image are laid out
 * and drawn by a spot that the control forwards to. Control and spot each have a size, and the
 * code here hands it from one to the other so that they agree. A text can be revealed in steps:
 * start_reveal sets the pace, the owner's calls to update_reveal move it on, and the spot is told
 * how many characters to show and how far the next ones have faded in.
 */
#include "src/varok/gleam/Statics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/ImageSpot.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextSpot.h"

namespace varok::gleam {

namespace {

// More characters than any text holds; the shown count stops there.
constexpr int kMaxSteps = std::numeric_limits<int>::max();

}  // namespace

// --- StaticText ---

struct StaticText::Impl : TextSpot {
  bool reveal_on = false;
  int per_step = 0;
  int shown = 0;
  int fading_count = 0;
  float fraction = 0;
  float elapsed = 0;
  float step_time = 0;
  StaticText* owner = nullptr;

  // Goes back to the first step: nothing shown, and the first per_step characters at the start of
  // their fade. With the reveal off the spot is left alone, so set_text can call this for any
  // text.
  void restart_reveal() {
    if (!reveal_on) return;
    elapsed = 0;
    fraction = 0;
    shown = 0;
    fading_count = per_step;
    set_shown_count(0);
    set_fading(per_step, 0);
  }
};

StaticText::StaticText() : m_impl(std::make_unique<Impl>()) { m_impl->owner = this; }

StaticText::StaticText(Control& parent) : BasicStatic(parent, std::string()), m_impl(std::make_unique<Impl>()) {
  m_impl->owner = this;
}

StaticText::StaticText(const std::string& skin_path) : BasicStatic(skin_path), m_impl(std::make_unique<Impl>()) {
  m_impl->owner = this;
  if (!skin_path.empty()) load_from_skin(skin_path);
}

StaticText::StaticText(Control& parent, const std::string& skin_path)
    : BasicStatic(parent, skin_path), m_impl(std::make_unique<Impl>()) {
  m_impl->owner = this;
  if (!skin_path.empty()) load_from_skin(skin_path);
}

StaticText::~StaticText() = default;

// The text goes straight to the spot rather than through set_text, so loading does not restart a
// running reveal. The spot and the control both get the skin's size.
void StaticText::load_from_skin(const std::string& path) {
  SkinAccess& skin = skin_access();
  const math::Dimensions2 size = skin.dimensions(path);
  m_impl->set_dimensions(size);
  set_dimensions(size);
  m_impl->set_text(skin.text(path));
  try {
    Gleam::Font* font = skin.font_at(path + "/font");
    if (font == nullptr) font = skin.find_font(path + "/font");
    if (font != nullptr) m_impl->set_font(font);
  } catch (const std::exception&) {
    // A named font that is missing leaves the text in the font it had.
  }
  m_impl->set_color(skin.color(path));
}

void StaticText::on_draw(Gleam::Graphics& g) { m_impl->draw(g); }

void StaticText::correct_dimensions(math::Dimensions2& size) {
  if (m_impl) m_impl->set_dimensions(size);
}

void StaticText::set_text(const std::u16string& text) {
  m_impl->set_text(text);
  m_impl->restart_reveal();
}

const std::u16string& StaticText::text() const { return m_impl->text(); }
void StaticText::set_font(Gleam::Font* font) { m_impl->set_font(font); }
void StaticText::set_color(const Gleam::Color& colour) { m_impl->set_color(colour); }
TextSpot& StaticText::spot() const { return *m_impl; }

void StaticText::fit_to_text() {
  // The spot needs the control's size before it fits, because the width decides where the lines
  // break.
  m_impl->set_dimensions(dimensions());
  m_impl->fit_to_text();
  set_dimensions(m_impl->dimensions());
}

void StaticText::start_reveal(int per_step, float seconds) {
  Impl& d = *m_impl;
  // A step that shows no character, or that never ends, would keep the text hidden for good: such
  // a reveal is refused and the text shows whole.
  if ((seconds > 0 && per_step <= 0) || std::isnan(seconds) || std::isinf(seconds)) {
    expect_failed("per_step > 0 && the step time is a finite number of seconds");
    d.reveal_on = false;
    d.set_shown_count(static_cast<int>(d.text().size()));
    d.set_fading(0, 0);
    return;
  }
  d.reveal_on = seconds > 0;
  d.per_step = per_step;
  d.step_time = seconds;
  d.restart_reveal();
}

void StaticText::update_reveal(float seconds) {
  Impl& d = *m_impl;
  if (!d.reveal_on || !std::isfinite(seconds)) return;
  d.elapsed += seconds;
  if (d.elapsed > d.step_time) {
    // The whole steps at once, leaving the elapsed time in (0, step time] as stepping one by one
    // would: a step of 1e-10 seconds must not cost billions of turns in one frame.
    const double step = d.step_time;
    // Rounding up and taking 1 off keeps a time that ends exactly on a step inside that step: 1.0
    // seconds at 0.5 a step gives 1 step and leaves 0.5, a completed fade.
    double steps = std::min(std::ceil(static_cast<double>(d.elapsed) / step) - 1, double{kMaxSteps});
    double left = static_cast<double>(d.elapsed) - steps * step;
    // The division can round across a whole number; one step more or less then brings the
    // remainder back into (0, step].
    if (left > step) {
      steps += 1;
      left -= step;
    } else if (left <= 0 && steps > 0) {
      steps -= 1;
      left += step;
    }
    // When the count was cut at kMaxSteps, the remainder can still be many steps long; the min
    // keeps the fraction from passing 1.
    d.elapsed = static_cast<float>(std::min(left, step));
    const int64_t shown = d.shown + static_cast<int64_t>(steps) * d.per_step;
    d.shown = static_cast<int>(std::min<int64_t>(shown, kMaxSteps));
  }
  d.fraction = d.elapsed / d.step_time;
  d.set_shown_count(d.shown);
  d.set_fading(d.fading_count, d.fraction);
}

// The count grows by whole steps and can pass the text's length, hence >=. Characters still fading
// are not in it, so the last ones count once their fade is over.
bool StaticText::is_revealed() const { return m_impl->shown >= static_cast<int>(m_impl->text().size()); }
int StaticText::shown_count() const { return m_impl->shown; }

float reveal_step_seconds(SkinAccess& skin, const std::string& path, const std::string& attribute, float fallback) {
  // Half a second a character already makes a line of text take most of a minute.
  return skin.float_value_in(path, attribute, fallback, Range<float>{0.0f, 0.5f});
}

// --- StaticImage ---

struct StaticImage::Impl {
  StaticImage* owner = nullptr;
  std::string path;
  ImageSpot spot;
  // Keeps an image read by file alive while the spot shows it.
  std::shared_ptr<Gleam::Image> held;

  // Shows the image at path in the control's size; an empty path leaves the spot as it was. When
  // image_at gives nothing, find_image is asked, and its image is not held here, so something else
  // has to keep it alive.
  void load() {
    if (path.empty()) return;
    SkinAccess& skin = skin_access();
    held = skin.image_at(path);
    Gleam::Image* image = held ? held.get() : skin.find_image(path);
    spot.set_image(image);
    spot.set_dimensions(owner->dimensions());
  }
};

StaticImage::StaticImage(const std::string& skin_path) : BasicStatic(skin_path), m_impl(std::make_unique<Impl>()) {
  m_impl->owner = this;
  m_impl->path = skin_path;
  m_impl->load();
}

StaticImage::StaticImage(Control& parent) : BasicStatic(parent, std::string()), m_impl(std::make_unique<Impl>()) {
  m_impl->owner = this;
}

StaticImage::StaticImage(Control& parent, const std::string& skin_path)
    : BasicStatic(parent, skin_path), m_impl(std::make_unique<Impl>()) {
  m_impl->owner = this;
  m_impl->path = skin_path;
  m_impl->load();
}

StaticImage::~StaticImage() = default;

void StaticImage::on_draw(Gleam::Graphics& g) { m_impl->spot.draw(g); }

void StaticImage::on_dimensions_changed() {
  Control::on_dimensions_changed();
  if (m_impl) m_impl->spot.set_dimensions(dimensions());
}

const std::string& StaticImage::image_path() const { return m_impl->path; }

void StaticImage::set_image_path(const std::string& path) {
  if (path == m_impl->path) return;
  m_impl->path = path;
  m_impl->load();
}

Gleam::Image* StaticImage::image() const { return m_impl->spot.image(); }

// The spot gets a bare pointer and held does not change, so the caller keeps the image alive while
// it is shown. With null the control keeps its size.
void StaticImage::set_image(Gleam::Image* image) {
  m_impl->spot.set_image(image);
  if (image != nullptr) set_dimensions({image->width, image->height});
}

void StaticImage::set_scale(float scale) { m_impl->spot.set_scale(scale); }
float StaticImage::scale() const { return m_impl->spot.scale(); }
math::Dimensions2 StaticImage::image_size() const { return m_impl->spot.image_size(); }

// --- StaticFillRect ---

StaticFillRect::StaticFillRect(const std::string& skin_path) : BasicStatic(skin_path) {}
StaticFillRect::StaticFillRect(Control& parent) : BasicStatic(parent, std::string()) {}
StaticFillRect::StaticFillRect(Control& parent, const std::string& skin_path) : BasicStatic(parent, skin_path) {}

void StaticFillRect::set_color(const Gleam::Color& colour) {
  m_colour = colour;
  impl().MarkAllDirty();
}

void StaticFillRect::set_rect(const Gleam::Rect& rect) {
  m_rect = rect;
  set_dimensions({rect.width, rect.height});
  impl().MarkAllDirty();
}

math::Dimensions2 StaticFillRect::rect_size() const { return {m_rect.width, m_rect.height}; }

void StaticFillRect::on_draw(Gleam::Graphics& g) {
  // The graphics object carries its draw state from call to call, so mode, colour and clip are set
  // before the fill; a clip left in place could cut a rectangle that reaches outside the control.
  g.SetDrawMode(0);
  g.SetColor(m_colour);
  g.ClearClipRect();
  g.FillRect(m_rect.x, m_rect.y, m_rect.width, m_rect.height);
}

}  // namespace varok::gleam
