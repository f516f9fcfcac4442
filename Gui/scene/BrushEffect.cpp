/*
 * Paints a working form of a picture in or out along a chain of straight segments, whether the
 * points come from the hand or from curves played back. set_image must come first: the kind it
 * stores decides whether reset_alpha and paint_segment touch a pixel copy, tiles or a mesh.
 * begin_stroke and move_brush record timed keys, load replaces them from a file, and play hands
 * them to the player, which update_playing then advances. The picture as given supplies the size
 * to scale strokes to and the alphas to restore.
 */
#include "Gui/scene/BrushEffect.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/BrushPainters.h"
#include "logic/InterpolatorsManager.h"
#include "logic/XmlValues.h"
#include "platform/FileSystem.h"
#include "src/varok/Bounded.h"
#include "src/varok/Error.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/PakIFStream.h"

namespace varok::game::gui {
namespace {

constexpr int kTilesAcross = 10;
constexpr int kTilesDown = 10;
// A stroke painted whole at once follows its curve in this many steps.
constexpr int kWholeStrokeSteps = 256;

// The order must match ImageType, since the index found is the type: "from_parts" gives 1.
const char* const kImageTypeNames[] = {"simple", "from_parts", "regular_triangles"};

// Toward zero; a coordinate beyond any picture (or not a number) is held where the painters
// still take it.
int truncated(float v) {
  const auto limit = static_cast<float>(lib::brush_scan::kCoordinateLimit);
  // NaN compares false with both limits, so clamp would pass it on, and converting it to int is
  // undefined.
  if (std::isnan(v)) return 0;
  // The cast drops the fraction: 3.7 gives 3 and -3.7 gives -3.
  return static_cast<int>(std::clamp(v, -limit, limit));
}

math::Point2<int> truncated(math::Vector2<float> p) { return {truncated(p.x), truncated(p.y)}; }

}  // namespace

int brush_image_type_from_str(std::string_view name) { return logic::string_table_index(kImageTypeNames, 3, name); }

struct BrushEffect::Impl {
  lib::GridMesh mesh;
  std::shared_ptr<Gleam::MemoryImage> image_orig;
  int image_type = -1;
  lib::ImageTiles tiles;
  // Made for the simple and mesh kinds; the tile kind is painted in `tiles` instead.
  std::shared_ptr<Gleam::MemoryImage> image_curr;
  logic::InterpolatorsManager player;
  g::CurveKeys keys;
  int mode = paint_mode_appear;
  int state = state_idle;
  // Seconds since begin_stroke, stored as the time of each key that move_brush adds.
  float hand_clock = 0;
  float play_time = 0;
  // Kept untruncated; both ends of a segment are truncated alike, so each segment starts on the
  // pixel where the last one ended.
  math::Vector2<float> last_position;
  std::shared_ptr<const lib::BrushMask> brush_mask;
  lib::BrushParams brush;

  // Paints what is left of the stroke at once and moves the player past its end.
  void paint_whole(BrushEffect& effect) {
    const auto [start, end] = logic::InterpolatorsManager::time_range(keys);
    // An empty, reversed or infinite range gives no usable step, so such strokes are painted from
    // key to key below.
    if (end > start && std::isfinite(end - start)) {
      const float step = (end - start) / kWholeStrokeSteps;
      // The count ends the loop even if rounding keeps the time just short of the end, and the min
      // keeps the last step from passing it. A stroke of 5.12 seconds advances 0.02 at a time.
      for (int n = 0; n < kWholeStrokeSteps && player.time() < end; ++n) {
        const math::Point2<int> from = truncated(player.position());
        player.update(std::min(step, end - player.time()));
        effect.paint_segment(from, truncated(player.position()));
      }
    } else if (!keys.positions.empty()) {
      // The first pass goes from the first point to itself, so a stroke with a single key still
      // gets one paint_segment call.
      math::Point2<int> from = truncated(keys.positions.front().position);
      for (const g::PositionKey& key : keys.positions) {
        const math::Point2<int> to = truncated(key.position);
        effect.paint_segment(from, to);
        from = to;
      }
    }
    // The max keeps the step from going backwards when the time is already past the end. The extra
    // second puts the player beyond the last key, which update_playing relies on to paint the
    // stroke only once.
    player.update(std::max(end - player.time(), 0.0f) + 1);
  }
};

BrushEffect::BrushEffect() : m(std::make_unique<Impl>()) {}
BrushEffect::~BrushEffect() = default;

void BrushEffect::set_image(const std::shared_ptr<Gleam::Image>& image, int image_type, int grid_step) {
  // The cast gives null for a null picture and for an image of another class alike; both are
  // reported before any member changes.
  auto memory = std::dynamic_pointer_cast<Gleam::MemoryImage>(image);
  if (!VAROK_EXPECT(memory)) return;
  m->image_type = image_type;
  // Shared with the caller, not copied: a later change to that picture would show in the alphas
  // restored from it.
  m->image_orig = memory;
  switch (image_type) {
    case image_type_simple:
      m->image_curr = std::make_shared<Gleam::MemoryImage>(*memory);
      break;
    case image_type_from_parts:
      m->tiles.create({memory->Width(), memory->Height()}, kTilesAcross, kTilesDown);
      m->tiles.set_from(*memory);
      break;
    case image_type_with_regular_triangles: {
      m->image_curr = std::make_shared<Gleam::MemoryImage>(*memory);
      // A step below one pixel would divide by zero or ask for more points than pixels.
      if (!VAROK_EXPECT(grid_step > 0)) grid_step = std::max(memory->Width(), memory->Height());
      // A picture of 100 x 60 with a step of 20 asks for 5 by 3. A step of 0 has become 100 by
      // now, giving 1 and 0, which are both raised to 2, the fewest that can span a side.
      m->mesh.create({static_cast<float>(memory->Width()), static_cast<float>(memory->Height())},
                     std::max(memory->Width() / grid_step, 2), std::max(memory->Height() / grid_step, 2));
      break;
    }
    default:
      expect_failed("false");
  }
}

// Without image_orig, play, begin_stroke and save report the missing picture and do nothing until
// set_image is called again.
void BrushEffect::clear() {
  m->mesh.clear();
  m->image_orig.reset();
  m->tiles.clear();
  m->image_curr.reset();
  m->brush_mask.reset();
  m->image_type = -1;
}

// The stroke and brush are read and scaled in locals and stored only at the end, so a throw on the
// way cannot leave half of a new stroke behind.
void BrushEffect::load(const std::string& path) {
  gleam::PakIFStream in;
  in.open(path);
  if (!in.is_open()) throw io::Failure(("Could not open the brush stroke " + path).c_str());
  in.read_u8();
  const uint32_t source_width = in.read_u32();
  const uint32_t source_height = in.read_u32();
  lib::BrushParams brush;
  brush.read(in);
  g::CurveKeys keys;
  if (!io::read_interpolators(in, keys)) throw io::Failure(("Damaged brush stroke " + path).c_str());
  // Such a stroke cannot be scaled to any picture.
  if (source_width == 0 || source_height == 0)
    throw io::Failure(("The brush stroke " + path + " was recorded on a picture without pixels (" +
                       std::to_string(source_width) + " x " + std::to_string(source_height) + ")")
                          .c_str());
  // With no picture there is no size to scale to, so the stroke is kept in the coordinates it was
  // recorded in.
  if (!VAROK_EXPECT(m->image_orig)) {
    m->keys = std::move(keys);
    set_brush(brush);
    return;
  }
  const int width = m->image_orig->CellWidth();
  const int height = m->image_orig->CellHeight();
  // Compared in 64 bits, so a recorded size above the int range counts as different instead of
  // wrapping to a negative number.
  if (static_cast<int64_t>(width) != source_width || static_cast<int64_t>(height) != source_height) {
    const float sx = static_cast<float>(width) / static_cast<float>(source_width);
    const float sy = static_cast<float>(height) / static_cast<float>(source_height);
    // The brush is round and takes one factor, the larger, so that it does not get too narrow for
    // the more stretched axis. From 200 x 100 to 400 x 300 the factors are 2 and 3: the brush
    // grows by 3 and the point (50, 50) moves to (100, 150).
    brush.scale(std::max(sx, sy));
    for (g::PositionKey& key : keys.positions) {
      key.position.x *= sx;
      key.position.y *= sy;
    }
    // Scaled past what a stroke file may hold, it could never be saved and read back: a stroke
    // drawn on a picture of that size has no such points. The stroke held so far stays.
    const bool points_fit = std::all_of(keys.positions.begin(), keys.positions.end(), [](const g::PositionKey& k) {
      return bounds::place_f.contains(k.position.x) && bounds::place_f.contains(k.position.y);
    });
    const bool brush_fits = brush.size <= lib::BrushParams::kMaxSize && brush.smooth_len <= lib::BrushParams::kMaxSize;
    if (!points_fit || !brush_fits)
      throw io::Failure(("The brush stroke " + path + " recorded on " + std::to_string(source_width) + " x " +
                         std::to_string(source_height) + " does not fit a picture of " + std::to_string(width) +
                         " x " + std::to_string(height))
                            .c_str());
  }
  m->keys = std::move(keys);
  set_brush(brush);
}

void BrushEffect::save(const std::string& path) const {
  if (!VAROK_EXPECT(m->image_orig)) return;
  // Written whole in memory first, so that a failed write leaves the previous stroke file intact.
  io::MemBuf buffer;
  io::OStream out(&buffer);
  out.write_header();
  out.write_u8(0);
  // These are the sizes load compares with, so a stroke read back on the same picture is not
  // scaled.
  out.write_u32(static_cast<uint32_t>(m->image_orig->CellWidth()));
  out.write_u32(static_cast<uint32_t>(m->image_orig->CellHeight()));
  m->brush.write(out);
  io::write_interpolators(out, m->keys);
  if (!platform::write_file_atomically(path, std::string_view(buffer.data(), buffer.size())))
    throw io::Failure(("Could not write the brush stroke " + path + ": " +
                       platform::error_text(platform::last_error()))
                          .c_str());
}

void BrushEffect::play(int mode, float play_time) {
  if (!VAROK_EXPECT(m->image_orig)) return;
  m->mode = mode;
  m->state = state_playing;
  // The curves go in before the restart, and the mode is stored by now because paint_segment takes
  // its direction from it. Nothing is painted until update_playing.
  m->player.set_curves(m->keys);
  m->player.restart();
  reset_alpha(mode);
  m->play_time = play_time;
}

void BrushEffect::update_playing(float dt) {
  if (m->state != state_playing) return;
  const float duration = stroke_duration();
  // Written as negated comparisons so that NaN, which compares false, also ends up here.
  if (!(duration > 0) || !(m->play_time > 0)) {
    // No speed can be had from these; the stroke is painted at once instead.
    if (!m->player.is_finished()) m->paint_whole(*this);
    return;
  }
  // Stroke seconds per second of play: a stroke of 4 seconds played over 2 has speed 2, and a dt
  // of 0.1 advances it by 0.2.
  const float speed = duration / m->play_time;
  // Taken before the player moves. The part passed is painted as one straight segment, so a long
  // dt cuts across the bends of the curve.
  const math::Point2<int> from = truncated(m->player.position());
  m->player.update(speed * dt);
  paint_segment(from, truncated(m->player.position()));
}

void BrushEffect::begin_stroke(math::Vector2<float> position, const lib::BrushParams& brush, int mode) {
  if (!VAROK_EXPECT(m->image_orig)) return;
  m->mode = mode;
  set_brush(brush);
  reset_alpha(mode);
  m->state = state_painting;
  m->keys.positions.clear();
  m->hand_clock = 0;
  // The first key is at time 0, like the clock; moves of 0.1 seconds each then give keys at 0.1,
  // 0.2 and so on.
  m->keys.positions.push_back({0, position});
  m->last_position = position;
}

void BrushEffect::move_brush(float dt, math::Vector2<float> position) {
  if (m->state != state_painting) return;
  m->hand_clock += dt;
  // A key is added even if the position did not change, so a pause of the hand is kept in the
  // stroke.
  m->keys.positions.push_back({m->hand_clock, position});
  paint_segment(truncated(m->last_position), truncated(position));
  m->last_position = position;
}

// Ends playing and painting alike, since update_playing and move_brush return at once when idle;
// the stroke and what is painted stay.
void BrushEffect::stop() { m->state = state_idle; }

int BrushEffect::state() const { return m->state; }
// Asks the player alone, so neither a stroke by hand nor stop() changes the answer.
bool BrushEffect::is_finished() const { return m->player.is_finished(); }

math::Vector2<float> BrushEffect::brush_position() const {
  // The player's keys are tested, not the stroke's: before the first play it has been handed none,
  // even if a stroke is loaded.
  if (m->player.position_keys().positions.empty()) return {};
  return m->player.position();
}

float BrushEffect::stroke_duration() const {
  const auto [start, end] = logic::InterpolatorsManager::time_range(m->keys);
  return end < start ? 0.0f : end - start;
}

float BrushEffect::played_time() const {
  const float duration = stroke_duration();
  // A stroke without duration is painted at once: all of its time has passed once it is done.
  if (!(duration > 0)) return m->player.is_finished() ? m->play_time : 0.0f;
  // Turns stroke time back into play time, the inverse of the speed in update_playing: 3 seconds
  // into a 4 second stroke played over 2 gives 1.5.
  return m->player.time() * m->play_time / duration;
}

float BrushEffect::play_time() const { return m->play_time; }
int BrushEffect::image_type() const { return m->image_type; }

bool BrushEffect::has_picture() const {
  if (m->image_type == image_type_from_parts) return !m->tiles.empty();
  return m->image_curr != nullptr;
}

// Like tiles() and mesh(), reports a call for the wrong kind but still returns its member, here
// possibly null, so callers check image_type() first.
const std::shared_ptr<Gleam::MemoryImage>& BrushEffect::parts_image() const {
  VAROK_EXPECT(m->image_type == image_type_simple || m->image_type == image_type_with_regular_triangles);
  return m->image_curr;
}

lib::ImageTiles& BrushEffect::tiles() {
  VAROK_EXPECT(m->image_type == image_type_from_parts);
  return m->tiles;
}

lib::GridMesh& BrushEffect::mesh() {
  VAROK_EXPECT(m->image_type == image_type_with_regular_triangles);
  return m->mesh;
}

const g::CurveKeys& BrushEffect::stroke_keys() const { return m->keys; }
const lib::BrushParams& BrushEffect::brush() const { return m->brush; }
const std::shared_ptr<const lib::BrushMask>& BrushEffect::brush_mask() const { return m->brush_mask; }

// The mask is derived from the brush, so the two change together here.
void BrushEffect::set_brush(const lib::BrushParams& brush) {
  m->brush = brush;
  m->brush_mask = lib::BrushMask::create(brush);
}

void BrushEffect::reset_alpha(int mode) {
  const bool appearing = mode == paint_mode_appear;
  // Another mode leaves the alphas as they are, so painting goes on over what is already there;
  // only an unknown image type is reported.
  if (mode != paint_mode_appear && mode != paint_mode_disappear) {
    if (m->image_type < image_type_simple || m->image_type > image_type_with_regular_triangles) expect_failed("false");
    return;
  }
  switch (m->image_type) {
    case image_type_simple:
      if (appearing)
        lib::set_alpha(*m->image_curr, 0);
      else
        lib::copy_alpha(*m->image_curr, *m->image_orig);
      // Drawn from the next frame on even when nothing is painted in it.
      m->image_curr->MarkBitsChanged();
      break;
    case image_type_from_parts:
      if (appearing)
        lib::set_alpha(m->tiles, 0);
      else
        lib::copy_alpha(m->tiles, *m->image_orig);
      m->tiles.commit();
      break;
    case image_type_with_regular_triangles:
      // Only the mesh takes the alpha; the pixels of image_curr stay as copied, so there is
      // nothing to restore from the original.
      m->mesh.set_alpha(appearing ? 0 : 255);
      break;
    default:
      expect_failed("false");
  }
}

void BrushEffect::paint_segment(math::Point2<int> from, math::Point2<int> to) {
  // Any mode but disappear paints in, including those reset_alpha leaves alone.
  const bool appearing = m->mode != paint_mode_disappear;
  // The brush size is a diameter: 21 gives a radius of 10.5.
  const float r = m->brush.size * 0.5f;
  switch (m->image_type) {
    case image_type_simple:
      if (appearing)
        lib::paint_segment_simple_appear(from, to, r,
                                         lib::simple_appear_context(*m->image_curr, *m->image_orig, m->brush));
      else
        lib::paint_segment_simple_disappear(from, to, r, {m->image_curr.get(), nullptr, m->brush});
      m->image_curr->MarkBitsChanged();
      break;
    case image_type_from_parts:
      if (appearing)
        lib::paint_segment_tiles_appear(from, to, r, lib::tiles_appear_context(m->tiles, *m->image_orig, m->brush));
      else
        lib::paint_segment_tiles_disappear(from, to, r, {&m->tiles, nullptr, m->brush});
      m->tiles.commit();
      break;
    case image_type_with_regular_triangles: {
      // The mesh painters work in mesh units, so the ends and the brush are converted and the
      // radius comes from the converted brush, not from r.
      const lib::MeshSegment segment = lib::to_mesh_units(m->mesh, from, to, m->brush);
      const lib::MeshPaintContext context{&m->mesh, segment.brush};
      if (appearing)
        lib::paint_segment_mesh_appear(segment.p, segment.q, segment.brush.size * 0.5f, context);
      else
        lib::paint_segment_mesh_disappear(segment.p, segment.q, segment.brush.size * 0.5f, context);
      break;
    }
    default:
      expect_failed("false");
  }
}

void BrushEffect::draw_brush_mask(Gleam::Graphics& g, math::Point2<int> position, const lib::BrushMask& mask) {
  for (const lib::BrushMaskEntry& entry : mask.entries()) {
    // The colour is not put back afterwards, so whatever is drawn next must set its own.
    g.SetColor(Gleam::Color(255, 255, 255, entry.alpha));
    g.DrawRect(position.x + entry.x, position.y + entry.y, 1, 1);
  }
}

}  // namespace varok::game::gui
