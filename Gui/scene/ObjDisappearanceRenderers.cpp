/*
 * Plays out how a taken object leaves the scene: its shadow fades while its picture is either
 * wiped away along a brush stroke or faded out above moving stars. Both ways share a base that
 * takes the shadow from the object's drawer and fades it in update, so a derived update has to
 * call the base one. The brush way first lets a contour appear behind the object, then merges both
 * into one picture and hands it to renderers it adds to the scene host. The fading way works out
 * its place anew from the game each frame.
 */
#include "Gui/scene/ObjDisappearanceRenderers.h"

#include <algorithm>
#include <cmath>

#include "Gui/scene/SkinNumbers.h"
#include "Core/ContourImage.h"
#include "Core/ImageUtils.h"
#include "Core/ImagesCache.h"
#include "Gui/scene/BrushEffect.h"
#include "Gui/scene/BrushRenderer.h"
#include "Gui/scene/ElementDisappearance.h"
#include "Gui/scene/SceneHost.h"
#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/ObjRenderer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {
// Alpha per second of the taken object's fade.
gleam::ConfigValueReadOnly<float> take_alpha_speed("effect_take_obj/@alpha_speed", 255.0f, skin_range::alpha_speed);
}  // namespace

ObjDisappearanceBasicRenderer::ObjDisappearanceBasicRenderer(SceneHost* desktop, int32_t plane_index, int32_t level,
                                                             const ObjDrawer& drawer, logic::Vector2F shadow_position)
    : BasicGameRenderer(desktop, level),
      m_shadow_image(drawer.shadow_image()),
      m_shadow_params(drawer.shadow_params()),
      m_shadow_position(shadow_position),
      m_shadow_time(gleam::common_skin_access().float_value_in("menu/game/ObjDisappearanceBasicRenderer",
                                                               "shadow_disappearance_time", 1.0f,
                                                               bounds::effect_seconds)) {
  m_plane_index = plane_index;
}

void ObjDisappearanceBasicRenderer::draw_shadow(Gleam::Graphics& g) {
  if (!m_shadow_image) return;
  // Adding a half rounds to the nearest step instead of cutting off: a shadow alpha of 0.5 gives
  // 127.5 + 0.5 = 128.
  const int alpha = static_cast<int>(m_shadow_alpha * 255 + 0.5f);
  // Colour and tinting belong to the shared graphics object, so both are kept here and put back at
  // the end; otherwise whatever is drawn next would be tinted with the shadow's alpha.
  const Gleam::Color colour = g.GetColor();
  const bool tint = g.GetTintImages();
  g.SetColor(Gleam::Color(255, 255, 255, alpha));
  g.SetTintImages(true);
  // Turned, scaled and placed as the object drew it, so that the shadow fades where it lay.
  draw_shadow_picture(g, m_shadow_image.get(), m_shadow_params, m_shadow_position);
  g.SetColor(colour);
  g.SetTintImages(tint);
}

// Fades linearly over the configured time. With a time of 1 s and dt 0.02, alpha goes from 1 to
// 0.98, then to 250/255, since 249.9 rounds to 250. A time of zero removes the shadow on the first
// update.
void ObjDisappearanceBasicRenderer::update(float dt) {
  const float time = m_shadow_time;
  // dt / 0 would be infinite, or NaN at dt 0, and keep the shadow for ever.
  const float alpha = time > 0.f ? std::max(0.f, m_shadow_alpha - dt / time) : 0.f;
  // Whole steps of 1/255, as a spot's colour keeps them.
  m_shadow_alpha = static_cast<float>(std::clamp(static_cast<int>(alpha * 255 + 0.5f), 0, 255)) / 255;
}

// Whole coordinates, negative ones included, take the plain integer draw; a fraction on either
// axis sends both through the subpixel draw. So (12, 7) is drawn plainly and (12.5, 7) is not.
void draw_image_at(Gleam::Graphics& g, Gleam::MemoryImage& image, logic::Vector2F position) {
  if (position.x == std::trunc(position.x) && position.y == std::trunc(position.y)) {
    g.DrawImage(&image, static_cast<int>(position.x), static_cast<int>(position.y));
  } else {
    g.DrawImageSubpixel(&image, position.x, position.y);
  }
}

// The picture is set and the stroke loaded before playing starts. When loading throws, play is
// skipped and m_stroke_missing keeps the other methods from drawing or updating a brush that has
// no stroke.
DisappearanceByBrushRenderer::DisappearanceByBrushRenderer(SceneHost* desktop, int32_t plane_index, int32_t level,
                                                           const std::shared_ptr<Gleam::MemoryImage>& picture,
                                                           logic::Vector2F position, const std::string& stroke_path,
                                                           float play_time)
    : BasicGameRenderer(desktop, level), m_position(position), m_brush(std::make_unique<BrushEffect>()) {
  m_plane_index = plane_index;
  m_brush->set_image(picture, BrushEffect::image_type_simple, 10);
  try {
    m_brush->load(stroke_path);
  } catch (const Exception& e) {
    // A take must not end the level: without its stroke the object simply goes.
    LogLine line = log_unnamed_error().begin_line_with_text("Brush stroke not loaded: ");
    line << stroke_path << ": " << e.what();
    line.end();
    m_stroke_missing = true;
    return;
  }
  m_brush->play(BrushEffect::paint_mode_disappear, play_time);
}

DisappearanceByBrushRenderer::~DisappearanceByBrushRenderer() = default;

// A missing stroke counts as finished from the start, because play was not called and the brush's
// own answer says nothing about it.
bool DisappearanceByBrushRenderer::is_finished() const { return m_stroke_missing || m_brush->is_finished(); }

void DisappearanceByBrushRenderer::draw(Gleam::Graphics& g) {
  if (m_stroke_missing || !m_brush->parts_image()) return;
  draw_image_at(g, *m_brush->parts_image(), m_position);
}

void DisappearanceByBrushRenderer::update(float dt) {
  if (!m_stroke_missing) m_brush->update_playing(dt);
}

// The brush reports its place relative to the picture's corner; adding the picture's position
// turns that into the coordinates the picture is drawn in.
logic::Vector2F DisappearanceByBrushRenderer::brush_position() const { return m_brush->brush_position() + m_position; }

DisappearanceByBrushWithContourRenderer::DisappearanceByBrushWithContourRenderer(SceneHost* desktop,
                                                                                 ObjRenderer& obj_renderer,
                                                                                 std::string skin_path)
    : ObjDisappearanceBasicRenderer(desktop, obj_renderer.plane_index(), obj_renderer.level(), obj_renderer.drawer(),
                                    obj_renderer.shadow_draw_position()),
      m_skin_path(std::move(skin_path)) {
  const ObjDrawer& drawer = obj_renderer.drawer();
  m_obj_image = obj_image(drawer);
  m_obj_position = obj_draw_position(drawer);
  // A contour needs both the last presentation, for its alpha filter, and the object's picture.
  // Without either, the brush starts at once from inside the constructor, and m_contour_appearance
  // stays null, which draw, update and start_brush all allow for.
  if (!drawer.m_presentation_last || !m_obj_image) {
    expect_failed("obj_drawer_cache");
    start_brush();
    return;
  }
  AlphaFadeParams appearance{255.f, 255.f};
  if (!AppearanceByAlpha::read_params(gleam::common_skin_access(), m_skin_path + "/contour_appearance_params",
                                      appearance))
    expect_failed("loaded");
  ContourParams contour;
  contour.read(m_skin_path + "/contour_params");
  const ContourRegion whole{0, 0, static_cast<int>(m_obj_image->Width()), static_cast<int>(m_obj_image->Height())};
  std::shared_ptr<Gleam::MemoryImage> image =
      create_contour(*m_obj_image, whole, filter_alpha(drawer.m_presentation_last->params), contour);
  m_contour_appearance = std::make_shared<AppearanceByAlpha>(std::move(image), 0.f, appearance);
  // The contour reaches beyond the object by its width on each side, so its picture starts that
  // much further up and left: an object at (100, 50) with width 3 puts the contour at (97, 47).
  const auto width = static_cast<float>(contour.width);
  m_contour_position = m_obj_position - logic::Vector2F{width, width};
}

DisappearanceByBrushWithContourRenderer::~DisappearanceByBrushWithContourRenderer() = default;

void DisappearanceByBrushWithContourRenderer::draw(Gleam::Graphics& g) {
  if (m_contour_appearance) {
    m_contour_appearance->draw(
        g, math::Point2<int>{static_cast<int>(m_contour_position.x), static_cast<int>(m_contour_position.y)});
  }
  // Drawn after the contour, so the object covers the contour's inner part.
  if (m_obj_image) draw_image_at(g, *m_obj_image, m_obj_position);
}

// The shadow fades on every call, with or without a contour. The contour's end is met twice: the
// first time starts the brush, and the next update releases the contour, which start_brush still
// needed for the merged picture.
void DisappearanceByBrushWithContourRenderer::update(float dt) {
  ObjDisappearanceBasicRenderer::update(dt);
  if (!m_contour_appearance) return;
  m_contour_appearance->update(dt);
  if (!m_contour_appearance->is_finished()) return;
  if (m_brush_started) {
    m_contour_appearance.reset();
  } else {
    start_brush();
  }
}

void DisappearanceByBrushWithContourRenderer::start_brush() {
  // Set before the early return below, so that update does not try again when there is no host or
  // picture.
  m_brush_started = true;
  // Without a contour the bare object picture is wiped, at the object's own position.
  std::shared_ptr<Gleam::MemoryImage> picture = m_obj_image;
  logic::Vector2F position = m_obj_position;
  if (m_contour_appearance && m_contour_appearance->image()) {
    Gleam::MemoryImage& contour = *m_contour_appearance->image();
    picture = std::make_shared<Gleam::MemoryImage>();
    picture->CreateBlank(contour.Width(), contour.Height());
    // Zero pixels are fully transparent, so only the contour and the object show in the merged
    // picture. The bits are written directly, hence the call that marks them changed before
    // anything is drawn into the image.
    std::fill_n(picture->GetBits(), static_cast<size_t>(contour.Width()) * contour.Height(), 0u);
    picture->MarkBitsChanged();
    Gleam::Graphics into(picture.get());
    into.DrawImage(&contour, 0, 0);
    if (m_obj_image) {
      // The difference of the two positions is the contour's width: with the object at (100, 50)
      // and the contour at (97, 47), the object lands at (3, 3) and does not shift on screen when
      // the brush takes over.
      into.DrawImage(m_obj_image.get(), static_cast<int>(m_obj_position.x - m_contour_position.x),
                     static_cast<int>(m_obj_position.y - m_contour_position.y));
    }
    position = m_contour_position;
  }
  SceneHost* host = scene_host();
  if (!host || !picture) return;
  gleam::SkinAccess& skin = gleam::common_skin_access();
  const std::string data_path = skin.string(m_skin_path, "data_path", "");
  auto disappearance = std::make_shared<DisappearanceByBrushRenderer>(
      host, plane_index(), level(), picture, position, data_path + "/brush_data.dat",
      skin.float_value_in(m_skin_path, "playing_time", 0.f, bounds::effect_seconds));
  // The cast gives null when the resource is not a memory image.
  std::shared_ptr<Gleam::MemoryImage> brush =
      std::dynamic_pointer_cast<Gleam::MemoryImage>(host->resources().image(data_path + "/brush.png"));
  const math::Point2<int> shift = skin.int_pair_in(m_skin_path, "brush_shift_from_center", {0, 0}, bounds::place);
  // The brush renderer is given the disappearance it accompanies, so that one has to be created
  // first.
  auto brush_renderer = std::make_shared<BrushRenderer>(host, plane_index(), disappearance, brush, shift);
  m_disappearance = disappearance;
  host->add_renderer(disappearance);
  host->add_renderer(brush_renderer);
}

TakeObjEffectContourAndAlpha::TakeObjEffectContourAndAlpha(SceneHost* desktop, const ObjDrawer& drawer,
                                                           logic::Vector2F shadow_position,
                                                           std::vector<StarPlacement> stars,
                                                           const logic::Position& drawing_params, int32_t level)
    : ObjDisappearanceBasicRenderer(desktop, drawing_params.plane_index, level, drawer, shadow_position),
      m_stars(star_entries(stars)),
      m_drawing_params(drawing_params),
      m_alpha_speed(take_alpha_speed.value()) {
  // The sender is set before subscribing below; without a desktop there is none to set.
  if (desktop) m_packet_client.set_sender(desktop->game_packet_sender());
  m_obj_image = obj_image(drawer);
  m_last_position = obj_draw_position(drawer);
  // Remembers how far the picture lies from its anchor, so that it can follow when the anchor
  // moves. Drawn at (110, 60) with the anchor at (100, 50), the offset is (10, 10); once the
  // anchor is at (90, 50), the picture is drawn at (100, 60).
  m_offset = m_last_position - anchor();
  // The level waits with its end until the object has gone.
  m_packet_client.subscribe(logic::game_action_effects_finished, [](logic::GameAction& action) {
    // Answers false whatever the fade has reached, so the hold lasts as long as the subscription
    // does. An action without a Bool to answer into is left alone.
    if (auto answer = action.data<logic::GameActionData_Bool>()) answer->value = false;
  });
}

logic::Vector2F TakeObjEffectContourAndAlpha::anchor() const {
  SceneHost* host = scene_host();
  // Without a host the anchor is the origin, and the offset then holds the whole drawing position.
  return host ? obj_plane_position(host->game(), m_drawing_params) : logic::Vector2F{};
}

void TakeObjEffectContourAndAlpha::draw(Gleam::Graphics& g) {
  m_stars.draw(g);
  // update lets alpha run below zero, so the picture stops here while the stars, drawn first and
  // thus beneath it, go on.
  if (!m_obj_image || m_alpha <= 0.f) return;
  lib::draw_whole_image_subpixel(g, m_obj_image.get(), anchor() + m_offset, static_cast<int>(m_alpha));
}

void TakeObjEffectContourAndAlpha::update(float dt) {
  ObjDisappearanceBasicRenderer::update(dt);
  m_stars.update(dt);
  // Alpha counts in units of 255: at a speed of 255, a dt of 0.1 takes off 25.5.
  m_alpha -= dt * m_alpha_speed;
  const logic::Vector2F position = anchor() + m_offset;
  // Stars keep their own positions, so they are moved only by the change since the last update:
  // (-10, 0) when the anchor went from (100, 50) to (90, 50). The last position is stored after
  // the loop; without that, the same shift would be added again every frame.
  for (TimedSpotRenderers::Entry& star : m_stars) star.second->move_by(position - m_last_position);
  m_last_position = position;
}

}  // namespace varok::game::gui
