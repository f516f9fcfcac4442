/*
 * Works out which part of the cached picture a frame covers and which screen rectangle a
 * presentation fills. An object's position is not the picture's corner: draw_position takes the
 * cache shift off it, and box builds on that result. The shift must therefore be set before either
 * is asked about a picture.
 */
#include "Gui/PresentationDrawer.h"

#include "framework/graphics/MemoryImage.h"
#include "logic/PresentationData.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/ConfigKeys.h"

namespace varok::game::gui {

RectF screen_box() {
  return {0.f, 0.f, static_cast<float>(gleam::config_keys::screen_lx.value()),
          static_cast<float>(gleam::config_keys::screen_ly.value())};
}

int PresentationDrawer::out_type() const {
  // Without data the presentation counts as a usual one, so the other kinds can rely on
  // presentation_data being there.
  return presentation_data ? presentation_data->out_type : logic::presentation_data::out_usual;
}

bool PresentationDrawer::has_frame_animation() const {
  return animation_orig_data && animation_orig_data->frame_count() > 1;
}

gleam::AnimationFrame PresentationDrawer::frame_record(unsigned index) const {
  // An index past the last frame falls back to the whole picture.
  if (animation_orig_data && index < animation_orig_data->frame_count()) return animation_orig_data->frame(index);
  gleam::AnimationFrame whole;
  if (image_cache) {
    whole.right = image_cache->Width();
    whole.bottom = image_cache->Height();
  }
  return whole;
}

logic::Vector2F PresentationDrawer::draw_position(const logic::Vector2F& position) const {
  if (!VAROK_EXPECT(image_cache_shift_inited)) return {};
  // Position (200, 150) with shift (20, 30) puts the corner at (180, 120).
  return {position.x - image_cache_shift.x, position.y - image_cache_shift.y};
}

RectF PresentationDrawer::box(const logic::Vector2F& position) const {
  namespace pd = logic::presentation_data;
  const auto sized = [](const logic::Vector2F& p, float w, float h) { return RectF{p.x, p.y, p.x + w, p.y + h}; };
  switch (out_type()) {
    case pd::out_usual:
    case pd::out_compound: {
      if (!image_cache) return {};
      const logic::Vector2F p = draw_position(position);
      // The cache holds the frames side by side as regions, so its full size would be too large; a
      // 64 by 48 frame at (180, 120) gives the box (180, 120, 244, 168).
      if (has_frame_animation()) {
        const gleam::AnimationFrameSize& size = animation_orig_data->frame_size();
        return sized(p, static_cast<float>(size.width), static_cast<float>(size.height));
      }
      return sized(p, static_cast<float>(image_cache->Width()), static_cast<float>(image_cache->Height()));
    }
    case pd::out_cyclic: {
      // The size comes from the data and not from the cache, so this kind has a box even without a
      // picture.
      const auto& size = presentation_data->cyclic_out_data.output_size;
      return sized(draw_position(position), static_cast<float>(size.x), static_cast<float>(size.y));
    }
    case pd::out_rain:
    case pd::out_animation_3d:
      // These kinds cover the screen wherever the object stands.
      return screen_box();
    default:
      return {};
  }
}

}  // namespace varok::game::gui
