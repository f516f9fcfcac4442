/*
 * Prepares the picture of one presentation and draws, plays and measures it. build_caches()
 * filters, shrinks or distorts the source into a cached picture and notes the shift from the
 * object's position to that picture's corner; drawing and the boxes both rest on this cache and
 * shift, so they agree with each other. Strips keep a play time from which the current frame
 * follows, and compound presentations carry part drawers that are renewed with the cache. Placed
 * 3D animations go round the cache and are positioned and rendered directly. Nothing is drawn from
 * the cache until a build has succeeded.
 */
#include "Gui/scene/PresentationDrawer.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "Core/ColourFilter.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/QuadWorkSet.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/PresentationData.h"
#include "src/varok/Bounded.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/a3d/AnimationRender.h"

namespace varok::game::gui {

namespace {

// Once per run: a damaged place is drawn every frame.
void report_place_off_scene(const logic::Vector2F& position) {
  static std::once_flag reported;
  // Only the first bad position of the run gets into the report.
  std::call_once(reported, [&] {
    report_data_fault("An object's place (" + std::to_string(position.x) + ", " + std::to_string(position.y) +
                      ") lies outside " + range_text(bounds::place_f) + "; the object is not drawn");
  });
}

}  // namespace

namespace {

gleam::ConfigValueReadOnly<bool> debug_draw_image_visible_box("debug/@draw_image_visible_box", false);

}  // namespace

bool draw_image_visible_box() { return debug_draw_image_visible_box.value(); }

void set_draw_image_visible_box(bool on) {
  gleam::app_config().set<bool>(debug_draw_image_visible_box.key(), on);
  // The value object is read-only, so the switch is written to the configuration under its key and
  // then brought up to date here for the next draw.
  debug_draw_image_visible_box.sync();
}

void draw_outline(Gleam::Graphics& g, const RectF& box, const Gleam::Color& colour) {
  // Rounded outwards so that the outline encloses the box: 10.2 to 19.5 becomes 10 to 20, and with
  // the one taken off below the outline covers pixels 10 to 19.
  const int left = static_cast<int>(std::floor(box.left)), top = static_cast<int>(std::floor(box.top));
  const int right = static_cast<int>(std::ceil(box.right)), bottom = static_cast<int>(std::ceil(box.bottom));
  if (right <= left || bottom <= top) return;
  const Gleam::Color saved = g.GetColor();
  g.SetColor(colour);
  // On the box's own outermost pixels.
  g.DrawRect(left, top, right - left - 1, bottom - top - 1);
  g.SetColor(saved);
}

RectF screen_box() {
  return {0.f, 0.f, static_cast<float>(gleam::config_keys::screen_lx.value()),
          static_cast<float>(gleam::config_keys::screen_ly.value())};
}

float down_scale_factor(const logic::ObjDrawingParams& params, float w, float h) {
  float min_x = params.corners[0].x, max_x = min_x, min_y = params.corners[0].y, max_y = min_y;
  for (const logic::Vector2F& c : params.corners) {
    min_x = std::min(min_x, c.x);
    max_x = std::max(max_x, c.x);
    min_y = std::min(min_y, c.y);
    max_y = std::max(max_y, c.y);
  }
  // The larger ratio wins, so neither direction loses more detail than the quad needs: a 200 x 100
  // picture in a quad 50 wide and 40 high gives max(0.25, 0.4) = 0.4. Both w and h must be above
  // zero.
  return std::max((max_x - min_x) / w, (max_y - min_y) / h);
}

bool changes_pixels(const logic::ObjDrawingParams& params, bool single) {
  for (int i = 0; i < 5; ++i) {
    if (params.values[i] != 0.f) return true;
  }
  // Mirroring counts only for a single frame; a mirrored strip keeps its pixels and is flipped
  // while being drawn.
  return params.colorize() || (single && (params.mirror_x || params.mirror_y));
}

PartsState PartsState::all_shown(const logic::PresentationData& data) {
  const auto count = static_cast<unsigned>(data.compound_out_data.parts.size());
  return {count, std::vector<bool>(count, true)};
}

bool PresentationDrawer::parts_agree() const {
  if (!presentation_data) return false;
  const size_t records = presentation_data->compound_out_data.parts.size();
  // The object's state, the data and the built drawers must all have the same number of parts.
  // With three records and a state made for two, no part is drawn and a compound box is empty.
  return parts_state.count == records && parts.size() == records;
}

bool PresentationDrawer::part_shown(size_t index) const {
  // A part beyond the end of the flags counts as shown.
  return index >= parts_state.shown.size() || parts_state.shown[index];
}

void PresentationDrawer::build_caches(const logic::ObjDrawingParams& params_in, const PartsState& parts_in,
                                      const std::shared_ptr<Gleam::MemoryImage>& source,
                                      const std::shared_ptr<gleam::AnimationData>& frames) {
  // Stored even when no rebuild follows: which parts are shown is asked at each draw and does not
  // touch the cached picture.
  parts_state = parts_in;
  build_caches(params_in, source, frames);
}

void PresentationDrawer::build_caches(const logic::ObjDrawingParams& params_in,
                                      const std::shared_ptr<Gleam::MemoryImage>& source,
                                      const std::shared_ptr<gleam::AnimationData>& frames) {
  if (!needs_build(params_in)) return;
  // Worked out before the stored params are overwritten two lines below.
  const bool params_changed = !m_built || !(params_in == m_built_params);
  m_built = true;
  // The params as passed in are kept for comparison, because `params` may get a size and anchor
  // further down and would then differ from the caller's at every call. Being marked as built
  // already here, a failed attempt is not repeated with the same params unless a mask is pending.
  m_built_params = params_in;
  texture_scaling = 1.f;
  image_cache.reset();
  texture_prepared.reset();
  // Cleared before the checks, so that a build which gives up leaves nothing old to draw.
  image_cache_shift_inited = false;
  params = params_in;
  if (out_type() == logic::presentation_data::out_animation_3d) {
    // A placed animation stands at the object's position itself and has no picture to prepare.
    image_cache_shift = {};
    image_cache_shift_inited = true;
    return;
  }
  if (!VAROK_EXPECT(source && frames && presentation_data)) return;
  animation_orig_data = frames;
  const gleam::AnimationFrameSize& size = frames->frame_size();
  // Frame data without frames would divide the scale and the anchor by zero.
  if (!VAROK_EXPECT(frames->frame_count() > 0 && size.width > 0 && size.height > 0)) return;
  const auto w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  const logic::Vector2F junction = presentation_data->junction_point;
  // Params without a size take the frame's own, with the anchor as a fraction of it: a junction of
  // (20, 40) in an 80 x 40 frame becomes (0.25, 1).
  if (!params.sized) params.set_image_params({{w, h}, {junction.x / w, junction.y / h}});

  const bool single = frames->frame_count() == 1;
  texture_prepared = source;
  // Painting a mask changes only a few pixels of the source: with the params unchanged, only they
  // are filtered again into the filtered copy kept from the last build.
  const RectI pending = presentation_data->mask_box;
  const bool has_pending = pending.width() > 0 && pending.height() > 0;
  // A copy filtered with other params is wrong in every pixel, so it cannot be patched.
  if (params_changed) m_texture_filtered.reset();
  // A strip mirrors as it plays, frame by frame, so only a single frame is mirrored here.
  if (changes_pixels(params, single) || has_pending) {
    if (m_texture_filtered && has_pending) {
      apply_colour_filter(m_texture_filtered, pending.left, pending.top, pending.right, pending.bottom, *source, params,
                          single);
    } else {
      m_texture_filtered.reset();
      // The empty box stands for the whole picture, as there is no earlier copy to patch.
      apply_colour_filter(m_texture_filtered, 0, 0, 0, 0, *source, params, single);
    }
    texture_prepared = m_texture_filtered;
  } else {
    m_texture_filtered.reset();
  }
  // The painted area is used up; left set, it would make needs_build() ask for a rebuild every
  // time.
  presentation_data->mask_box = {};
  if (!VAROK_EXPECT(texture_prepared)) return;

  if (single) {
    const gleam::AnimationFrame f0 = frames->frame(0);
    const float s = down_scale_factor(params, w, h);
    // A 200 x 100 picture with a factor of 0.4 is reduced to 80 x 40 before the quad is rendered;
    // the factor is kept beside it so that the reduced size can be accounted for.
    if (s < 0.95f) {
      texture_prepared = stretched_copy(*texture_prepared, static_cast<int>(std::floor(s * w + 0.5f)),
                                        static_cast<int>(std::floor(s * h + 0.5f)));
      texture_scaling = s;
    }
    const logic::Vector2F e0 = params.corners[1] - params.corners[0];
    const logic::Vector2F e1 = params.corners[2] - params.corners[1];
    const float len0 = std::sqrt(e0.x * e0.x + e0.y * e0.y), len1 = std::sqrt(e1.x * e1.x + e1.y * e1.y);
    // An upright rectangle within half a pixel of the frame's size needs no rendering of its own:
    // the prepared picture itself becomes the cache.
    if (params.is_rectangle() && params.angle == 0.f && std::fabs(len0 - w) < 0.5f && std::fabs(len1 - h) < 0.5f) {
      VAROK_EXPECT(texture_scaling == 1.f);
      image_cache = texture_prepared;
      // The cache begins at the frame's visible part, so its offset is taken off the junction:
      // junction (20, 40), offset (4, 6) and scale 1 give (16, 34), and an object at (100, 100) is
      // drawn from (84, 66).
      image_cache_shift = {(junction.x - static_cast<float>(f0.offset_x)) * params.scale,
                           (junction.y - static_cast<float>(f0.offset_y)) * params.scale};
      image_cache_shift_inited = true;
    } else {
      // Turned, scaled and distorted quads: the picture is rendered into a cache of their own.
      build_quad_cache(*this, full_quad(params, f0, size));
    }
  } else {
    VAROK_EXPECT(texture_scaling == 1.f);
    VAROK_EXPECT(params.is_rectangle());
    image_cache = texture_prepared;
    // No frame offset is taken off here, unlike for a single frame: each frame of a strip has its
    // own, added when it is drawn.
    image_cache_shift = {junction.x * params.scale, junction.y * params.scale};
    image_cache_shift_inited = true;
    VAROK_EXPECT(presentation_data->play_time > 0);
  }
  // The contours remember the count they were made at, so raising it has them made again at the
  // next contour draw.
  ++build_count;
  frames_visible_boxes.clear();
  rebuild_parts();
}

void PresentationDrawer::rebuild_parts() {
  if (out_type() != logic::presentation_data::out_compound) {
    parts.clear();
    return;
  }
  // A new light or a painted mask rebuilds the picture, but a part hidden for a flight must stay
  // hidden and an appearing one go on appearing: parts are kept, and made again only when their
  // mirroring changed, still hidden if they were.
  std::vector<CompoundOutPartDrawer> old = std::move(parts);
  // A moved-from vector has no promised content, so it is emptied explicitly before being filled.
  parts.clear();
  const auto& records = presentation_data->compound_out_data.parts;
  for (size_t i = 0; i < records.size(); ++i) {
    // Parts are matched by index; old ones beyond the new records are dropped with `old`.
    if (i < old.size() && old[i].fits(params)) {
      parts.push_back(std::move(old[i]));
      parts.back().set_params(params);
      continue;
    }
    parts.emplace_back(records[i], params);
    // This old part did not fit and so was not moved away, which is why its state can still be
    // read.
    if (i < old.size() && old[i].state() == CompoundOutPartDrawer::state_hidden) parts.back().hide();
  }
}

void PresentationDrawer::draw(Gleam::Graphics& g, const logic::Vector2F& position) const {
  namespace pd = logic::presentation_data;
  if (!VAROK_EXPECT(presentation_data)) return;
  // A place off every scene (a damaged document or save: NaN, 3e9) has no pixel to be drawn at,
  // and would not even turn into one.
  if (!bounds::place_f.contains(position.x) || !bounds::place_f.contains(position.y)) {
    report_place_off_scene(position);
    return;
  }
  if (out_type() == pd::out_animation_3d) {
    // Placed at the object's position itself: the animation's own origin is its anchor.
    if (!VAROK_EXPECT(animation_3d)) return;
    animation_3d->set_position(position.x, position.y);
    animation_3d->render(g);
    return;
  }
  if (!image_cache || !VAROK_EXPECT(image_cache_shift_inited)) return;
  const logic::Vector2F p = draw_position(position);
  // The range check above also keeps these conversions defined. They cut towards zero, so -3.5
  // becomes -3.
  const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
  // The device places pictures at fractions of a pixel for free; software keeps whole pixels.
  const bool fractional = app_3d_enabled() && (p.x != static_cast<float>(x) || p.y != static_cast<float>(y));
  switch (out_type()) {
    case pd::out_usual:
    case pd::out_compound:
      if (has_frame_animation()) {
        const gleam::AnimationFrame f = current_frame_record();
        const Gleam::Rect frame(f.left, f.top, f.right - f.left, f.bottom - f.top);
        const int offset_x = frame_offset_x(f);
        if (frames_mirrored()) {
          // Mirrored frames go on whole pixels even on the device, with the offset counted from
          // the other side.
          g.DrawImageMirror(image_cache.get(), x + offset_x, y + f.offset_y, frame, true);
        } else if (fractional) {
          g.DrawImageSubpixelRect(image_cache.get(), p.x + static_cast<float>(f.offset_x),
                                  p.y + static_cast<float>(f.offset_y), frame);
        } else {
          g.DrawImage(image_cache.get(), x + f.offset_x, y + f.offset_y, frame);
        }
        if (draw_image_visible_box()) {
          const auto fx = static_cast<float>(x + offset_x), fy = static_cast<float>(y + f.offset_y);
          draw_outline(g, {fx, fy, fx + static_cast<float>(f.right - f.left), fy + static_cast<float>(f.bottom - f.top)},
                       Gleam::Color(255, 0, 0, 255));
        }
      } else if (fractional) {
        g.DrawImageSubpixel(image_cache.get(), p.x, p.y);
      } else {
        g.DrawImage(image_cache.get(), x, y);
      }
      // The parts the object's state shows, when that state fits the presentation's parts.
      if (parts_agree()) {
        for (size_t i = 0; i < parts.size(); ++i) {
          // Parts are told whether the base went on whole pixels, so that the two do not drift
          // apart by a fraction.
          if (part_shown(i)) parts[i].draw(g, position, !fractional);
        }
      }
      return;
    case pd::out_cyclic: {
      const auto& size = presentation_data->cyclic_out_data.output_size;
      // Two copies side by side fill the window as the picture scrolls. With a phase of 0.25 and
      // both window and picture 400 wide, one copy starts at x + 100 and the other at x - 300; the
      // clip cuts off what sticks out.
      const int o = static_cast<int>(scroll_phase * static_cast<float>(size.x));
      g.PushState();
      g.ClipRect(x, y, size.x, size.y);
      g.DrawImage(image_cache.get(), x + o, y);
      g.DrawImage(image_cache.get(), x + o - image_cache->Width(), y);
      g.PopState();
      return;
    }
    // Other kinds, rain among them, draw nothing here.
    default:
      return;
  }
}

void PresentationDrawer::start() {
  if (animation_3d) animation_3d->set_time(0.f);
  strip_time = 0.f;
  frame_index = 0;
  // A still has nothing to play, so the flag stays off for it.
  strip_playing = has_frame_animation();
}

// Goes back to the first frame as well as halting; a 3D animation is left as it is.
void PresentationDrawer::stop() {
  strip_playing = false;
  strip_time = 0.f;
  frame_index = 0;
}

bool PresentationDrawer::strip_loops() const {
  // With an interval between cycles a strip ends after one pass even if it is marked as looped,
  // and plays again only after another start().
  return presentation_data && presentation_data->animation_looped &&
         presentation_data->animation_cycles_interval == logic::Vector2F{};
}

bool PresentationDrawer::needs_build(const logic::ObjDrawingParams& params_in) const {
  if (!m_built || !(params_in == m_built_params)) return true;
  // Painting a mask changes the source without changing the params, so a pending area has to be
  // checked separately.
  return presentation_data && presentation_data->mask_box.width() > 0 && presentation_data->mask_box.height() > 0;
}

float PresentationDrawer::strip_play_time() const {
  if (!has_frame_animation() || !presentation_data) return 0.f;
  // Rounded to whole milliseconds: 1.2346 becomes 1.235.
  return std::floor(presentation_data->play_time * 1000.f + 0.5f) / 1000.f;
}

void PresentationDrawer::advance_strip(float dt) {
  // The play time is a divisor later on, so a strip without one stands still.
  if (!strip_playing || !has_frame_animation() || !presentation_data || presentation_data->play_time <= 0) return;
  const float length = presentation_data->play_time;
  strip_time += dt;
  if (strip_time >= length) {
    if (!strip_loops()) {
      // A strip played once ends on its first frame, not on its last.
      stop();
      return;
    }
    // The excess is carried over to keep the rhythm: with a length of 2, a time of 1.9 and a step
    // of 0.3 it goes on from 0.2.
    strip_time = std::fmod(strip_time, length);
  }
  frame_index = frame_at(strip_time);
}

int PresentationDrawer::frame_at(float time) const {
  if (!has_frame_animation() || !presentation_data || presentation_data->play_time <= 0) return 0;
  const auto count = static_cast<int>(animation_orig_data->frame_count());
  const float t = std::clamp(time / presentation_data->play_time, 0.f, 1.f);
  // Four frames over 2 seconds show frame 2 at 1.2 seconds (0.6 * 4 = 2.4). At the very end the
  // product is 4, so it is held at the last index, 3.
  return std::min(count - 1, static_cast<int>(t * static_cast<float>(count)));
}

int PresentationDrawer::out_type() const {
  // Without data the kind falls back to usual, so callers can switch on it without a null test.
  return presentation_data ? presentation_data->out_type : logic::presentation_data::out_usual;
}

bool PresentationDrawer::has_frame_animation() const {
  return animation_orig_data && animation_orig_data->frame_count() > 1;
}

gleam::AnimationFrame PresentationDrawer::frame_record(unsigned index) const {
  // A still's cache is the picture as drawn, which a turned or distorted quad makes larger than
  // its source frame: its whole cache is its one frame.
  if (has_frame_animation() && index < animation_orig_data->frame_count()) return animation_orig_data->frame(index);
  gleam::AnimationFrame whole;
  if (image_cache) {
    whole.right = image_cache->Width();
    whole.bottom = image_cache->Height();
  }
  return whole;
}

int PresentationDrawer::frame_offset_x(const gleam::AnimationFrame& f) const {
  if (!frames_mirrored()) return f.offset_x;
  // The gap on the right becomes the gap on the left: in a cell 100 wide, a frame 30 wide at
  // offset 10 is drawn at 100 - 10 - 30 = 60.
  return animation_orig_data->frame_size().width - f.offset_x - (f.right - f.left);
}

logic::Vector2F PresentationDrawer::draw_position(const logic::Vector2F& position) const {
  // Before a successful build the shift means nothing, so this is reported and the origin
  // returned.
  if (!VAROK_EXPECT(image_cache_shift_inited)) return {};
  return {position.x - image_cache_shift.x, position.y - image_cache_shift.y};
}

RectF PresentationDrawer::box(const logic::Vector2F& position) const {
  namespace pd = logic::presentation_data;
  const auto sized = [](const logic::Vector2F& p, float w, float h) { return RectF{p.x, p.y, p.x + w, p.y + h}; };
  switch (out_type()) {
    case pd::out_usual:
    case pd::out_compound: {
      if (!image_cache) return {};
      if (out_type() == pd::out_compound && !parts_agree()) return {};
      const logic::Vector2F p = draw_position(position);
      if (has_frame_animation()) {
        const gleam::AnimationFrameSize& size = animation_orig_data->frame_size();
        // A strip answers with its whole cell, not the current frame, so the box keeps its size
        // while the strip plays.
        return sized(p, static_cast<float>(size.width), static_cast<float>(size.height));
      }
      RectF b = sized(p, static_cast<float>(image_cache->Width()), static_cast<float>(image_cache->Height()));
      // Shown parts may reach past the base picture: the box holds what the player sees.
      for (size_t i = 0; i < parts.size() && out_type() == pd::out_compound; ++i) {
        // Parts that are hidden by the state, or not in their normal state, do not widen the box.
        if (!part_shown(i) || !parts[i].is_normal()) continue;
        const RectF part = parts[i].box(position);
        if (part.width() <= 0 || part.height() <= 0) continue;
        b = {std::min(b.left, part.left), std::min(b.top, part.top), std::max(b.right, part.right),
             std::max(b.bottom, part.bottom)};
      }
      return b;
    }
    case pd::out_cyclic: {
      const auto& size = presentation_data->cyclic_out_data.output_size;
      return sized(draw_position(position), static_cast<float>(size.x), static_cast<float>(size.y));
    }
    case pd::out_rain:
    case pd::out_animation_3d:
      // These fill the screen wherever the object stands, so the position is ignored.
      return screen_box();
    default:
      return {};
  }
}

RectF PresentationDrawer::drawn_box(const logic::Vector2F& position) const {
  namespace pd = logic::presentation_data;
  if (out_type() == pd::out_animation_3d) {
    if (!animation_3d) return {};
    // Measured where the object stands; the animation goes back to where it was drawn last.
    const math::Vector2<float> was = animation_3d->position();
    animation_3d->set_position(position.x, position.y);
    const RectF b = animation_3d->out_box();
    animation_3d->set_position(was.x, was.y);
    return b;
  }
  // Only a usual strip has a tighter answer than box(): the rectangle of the frame now showing, at
  // its own offset. It therefore changes from frame to frame.
  if (out_type() == pd::out_usual && image_cache && has_frame_animation() && image_cache_shift_inited) {
    const logic::Vector2F p = draw_position(position);
    const gleam::AnimationFrame f = current_frame_record();
    const float left = p.x + static_cast<float>(frame_offset_x(f)), top = p.y + static_cast<float>(f.offset_y);
    return {left, top, left + static_cast<float>(f.right - f.left), top + static_cast<float>(f.bottom - f.top)};
  }
  return box(position);
}

}  // namespace varok::game::gui
