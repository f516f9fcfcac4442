// The glow outlines of a presentation's frames, drawn around a picked object.
#include <algorithm>
#include <cstdlib>

#include "Core/ContourImage.h"
#include "Gui/ObjImageUtils.h"
#include "Gui/PresentationDrawer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

// "color" is "r;g;b" (missing parts 0, empty text black), opaque; "alpha0" and "alpha1" border
// the outline's fall.
ContourParams object_contour_params() {
  const std::string path = "menu/game/ObjDrawer/contour_params";
  gleam::SkinAccess& skin = gleam::common_skin_access();
  ContourParams params;
  const std::string colour = skin.string(path, "color", "");
  int rgb[3] = {0, 0, 0};
  size_t at = 0;
  for (int& channel : rgb) {
    // For "255;128" the reads start at 0 and 4, then at becomes 8, past the 7 characters, and blue
    // stays 0. An offset equal to the size is still valid: it reads the terminating zero, and atoi
    // gives 0.
    if (at > colour.size()) break;
    channel = std::atoi(colour.c_str() + at);
    const size_t next = colour.find(';', at);
    at = next == std::string::npos ? colour.size() + 1 : next + 1;
  }
  params.color = Gleam::Color(rgb[0], rgb[1], rgb[2], 255);
  // Negative skin values are raised to 0 before the cast, since as unsigned they would wrap to
  // huge numbers.
  params.width = static_cast<uint32_t>(std::max(0, skin.int_value_or(path, "width", 3)));
  params.alpha_0 = static_cast<uint32_t>(std::max(0, skin.int_value_or(path, "alpha0", 255)));
  params.alpha_1 = static_cast<uint32_t>(std::max(0, skin.int_value_or(path, "alpha1", 255)));
  params.smooth = true;
  return params;
}

}  // namespace

// Rebuilds the outlines from the current picture: one per frame for the usual kind, one in all for
// a compound. The vector index is what draw_contour looks up, so the frames must be added in
// order.
void PresentationDrawer::create_contours() const {
  namespace pd = logic::presentation_data;
  contours_frames.clear();
  // Stamped before the early returns, so a build that yields nothing is not tried again on each
  // draw, only after build_count changes.
  contours_build = build_count;
  if (!image_cache || !presentation_data) return;
  const ContourParams contour = object_contour_params();
  switch (out_type()) {
    case pd::out_usual: {
      if (!VAROK_EXPECT(animation_orig_data)) return;
      // A still picture counts as one frame; frame_record(0) then gives its single record, or the
      // whole cache when the animation has no records.
      const int count = has_frame_animation() ? animation_orig_data->frame_count() : 1;
      for (int i = 0; i < count; ++i) {
        const gleam::AnimationFrame f = frame_record(static_cast<unsigned>(i));
        contours_frames.push_back(
            create_contour(*image_cache, ContourRegion{f.left, f.top, f.right, f.bottom}, filter_alpha(params), contour));
      }
      return;
    }
    case pd::out_compound: {
      // A compound has no single source picture to trace, so it is first rendered into one image
      // and that image is outlined as a whole.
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
  // A compound has its one outline at index 0, whatever the current frame. A negative frame number
  // becomes a huge index here and fails the range check below.
  const auto index = static_cast<size_t>(out_type() == logic::presentation_data::out_compound ? 0 : current_frame());
  if (index >= contours_frames.size() || !contours_frames[index] || !image_cache_shift_inited) return;
  const logic::Vector2F p = draw_position(position);
  const gleam::AnimationFrame f = current_frame_record();
  const auto width = static_cast<int>(object_contour_params().width);
  const int mode = g.GetDrawMode();
  g.SetDrawMode(1);
  // The outline starts its own width left of and above the frame: with p.x 100, offset 4 and width
  // 3 it is drawn at x 101.
  g.DrawImage(contours_frames[index].get(), static_cast<int>(p.x) + f.offset_x - width,
              static_cast<int>(p.y) + f.offset_y - width);
  // The context is shared with later drawing, so its earlier mode is put back.
  g.SetDrawMode(mode);
}

}  // namespace varok::game::gui
