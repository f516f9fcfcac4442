/*
 * Draws a running effect over a screen, and a grey copy of a screen that is not on top. The effect
 * control forwards drawing to its effect and swallows input. The grey drawer works in two steps:
 * its update takes the picture once when the screen is covered and raises the alpha, and its draw
 * lays that picture on with the alpha reached. When the screen is on top again the picture is
 * dropped, so the next covering starts from a fresh copy.
 */
#include "src/varok/gleam/gui/ScreenEffect.h"

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Log.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/BasicScreen.h"

namespace varok::gleam {

void ScreenEffectControl::accept_event(CaptureResult& result, const events::Event& /*event*/) { result.set(true); }
void ScreenEffectControl::process_event(ProcessResult& result, const events::Event& /*event*/) { result.set(true); }

void ScreenEffectControl::on_draw(Gleam::Graphics& g) {
  if (m_effect != nullptr) m_effect->draw(g);
}

InactiveScreenDrawer::InactiveScreenDrawer(BasicScreen& screen) : Control(screen.control(), std::string()), m_screen(&screen) {}

InactiveScreenDrawer::~InactiveScreenDrawer() = default;

InactiveScreenDrawer_BlackAndWhite::InactiveScreenDrawer_BlackAndWhite(BasicScreen& screen, const std::string& skin_path)
    : InactiveScreenDrawer(screen),
      m_alpha_increase_time(common_skin_access().float_value_in(skin_path, "alpha_inc_time", 1.0f, bounds::effect_seconds)) {
  // The fade divides by this time: a skin value of 0 or less would divide by zero (or run the fade
  // backwards), so such a value shows the grey picture at full alpha at once.
  if (!(m_alpha_increase_time > 0.0f)) {
    LogLine line = log_unnamed_warning().begin_line();
    line << "InactiveScreenDrawer: alpha_inc_time of " << skin_path << " is not positive ("
         << static_cast<double>(m_alpha_increase_time) << "); the grey picture shows at once";
    line.end();
    m_alpha_increase_time = 0.0f;
  }
}

void InactiveScreenDrawer_BlackAndWhite::on_update(float seconds) {
  Control::on_update(seconds);
  update_grey(seconds);
}

// The picture is taken once per covering, so later changes of the screen do not show in it. The
// alpha starts at 0 and gets its first step in the same update.
void InactiveScreenDrawer_BlackAndWhite::update_grey(float seconds) {
  if (screen().is_top()) {
    m_grey.reset();
    return;
  }
  if (!m_grey) {
    ProfileBlock profile("m_screen_image_black_and_white creation");
    auto* screen_control = dynamic_cast<ScreenControl*>(&screen().control());
    // The mark is set only while the picture is being made. A control of another type makes the
    // cast null and the picture is made without it.
    if (screen_control != nullptr) screen_control->set_drawing_picture(true);
    std::shared_ptr<Gleam::MemoryImage> picture = create_screen_image(screen());
    if (screen_control != nullptr) screen_control->set_drawing_picture(false);
    convert_to_grey(*picture);
    m_grey = std::move(picture);
    m_alpha = 0;
  }
  if (m_alpha_increase_time <= 0.0f) {
    m_alpha = 255.0f;
    return;
  }
  // The alpha runs from 0 to 255. With an increase time of 0.5 and updates of 0.1 seconds each
  // adds 51, so the fade is full after five.
  m_alpha = std::min(255.0f, m_alpha + seconds * 255.0f / m_alpha_increase_time);
}

void InactiveScreenDrawer_BlackAndWhite::on_draw(Gleam::Graphics& g) {
  Control::on_draw(g);
  draw_grey(g);
}

void InactiveScreenDrawer_BlackAndWhite::draw_grey(Gleam::Graphics& g) {
  if (m_grey) draw_image_with_alpha(g, *m_grey, {0, 0}, m_alpha);
}

void InactiveScreenDrawer_BlackAndWhite::convert_to_grey(Gleam::MemoryImage& image) {
  ProfileBlock profile("convert_to_grey");
  uint32_t* bits = image.GetBits();
  if (bits == nullptr) return;
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  // Alpha is the top byte, then red, green and blue. For 0x80FF6400 the sum is 255 + 100 + 0 =
  // 355, a third of it is 118 or 0x76, and the pixel becomes 0x80767676.
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = bits[i];
    const uint32_t grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
    bits[i] = (p & 0xFF000000u) | grey << 16 | grey << 8 | grey;
  }
  // The pixels were written straight into the buffer, so the image has to be told that they
  // changed.
  image.MarkBitsChanged();
}

std::shared_ptr<InactiveScreenDrawer> create_inactive_screen_drawer(BasicScreen& screen) {
  const std::string path = screen.skin_path() + "/InactiveScreenDrawer" + "/BlackAndWhite";
  SkinAccess& common = common_skin_access();
  // A missing entry and one set to false both mean no drawer, and the caller gets an empty
  // pointer.
  if (!common.value_exist(path, "enabled") || !common.bool_value(path, "enabled", false)) return {};
  auto drawer = std::make_shared<InactiveScreenDrawer_BlackAndWhite>(screen, path);
  const Control& control = screen.control();
  drawer->set_position(control.position());
  drawer->set_dimensions(control.dimensions());
  return drawer;
}

void draw_image_with_alpha(Gleam::Graphics& g, Gleam::Image& image, math::Point2<int> point, float alpha) {
  const Gleam::Color colour = g.GetColor();
  const bool tint = g.GetTintImages();
  // White keeps the image's own colours, so only the alpha acts; 25.5 becomes 25.
  g.SetColor(Gleam::Color(255, 255, 255, static_cast<int>(alpha)));
  g.SetTintImages(true);
  g.DrawImage(&image, point.x, point.y);
  g.SetColor(colour);
  g.SetTintImages(tint);
}

}  // namespace varok::gleam
