/*
 * Plays the ways an element's picture comes and goes: a fade in or out, a wipe by a brush stroke,
 * or a strike through its lines followed by a fade. Parameters are read from a skin node first,
 * and a reader returns false when a required attribute is absent. The owner then calls update with
 * the seconds passed and draws at a whole or fractional point; the brush and the pen are drawn
 * separately as an overlay. The wipe and the strike each go through two states, and both can
 * finish only in the second.
 */
#include "Gui/scene/ElementDisappearance.h"

#include <algorithm>
#include <cmath>

#include "Gui/scene/SkinNumbers.h"
#include "Core/ImageUtils.h"
#include "Gui/scene/BrushEffect.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/SkinVectors.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

constexpr const char* kBrushPicture = "data/gui/effects/TaskElementDisappearance/brush";
constexpr const char* kAppearSound = "data/sound/game/TasksList/DisappearanceByBrush/image_appear";
constexpr const char* kBrushSound = "data/sound/game/TasksList/DisappearanceByBrush/brush";

void play(const std::string& sound) {
  if (gleam::AppAccess* app = gleam::find_app_access()) app->play_sound(sound);
}

Gleam::Rect whole(const Gleam::MemoryImage& image) { return {0, 0, image.Width(), image.Height()}; }

// Both attributes have to be present; otherwise params stays as it was. The fallback target lets
// one reader serve both directions: 255 for fading in, 0 for fading out.
bool read_fade(gleam::SkinAccess& skin, const std::string& node, float dst_fallback, AlphaFadeParams& params) {
  if (!skin.value_exist(node, "alpha_dst") || !skin.value_exist(node, "alpha_speed")) return false;
  params.alpha_dst = skin.float_value_in(node, "alpha_dst", dst_fallback, skin_range::alpha);
  params.alpha_speed = skin.float_value_in(node, "alpha_speed", 255.f, skin_range::alpha_speed);
  return true;
}

// The blit of a fade-out: onto the destination picture itself, without the context's translation.
void blit_untranslated(Gleam::Graphics& g, Gleam::MemoryImage& image, math::Point2<int> p, int alpha) {
  if (!g.destImage) return;
  g.destImage->DrawImage(&image, p.x, p.y, whole(image), Gleam::Color(255, 255, 255, alpha), 0);
}

void blit_untranslated(Gleam::Graphics& g, Gleam::MemoryImage& image, math::Vector2<float> p, int alpha) {
  if (!g.destImage) return;
  Gleam::Image& dest = *g.destImage;
  g.destImage->DrawImageSubpixel(&image, p.x, p.y, whole(image), Gleam::Rect(0, 0, dest.Width(), dest.Height()),
                                 Gleam::Color(255, 255, 255, alpha), 0);
}

}  // namespace

float clamp_alpha(float alpha) { return std::clamp(alpha, 0.f, 255.f); }

bool AppearanceByAlpha::read_params(gleam::SkinAccess& skin, const std::string& node, AlphaFadeParams& params) {
  return read_fade(skin, node, 255.f, params);
}

AlphaFade::AlphaFade(ImagePtr picture, float alpha, const AlphaFadeParams& params)
    : m_image(std::move(picture)), m_alpha(alpha), m_alpha_dst(clamp_alpha(params.alpha_dst)),
      m_alpha_speed(params.alpha_speed) {}

// The cap is full opacity, whatever m_alpha_dst holds. At speed 510 a step of 0.25 seconds raises
// alpha from 0 to 127.5, which is drawn as 127.
void AppearanceByAlpha::update(float dt) { m_alpha = std::min(m_alpha + m_alpha_speed * dt, 255.f); }


void AppearanceByAlpha::draw(Gleam::Graphics& g, math::Point2<int> point) {
  if (m_image) lib::draw_whole_image(g, m_image.get(), point, static_cast<int>(m_alpha));
}

void AppearanceByAlpha::draw(Gleam::Graphics& g, math::Vector2<float> point) {
  if (m_image) lib::draw_whole_image_subpixel(g, m_image.get(), point, static_cast<int>(m_alpha));
}

bool DisappearanceByAlpha::read_params(gleam::SkinAccess& skin, const std::string& node, AlphaFadeParams& params) {
  return read_fade(skin, node, 0.f, params);
}


void DisappearanceByAlpha::update(float dt) { m_alpha = std::max(m_alpha - m_alpha_speed * dt, 0.f); }


void DisappearanceByAlpha::draw(Gleam::Graphics& g, math::Point2<int> point) {
  if (m_image) blit_untranslated(g, *m_image, point, static_cast<int>(m_alpha));
}

void DisappearanceByAlpha::draw(Gleam::Graphics& g, math::Vector2<float> point) {
  if (m_image) blit_untranslated(g, *m_image, point, static_cast<int>(m_alpha));
}

bool DisappearanceByBrush::read_params(const std::string& node, DisappearanceByBrushParams& params) {
  gleam::SkinAccess& skin = gleam::common_skin_access();
  // These three are required, and params is untouched when one is absent; brush_shift is read
  // below without being a condition.
  if (!skin.value_exist(node, "brush_path_fname") || !skin.value_exist(node, "playing_time") ||
      !skin.value_exist(node, "image1_appear_time"))
    return false;
  params.brush_path_fname = skin.string(node, "brush_path_fname", "");
  params.playing_time = required_float_in(skin, node, "playing_time", bounds::effect_seconds);
  params.image1_appear_time = required_float_in(skin, node, "image1_appear_time", bounds::effect_seconds);
  params.brush_shift = lib::skin_vector2i(node, "brush_shift");
  return true;
}

std::string DisappearanceByBrush::stroke_file(const std::string& folder, bool with_appear_image) {
  return folder + (with_appear_image ? "/brush_data__element_image.dat" : "/brush_data__element_text.dat");
}

// With a second picture the effect has two stages: state 0 fades that picture in over the element,
// state 1 wipes both off. Without it the wipe starts right here, so m_params and m_brush have to
// be set in the initializer list.
DisappearanceByBrush::DisappearanceByBrush(ImagePtr picture, ImagePtr appear_picture,
                                           const DisappearanceByBrushParams& params)
    : m_image(std::move(picture)), m_image_appear(std::move(appear_picture)), m_params(params),
      m_brush(std::make_unique<BrushEffect>()) {
  m_brush_image = std::dynamic_pointer_cast<Gleam::MemoryImage>(gleam::skin_access().get_image_ptr(kBrushPicture, false));
  if (m_image_appear) {
    m_state = 0;
    m_appear_alpha = 0;
    play(kAppearSound);
  } else {
    start_brush();
  }
}

DisappearanceByBrush::~DisappearanceByBrush() = default;

void DisappearanceByBrush::start_brush() {
  // The second picture is painted into the element's own, so the stroke removes both as one. This
  // changes m_image itself, which must be a picture the effect may alter.
  if (m_image_appear && m_image) {
    Gleam::Graphics g(m_image.get());
    g.DrawImage(m_image_appear.get(), 0, 0);
  }
  m_state = 1;
  // With nothing to wipe, or no time to do it in, the effect counts as finished and draws nothing.
  if (!m_image || m_params.playing_time <= 0) {
    m_done_at_once = true;
    return;
  }
  m_brush->set_image(m_image, BrushEffect::image_type_simple, 10);
  try {
    m_brush->load(stroke_file());
  } catch (const std::exception& e) {
    // Without its stroke the wipe has nothing to play; the element leaves at once.
    expect_failed(e.what());
    m_done_at_once = true;
    return;
  }
  m_brush->play(BrushEffect::paint_mode_disappear, m_params.playing_time);
  play(kBrushSound);
}

void DisappearanceByBrush::update(float dt) {
  if (m_state == 0) {
    if (m_params.image1_appear_time > 0) {
      // Alpha covers its 255 in image1_appear_time: at 0.5 seconds a step of 0.1 adds 51. The step
      // that reaches full opacity only starts the brush; the wipe itself advances from the next
      // update on.
      m_appear_alpha = std::min(m_appear_alpha + dt * 255.f / m_params.image1_appear_time, 255.f);
      if (m_appear_alpha >= 255.f) start_brush();
    } else {
      start_brush();
    }
    return;
  }
  if (!m_done_at_once) m_brush->update_playing(dt);
}

void DisappearanceByBrush::draw_at(Gleam::Graphics& g, math::Vector2<float> point, bool whole_pixels) {
  if (m_state == 1) {
    if (m_done_at_once) return;
    lib::draw_image_at(g, m_brush->parts_image().get(), point, whole_pixels);
    return;
  }
  if (!m_image_appear) {
    expect_failed("m_image_appear");
    return;
  }
  if (m_image) lib::draw_image_at(g, m_image.get(), point, whole_pixels);
  const int alpha = static_cast<int>(m_appear_alpha);
  if (whole_pixels)
    blit_untranslated(g, *m_image_appear, math::Point2<int>{static_cast<int>(point.x), static_cast<int>(point.y)},
                      alpha);
  else
    blit_untranslated(g, *m_image_appear, point, alpha);
}

void DisappearanceByBrush::draw(Gleam::Graphics& g, math::Point2<int> point) { draw_at(g, math::to_vector(point), true); }

void DisappearanceByBrush::draw(Gleam::Graphics& g, math::Vector2<float> point) { draw_at(g, point, false); }

void DisappearanceByBrush::draw_overlay(Gleam::Graphics& g, math::Vector2<float> point, bool whole_pixels) {
  // The brush shows only in the wiping state. For a point of (100, 40), a brush at (25, 10) and a
  // shift of (-5, 0) it is drawn at (120, 50).
  if (m_state != 1 || m_done_at_once || !m_brush_image) return;
  const math::Vector2<float> brush = m_brush->brush_position();
  math::Vector2<float> at{point.x + brush.x + static_cast<float>(m_params.brush_shift.x),
                          point.y + brush.y + static_cast<float>(m_params.brush_shift.y)};
  lib::draw_image_at(g, m_brush_image.get(), at, whole_pixels);
}

bool DisappearanceByBrush::is_finished() const {
  // State 0 never counts as finished, so the owner has to keep calling update for the appearance
  // to lead on to the wipe.
  return m_state == 1 && (m_done_at_once || m_brush->is_finished());
}

bool DisappearanceByCross::read_params(gleam::SkinAccess& skin, const std::string& node,
                                       DisappearanceByCrossParams& params) {
  if (!skin.value_exist(node, "cross_time") || !skin.value_exist(node, "alpha_dst") ||
      !skin.value_exist(node, "alpha_speed"))
    return false;
  params.cross_time = skin.float_value_in(node, "cross_time", 1.f, bounds::effect_seconds);
  params.alpha_dst = skin.float_value_in(node, "alpha_dst", 0.f, skin_range::alpha);
  params.alpha_speed = skin.float_value_in(node, "alpha_speed", 255.f, skin_range::alpha_speed);
  // Without values of its own the pen fades like the element, which is why alpha_dst and
  // alpha_speed are read first.
  params.instrument_alpha_dst = skin.float_value_in(node, "instrument_alpha_dst", params.alpha_dst, skin_range::alpha);
  params.instrument_alpha_speed =
      skin.float_value_in(node, "instrument_alpha_speed", params.alpha_speed, skin_range::alpha_speed);
  params.instrument_shift = skin.int_pair_in(node, "instrument_shift", {0, 0}, bounds::place);
  return true;
}

DisappearanceByCross::DisappearanceByCross(math::Point2<int> box_size, std::vector<ImagePtr> lines, ImagePtr cross,
                                           ImagePtr pen, const DisappearanceByCrossParams& params)
    : m_box(box_size), m_lines(std::move(lines)), m_cross(std::move(cross)), m_pen(std::move(pen)),
      m_params(params) {
  m_params.alpha_dst = clamp_alpha(m_params.alpha_dst);
  m_params.instrument_alpha_dst = clamp_alpha(m_params.instrument_alpha_dst);
  // Without a cross the lines are still drawn and faded, only not struck. Returning here keeps the
  // width check below off a null pointer.
  if (!m_cross) {
    expect_failed("cross_image");
    return;
  }
  // A narrow cross is reported, not refused. The strike stops at the cross's width, so a cross of
  // 200 pixels covers only the first 200 of a line of 300.
  for (const ImagePtr& line : m_lines)
    if (line && line->CellWidth() > m_cross->CellWidth())
      expect_failed("Ширина картинки перечеркивания дожна быть не меньше ширины строк");
}

void DisappearanceByCross::update(float dt) {
  if (m_state == 0) {
    // Progress runs from 0 to 1 over cross_time: with 2 seconds a step of 0.5 adds 0.25. Without a
    // positive time all lines are struck at once. The fade begins with the update after progress
    // reaches 1.
    m_progress = m_params.cross_time > 0 ? m_progress + dt / m_params.cross_time : 1.f;
    if (m_progress >= 1.f) {
      m_progress = 1.f;
      m_state = 1;
    }
    return;
  }
  // A fade without speed would never reach its floor: it lands there at once.
  m_alpha = m_params.alpha_speed > 0 ? std::max(m_alpha - m_params.alpha_speed * dt, m_params.alpha_dst)
                                     : m_params.alpha_dst;
  m_pen_alpha = m_params.instrument_alpha_speed > 0
                    ? std::max(m_pen_alpha - m_params.instrument_alpha_speed * dt, m_params.instrument_alpha_dst)
                    : m_params.instrument_alpha_dst;
}

void DisappearanceByCross::draw(Gleam::Graphics& g, math::Point2<int> point) { draw(g, math::to_vector(point)); }

void DisappearanceByCross::draw(Gleam::Graphics& g, math::Vector2<float> point) {
  // The whole-pixel overload arrives here as floats too, so whole coordinates are recognised by
  // their value.
  const bool whole_pixels = std::floor(point.x) == point.x && std::floor(point.y) == point.y;
  const int n = static_cast<int>(m_lines.size());
  int total = 0;
  for (const ImagePtr& line : m_lines)
    if (line) total += line->Height();
  // The stack of lines is centred in the box's height: 60 pixels of lines in a box of 100 start at
  // 20. For a stack taller than the box the start is negative, and floor turns -5.5 into -6.
  const int top = static_cast<int>(std::floor((m_box.y - total) / 2.0));
  const int alpha = static_cast<int>(m_alpha);
  float offset = static_cast<float>(top);
  for (int i = 0; i < n; ++i) {
    const ImagePtr& line = m_lines[i];
    if (!line) continue;
    const math::Vector2<float> at{point.x + static_cast<float>(m_box.x - line->Width()) * 0.5f, point.y + offset};
    lib::draw_whole_image_ex(g, line.get(), at, alpha, whole_pixels);
    if (m_cross) {
      const float f = std::clamp((m_progress - static_cast<float>(i) / static_cast<float>(n)) * static_cast<float>(n),
                                 0.f, 1.f);
      const int crossed = std::min(m_cross->CellWidth(), static_cast<int>(static_cast<float>(line->CellWidth()) * f));
      lib::draw_image_part_ex(g, m_cross.get(), at, alpha, whole_pixels, Gleam::Rect(0, 0, crossed, m_cross->CellHeight()));
      // Later lines overwrite this, so the pen ends at the tip of the strike on the last line
      // begun, halfway down the cross.
      if (f > 0) {
        m_pen_position = {at.x + static_cast<float>(crossed), at.y + static_cast<float>(m_cross->CellHeight()) * 0.5f};
        m_pen_placed = true;
      }
    }
    offset += static_cast<float>(line->CellHeight());
  }
}

// The pen's place comes from the last draw, not from the point passed in, so draw has to run first
// in each frame.
void DisappearanceByCross::draw_overlay(Gleam::Graphics& g, math::Vector2<float> /*point*/, bool /*whole_pixels*/) {
  // Before a line has been struck the pen has no place yet: it is not drawn.
  if (!m_pen || m_progress <= 0 || !m_pen_placed) return;
  const math::Vector2<float> at{m_pen_position.x + static_cast<float>(m_params.instrument_shift.x),
                                m_pen_position.y + static_cast<float>(m_params.instrument_shift.y)};
  lib::draw_whole_image_subpixel(g, m_pen.get(), at, static_cast<int>(m_pen_alpha));
}

// Both fades have to arrive, in whichever order. The targets need not be 0, so an element may
// finish while still partly visible.
bool DisappearanceByCross::is_finished() const {
  return m_state == 1 && m_alpha <= m_params.alpha_dst && m_pen_alpha <= m_params.instrument_alpha_dst;
}

}  // namespace varok::game::gui
