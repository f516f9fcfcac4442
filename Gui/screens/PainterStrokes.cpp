/*
 * Computes which pixels a round brush touches along a segment and changes their alpha. Painting
 * and erasing share one path: for_segment_pixels() clips a box around the segment and passes on
 * the pixels within the radius, and the callbacks then check the mask and ask the brush for its
 * opacity. Both combine values with a maximum or minimum instead of adding them up, so overlapping
 * segments of one stroke do not build up. The folder naming at the end stands apart from the
 * painting.
 */
#include "Gui/screens/PainterStrokes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/graphics/MemoryImage.h"
#include "src/varok/Error.h"

namespace varok::game::gui {

namespace {
bool same_size(Gleam::MemoryImage& a, Gleam::MemoryImage& b) {
  return a.Width() == b.Width() && a.Height() == b.Height();
}

// The brush's opacity at the distance, truncated; out-of-range values are reported.
int brush_alpha(const lib::BrushParams& brush, float distance) {
  // 254.9 becomes 254; the clamp below keeps the value within the one byte it is shifted into.
  const int alpha = static_cast<int>(brush.alpha_at(distance));
  if (alpha < 0 || alpha > 255) expect_failed("0 <= brush_alpha_ && brush_alpha_ <= 255");
  return std::clamp(alpha, 0, 255);
}
}  // namespace

bool mask_admits(Gleam::MemoryImage& mask, int x, int y) {
  if (x < 0 || y < 0 || x >= mask.Width() || y >= mask.Height()) return false;
  const uint32_t* bits = mask.GetBits();
  // Rows lie one after another: in a mask 100 wide, (3, 2) is pixel 203.
  return bits != nullptr && admits_paint(bits[static_cast<size_t>(y) * static_cast<size_t>(mask.Width()) + static_cast<size_t>(x)]);
}

// The dot product tells where p falls along the segment: negative is before a, above the squared
// length is past b, and in between the cross product over the length is the distance. For a (0,
// 0), b (10, 0) and p (4, 3), dot is 40 of 100 and the result 30 / 10 = 3. The zero-length test
// also prevents a division by zero.
float segment_distance(math::Vector2<float> p, math::Vector2<float> a, math::Vector2<float> b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float px = p.x - a.x;
  const float py = p.y - a.y;
  const float dot = px * dx + py * dy;
  const float length2 = dx * dx + dy * dy;
  if (dot < 0 || length2 == 0) return std::hypot(px, py);
  if (dot > length2) return std::hypot(p.x - b.x, p.y - b.y);
  return std::fabs(dx * py - dy * px) / std::sqrt(length2);
}

// Every pixel within the radius is visited: the box around the segment, clipped to the area.
void for_segment_pixels(math::Point2<int> a, math::Point2<int> b, float radius, int width, int height,
                        const std::function<void(int x, int y, float distance)>& visit) {
  // Written as a negation so that NaN is refused along with negative radii.
  if (!(radius >= 0)) return;
  // Rounded up so no pixel is missed: radius 2.5 searches 3 pixels out, and the distance test
  // drops the excess.
  const int reach = static_cast<int>(std::ceil(radius));
  const int left = std::max(0, std::min(a.x, b.x) - reach);
  const int right = std::min(width - 1, std::max(a.x, b.x) + reach);
  const int top = std::max(0, std::min(a.y, b.y) - reach);
  const int bottom = std::min(height - 1, std::max(a.y, b.y) + reach);
  const math::Vector2<float> fa{static_cast<float>(a.x), static_cast<float>(a.y)};
  const math::Vector2<float> fb{static_cast<float>(b.x), static_cast<float>(b.y)};
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const float d = segment_distance({static_cast<float>(x), static_cast<float>(y)}, fa, fb);
      if (d <= radius) visit(x, y, d);
    }
  }
}

void paint_segment(Gleam::MemoryImage& stroke, Gleam::MemoryImage& mask, math::Point2<int> a,
                   math::Point2<int> b, const lib::BrushParams& brush, uint32_t colour) {
  if (!same_size(stroke, mask))
    expect_failed("paint_curr.GetWidth() == mask.GetWidth() && paint_curr.GetHeight() == mask.GetHeight()");
  uint32_t* bits = stroke.GetBits();
  if (bits == nullptr) return;
  const int width = stroke.Width();
  // The brush's size is its diameter, hence the half.
  for_segment_pixels(a, b, brush.size * 0.5f, width, stroke.Height(), [&](int x, int y, float d) {
    if (!mask_admits(mask, x, y)) return;
    const int alpha = brush_alpha(brush, d);
    if (alpha <= 0) return;
    uint32_t& pixel = bits[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    // With 100 already there, a dab of 60 leaves 100 and one of 180 raises it to 180; the colour
    // is replaced in either case.
    const uint32_t kept = std::max(static_cast<uint32_t>(alpha), pixel >> 24);
    pixel = (kept << 24) | (colour & 0x00FFFFFFu);
  });
  stroke.MarkBitsChanged();
}

void erase_segment(Gleam::MemoryImage& picture, Gleam::MemoryImage& before, Gleam::MemoryImage& mask,
                   math::Point2<int> a, math::Point2<int> b, const lib::BrushParams& brush) {
  if (!same_size(picture, mask))
    expect_failed("paint_curr.GetWidth() == mask.GetWidth() && paint_curr.GetHeight() == mask.GetHeight()");
  uint32_t* bits = picture.GetBits();
  const uint32_t* old_bits = before.GetBits();
  // One index serves both images, so they must have the same size.
  if (bits == nullptr || old_bits == nullptr || !same_size(picture, before)) return;
  const int width = picture.Width();
  for_segment_pixels(a, b, brush.size * 0.5f, width, picture.Height(), [&](int x, int y, float d) {
    if (!mask_admits(mask, x, y)) return;
    const int alpha = brush_alpha(brush, d);
    if (alpha <= 0) return;
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    const int was = static_cast<int>(old_bits[at] >> 24);
    // Measured from the alpha before the stroke: 200 under a brush of 50 leaves 150 however often
    // the stroke passes, and a denser dab of 80 lowers it to 120.
    const uint32_t left = static_cast<uint32_t>(std::max(0, was - alpha));
    const uint32_t kept = std::min(bits[at] >> 24, left);
    bits[at] = (kept << 24) | (bits[at] & 0x00FFFFFFu);
  });
  picture.MarkBitsChanged();
}

// Escaping "%" itself keeps names apart: "a/b" gives "a%2Fb", while "a%2Fb" gives "a%252Fb". Only
// leading dots are escaped, so ".." becomes "%2E%2E" and "a.b" stays. The lone "%" for an empty
// name cannot clash, as a real one is written "%25".
std::string painter_folder_name(const std::string& player_name) {
  std::string folder;
  bool leading = true;
  for (const char c : player_name) {
    // Unsigned, so bytes of 0x80 and above do not turn negative and pass for control characters.
    const auto u = static_cast<unsigned char>(c);
    const bool escape = u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == '%' || c == ':' || (leading && c == '.');
    leading = leading && c == '.';
    if (escape) {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", u);
      folder += code;
    } else {
      folder += c;
    }
  }
  // An empty name still names a folder of its own.
  return folder.empty() ? "%" : folder;
}

}  // namespace varok::game::gui
