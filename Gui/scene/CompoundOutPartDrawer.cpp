/*
 * Shows one part of a compound object, backed by a still picture or by an a3d animation, whichever
 * its file name leads to. The constructor picks the backing, and drawing, hit tests and the box
 * branch on it. appear starts the part: an animation shows at once from time 0, while a picture
 * fades in through m_appearance_drawer, which update advances until the state turns normal.
 * Positions are worked out on each call from the point passed in, with the part's shift and
 * mirroring applied.
 */
#include "Gui/scene/CompoundOutPartDrawer.h"

#include <cmath>

#include "Core/ContourImage.h"
#include "Core/ImageContours.h"
#include "Gui/scene/EffectFactories.h"
#include "Gui/scene/ElementDisappearance.h"
#include "Gui/scene/SceneHost.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/PresentationDrawer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "src/varok/gleam/a3d/AnimationRender.h"

namespace varok::game::gui {

CompoundOutPartDrawer::CompoundOutPartDrawer(const logic::presentation_data::CompoundPart& part,
                                             const logic::ObjDrawingParams& params)
    : m_offset(part.shift), m_params(params) {
  const std::string path =
      gleam::app_config().get<std::string>("data/@objects_images_folder", "data\\Gui\\Objects") + "/" + part.file_name;
  // The picture is tried first, and the animation is loaded only if there is none. When neither
  // can be used both members stay null: draw in the normal state then shows nothing, while box and
  // is_point_visible report it.
  if (std::shared_ptr<Gleam::Image> image = gleam::skin_access().get_image_ptr(path, false)) {
    auto memory = std::dynamic_pointer_cast<Gleam::MemoryImage>(image);
    if (!memory) {
      expect_failed("memory_image");
      return;
    }
    // The skin's copy is shared: a mirrored part is a copy of its own.
    m_image = params.mirror_x || params.mirror_y ? mirrored_copy(*memory, params.mirror_x, params.mirror_y) : memory;
    return;
  }
  if (std::shared_ptr<gleam::a3d::Animation> animation = gleam::a3d::load_animation(path, 0)) {
    m_animation_drawer = std::make_shared<gleam::a3d::AnimationRender>(animation);
    m_animation_drawer->set_mirror(params.mirror_x);
    // Only the left-to-right mirror is handed to the animation, so a vertical one is reported.
    VAROK_EXPECT(!params.mirror_y);
    return;
  }
  expect_failed(("Не найдена ни картинка, ни a3d с file_path = " + path).c_str());
}

logic::Vector2F CompoundOutPartDrawer::image_position(const logic::Vector2F& p) const {
  if (!m_image) {
    expect_failed("image()");
    return {};
  }
  // Mirrors the picture's whole span about the point: with a shift of 10 and a width of 40 it
  // covers 10 to 50, mirrored -50 to -10, so the left edge is -40 - 10 = -50.
  const float x = m_params.mirror_x ? -static_cast<float>(m_image->Width()) - m_offset.x : m_offset.x;
  const float y = m_params.mirror_y ? -static_cast<float>(m_image->Height()) - m_offset.y : m_offset.y;
  return p + logic::Vector2F{x, y};
}

logic::Vector2F CompoundOutPartDrawer::animation_position(const logic::Vector2F& p) const {
  // Only the sign of the shift changes, 10 becoming -10; unlike for a picture, no width is taken
  // off.
  return p + logic::Vector2F{m_params.mirror_x ? -m_offset.x : m_offset.x, m_params.mirror_y ? -m_offset.y : m_offset.y};
}

void CompoundOutPartDrawer::draw(Gleam::Graphics& g, const logic::Vector2F& p, bool whole_pixels) const {
  if (m_state == state_hidden) return;
  if (m_state == state_appearing) {
    if (!m_appearance_drawer) {
      expect_failed("m_appearance_drawer");
      return;
    }
    const logic::Vector2F at = image_position(p);
    if (whole_pixels) {
      // The cast drops the fraction just as the normal state does below, so the picture does not
      // jump by a pixel when the fade ends.
      m_appearance_drawer->draw(g, math::Point2<int>{static_cast<int>(at.x), static_cast<int>(at.y)});
    } else {
      m_appearance_drawer->draw(g, math::Vector2<float>{at.x, at.y});
    }
    return;
  }
  if (m_image) {
    const logic::Vector2F at = image_position(p);
    if (whole_pixels) {
      g.DrawImage(m_image.get(), static_cast<int>(at.x), static_cast<int>(at.y));
    } else {
      g.DrawImageSubpixel(m_image.get(), at.x, at.y);
    }
  } else if (m_animation_drawer) {
    const logic::Vector2F at = animation_position(p);
    // The drawer keeps the position of its last use, which box also sets, so it is set again
    // before rendering.
    m_animation_drawer->set_position(at.x, at.y);
    m_animation_drawer->render(g);
  }
}

bool CompoundOutPartDrawer::is_point_visible(const logic::Vector2F& p, const logic::Vector2F& point) const {
  if (m_image) {
    const logic::Vector2F at = point - image_position(p);
    // Rounded down rather than cast: a cast would turn -0.5 into 0 and count a point just left of
    // the picture as inside it.
    const int x = static_cast<int>(std::floor(at.x));
    const int y = static_cast<int>(std::floor(at.y));
    if (x < 0 || y < 0 || x >= static_cast<int>(m_image->Width()) || y >= static_cast<int>(m_image->Height())) {
      return false;
    }
    // A part's picture is never recoloured, so its alphas count as they are.
    return lib::is_pixel_visible(m_image->GetBits()[static_cast<size_t>(y) * m_image->Width() + x], 0.f);
  }
  if (m_animation_drawer) {
    const logic::Vector2F at = point - animation_position(p);
    const uint32_t pixel = m_animation_drawer->hit({static_cast<int>(at.x), static_cast<int>(at.y)});
    // The top byte of the pixel is its alpha: 0x80FFFFFF gives 128 to compare with the threshold.
    return static_cast<float>(pixel >> 24) >= visible_pixel_alpha();
  }
  expect_failed("m_image || m_animation_drawer");
  return false;
}

math::Rect2<float> CompoundOutPartDrawer::box(const logic::Vector2F& p) const {
  if (m_image) {
    const logic::Vector2F at = image_position(p);
    return {at.x, at.y, at.x + static_cast<float>(m_image->Width()), at.y + static_cast<float>(m_image->Height())};
  }
  if (m_animation_drawer) {
    const logic::Vector2F at = animation_position(p);
    // Set first so that the box is taken at p and not where the animation was last drawn.
    m_animation_drawer->set_position(at.x, at.y);
    return m_animation_drawer->out_box();
  }
  expect_failed("m_image || m_animation_drawer");
  return {};
}

void CompoundOutPartDrawer::appear(SceneHost& desktop, const logic::Position& part_params) {
  if (m_animation_drawer) {
    // Rewound so that a part shown again starts from its beginning; an animation gets no fade and
    // no stars.
    m_animation_drawer->set_time(0);
    m_state = state_normal;
    return;
  }
  start_appearance(desktop, part_params);
}

void CompoundOutPartDrawer::start_appearance(SceneHost& desktop, const logic::Position& part_params) {
  m_state = state_appearing;
  AlphaFadeParams params{255.f, 255.f};
  // Failing to read the settings is reported but does not stop the appearance, which goes on with
  // params as they then stand.
  if (!AppearanceByAlpha::read_params(gleam::common_skin_access(), std::string(skin_base) + "/appearance_by_alpha_params",
                                      params)) {
    expect_failed("ok");
  }
  m_appearance_drawer = std::make_shared<AppearanceByAlpha>(m_image, 0.f, params);
  if (!m_image) return;
  // Worked out once, here: the stars get the picture's place at the start of the fade.
  const logic::Vector2F origin = image_position(obj_plane_position(desktop.game(), part_params));
  // The stars get the part's level plus one, which sorts after the part within a plane and so lies
  // above it.
  std::shared_ptr<EffectRendererSimple> stars =
      effect_contour_stars(desktop, *m_image,
                           lib::whole_image_area({static_cast<int>(m_image->Width()), static_cast<int>(m_image->Height())}),
                           filter_alpha(m_params), origin, std::string(skin_base) + "/effect_contour_stars_params",
                           part_params.level + 1);
  desktop.add_renderer(stars);
}

void CompoundOutPartDrawer::update(float dt) {
  if (m_state == state_normal) {
    // Time runs only in the normal state, so the animation of a hidden part stands still.
    if (m_animation_drawer) m_animation_drawer->add_time(dt);
    return;
  }
  if (m_state != state_appearing) return;
  if (!m_appearance_drawer) {
    expect_failed("m_appearance_drawer");
    return;
  }
  m_appearance_drawer->update(dt);
  // The state changes in the same update that ends the fade, so the next draw already shows the
  // plain picture.
  if (m_appearance_drawer->is_finished()) m_state = state_normal;
}

float CompoundOutPartDrawer::appearance_alpha() const {
  if (m_state == state_hidden) return 0.f;
  if (m_state == state_appearing && m_appearance_drawer) return m_appearance_drawer->alpha();
  return 255.f;
}

}  // namespace varok::game::gui
