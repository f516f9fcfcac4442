/*
 * Draws the outline of a picture's region into a new picture that is larger by the outline width
 * on each side. create_contour bounds the width and picks one of three ways: a hard outline from a
 * visibility threshold, an exact soft one that searches around each candidate pixel, or a cheaper
 * soft one that spreads alpha outwards as a wave. They share the result layout, in which region
 * pixel (x, y) sits at (x + width, y + width), and the soft ones first undo the alpha factor
 * already applied to the image. The visibility threshold comes from the common skin and is cached
 * until another skin is installed.
 */
#include "Core/ContourImage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game::gui {
namespace {

// Largest region area times squared width that the exact soft outline takes on; its search grows
// with both, while the wave's work hardly depends on the width.
constexpr int64_t kWaveArea = 1000000;

// The region's source alphas, as the outline forms read them. A region reaching past the image
// reads transparent there instead of past the pixels.
template <typename Alpha, typename Convert>
std::vector<Alpha> region_alphas(Gleam::MemoryImage& image, const ContourRegion& region, Convert convert) {
  const int rw = region.width(), rh = region.height();
  std::vector<Alpha> alphas(static_cast<size_t>(rw) * static_cast<size_t>(rh), Alpha{});
  const uint32_t* bits = image.GetBits();
  if (bits == nullptr) return alphas;
  const int iw = image.Width(), ih = image.Height();
  for (int y = 0; y < rh; ++y) {
    const int sy = y + region.top;
    if (sy < 0 || sy >= ih) continue;
    for (int x = 0; x < rw; ++x) {
      const int sx = x + region.left;
      if (sx < 0 || sx >= iw) continue;
      alphas[static_cast<size_t>(y) * static_cast<size_t>(rw) + static_cast<size_t>(x)] =
          convert(bits[static_cast<size_t>(sy) * static_cast<size_t>(iw) + static_cast<size_t>(sx)] >> 24);
    }
  }
  return alphas;
}

// The per-pixel forms without their profiling scope and soft check, which the outline loops
// make once per picture instead of once per pixel.
float alpha_orig(uint32_t alpha, float image_alpha_k) {
  // The image's alpha is taken as the original times (image_alpha_k + 1), so dividing restores it:
  // with -0.5, 100 becomes 200 and 200 is capped at 255.
  if (image_alpha_k == 0) return static_cast<float>(alpha);
  const float a = static_cast<float>(alpha) / (image_alpha_k + 1);
  return a < 255 ? a : 255.f;
}

// The rounded form for the wave, whose buckets need whole numbers: 127 with a factor of 0.5 is
// 84.67 and becomes 85.
int alpha_orig_i(uint32_t alpha, float image_alpha_k) {
  if (image_alpha_k == 0) return static_cast<int>(alpha);
  const int a = static_cast<int>(static_cast<float>(alpha) / (image_alpha_k + 1) + 0.5f);
  return a > 254 ? 255 : a;
}

// The factor must stay above -1, where the division in alpha_orig would be by zero or flip the
// sign. Zero needs no test because it takes the shortcut without dividing.
void check_alpha_k(float image_alpha_k) {
  if (image_alpha_k != 0) VAROK_EXPECT(image_alpha_k + 1 > 0);
}

// The fill loops skip pixels that have no outline, so the picture has to be cleared beforehand.
std::shared_ptr<Gleam::MemoryImage> blank_result(int width, int height) {
  auto result = std::make_shared<Gleam::MemoryImage>();
  result->CreateBlank(width, height);
  result->ClearAll();
  return result;
}

// The two end alphas in their given order, for the direction of the fade, and also sorted, because
// std::clamp needs its lower bound first and an outline may fade either way. Signed 64-bit values
// let alpha_1 - alpha_0 go negative instead of wrapping.
struct AlphaRange {
  AlphaRange(uint32_t a0, uint32_t a1)
      : alpha_0(static_cast<int64_t>(a0)),
        alpha_1(static_cast<int64_t>(a1)),
        lo(std::min(alpha_0, alpha_1)),
        hi(std::max(alpha_0, alpha_1)) {}
  int64_t clamp(int64_t a) const { return std::clamp(a, lo, hi); }
  float clamp(float a) const { return std::clamp(a, static_cast<float>(lo), static_cast<float>(hi)); }

  // The declaration order matters: lo and hi are initialised from alpha_0 and alpha_1, which must
  // come first.
  int64_t alpha_0, alpha_1, lo, hi;
};

uint32_t outline_pixel(const Gleam::Color& color, int64_t alpha) {
  return Gleam::Color(color.red, color.green, color.blue, static_cast<int32_t>(std::clamp<int64_t>(alpha, 0, 255)))
      .ToArgb();
}

// Too large a width is reported and replaced by the limit, which bounds both the result's size and
// w * w.
uint32_t bounded_width(uint32_t width) {
  if (width <= max_contour_width) return width;
  expect_failed("width <= max_contour_width");
  return max_contour_width;
}

// Stamps a disc of radius width around the seeds on the object's edge and keeps, for each pixel
// outside the visible ones, the smallest squared distance to a seed. That distance then sets the
// alpha. Width 0 or an empty region gives a picture without an outline.
std::shared_ptr<Gleam::MemoryImage> create_contour_hard(Gleam::MemoryImage& image, const ContourRegion& region,
                                                        float image_alpha_k, const Gleam::Color& color,
                                                        uint32_t width, uint32_t alpha_0, uint32_t alpha_1) {
  const int w = static_cast<int>(width);
  const int rw = region.width(), rh = region.height();
  const int W = rw + 2 * w, H = rh + 2 * w;
  std::shared_ptr<Gleam::MemoryImage> result = blank_result(W, H);
  if (w == 0 || rw <= 0 || rh <= 0) return result;

  // The threshold is scaled by the alpha factor once, instead of restoring each pixel's alpha. The
  // cap of 255 keeps fully opaque pixels visible when the factor is large.
  const float threshold = std::min(visible_pixel_alpha() * (image_alpha_k + 1), 255.f);
  const size_t count = static_cast<size_t>(W) * static_cast<size_t>(H);
  // What the outline may not cover: every visible pixel of the image under the result, in the
  // region or beside it. The seeds are the visible pixels of the region alone.
  std::vector<uint8_t> visible(count, 0), seed(count, 0);
  {
    const uint32_t* bits = image.GetBits();
    const int iw = image.Width(), ih = image.Height();
    for (int ry = 0; ry < H && bits != nullptr; ++ry) {
      // Result coordinates become image coordinates by removing the margin and adding the region's
      // corner. The walk covers the margin too, so neighbouring parts of the image are not painted
      // over.
      const int sy = ry - w + region.top;
      if (sy < 0 || sy >= ih) continue;
      for (int rx = 0; rx < W; ++rx) {
        const int sx = rx - w + region.left;
        if (sx < 0 || sx >= iw) continue;
        const auto alpha = static_cast<float>(bits[static_cast<size_t>(sy) * static_cast<size_t>(iw) +
                                                   static_cast<size_t>(sx)] >> 24);
        if (alpha < threshold) continue;
        const size_t at = static_cast<size_t>(ry) * static_cast<size_t>(W) + static_cast<size_t>(rx);
        visible[at] = 1;
        if (rx >= w && rx < w + rw && ry >= w && ry < w + rh) seed[at] = 1;
      }
    }
  }

  struct Offset {
    std::ptrdiff_t step;
    uint32_t q;
  };
  // Offsets within the radius, flattened for rows of W pixels, with their squared lengths; width 2
  // gives 13 of them. Seeds lie at least w pixels from each edge of the result, so adding an
  // offset cannot leave the buffer or wrap into another row.
  std::vector<Offset> disc;
  for (int dy = -w; dy <= w; ++dy)
    for (int dx = -w; dx <= w; ++dx) {
      const auto q = static_cast<uint32_t>(dx * dx + dy * dy);
      if (q <= static_cast<uint32_t>(w * w)) disc.push_back({static_cast<std::ptrdiff_t>(dy) * W + dx, q});
    }

  // Larger than the squared distance between two pixels of the result, so it cannot be mistaken
  // for a real one.
  const uint32_t unset = static_cast<uint32_t>(W) * static_cast<uint32_t>(W) + static_cast<uint32_t>(H) * static_cast<uint32_t>(H);
  std::vector<uint32_t> d2(count, unset);
  for (int ry = w; ry < w + rh; ++ry)
    for (int rx = w; rx < w + rw; ++rx) {
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(ry) * W + rx;
      if (!seed[static_cast<size_t>(at)]) continue;
      // The seed nearest to an outline pixel has a neighbour that is no seed (the neighbour
      // towards that pixel would be nearer), so seeds inside the object add nothing.
      if (seed[static_cast<size_t>(at + 1)] && seed[static_cast<size_t>(at - 1)] && seed[static_cast<size_t>(at + W)] &&
          seed[static_cast<size_t>(at - W)])
        continue;
      for (const Offset& o : disc) {
        const auto target = static_cast<size_t>(at + o.step);
        // This also drops the disc's centre, a visible pixel itself, so a recorded distance is at
        // least 1.
        if (visible[target]) continue;
        if (o.q < d2[target]) d2[target] = o.q;
      }
    }

  const AlphaRange range(alpha_0, alpha_1);
  const auto fall = static_cast<float>(range.alpha_1 - range.alpha_0);
  uint32_t* out = result->GetBits();
  for (size_t i = 0; i < count; ++i) {
    if (d2[i] == unset) continue;
    if (d2[i] > width * width) expect_failed("dist2 <= sqr(width)");
    // The fade is linear from alpha_0 at distance 0 to alpha_1 at the full width. With width 4,
    // alpha_0 255 and alpha_1 55, a pixel 1 away gets 205, 2 away 155 and 4 away 55.
    const float a = std::sqrt(static_cast<float>(d2[i])) / static_cast<float>(w) * fall + static_cast<float>(range.alpha_0);
    out[i] = outline_pixel(color, range.clamp(static_cast<int64_t>(a)));
  }
  result->MarkBitsChanged();
  return result;
}

}  // namespace

// Text that does not yield a number gives the fallback without a report. A number outside 0..hi is
// reported and moved to the nearer end: with hi 255, -3 gives 0 and 300 gives 255.
uint32_t contour_skin_number(const std::string& path, const char* attribute, uint32_t fallback, uint32_t hi) {
  const std::string text = gleam::common_skin_access().string(path, attribute, std::string());
  int value = 0;
  if (gleam::parse_int_values(text, &value, 1) != 1) return fallback;
  if (value >= 0 && static_cast<uint32_t>(value) <= hi) return static_cast<uint32_t>(value);
  const uint32_t limited = value < 0 ? 0 : hi;
  report_data_fault("The common skin's " + path + "/@" + attribute + " = \"" + text + "\" lies outside 0.." +
                    std::to_string(hi) + "; " + std::to_string(limited) + " is used");
  return limited;
}

// Fills the outline settings from the attributes of one skin path. Width and alphas go through
// contour_skin_number, so a damaged skin cannot ask for more than the drawing code accepts.
void ContourParams::read(const std::string& path) {
  gleam::SkinAccess& skin = gleam::common_skin_access();
  // Three channels; an alpha after them is the contour's own (alpha_0, alpha_1), not the colour's.
  int rgb[3] = {0, 0, 0};
  constexpr Range<int> byte{0, 255};
  const Range<int> ranges[3] = {byte, byte, byte};
  // The string has to outlive the view made from it below. An absent attribute is passed on as no
  // value, which keeps it distinct from one that is present but malformed.
  std::optional<std::string> text;
  if (skin.value_exist(path, "color")) text = skin.string(path, "color", std::string());
  std::optional<std::string_view> given;
  if (text) given = *text;
  bounded_values<int>(given, rgb, ranges, 3, 4, Outside::clamp, ValueSource{"the common skin", path + "/@color"});
  color = Gleam::Color(rgb[0], rgb[1], rgb[2], 255);
  width = contour_skin_number(path, "width", 3, max_contour_width);
  alpha_0 = contour_skin_number(path, "alpha_0", 255, 255);
  alpha_1 = contour_skin_number(path, "alpha_1", 255, 255);
  smooth = skin.bool_value(path, "smooth", false);
}

std::shared_ptr<Gleam::MemoryImage> create_contour(Gleam::MemoryImage& image, const ContourRegion& region,
                                                   float image_alpha_k, const ContourParams& params) {
  return create_contour(image, region, image_alpha_k, params.color, params.width, params.alpha_0, params.alpha_1,
                        params.smooth);
}

std::shared_ptr<Gleam::MemoryImage> create_contour(Gleam::MemoryImage& image, const ContourRegion& region,
                                                   float image_alpha_k, const Gleam::Color& color, uint32_t width,
                                                   uint32_t alpha_0, uint32_t alpha_1, bool smooth) {
  ProfileBlock scope("create_contour()");
  // Bounded before the product below, so that the choice is made with the width that is really
  // drawn.
  width = bounded_width(width);
  if (!smooth) return create_contour_hard(image, region, image_alpha_k, color, width, alpha_0, alpha_1);
  ProfileBlock smooth_scope("create_contour::smooth");
  const int64_t area = static_cast<int64_t>(std::max(region.width(), 0)) * std::max(region.height(), 0);
  // A 200 by 200 region with width 5 gives exactly 1000000 and stays with the exact search; width
  // 6 gives 1440000 and takes the wave. The area is 64-bit so that the product does not overflow.
  if (area * width * width > kWaveArea)
    return create_contour_smooth_one_wave(image, region, image_alpha_k, color, width, alpha_0, alpha_1);
  return create_contour_smooth(image, region, image_alpha_k, color, width, alpha_0, alpha_1);
}

// Collects the pixels an outline could reach, finds for each the nearest source pixel with
// distance weighted by that pixel's transparency, and fades the outline by the result. Partly
// transparent pixels get an outline as well, weakened by their own alpha, so it shows through soft
// edges without a gap.
std::shared_ptr<Gleam::MemoryImage> create_contour_smooth(Gleam::MemoryImage& image, const ContourRegion& region,
                                                          float image_alpha_k, const Gleam::Color& color,
                                                          uint32_t width, uint32_t alpha_0, uint32_t alpha_1) {
  ProfileBlock scope("create_contour_smooth()");
  width = bounded_width(width);
  const int w = static_cast<int>(width);
  const int rw = region.width(), rh = region.height();
  const int W = rw + 2 * w, H = rh + 2 * w;
  std::shared_ptr<Gleam::MemoryImage> result = blank_result(W, H);
  if (w == 0 || rw <= 0 || rh <= 0) return result;
  const size_t count = static_cast<size_t>(W) * static_cast<size_t>(H);

  std::vector<float> alphas;
  {
    ProfileBlock step("frame_alphas");
    check_alpha_k(image_alpha_k);
    alphas = region_alphas<float>(image, region, [&](uint32_t a) { return alpha_orig(a, image_alpha_k); });
  }
  auto in_region = [&](int rx, int ry) { return rx >= w && rx < w + rw && ry >= w && ry < w + rh; };
  // The margin reads as transparent even where the image has pixels there, unlike in the hard
  // outline.
  auto alpha_at = [&](int rx, int ry) {
    return in_region(rx, ry) ? alphas[static_cast<size_t>(ry - w) * static_cast<size_t>(rw) + static_cast<size_t>(rx - w)]
                             : 0.f;
  };

  std::vector<size_t> contour_points;
  {
    ProfileBlock step("is_contour_point");
    // A flood from the non-transparent pixels through their four neighbours limits the costly
    // search to pixels near the object. A pixel is marked when it is queued, so it enters one
    // layer at most.
    std::vector<bool> visited(count, false);
    std::vector<size_t> layer, next;
    for (int x = 0; x < rw; ++x)
      for (int y = 0; y < rh; ++y)
        if (alphas[static_cast<size_t>(y) * static_cast<size_t>(rw) + static_cast<size_t>(x)] > 0) {
          const size_t at = static_cast<size_t>(y + w) * static_cast<size_t>(W) + static_cast<size_t>(x + w);
          visited[at] = true;
          layer.push_back(at);
        }
    // Layers count horizontal and vertical steps, and a pixel at straight distance w takes the
    // most of them on the diagonal, w times the root of 2. Width 4 gives 5.66, cut to 5, plus one
    // spare layer.
    const int last_layer = static_cast<int>(2.0 * w / std::sqrt(2.0)) + 1;
    for (int n = 0; n <= last_layer && !layer.empty(); ++n) {
      next.clear();
      for (const size_t at : layer) {
        const int rx = static_cast<int>(at % static_cast<size_t>(W)), ry = static_cast<int>(at / static_cast<size_t>(W));
        // An opaque pixel would hide the outline, so it is no candidate, but the flood still runs
        // on through it.
        if (alpha_at(rx, ry) < 255) contour_points.push_back(at);
        const int around[4][2] = {{rx + 1, ry}, {rx - 1, ry}, {rx, ry + 1}, {rx, ry - 1}};
        for (const auto& p : around) {
          if (p[0] < 0 || p[0] >= W || p[1] < 0 || p[1] >= H) continue;
          const size_t to = static_cast<size_t>(p[1]) * static_cast<size_t>(W) + static_cast<size_t>(p[0]);
          if (visited[to]) continue;
          visited[to] = true;
          next.push_back(to);
        }
      }
      layer.swap(next);
    }
  }

  const auto unset = static_cast<float>(static_cast<int64_t>(W) * W + static_cast<int64_t>(H) * H);
  std::vector<float> m(count, unset);
  std::vector<float> opacity_left(count, 0);
  {
    ProfileBlock step("dist_weight");
    const auto w2 = static_cast<float>(w * w);
    for (const size_t at : contour_points) {
      const int px = static_cast<int>(at % static_cast<size_t>(W)), py = static_cast<int>(at / static_cast<size_t>(W));
      const float own = alpha_at(px, py);
      if (own >= 255) continue;
      opacity_left[at] = 255 - own;
      float best = unset;
      // The search box is cut to the region, the one place where sources can lie; its corners
      // beyond the radius drop out in the test on q.
      const int x0 = std::max(px - w, w), x1 = std::min(px + w, w + rw - 1);
      const int y0 = std::max(py - w, w), y1 = std::min(py + w, w + rh - 1);
      for (int sx = x0; sx <= x1; ++sx)
        for (int sy = y0; sy <= y1; ++sy) {
          const float a = alphas[static_cast<size_t>(sy - w) * static_cast<size_t>(rw) + static_cast<size_t>(sx - w)];
          if (a <= 0) continue;
          const int d2 = (sx - px) * (sx - px) + (sy - py) * (sy - py);
          // A pixel must not outline itself. With this skip q is at least 1, which keeps the fade
          // below from starting under 0.
          if (d2 == 0) continue;
          const float share = a / 255.f;
          // Dividing by the squared opacity makes faint pixels count as farther away: at half
          // opacity a distance of 2 gives 4 / 0.25 = 16, the very limit for width 4, so such a
          // pixel reaches half as far as an opaque one.
          const float q = static_cast<float>(d2) / (share * share);
          if (q <= w2 && q < best) best = q;
        }
      m[at] = best;
    }
  }

  {
    ProfileBlock step("create_contour::заполняем contour, используя min_dist2");
    const AlphaRange range(alpha_0, alpha_1);
    const auto fall = static_cast<float>(range.alpha_1 - range.alpha_0);
    const auto w2 = static_cast<float>(w * w);
    uint32_t* out = result->GetBits();
    for (size_t i = 0; i < count; ++i) {
      if (m[i] == unset) continue;
      if (m[i] > w2) expect_failed("dist_weight_2 <= sqr(width)");
      // The fade runs from alpha_0 at distance 1 to alpha_1 at the full width, whereas the hard
      // outline starts it at 0. With width 5 and weighted distance 3, t is 0.5, so a fade from 255
      // to 55 gives 155. Width 1 has no fade and would divide by zero.
      const float t = w > 1 ? (std::sqrt(m[i]) - 1) / static_cast<float>(w - 1) : 0.f;
      const float a = range.clamp(fall * t + static_cast<float>(range.alpha_0));
      // The outline fills just the opacity that the pixel's own alpha leaves free.
      out[i] = outline_pixel(color, static_cast<int64_t>(opacity_left[i] / 255.f * a));
    }
    result->MarkBitsChanged();
  }
  return result;
}

// Spreads the source alphas outwards, losing a fixed amount per step, strongest pixel first. A
// pixel is settled the first time it is taken out, because later values can only be equal or
// lower. Distance counts in horizontal and vertical steps, so outlines are less round than those
// of the exact search.
std::shared_ptr<Gleam::MemoryImage> create_contour_smooth_one_wave(Gleam::MemoryImage& image,
                                                                   const ContourRegion& region, float image_alpha_k,
                                                                   const Gleam::Color& color, uint32_t width,
                                                                   uint32_t alpha_0, uint32_t alpha_1) {
  ProfileBlock scope("create_contour_smooth_one_wave()");
  width = bounded_width(width);
  if (image.Width() <= 0 || image.Height() <= 0) expect_failed("image_actual");
  const int w = static_cast<int>(width);
  const int rw = region.width(), rh = region.height();
  const int W = rw + 2 * w, H = rh + 2 * w;
  std::shared_ptr<Gleam::MemoryImage> result;
  {
    ProfileBlock step("contour->create_image");
    result = blank_result(W, H);
  }
  // The wave's step divides 255 by the width: no width, no outline.
  if (w == 0 || rw <= 0 || rh <= 0) return result;

  std::vector<int> alphas;
  {
    ProfileBlock step("frame_alphas");
    alphas = region_alphas<int>(image, region, [&](uint32_t a) { return alpha_orig_i(a, image_alpha_k); });
  }

  // The grid carries a border of one pixel that is done and never lowered, so the spreading
  // needs no edge tests. Values lie in -254..255: one bucket each, taken last in first out,
  // orders the front as a multiset by value that takes the last inserted of equal values.
  const int GW = W + 2, GH = H + 2;
  const size_t cells = static_cast<size_t>(GW) * static_cast<size_t>(GH);
  // Below every value the wave can write: spreading starts from 1 or more and loses at most 255,
  // which ends at -254.
  constexpr int kUnset = -255;
  std::vector<int> wave(cells, kUnset);
  std::vector<uint8_t> inside(cells, 0), done(cells, 0);
  for (int x = 0; x < GW; ++x) {
    for (const int y : {0, GH - 1}) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(GW) + static_cast<size_t>(x);
      wave[at] = std::numeric_limits<int>::max();
      done[at] = 1;
    }
  }
  for (int y = 0; y < GH; ++y) {
    for (const int x : {0, GW - 1}) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(GW) + static_cast<size_t>(x);
      wave[at] = std::numeric_limits<int>::max();
      done[at] = 1;
    }
  }
  // Turns a result position into a grid index, skipping the one-pixel border.
  auto cell = [&](int rx, int ry) { return static_cast<size_t>(ry + 1) * static_cast<size_t>(GW) + static_cast<size_t>(rx + 1); };
  // A fully opaque source fades out over about w steps. Width 3 loses 85 a step, so the wave
  // leaves 170, 85 and 0 on the three pixels beside it.
  const int step = 255 / w;

  // Bucket v + 255 holds the pixels queued with value v, which covers -255..255.
  std::vector<std::vector<uint32_t>> front(511);
  {
    ProfileBlock wave_scope("wave");
    {
      ProfileBlock init_scope("front init");
      auto region_alpha = [&](int x, int y) {
        return alphas[static_cast<size_t>(y) * static_cast<size_t>(rw) + static_cast<size_t>(x)];
      };
      for (int x = 0; x < rw; ++x)
        for (int y = 0; y < rh; ++y) {
          const int a = region_alpha(x, y);
          if (a < 1) continue;
          const size_t at = cell(x + w, y + w);
          wave[at] = a;
          inside[at] = 1;
          // A pixel whose four neighbours are at least as strong cannot raise them, so it need not
          // start the wave. It can still be raised and queued by a stronger neighbour. Pixels on
          // the region's edge are not enclosed, since the margin must be reached.
          const bool enclosed = x + 1 < rw && region_alpha(x + 1, y) >= a && x > 0 && region_alpha(x - 1, y) >= a &&
                                y + 1 < rh && region_alpha(x, y + 1) >= a && y > 0 && region_alpha(x, y - 1) >= a;
          if (!enclosed) front[static_cast<size_t>(a + 255)].push_back(static_cast<uint32_t>(at));
        }
    }
    const std::ptrdiff_t around[4] = {1, -1, GW, -GW};
    // Spreading lowers values, so new entries do not land above the current bucket and a single
    // downward pass is enough.
    for (int top = 510; top >= 0;) {
      std::vector<uint32_t>& bucket = front[static_cast<size_t>(top)];
      if (bucket.empty()) {
        --top;
        continue;
      }
      const size_t at = bucket.back();
      bucket.pop_back();
      // A raised pixel is queued again while its older entry stays behind; the higher value comes
      // out first and the older one is dropped here.
      if (done[at]) continue;
      done[at] = 1;
      const int value = top - 255;
      // Values below 1 are not spread further, but they stay in the grid and still receive
      // outline.
      if (value < 1) continue;
      const int lowered = value - step;
      for (const std::ptrdiff_t d : around) {
        const auto to = static_cast<size_t>(static_cast<std::ptrdiff_t>(at) + d);
        // Testing for strictly lower values avoids queueing equal ones again and leaves the border
        // untouched.
        if (wave[to] < lowered) {
          wave[to] = lowered;
          front[static_cast<size_t>(lowered + 255)].push_back(static_cast<uint32_t>(to));
        }
      }
    }
  }

  {
    ProfileBlock fill_scope("заполняем contour, используя wave_alpha");
    const AlphaRange range(alpha_0, alpha_1);
    uint32_t* out = result->GetBits();
    for (int ry = 0; ry < H; ++ry)
      for (int rx = 0; rx < W; ++rx) {
        const size_t at = cell(rx, ry);
        if (wave[at] == kUnset) continue;
        // Pixels that had no alpha get one step back, so the first one beside an opaque source has
        // the full 255; with width 3 the row reads 255, 170, 85. The two end alphas serve merely
        // as limits here, in either order: with 100 and 255 the last value becomes 100.
        int64_t a = range.clamp(static_cast<int64_t>(wave[at]) + (inside[at] ? 0 : step));
        // Inside the region the outline lies under the picture and is scaled by the free opacity:
        // own alpha 155 and outline 200 give 100 * 200 / 255 = 78, and an opaque pixel gives 0.
        if (rx >= w && rx < w + rw && ry >= w && ry < w + rh)
          a = (255 - alphas[static_cast<size_t>(ry - w) * static_cast<size_t>(rw) + static_cast<size_t>(rx - w)]) * a / 255;
        out[static_cast<size_t>(ry) * static_cast<size_t>(W) + static_cast<size_t>(rx)] = outline_pixel(color, a);
      }
    result->MarkBitsChanged();
  }
  return result;
}

// The caller must pass a column and row inside the image; neither is checked.
float pixel_alpha_orig(Gleam::MemoryImage& image, int column, int row, float image_alpha_k) {
  ProfileBlock scope("pixel_alpha_orig()");
  check_alpha_k(image_alpha_k);
  return alpha_orig(image.GetBits()[static_cast<size_t>(row) * static_cast<size_t>(image.Width()) + static_cast<size_t>(column)] >> 24,
                    image_alpha_k);
}

// As pixel_alpha_orig, with the same demand on column and row, but rounded to a whole number.
int pixel_alpha_orig_i(Gleam::MemoryImage& image, int column, int row, float image_alpha_k) {
  ProfileBlock scope("pixel_alpha_orig_i()");
  return alpha_orig_i(image.GetBits()[static_cast<size_t>(row) * static_cast<size_t>(image.Width()) + static_cast<size_t>(column)] >> 24,
                      image_alpha_k);
}

// The alpha from which a pixel counts as visible, between 1 and 255, or 0 after a report when the
// skin does not give it. The 0 is cached too, so the report comes again only after another
// installation or from threads that read at the same moment.
float visible_pixel_alpha() {
  // Read once per skin: the hit tests ask for it at every pixel, from the loading worker too.
  static std::atomic<uint64_t> read_from{std::numeric_limits<uint64_t>::max()};
  static std::atomic<float> value{0.f};
  // Taken before the skin is read: if another skin is installed meanwhile, the older number is
  // stored and the next call reads again.
  const uint64_t installed = gleam::skin_installations();
  if (read_from.load() == installed) return value.load();
  gleam::SkinAccess& skin = gleam::common_skin_access();
  float read = 0.f;
  if (!skin.value_exist("menu/game", "visible_pixel_alpha")) {
    expect_failed("gleam::common_skin().value_exist(\"menu/game\", \"visible_pixel_alpha\")");
  } else {
    // An alpha of 0 makes every pixel of every picture's box visible, transparent or not: each
    // sought object is then covered by the boxes of others and no click reaches it.
    read = skin.float_value_in("menu/game", "visible_pixel_alpha", 1.f, Range<float>{1.f, 255.f});
  }
  // The value is stored before its installation number, so a thread that finds the number current
  // does not pick up the previous skin's value.
  value.store(read);
  read_from.store(installed);
  return read;
}

}  // namespace varok::game::gui
