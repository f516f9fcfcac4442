/*
 * Builds, sizes and places the tutorial's framed text boxes and undoes their side effects when OK
 * is pressed. set_text() and set_max_width() both end in layout(), which derives the frame's size
 * from the wrapped text and the button, so a position can only be worked out once the text is in.
 * The factories keep that order; the pointing ones leave the position to place_pointer_tooltip(),
 * which may change the width or orientation and lay out again. A light spot or paused host is
 * remembered in Impl until on_ok() releases it.
 */
#include "Gui/tutor/TutorTooltip.h"

#include <algorithm>

#include "Gui/play/GameDesktop.h"
#include "Gui/scene/Lighting.h"
#include "Gui/tutor/Tutor.h"
#include "framework/media/SysFont.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Statics.h"
#include "src/varok/gleam/TextTooltip.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::game::gui {

namespace {
// Both kinds of tooltip close with the plain tooltip's button.
const std::string kOkPath = std::string(TutorTooltip::plain_path) + "/ok";
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kPointerOffset = 20;
}  // namespace

struct TutorTooltip::Impl {
  TutorTooltip* owner = nullptr;
  std::shared_ptr<gleam::StaticText> text = std::make_shared<gleam::StaticText>();
  std::unique_ptr<Gleam::SysFont> own_font;
  std::unique_ptr<gleam::ImageTextPushButton> ok;
  int max_width = 0;
  GameDesktop* light_owner = nullptr;
  // The point as given to add_light_spot(), so that on_ok() removes the same one; null while there
  // is no light spot.
  std::shared_ptr<math::Point2<int>> light_point;
  bool linked = false;
  Tutor* tutor = nullptr;
  std::function<void()> on_close;
  RegionWithoutDark region;
};

TutorTooltip::TutorTooltip(const std::string& skin_path) : gleam::Tooltip(skin_path), m(std::make_unique<Impl>()) {
  m->owner = this;
  m->ok = std::make_unique<gleam::ImageTextPushButton>(*this, kOkPath);
  // Capturing a bare this works because the button belongs to m and goes with the tooltip.
  m->ok->set_on_click([this] { on_ok(); });
  gleam::StaticText& text = *m->text;
  text.set_position({padding_left(), padding_top()});
  gleam::SkinAccess& skin = gleam::skin_access();
  text.set_text(skin.text(skin_path + "/text"));
  text.set_font(gleam::tooltip_font(skin_path, m->own_font));
  text.set_color(skin.color(skin_path + "/text"));
  // Comes last: the size depends on the text, its font and the button.
  layout();
}

TutorTooltip::~TutorTooltip() = default;

void TutorTooltip::set_text(const std::u16string& text) {
  m->text->set_text(text);
  layout();
}

void TutorTooltip::set_max_width(int width) {
  m->max_width = width;
  layout();
}

int TutorTooltip::max_width() const { return m->max_width; }

void TutorTooltip::layout() {
  gleam::StaticText& text = *m->text;
  // Only the wrap width is given; the height read below is the one left by fit_to_text().
  text.set_dimensions({m->max_width != 0 ? m->max_width : gleam::default_tooltip_text_width(), 0});
  text.fit_to_text();
  set_content(m->text);
  const int l = padding_left();
  const int t = padding_top();
  const int r = padding_right();
  const int b = padding_bottom();
  text.set_position({l, t});
  // With paddings of 10, a 200 x 40 text and an 80 x 30 button, the frame is 220 x 100 and the
  // button sits at (70, 60).
  const math::Dimensions2 inner = text.dimensions();
  const math::Dimensions2 ok = m->ok->dimensions();
  // The frame's bottom padding is kept twice: between text and button, and under the button.
  set_dimensions({std::max(inner.width + r + l, ok.width + r + l), t + inner.height + 2 * b + ok.height});
  m->ok->set_position({(dimensions().width - ok.width) / 2, t + inner.height + b});
}

void TutorTooltip::set_region_without_dark(const RegionWithoutDark& region) { m->region = region; }
const RegionWithoutDark& TutorTooltip::region_without_dark() const { return m->region; }

void TutorTooltip::set_light_spot(GameDesktop& desktop, math::Point2<int> point) {
  // The desktop is held by bare pointer, so it has to outlive the open tooltip.
  m->light_owner = &desktop;
  m->light_point = std::make_shared<math::Point2<int>>(point);
  desktop.lighting().add_light_spot(point);
}

void TutorTooltip::set_tutor(Tutor& tutor) {
  m->linked = true;
  m->tutor = &tutor;
  // Balanced by the resume_host() in on_ok(), so call this once for a tooltip.
  tutor.pause_host();
}

void TutorTooltip::set_on_close(std::function<void()> callback) { m->on_close = std::move(callback); }

// The close callback runs before the tooltip is disabled and detached, so it still finds it in
// place, but with the light spot gone and the host resumed. Meant to run once: the members stay
// set, and a second call would resume the host again.
void TutorTooltip::on_ok() {
  if (m->light_owner != nullptr && m->light_point) m->light_owner->lighting().remove_light_spot(*m->light_point);
  if (m->linked && m->tutor != nullptr) m->tutor->resume_host();
  if (m->on_close) m->on_close();
  disable();
  hide();
  remove_from_parent();
}

gleam::StaticText& TutorTooltip::text_control() const { return *m->text; }
gleam::ImageTextPushButton& TutorTooltip::ok_button() const { return *m->ok; }
Gleam::Font* TutorTooltip::own_font() const { return m->own_font.get(); }

std::shared_ptr<TutorTooltip> make_tooltip(const std::u16string& text, const math::Rect2<int>& rect) {
  auto tooltip = std::make_shared<TutorTooltip>(TutorTooltip::plain_path);
  tooltip->set_text(text);
  const math::Dimensions2 size = tooltip->dimensions();
  // A tooltip larger than the rectangle gets a negative offset and overhangs both sides equally;
  // nothing clamps it to the screen here.
  tooltip->set_position({rect.left + (rect.width() - size.width) / 2, rect.top + (rect.height() - size.height) / 2});
  return tooltip;
}

std::shared_ptr<TutorTooltip> make_tooltip_with_pointer(const std::u16string& text, math::Point2<int> point,
                                                        const RegionWithoutDark& region) {
  auto tooltip = std::make_shared<TutorTooltip>(TutorTooltip::pointer_path);
  tooltip->set_region_without_dark(region);
  tooltip->set_text(text);
  const math::Rect2<int> bounds{0, 0, gleam::config_keys::screen_lx.value(),
                                gleam::config_keys::screen_ly.value()};
  place_pointer_tooltip(*tooltip, point.x, point.y, kPointerOffset, bounds);
  const math::Point2<int> at = tooltip->position();
  const math::Dimensions2 size = tooltip->dimensions();
  // Mirrored positions are not clamped, and the configured screen may be larger than this one: a
  // 220 wide tooltip at x 1000 fits 1280 pixels but ends at 1220, so it goes to the corner.
  if (at.x < 0 || at.y < 0 || at.x + size.width > kScreenWidth || at.y + size.height > kScreenHeight) {
    tooltip->set_position({0, 0});
  }
  return tooltip;
}

std::shared_ptr<TutorTooltip> make_tooltip_with_pointer_and_light(const std::u16string& text, GameDesktop& desktop,
                                                                  math::Point2<int> point,
                                                                  const RegionWithoutDark& region) {
  std::shared_ptr<TutorTooltip> tooltip = make_tooltip_with_pointer(text, point, region);
  tooltip->set_light_spot(desktop, point);
  return tooltip;
}

void place_pointer_tooltip(TutorTooltip& tooltip, int px, int py, int offset, const math::Rect2<int>& bounds) {
  // Only an unmirrored frame passes again, so this ends after two passes at most.
  for (;;) {
    // In bounds 768 high, a tooltip higher than 384 is rewrapped at 512. This must precede reading
    // w and h, as set_max_width() changes both.
    if (2 * tooltip.dimensions().height > bounds.height()) tooltip.set_max_width(2 * bounds.height() / 3);
    const int w = tooltip.dimensions().width;
    const int h = tooltip.dimensions().height;
    const bool left_right = tooltip.is_mirrored_horizontally();
    const bool top_bottom = tooltip.is_mirrored_vertically();
    if (left_right || top_bottom) {
      // Mirrored horizontally, the tail is offset pixels from the left edge; mirrored vertically,
      // the box hangs below the point. For px 50, w 220 and offset 20 the first pass gives x -150,
      // and the mirrored one 30.
      tooltip.set_position({left_right ? px - offset : px - w + offset, top_bottom ? py : py - h});
      return;
    }
    int x = px - w + offset;
    int y = py - h;
    tooltip.set_position({x, y});
    bool clamped = false;
    // Happens when the point is less than offset pixels from the right edge: px 1015 would end at
    // 1035, so a 220 wide box moves to x 804 in 1024 pixels.
    if (x + w > bounds.right) {
      x = bounds.right - w;
      clamped = true;
    }
    if (y + h > bounds.bottom) {
      y = bounds.bottom - h;
      tooltip.set_position({x, y});
      return;
    }
    if (clamped) {
      tooltip.set_position({x, y});
      return;
    }
    if (x < bounds.left) {
      tooltip.mirror_horizontally();
      // The paddings are read anew after the flip, and the next pass takes the resulting size.
      tooltip.layout();
    }
    if (y < bounds.top) {
      tooltip.mirror_vertically();
      tooltip.layout();
    }
    // A frame without a picture keeps its orientation when mirrored; placing it again would
    // never end, so it stays where it is.
    if (!tooltip.is_mirrored_horizontally() && !tooltip.is_mirrored_vertically()) return;
  }
}

}  // namespace varok::game::gui
