/*
 * Provides two uses of a mask picture. MaskImage turns brightness into a supply of random points,
 * either weighted by brightness or drawn from bright pixels that keep a minimum distance from each
 * other; it has to be given a picture before points are taken. ImageCutterByMask splits an image
 * into pieces along the mask's connected areas of equal colour and makes a shadow for each piece,
 * all within its constructor.
 */
#include "logic/MaskImage.h"

#include <algorithm>
#include <utility>

#include "framework/graphics/MemoryImage.h"
#include "logic/GameRandom.h"
#include "logic/Report.h"
#include "src/varok/Profiler.h"

namespace varok::game::lib {

namespace {

// The brightness above which a pixel may be a point at minimum distance: half of white.
constexpr uint32_t kBrightForDistMin = 381;

// The sum of the three colour bytes, from 0 for black to 765 for white; alpha is ignored.
uint32_t brightness(uint32_t argb) { return (argb >> 16 & 0xFF) + (argb >> 8 & 0xFF) + (argb & 0xFF); }

}  // namespace

// Each point is stored with the running total of brightness up to and including it. Pixels of
// brightness 10, 0 and 30 give the keys 10 and 40, and the black one gets no entry. The keys
// therefore rise strictly, which the binary search in take_rand_point() relies on. A further call
// continues from the last key and adds to the points already there.
void MaskImage::set(Gleam::MemoryImage& picture) {
  ProfileBlock profile("MaskImage::set()");
  const int width = picture.Width();
  const int height = picture.Height();
  // The bound assumes an all-white picture: 1000 by 1000 pixels could total 765,000,000. Keys
  // beyond the random range would belong to points that could never be drawn.
  if (static_cast<long long>(width) * height * (3 * 255) >= static_cast<long long>(rand_32_max()))
    logic::report("((long long)image_non_const.GetWidth()) * image_non_const.GetHeight() * (3 * 255) < rand_32_max()");
  const uint32_t* bits = width > 0 && height > 0 ? picture.GetBits() : nullptr;
  if (bits != nullptr) {
    uint32_t total = m_points.empty() ? 0 : m_points.back().first;
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y) {
        const uint32_t weight = brightness(bits[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
        if (weight == 0) continue;
        total += weight;
        m_points.emplace_back(total, Point2I{x, y});
      }
  }
  if (m_points.empty()) logic::report("!m_points.empty()");
  update_points_for_dist_min();
}

// The pool's content depends on whether the distance is zero, not on its size, so a pool that
// still has candidates is kept. Points already taken also stay in force and are measured against
// the new distance.
void MaskImage::set_dist_min_between_rand_points(float distance) {
  if (distance == m_dist_min_between_rand_points) return;
  m_dist_min_between_rand_points = distance;
  if (m_points_for_dist_min.empty()) update_points_for_dist_min();
}

void MaskImage::reset_points() {
  // With no point taken the pool has lost nothing, since the first candidate drawn is always
  // accepted.
  if (m_taken_points.empty()) return;
  m_taken_points.clear();
  update_points_for_dist_min();
}

void MaskImage::update_points_for_dist_min() {
  ProfileBlock profile("MaskImage::update_points_for_dist_min()");
  m_points_for_dist_min.clear();
  if (m_dist_min_between_rand_points == 0) return;
  uint32_t previous = 0;
  for (const auto& [key, point] : m_points) {
    // The difference of neighbouring keys gives back the pixel's own brightness: keys 400 and 700
    // mean 400 and 300, and only the first point qualifies.
    if (key - previous > kBrightForDistMin) m_points_for_dist_min.push_back(point);
    previous = key;
  }
}

Point2I MaskImage::take_rand_point() {
  if (m_dist_min_between_rand_points == 0) {
    if (m_points.empty()) {
      logic::report("!m_points.empty()");
      return {};
    }
    const uint32_t r = rand_32() % m_points.back().first;
    // Finds the first key greater than r. With the keys 10 and 40, r from 0 to 9 picks the first
    // point and 10 to 39 the second, so the chances are 10 to 30.
    return std::upper_bound(m_points.begin(), m_points.end(), r,
                            [](uint32_t value, const WeightedPoint& entry) { return value < entry.first; })
        ->second;
  }
  std::vector<Point2I>& pool = m_points_for_dist_min;
  std::vector<Point2I>& taken = m_taken_points;
  const double distance = m_dist_min_between_rand_points;
  const double min_squared = distance * distance;
  while (!pool.empty()) {
    const size_t at = rand_32() % pool.size();
    const Point2I candidate = pool[at];
    // The order of the pool does not matter, so the last entry fills the hole. Every pass removes
    // one candidate, which guarantees that the loop ends.
    pool[at] = pool.back();
    pool.pop_back();
    bool far_enough = true;
    for (const Point2I& point : taken) {
      const double dx = candidate.x - point.x;
      const double dy = candidate.y - point.y;
      // Squares are compared to spare the root. A point exactly at the distance is accepted: for
      // distance 5, an offset of (3, 4) gives 25, which is not less than 25.
      if (dx * dx + dy * dy < min_squared) {
        far_enough = false;
        break;
      }
    }
    if (far_enough) {
      taken.push_back(candidate);
      return candidate;
    }
  }
  logic::report("m_points_for_dist_min is empty");
  return {};
}

ImageCutterByMask::ImageCutterByMask(std::shared_ptr<Gleam::MemoryImage> image,
                                     std::shared_ptr<Gleam::MemoryImage> mask, int shadow_alpha)
    : m_image(std::move(image)), m_mask(std::move(mask)) {
  ProfileBlock profile("ImageCutterByMask::ImageCutterByMask()");
  if (!m_image || !m_mask) {
    logic::report("m_image && m_mask");
    return;
  }
  if (m_image->Height() != m_mask->Height() || m_image->Width() != m_mask->Width())
    logic::report("m_image->GetHeight() == m_mask->GetHeight() && m_image->GetWidth() == m_mask->GetWidth()");
  cut(shadow_alpha);
}

// Flood-fills the mask area by area, with an explicit stack in place of recursion so that a large
// area cannot exhaust the call stack. Every mask pixel ends up in exactly one piece, and two
// separate areas of the same colour become two pieces.
void ImageCutterByMask::cut(int shadow_alpha) {
  // Beyond 256 the shadow's alpha would spill out of its byte.
  shadow_alpha = std::clamp(shadow_alpha, 0, 256);
  const int width = m_mask->Width();
  const int height = m_mask->Height();
  if (width <= 0 || height <= 0) return;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  const uint32_t* mask = m_mask->GetBits();
  // The cut walks the mask; where the image is smaller, its missing pixels read as transparent
  // black rather than past its end.
  const int image_width = m_image->Width();
  const int image_height = m_image->Height();
  const uint32_t* source = image_width > 0 && image_height > 0 ? m_image->GetBits() : nullptr;
  auto source_pixel = [&](int x, int y) -> uint32_t {
    if (source == nullptr || x >= image_width || y >= image_height) return 0;
    return source[static_cast<size_t>(y) * static_cast<size_t>(image_width) + static_cast<size_t>(x)];
  };
  auto index = [width](int x, int y) { return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x); };

  m_visited.assign(count, 0);
  m_stack.clear();
  m_stack.reserve(count);
  std::vector<Point2I> region;
  for (int sx = 0; sx < width; ++sx)
    for (int sy = 0; sy < height; ++sy) {
      if (m_visited[index(sx, sy)] != 0) continue;
      const uint32_t colour = mask[index(sx, sy)];
      region.clear();
      int left = sx, top = sy, right = sx, bottom = sy;
      m_visited[index(sx, sy)] = 1;
      m_stack.push_back({sx, sy});
      while (!m_stack.empty()) {
        const Point2I p = m_stack.back();
        m_stack.pop_back();
        region.push_back(p);
        if (p.x < left) left = p.x;
        if (p.x > right) right = p.x;
        if (p.y < top) top = p.y;
        if (p.y > bottom) bottom = p.y;
        // Only side neighbours are joined; areas that touch just at a corner stay separate.
        const Point2I next[4] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
        for (const Point2I& n : next) {
          if (n.x < 0 || n.y < 0 || n.x >= width || n.y >= height) continue;
          const size_t at = index(n.x, n.y);
          if (m_visited[at] != 0 || mask[at] != colour) continue;
          // Marked when pushed rather than when popped, so that no pixel enters the stack twice
          // and the reserved size is enough.
          m_visited[at] = 1;
          m_stack.push_back(n);
        }
      }

      const int piece_width = right - left + 1;
      const int piece_height = bottom - top + 1;
      // Pixels inside the bounding box that belong to other areas keep the zero and stay
      // transparent.
      std::vector<uint32_t> pixels(static_cast<size_t>(piece_width) * static_cast<size_t>(piece_height), 0);
      std::vector<uint32_t> shadow(pixels.size(), 0);
      for (const Point2I& p : region) {
        const uint32_t value = source_pixel(p.x, p.y);
        const size_t at = static_cast<size_t>(p.y - top) * static_cast<size_t>(piece_width) + static_cast<size_t>(p.x - left);
        pixels[at] = value;
        // The shadow is black with the pixel's alpha scaled by shadow_alpha / 256: 128 turns an
        // alpha of 255 into 127, and 256 leaves it at 255.
        shadow[at] = (static_cast<uint32_t>(shadow_alpha) * (value >> 24) >> 8) << 24;
      }
      ImagePiece piece;
      piece.image = std::make_shared<Gleam::MemoryImage>();
      piece.image->SetBits(pixels.data(), piece_width, piece_height, true);
      piece.shadow = std::make_shared<Gleam::MemoryImage>();
      piece.shadow->SetBits(shadow.data(), piece_width, piece_height, true);
      // The box's corner in mask coordinates, which is where the piece has to be drawn to fall
      // back into place.
      piece.pos = {left, top};
      piece.color = Gleam::Color(colour);
      m_pieces.push_back(std::move(piece));
    }
}

}  // namespace varok::game::lib
