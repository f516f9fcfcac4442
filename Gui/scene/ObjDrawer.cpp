/*
 * Keeps one level object's pictures ready and draws the current one. An update finds the id's
 * presentation drawer or makes it from the host's data, rebuilds its caches when the params call
 * for it, makes it current and moves its animation on. Drawing works from what the last update
 * left, so an update has to come first. The shadow runs beside this through update_shadow and
 * draw_shadow, with its own name, params and picture.
 */
#include "Gui/scene/ObjDrawer.h"

#include <cmath>


#include "Core/ColourFilter.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/ObjShape.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Transform.h"
#include "logic/PresentationData.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "platform/Random.h"
#include "src/varok/Error.h"

namespace varok::game::gui {

logic::Vector2F ObjDrawer::draw_position() const {
  if (!m_presentation_last || !m_presentation_last->image_cache_shift_inited) return {};
  return m_presentation_last->draw_position(position);
}

std::shared_ptr<logic::Shape> ObjDrawer::make_shape() { return std::make_shared<ObjShape>(this); }

void ObjDrawer::add_presentation_drawer(StrDup id, std::shared_ptr<PresentationDrawer> drawer) {
  presentations[id] = std::move(drawer);
}

std::shared_ptr<PresentationDrawer> ObjDrawer::presentation_drawer(StrDup id) const {
  auto it = presentations.find(id);
  return it == presentations.end() ? nullptr : it->second;
}

void ObjDrawer::reset_presentations() {
  presentations.clear();
  m_presentation_last.reset();
  m_shadow_image.reset();
}

void ObjDrawer::clear_caches() {
  reset_presentations();
  // Without a name the next update_shadow cannot take its early return for a named shadow, so it
  // fetches the picture that reset_presentations dropped.
  m_shadow_name.clear();
}

void ObjDrawer::update_shadow(std::string_view name, const logic::ObjDrawingParams& params, float /*dt*/) {
  if (name == m_shadow_name && params == m_shadow_params) return;
  m_shadow_image.reset();
  std::shared_ptr<Gleam::MemoryImage> image =
      m_host.shadow && !name.empty() ? m_host.shadow(std::string(name)) : nullptr;
  if (!image) {
    m_shadow_name.clear();
    m_shadow_params = {};
    return;
  }
  m_shadow_name = name;
  m_shadow_params = params;
  m_shadow_image = image;
  // The store's picture is shared: a recoloured or mirrored shadow is a copy.
  if (changes_pixels(params, false)) {
    std::shared_ptr<Gleam::MemoryImage> filtered;
    apply_colour_filter(filtered, 0, 0, 0, 0, *image, params, false);
    if (filtered) m_shadow_image = filtered;
  }
  // Mirrors whichever picture is held by now, the recoloured copy or the store's own.
  // mirrored_copy writes to a new image, so colour and mirror add up and the store's pixels stay
  // as they were.
  if (params.mirror_x) m_shadow_image = mirrored_copy(*m_shadow_image, true, false);
}

void ObjDrawer::draw_shadow(Gleam::Graphics& g, const logic::Vector2F& pos) const {
  if (m_shadow_image) draw_shadow_picture(g, m_shadow_image.get(), m_shadow_params, pos);
}

void draw_shadow_picture(Gleam::Graphics& g, Gleam::MemoryImage* image, const logic::ObjDrawingParams& params,
                         const logic::Vector2F& pos) {
  const float angle = params.angle;
  const float scale = params.scale;
  // The cast cuts the fraction off and comparing back tells whether there was one: 10.0 takes the
  // plain whole-pixel draw, while 10.5 becomes 10, differs, and goes through the transform.
  const int x = static_cast<int>(pos.x), y = static_cast<int>(pos.y);
  if (angle == 0.f && scale == 1.f && pos.x == static_cast<float>(x) && pos.y == static_cast<float>(y)) {
    g.DrawImage(image, x, y);
    return;
  }
  // As a one-frame player places its frame: turned and scaled about the frame's centre.
  Gleam::Transform t;
  t.Scale(scale, scale);
  t.Rotate(angle);
  // DrawImageTransformed takes the point for the picture's centre, so half the size is added to
  // the top-left: a 40 wide picture at x 10.5 is centred on 30.5.
  g.DrawImageTransformed(image, t, pos.x + static_cast<float>(image->Width()) / 2.f,
                         pos.y + static_cast<float>(image->Height()) / 2.f);
}

void ObjDrawer::update(StrDup id, const logic::Vector2F& pos, const logic::ObjDrawingParams& params, float dt) {
  update(id, pos, params, nullptr, dt);
}

void ObjDrawer::update(StrDup id, const logic::Vector2F& pos, const logic::ObjDrawingParams& params,
                       const PartsState& parts, float dt) {
  update(id, pos, params, &parts, dt);
}

// Both public overloads end here; null parts mean the caller gave none. The drawer is built and
// swapped in before time advances, so a new presentation has its pictures before it takes this dt.
void ObjDrawer::update(StrDup id, const logic::Vector2F& pos, const logic::ObjDrawingParams& params,
                       const PartsState* parts, float dt) {
  position = pos;
  position_inited = true;
  std::shared_ptr<PresentationDrawer> current = presentation_drawer(id);
  if (!current) {
    logic::PresentationDataPtr data = m_host.presentation ? m_host.presentation(id) : nullptr;
    if (!data) {
      // Nothing is stored for an id that fails, so each further update with it asks the host
      // again.
      expect_failed("objs_data_manager().presentation_exists(presentation_id)");
    } else {
      current = std::make_shared<PresentationDrawer>();
      current->presentation_data = data;
      presentations[id] = current;
    }
  }
  // Set before needs_build and build_caches, so both work with the parts of this update and not
  // the last one's.
  if (current) current->parts_state = parts ? *parts : PartsState::all_shown(*current->presentation_data);
  if (current && current->needs_build(params)) {
    if (current->out_type() == logic::presentation_data::out_animation_3d) {
      current->build_caches(params, nullptr, nullptr);
      if (!current->animation_3d) {
        std::shared_ptr<gleam::a3d::Animation> model =
            m_host.animation ? m_host.animation(*current->presentation_data) : nullptr;
        if (model) {
          current->animation_3d = std::make_shared<gleam::a3d::AnimationRender>(model);
        } else {
          expect_failed("animation");
        }
      }
      if (current->animation_3d) {
        current->animation_3d->set_mirror(params.mirror_x);
        current->animation_3d->set_scale(params.scale);
      }
    } else {
      const PresentationPicture picture =
          m_host.picture ? m_host.picture(*current->presentation_data) : PresentationPicture{};
      current->build_caches(params, picture.image, picture.frames);
    }
  }
  // Compared by pointer: an unchanged presentation plays on, while a change stops the old drawer
  // before the new one starts. An unknown id makes this null, and draw then does nothing.
  if (current != m_presentation_last) {
    if (m_presentation_last) m_presentation_last->stop();
    if (current) current->start();
    m_presentation_last = current;
  }
  if (!current) return;
  if (current->has_frame_animation()) {
    // Restarted first, so a strip that starts in this update already moves by this dt.
    restart_strip(*current);
    current->advance_strip(dt);
  }
  if (!current->presentation_data->synchronize_animation_frames_with_obj.empty()) synchronize_frames(*current);
  if (current->animation_3d) current->animation_3d->add_time(dt);
  if (current->out_type() == logic::presentation_data::out_cyclic) {
    const float cycle = current->presentation_data->cyclic_out_data.cycle_time;
    // The phase is the share of a cycle gone by: with a cycle of 4 s, a dt of 0.5 adds 0.125 and
    // takes 0.95 to 1.075, wrapped to 0.075. A cycle of 0 or less leaves the phase still and
    // avoids the division.
    if (cycle > 0) {
      current->scroll_phase += dt / cycle;
      while (current->scroll_phase > 1.f) current->scroll_phase -= 1.f;
    }
  }
  if (current->out_type() == logic::presentation_data::out_compound) {
    for (CompoundOutPartDrawer& part : current->parts) part.update(dt);
  }
}

void ObjDrawer::restart_strip(PresentationDrawer& current) {
  if (current.strip_playing || !current.presentation_data->animation_looped || !m_host.game_time) return;
  const float now = m_host.game_time();
  // Infinity means no restart is planned. The first call after the strip ends picks the time once
  // and later calls wait for it: at 10 s, with an interval of 2 to 6 and r at 0.5, the strip
  // starts again at 14 s.
  if (std::isinf(current.next_start_time)) {
    const logic::Vector2F interval = current.presentation_data->animation_cycles_interval;
    const float r = static_cast<float>(platform::rand()) / 32767.0f;
    current.next_start_time = now + interval.x + (interval.y - interval.x) * r;
  }
  if (now >= current.next_start_time) {
    current.start();
    current.next_start_time = std::numeric_limits<float>::infinity();
  }
}

void ObjDrawer::synchronize_frames(const PresentationDrawer& current) {
  ObjDrawer* other = m_host.drawer_of ? m_host.drawer_of(current.presentation_data->synchronize_animation_frames_with_obj)
                                      : nullptr;
  if (!other || other == this || !other->m_presentation_last) return;
  PresentationDrawer& cache = *other->m_presentation_last;
  if (cache.strip_play_time() != current.strip_play_time())
    expect_failed("cache->animation_drawer.play_time() == m_presentation_last->animation_drawer.play_time()");
  cache.strip_playing = current.strip_playing;
  cache.strip_time = current.strip_time;
  // Asked of the followed drawer and not copied, since this strip's frame index need not fit the
  // other's frames.
  cache.frame_index = cache.frame_at(current.strip_time);
}

void ObjDrawer::draw_with_light(Gleam::Graphics& g, bool draw_contour) const { draw(g, draw_contour); }

void ObjDrawer::draw(Gleam::Graphics& g, bool draw_contour) const {
  if (!m_presentation_last || !position_inited) return;
  m_presentation_last->draw(g, position);
  // Added over the object: its pixels are transparent where the object is opaque and fade under
  // its half-transparent edge.
  if (draw_contour) m_presentation_last->draw_contour(g, position);
  if (draw_image_visible_box()) {
    // The shape only reads the drawer; it finds the visible boxes of frames lazily.
    draw_outline(g, ObjShape(const_cast<ObjDrawer*>(this)).visible_box(), Gleam::Color(255, 255, 255, 255));
  }
}

}  // namespace varok::game::gui
