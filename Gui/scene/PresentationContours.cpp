// The glow outlines of a presentation's frames, drawn around a picked object.
#include <cmath>

#include "Core/ContourImage.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/PresentationDrawer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

// "color" is "r;g;b", each a byte (clamped and reported: a channel read past 255 came out as another
// colour), opaque; missing or no colour, black. "alpha0" and "alpha1" border the outline's fall.
ContourParams object_contour_params() {
  const std::string path = "menu/game/ObjDrawer/contour_params";
  gleam::SkinAccess& skin = gleam::common_skin_access();
  ContourParams params;
  params.color = skin.color_in(path, "color");
  params.color.alpha = 255;
  params.width = contour_skin_number(path, "width", 3, max_contour_width);
  params.alpha_0 = contour_skin_number(path, "alpha0", 255, 255);
  params.alpha_1 = contour_skin_number(path, "alpha1", 255, 255);
  params.smooth = true;
  return params;
}

}  // namespace

void PresentationDrawer::create_contours() const {
  namespace pd = logic::presentation_data;
  contours_frames.clear();
  contours_build = build_count;
  if (!image_cache || !presentation_data) return;
  const ContourParams contour = object_contour_params();
  contours_width = contour.width;
  switch (out_type()) {
    case pd::out_usual: {
      if (!VAROK_EXPECT(animation_orig_data)) return;
      const int count = has_frame_animation() ? animation_orig_data->frame_count() : 1;
      for (int i = 0; i < count; ++i) {
        const gleam::AnimationFrame f = frame_record(static_cast<unsigned>(i));
        contours_frames.push_back(
            create_contour(*image_cache, ContourRegion{f.left, f.top, f.right, f.bottom}, filter_alpha(params), contour));
      }
      return;
    }
    case pd::out_compound: {
      std::shared_ptr<Gleam::MemoryImage> whole = render_presentation_image(*this);
      if (!whole) return;
      const ContourRegion region{0, 0, static_cast<int>(whole->Width()), static_cast<int>(whole->Height())};
      contours_frames.push_back(create_contour(*whole, region, filter_alpha(params), contour));
      return;
    }
    case pd::out_animation_3d:
      return;
    default:
      expect_failed("called ObjDrawer::create_contours() for unimplemented out_type");
      return;
  }
}

void PresentationDrawer::draw_contour(Gleam::Graphics& g, const logic::Vector2F& position) const {
  if (contours_build != build_count) create_contours();
  if (contours_frames.empty() || !image_cache_shift_inited) return;
  const bool compound = out_type() == logic::presentation_data::out_compound;
  const auto index = static_cast<unsigned>(compound ? 0 : current_frame());
  if (index >= contours_frames.size()) {
    expect_failed("(UInt)frame_index < m_presentation_last->contours_frames.size()");
    return;
  }
  const std::shared_ptr<Gleam::MemoryImage>& contour = contours_frames[index];
  if (!contour) return;
  const auto width = static_cast<float>(contours_width);
  logic::Vector2F at;
  if (compound) {
    // The outline was made around the picture with its parts, which may reach past the base.
    const RectF b = drawn_box(position);
    at = {b.left, b.top};
  } else {
    const gleam::AnimationFrame f = current_frame_record();
    at = draw_position(position) +
         logic::Vector2F{static_cast<float>(frame_offset_x(f)), static_cast<float>(f.offset_y)};
  }
  at = at - logic::Vector2F{width, width};
  const int mode = g.GetDrawMode();
  g.SetDrawMode(1);
  // Placed as the object is: at fractions of a pixel on the device, on whole pixels in software.
  if (app_3d_enabled()) {
    g.DrawImageSubpixel(contour.get(), at.x, at.y);
  } else {
    const logic::Vector2F p = draw_position(position);
    g.DrawImage(contour.get(), static_cast<int>(p.x) + static_cast<int>(std::lround(at.x - p.x)),
                static_cast<int>(p.y) + static_cast<int>(std::lround(at.y - p.y)));
  }
  g.SetDrawMode(mode);
}

}  // namespace varok::game::gui
