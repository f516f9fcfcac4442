/*
 * Paints a line's picture back along the path of the pointer. set_image makes the two working
 * copies, begin hides the current one and resets the distances, and each stroke turns the move
 * since the last point into one segment. paint_segment finds the pixels near that segment row by
 * row and paint_pixel writes them, while one running minimum collects how close the segment came
 * to anything off the line. The order is set_image, begin, then strokes until stop.
 */
#include "minigames/board_recovery/BrushEffect.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Error.h"

namespace varok::board_recovery {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Projects the point onto the segment and clamps the projection to its ends. For a segment from
// (0,0) to (10,0) and the point (13,4), t is 1.3, clamped to 1, and the distance is 5. A segment
// of no length keeps t at 0 instead of dividing by 0.
float distance_to_segment(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float length2 = dx * dx + dy * dy;
  float t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  const float cx = ax + t * dx - px, cy = ay + t * dy - py;
  return std::sqrt(cx * cx + cy * cy);
}

}  // namespace

BrushEffect::BrushEffect() = default;
BrushEffect::~BrushEffect() = default;

void BrushEffect::set_image(const std::shared_ptr<Gleam::Image>& picture) {
  // Dropped before the new picture is checked, so a null, empty or non-memory picture leaves no
  // images behind and begin refuses to start.
  m_image_orig.reset();
  m_image_curr.reset();
  m_distances.clear();
  m_painting = false;
  auto* source = dynamic_cast<Gleam::MemoryImage*>(picture.get());
  if (source == nullptr || source->width <= 0 || source->height <= 0) return;
  // Copies of our own: the store's picture stays as it was loaded, whatever the stroke paints.
  m_image_orig = std::make_shared<Gleam::MemoryImage>();
  m_image_orig->SetBits(source->GetBits(), source->width, source->height, true);
  m_image_curr = std::make_shared<Gleam::MemoryImage>();
  m_image_curr->SetBits(source->GetBits(), source->width, source->height, true);
}

void BrushEffect::begin(math::Vector2<float> point, const game::lib::BrushParams& params) {
  if (!m_image_orig || !m_image_curr) {
    expect_failed("m->image_orig && m->image_curr");
    return;
  }
  m_params = params;
  uint32_t* bits = m_image_curr->GetBits();
  const size_t count = static_cast<size_t>(m_image_curr->width) * static_cast<size_t>(m_image_curr->height);
  // Clears the alpha alone; the colour bits stay until paint_pixel overwrites the whole pixel.
  for (size_t i = 0; i < count; ++i) bits[i] &= 0x00FFFFFFu;
  m_image_curr->MarkBitsChanged();
  // With every distance infinite, the first pass over a pixel always counts as closer.
  m_distances.assign(count, kInfinity);
  m_dirty = Gleam::Rect(0, 0, m_image_curr->width, m_image_curr->height);
  m_painting = true;
  m_last_point = point;
}

bool BrushEffect::stroke(float /*dt*/, math::Vector2<float> point) {
  if (!m_painting) return false;
  // Both ends are cut to whole pixels, but the exact point is what is stored. The next segment
  // therefore starts on the pixel where this one ended, without a gap.
  const math::Point2<int> from{static_cast<int>(m_last_point.x), static_cast<int>(m_last_point.y)};
  const math::Point2<int> to{static_cast<int>(point.x), static_cast<int>(point.y)};
  const float nearest = paint_segment(from, to);
  m_last_point = point;
  return nearest <= touch_distance;
}

float BrushEffect::paint_segment(math::Point2<int> from, math::Point2<int> to) {
  float nearest = kInfinity;
  if (!m_image_orig || !m_image_curr) return nearest;
  if (m_image_curr->width != m_image_orig->width || m_image_curr->height != m_image_orig->height) {
    expect_failed("image_curr.GetWidth() == image_orig.GetWidth() && image_curr.GetHeight() == image_orig.GetHeight()");
    return nearest;
  }
  m_orig_bits = m_image_orig->GetBits();
  m_curr_bits = m_image_curr->GetBits();
  const float r = m_params.size * 0.5f;
  const auto ax = static_cast<float>(from.x), ay = static_cast<float>(from.y);
  const auto bx = static_cast<float>(to.x), by = static_cast<float>(to.y);
  const int top = static_cast<int>(std::floor(std::min(ay, by) - r));
  const int bottom = static_cast<int>(std::ceil(std::max(ay, by) + r));
  // Inverted limits: if no row comes near the segment they stay inverted and the dirty rectangle
  // comes out empty.
  int left_most = std::numeric_limits<int>::max(), right_most = std::numeric_limits<int>::min();
  for (int y = top; y <= bottom; ++y) {
    // The columns of this row near the segment: the part of the segment within the radius of the
    // row, widened by the radius.
    const auto fy = static_cast<float>(y);
    // From (0,0) to (10,10) with radius 2, row 5 gives t from 0.3 to 0.7, so x from 3 to 7, and
    // columns 1 to 9 are tested. A level segment has no slope to divide by and keeps its full
    // length.
    float t0 = 0, t1 = 1;
    if (by != ay) {
      t0 = (fy - r - ay) / (by - ay);
      t1 = (fy + r - ay) / (by - ay);
      if (t0 > t1) std::swap(t0, t1);
      t0 = std::max(t0, 0.0f);
      t1 = std::min(t1, 1.0f);
      if (t0 > t1) continue;
    } else if (std::fabs(fy - ay) > r) {
      continue;
    }
    const float x0 = ax + t0 * (bx - ax), x1 = ax + t1 * (bx - ax);
    const int left = static_cast<int>(std::floor(std::min(x0, x1) - r));
    const int right = static_cast<int>(std::ceil(std::max(x0, x1) + r));
    left_most = std::min(left_most, left);
    right_most = std::max(right_most, right);
    for (int x = left; x <= right; ++x) {
      const float d = distance_to_segment(static_cast<float>(x), fy, ax, ay, bx, by);
      if (d <= r) paint_pixel(x, y, d, nearest);
    }
  }
  const int w = m_image_curr->width, h = m_image_curr->height;
  const int l = std::max(left_most, 0), t = std::max(top, 0);
  const int rr = std::min(right_most + 1, w), b = std::min(bottom + 1, h);
  // Clipped to the picture, because the brush may reach over its edge.
  m_dirty = rr > l && b > t ? Gleam::Rect(l, t, rr - l, b - t) : Gleam::Rect();
  m_image_curr->MarkBitsChanged();
  return nearest;
}

void BrushEffect::paint_pixel(int x, int y, float d, float& nearest) {
  const int w = m_image_curr->width, h = m_image_curr->height;
  // Compared unsigned, negative coordinates lie outside too.
  if (static_cast<unsigned>(x) >= static_cast<unsigned>(w) || static_cast<unsigned>(y) >= static_cast<unsigned>(h)) {
    nearest = std::min(nearest, d);
    return;
  }
  // The brush's alpha only decides whether the pixel is handled at all; the strength painted comes
  // from the dome below. A pixel skipped here does not count towards nearest either.
  const int a = static_cast<int>(m_params.alpha_at(d));
  if (a < 0 || a > 255) expect_failed("0 <= brush_alpha_ && brush_alpha_ <= 255");
  if (a <= 0) return;
  const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
  const uint32_t source = m_orig_bits[i];
  if (m_distances[i] > d) {
    m_distances[i] = d;
    const float r = m_params.size * 0.5f;
    const float q = d / r;
    // At radius 10 and distance 6, q is 0.6 and k about 0.8, so alpha and colour all drop to about
    // four fifths. The max keeps rounding at the rim from giving the root a negative number.
    const float k = std::sqrt(std::max(0.0f, 1 - q * q));
    auto scaled = [k](uint32_t v) { return static_cast<uint32_t>(static_cast<float>(v) * k); };
    m_curr_bits[i] = scaled(source >> 24) << 24 | scaled((source >> 16) & 0xFFu) << 16 |
                     scaled((source >> 8) & 0xFFu) << 8 | scaled(source & 0xFFu);
  }
  // Tested even when an earlier pass was closer, since nearest belongs to this segment alone.
  if ((source >> 24) == 0) nearest = std::min(nearest, d);
}

}  // namespace varok::board_recovery
