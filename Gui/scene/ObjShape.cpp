/*
 * Answers where an object is and whether a point hits it, reading the drawer's current
 * presentation at each call. The kind of presentation picks the method: usual and compound ones
 * test the pixels of the cached picture, cyclic ones a scrolling window over it, and placed
 * animations ask the animation itself. Until the drawer has its position and pictures the answers
 * are empty or false. The frames' visible boxes are worked out at the first request and kept with
 * the presentation.
 */
#include "Gui/scene/ObjShape.h"

#include <algorithm>
#include <cmath>

#include "Core/ContourImage.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/PresentationData.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/a3d/AnimationRender.h"

namespace varok::game::gui {

namespace pd = logic::presentation_data;

// The alpha is the top byte of the pixel, and a point outside the picture is not visible. k raises
// the threshold: if visible_pixel_alpha() were 20, a k of 0.5 would ask for 30. The cap of 255
// keeps a fully opaque pixel visible however large k is.
bool pixel_visible(Gleam::MemoryImage& image, int x, int y, float k) {
  if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) return false;
  const uint32_t* bits = image.GetBits();
  if (!VAROK_EXPECT(bits != nullptr)) return false;
  const auto alpha = static_cast<float>(bits[static_cast<size_t>(y) * static_cast<size_t>(image.Width()) +
                                             static_cast<size_t>(x)] >> 24);
  return alpha >= std::min(visible_pixel_alpha() * (k + 1.f), 255.f);
}

// Tells whether the pixel counts as visible, not what its alpha is. The origin is the picture's
// top-left in the point's coordinates.
bool image_pixel_alpha(Gleam::MemoryImage& image, const math::Point2<int>& origin, const math::Point2<int>& point) {
  return pixel_visible(image, point.x - origin.x, point.y - origin.y, 0.f);
}

// Moves each side of the frame inward to the first visible pixel. Right and bottom are exclusive,
// and the result is relative to the place where the picture is drawn.
RectI frame_visible_box(Gleam::MemoryImage& image, const gleam::AnimationFrame& f, bool mirrored, int mirrored_offset_x) {
  const auto column_visible = [&](int x) {
    for (int y = f.top; y < f.bottom; ++y)
      if (pixel_visible(image, x, y, 0.f)) return true;
    return false;
  };
  const auto row_visible = [&](int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x)
      if (pixel_visible(image, x, y, 0.f)) return true;
    return false;
  };
  int left = f.left;
  while (left < f.right && !column_visible(left)) ++left;
  // A wholly clear frame ends here with an empty box. Past this a visible pixel exists, so the
  // other scans are sure to stop at one.
  if (left == f.right) return {};
  int right = f.right;
  while (right > left && !column_visible(right - 1)) --right;
  int top = f.top;
  while (top < f.bottom && !row_visible(top, left, right)) ++top;
  int bottom = f.bottom;
  while (bottom > top && !row_visible(bottom - 1, left, right)) --bottom;
  // Mirroring swaps the side margins: in a frame from 0 to 10 with visible columns 2 to 4, left is
  // 2 and right is 5, and the mirrored box runs from 5 to 8 plus the offset.
  if (mirrored)
    return {mirrored_offset_x + f.right - right, f.offset_y + top - f.top, mirrored_offset_x + f.right - left,
            f.offset_y + bottom - f.top};
  return {f.offset_x + left - f.left, f.offset_y + top - f.top, f.offset_x + right - f.left,
          f.offset_y + bottom - f.top};
}

// A non-null result promises presentation data, a picture cache and a settled position and shift,
// so callers use them untested. The pointer does not own the presentation.
PresentationDrawer* ObjShape::cached() const {
  PresentationDrawer* c = m_drawer->m_presentation_last.get();
  if (c == nullptr || !c->presentation_data || !c->image_cache || !m_drawer->position_inited ||
      !c->image_cache_shift_inited)
    return nullptr;
  return c;
}

bool ObjShape::is_ready() const {
  const PresentationDrawer* c = m_drawer->m_presentation_last.get();
  if (c == nullptr || !c->presentation_data) return false;
  // A placed animation is judged before cached() is asked, since it needs no picture cache to be
  // ready.
  if (c->out_type() == pd::out_animation_3d) return c->animation_3d != nullptr;
  if (c->out_type() == pd::out_compound && !c->parts_agree()) return false;
  return cached() != nullptr;
}

// Needs the position and the shift but, unlike cached(), no picture cache.
RectF ObjShape::box() const {
  const PresentationDrawer* c = m_drawer->m_presentation_last.get();
  if (c == nullptr || !c->presentation_data || !m_drawer->position_inited || !c->image_cache_shift_inited) return {};
  return c->box(m_drawer->position);
}

RectF ObjShape::visible_box() const {
  const PresentationDrawer* c0 = m_drawer->m_presentation_last.get();
  if (c0 == nullptr || !c0->presentation_data) return {};
  const logic::Vector2F p = m_drawer->draw_position();
  switch (c0->out_type()) {
    case pd::out_usual: {
      PresentationDrawer* c = cached();
      if (c == nullptr || !VAROK_EXPECT(c->animation_orig_data)) return {};
      // All frames are scanned in one go, and later calls only look the box up. The boxes are
      // relative to the draw position, so moving the object needs no new scan.
      if (c->frames_visible_boxes.empty()) {
        const unsigned count = c->animation_orig_data->frame_count();
        for (unsigned i = 0; i < count; ++i) {
          const gleam::AnimationFrame f = c->frame_record(i);
          c->frames_visible_boxes.push_back(
              frame_visible_box(*c->image_cache, f, c->frames_mirrored(), c->frame_offset_x(f)));
        }
      }
      const int frame_index = c->current_frame();
      if (!VAROK_EXPECT(static_cast<size_t>(frame_index) < c->frames_visible_boxes.size())) return {};
      const RectI& b = c->frames_visible_boxes[static_cast<size_t>(frame_index)];
      return {p.x + static_cast<float>(b.left), p.y + static_cast<float>(b.top), p.x + static_cast<float>(b.right),
              p.y + static_cast<float>(b.bottom)};
    }
    // The whole output window, with no search for clear pixels.
    case pd::out_cyclic: {
      const auto& size = c0->presentation_data->cyclic_out_data.output_size;
      return {p.x, p.y, p.x + static_cast<float>(size.x), p.y + static_cast<float>(size.y)};
    }
    case pd::out_rain:
    case pd::out_animation_3d:
      return screen_box();
    case pd::out_compound:
      return m_drawer->position_inited ? c0->box(m_drawer->position) : RectF{};
    default:
      return {};
  }
}

bool ObjShape::is_point_visible(const logic::Vector2F& point) const {
  const PresentationDrawer* last = m_drawer->m_presentation_last.get();
  if (last != nullptr && last->presentation_data && last->out_type() == pd::out_animation_3d) {
    if (!last->animation_3d || !m_drawer->position_inited) return false;
    const math::Point2<int> q{static_cast<int>(point.x - m_drawer->position.x),
                              static_cast<int>(point.y - m_drawer->position.y)};
    return static_cast<float>(last->animation_3d->hit(q) >> 24) >= visible_pixel_alpha();
  }
  PresentationDrawer* c = cached();
  if (c == nullptr || (c->out_type() == pd::out_compound && !c->parts_agree())) return false;
  const logic::Vector2F p = m_drawer->draw_position();
  const float qx = point.x - p.x, qy = point.y - p.y;
  switch (c->out_type()) {
    case pd::out_usual:
    case pd::out_compound: {
      // A frame strip's pixels carry no alpha factor: the colour filter leaves them as they are.
      float k = filter_alpha(c->params);
      if (c->has_frame_animation()) {
        VAROK_EXPECT(filter_alpha(c->params) == 0);
        k = 0.f;
      }
      if (c->out_type() == pd::out_compound) k = 0.f;
      const gleam::AnimationFrame f = c->current_frame_record();
      // Rounded down: a point just left of or above the picture lies on no pixel of it.
      int x = static_cast<int>(std::floor(qx)) - c->frame_offset_x(f) + f.left;
      // Mirrored within the frame, not the sheet: for a frame from 10 to 20, column 10 becomes 19
      // and 19 becomes 10.
      if (c->frames_mirrored()) x = f.left + f.right - 1 - x;
      const int y = static_cast<int>(std::floor(qy)) - f.offset_y + f.top;
      // The frame's bounds are tested first, so a neighbouring frame on the same sheet cannot
      // answer for this one.
      if (x >= f.left && x < f.right && y >= f.top && y < f.bottom && pixel_visible(*c->image_cache, x, y, k))
        return true;
      if (c->out_type() != pd::out_compound) return false;
      // The parts the object's state shows answer for themselves, in order.
      for (size_t i = 0; i < c->parts.size(); ++i) {
        if (c->part_shown(i) && c->parts[i].is_point_visible(m_drawer->position, point)) return true;
      }
      return false;
    }
    case pd::out_cyclic: {
      const auto& size = c->presentation_data->cyclic_out_data.output_size;
      if (qx < 0 || qy < 0 || qx >= static_cast<float>(size.x) || qy >= static_cast<float>(size.y)) return false;
      Gleam::MemoryImage& cache = *c->image_cache;
      if (!VAROK_EXPECT(cache.Width() >= size.x && cache.Height() >= size.y)) return false;
      // The scroll moves the picture right, and columns left of it wrap to the cache's far end.
      // With a window 100 wide, a cache 120 wide and a phase of 0.25, o is 25: qx 40 reads column
      // 15, and qx 10 reads column 105.
      const float o = c->scroll_phase * static_cast<float>(size.x);
      const float column = o <= qx ? qx - o : qx - o + static_cast<float>(cache.Width());
      return pixel_visible(cache, static_cast<int>(column), static_cast<int>(qy), 0.f);
    }
    default:
      return false;
  }
}

logic::Vector2F ObjShape::texture_point_to_screen(const logic::Vector2F& t) const {
  const PresentationDrawer* last = m_drawer->m_presentation_last.get();
  // A placed animation stands at the object's position itself, mirrored about it.
  if (last != nullptr && last->presentation_data && last->out_type() == pd::out_animation_3d) {
    if (!m_drawer->position_inited) return {};
    return {m_drawer->position.x + (last->params.mirror_x ? -t.x : t.x),
            m_drawer->position.y + (last->params.mirror_y ? -t.y : t.y)};
  }
  const PresentationDrawer* c = cached();
  if (c == nullptr || !c->texture_prepared || !c->animation_orig_data) return {};
  const gleam::AnimationFrameSize& size = c->animation_orig_data->frame_size();
  // Guards the divisions below against a zero size.
  if (size.width <= 0 || size.height <= 0) return {};
  const auto w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  float u = t.x / w, v = t.y / h;
  // With a width of 120, t.x of 30 gives u 0.25, or 0.75 when mirrored.
  if (c->params.mirror_x) u = 1.f - u;
  if (c->params.mirror_y) v = 1.f - v;
  const logic::Vector2F at = c->params.picture_point({u, v}, w, h);
  // The draw position is where the turned picture's bounding box begins, so the smallest corner is
  // taken off: with min_x of -5, a point at 20 lands 25 right of it.
  float min_x = c->params.corners[0].x, min_y = c->params.corners[0].y;
  for (const logic::Vector2F& corner : c->params.corners) {
    min_x = std::min(min_x, corner.x);
    min_y = std::min(min_y, corner.y);
  }
  const logic::Vector2F p = m_drawer->draw_position();
  return {p.x + at.x - min_x, p.y + at.y - min_y};
}

// Lets go of the drawer's share only. The shape is not ready again until the drawer has a current
// presentation once more.
void ObjShape::forget_presentation() { m_drawer->m_presentation_last.reset(); }

}  // namespace varok::game::gui
