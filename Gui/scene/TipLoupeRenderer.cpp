/*
 * Plays a magnifying glass animation over an object, with a still picture of the scene as the
 * glass texture. The constructor does all the risky work first: it checks the object, loads the
 * animation and paints the scene picture, and only then blocks clicks and hides the cursor. The
 * destructor undoes that blocking if it took place. In between, update moves the glass to the
 * object's current centre and advances the animation, which ends the tip when it finishes.
 */
#include "Gui/scene/TipLoupeRenderer.h"

#include <algorithm>

#include "Core/ImagesCache.h"
#include "Gui/scene/SceneHost.h"
#include "Gui/scene/ObjRenderer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/CursorManager.h"
#include "logic/MaterialObj.h"
#include "logic/Shape.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/a3d/Animation.h"

namespace varok::game::gui {

// On either early return no animation is set, so is_finished is true at once, and m_blocking stays
// false, so the destructor leaves clicks and cursor alone.
TipLoupeRenderer::TipLoupeRenderer(SceneHost* desktop, std::weak_ptr<ObjRenderer> obj_renderer)
    : BasicGameRenderer(desktop, 0), m_obj_renderer(std::move(obj_renderer)) {
  const std::shared_ptr<ObjRenderer> renderer = m_obj_renderer.lock();
  auto obj = renderer ? std::dynamic_pointer_cast<logic::MaterialObj>(renderer->obj().lock()) : nullptr;
  if (!obj || !desktop) {
    expect_failed("!m_obj_renderer.expired() && !m_obj_renderer.lock()->obj().expired()");
    return;
  }
  m_plane_index = obj->drawing_params().plane_index;
  // The base was given level 0; the real level is set once the object is known to exist.
  m_level = drawing_level;
  // A loupe of its own: the glass texture is replaced in the animation itself, so a shared one
  // would show every playing loupe the scene of the last.
  std::shared_ptr<gleam::a3d::Animation> animation = lib::ImagesCache().animation(animation_path, 1);
  const math::Point2<int> size =
      gleam::common_skin_access().int_pair_in("menu/game/tip/loupe", "increasing_fragment_size", {0, 0}, bounds::size);
  const math::Vector2<float> centre = loupe_centre();
  if (size.x > 0 && size.y > 0) {
    m_glass = std::make_shared<Gleam::MemoryImage>();
    m_glass->CreateBlank(static_cast<uint32_t>(size.x), static_cast<uint32_t>(size.y));
    // Clears the picture before the scene is drawn, so pixels the scene doesn't cover hold zero.
    std::fill_n(m_glass->GetBits(), static_cast<size_t>(size.x) * static_cast<size_t>(size.y), 0u);
    m_glass->MarkBitsChanged();
    Gleam::Graphics g(m_glass.get());
    // The object's centre lands in the middle of the picture.
    g.Translate(size.x / 2 - static_cast<int>(centre.x), size.y / 2 - static_cast<int>(centre.y));
    desktop->draw_scene_into(g, 0);
  }
  if (!animation || !m_glass) {
    expect_failed("animation && texture");
    m_glass.reset();
    return;
  }
  animation->replace_texture(texture_name, m_glass);
  m_animation.set_animation(animation);
  m_animation.set_position_point(centre);
  desktop->set_game_clicks_enabled(false);
  if (CursorManager* cursors = desktop->cursor_manager()) cursors->hide_system_cursor();
  // Set last, as the record that the destructor has something to give back.
  m_blocking = true;
}

TipLoupeRenderer::~TipLoupeRenderer() {
  SceneHost* host = scene_host();
  // Without a host there is nothing left to restore the state on.
  if (!m_blocking || !host) return;
  if (CursorManager* cursors = host->cursor_manager()) {
    cursors->show_system_cursor();
    if (!cursors->is_system_cursor_shown()) expect_failed("game_desktop().screen_system().cursor_manager().visible()");
  }
  host->set_game_clicks_enabled(true);
}

bool TipLoupeRenderer::is_finished() const {
  // The tip holds its object weakly, so it also ends when the object's renderer is destroyed, even
  // in the middle of the animation.
  return !m_animation.has_animation() || m_animation.finished() || m_obj_renderer.expired();
}

void TipLoupeRenderer::draw(Gleam::Graphics& g) {
  if (m_animation.has_animation()) m_animation.render(g);
}

void TipLoupeRenderer::update(float dt) {
  // Only the glass moves with the object; the picture inside it isn't drawn again.
  m_animation.set_position_point(loupe_centre());
  m_animation.add_time(dt);
}

math::Vector2<float> TipLoupeRenderer::loupe_centre() const {
  const std::shared_ptr<ObjRenderer> renderer = m_obj_renderer.lock();
  // Reached with an expired renderer when update runs before the finished tip is removed.
  if (!renderer) return {};
  const logic::RectF box = renderer->obj_shape()->visible_box();
  return {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
}

std::shared_ptr<TipLoupeRenderer> make_tip_loupe_renderer(SceneHost& desktop, std::weak_ptr<ObjRenderer> obj_renderer) {
  return std::make_shared<TipLoupeRenderer>(&desktop, std::move(obj_renderer));
}

}  // namespace varok::game::gui
