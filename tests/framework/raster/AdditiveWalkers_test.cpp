#include "framework/raster/AdditiveWalkers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/raster/TriangleDispatch.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "support/Pictures.h"

using namespace Gleam;
using testing_support::MakeFilled;
using testing_support::MakePicture;
using testing_support::PixelsOf;

namespace {

class AdditiveWalkers : public ::testing::Test {
 protected:
  void SetUp() override {
    FillTriangleRasteriserTable();
    InstallTriangleRasteriser();
  }
  void TearDown() override { SetTriangleRasteriser(nullptr); }
};

// The picture's pixels as they stand; an identity matrix centred on (3, 3) covers pixels 2 and 3
// each way, where a blit at (2, 2) puts them.
struct BlitCase {
  const char* name;
  std::vector<uint32_t> pixels;
  Color tint;
};

TEST_F(AdditiveWalkers, AnUnturnedMatrixDrawAddsWhatTheAdditiveBlitAdds) {
  const BlitCase cases[] = {
      {"partial alpha", {0xFF402010, 0x80FFFFFF, 0x00FFFFFF, 0xFF010203}, Color::White},
      {"partial alpha, tinted", {0xFF402010, 0x80FFFFFF, 0x00FFFFFF, 0xFFF0E0D0}, Color(200, 120, 60, 180)},
      // Without partial alpha the blit adds even the colour of a transparent pixel.
      {"transparent pixels", {0xFF402010, 0x00A0B0C0, 0x00FFFFFF, 0xFF010203}, Color::White},
      {"transparent pixels, tinted", {0xFF402010, 0x00A0B0C0, 0x00FFFFFF, 0xFF010203}, Color(90, 255, 30, 255)},
      {"opaque", {0xFF402010, 0xFF808080, 0xFFFFFFFF, 0xFF010203}, Color::White},
  };
  for (const BlitCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto src = MakePicture(2, 2, c.pixels);
    auto transformed = MakeFilled(6, 6, 0xFF202020);
    transformed->DrawImageTransformed(src.get(), 3, 3, Matrix3(), Rect(0, 0, 6, 6), c.tint, 1, Rect(0, 0, 2, 2),
                                      false);
    auto blitted = MakeFilled(6, 6, 0xFF202020);
    blitted->DrawImage(src.get(), 2, 2, Rect(0, 0, 2, 2), c.tint, 1);
    EXPECT_EQ(PixelsOf(*transformed), PixelsOf(*blitted));
  }
}

// What an additive draw adds at one pixel, the rule written out: `v` is one source channel's
// light before the tint, `alpha` its texel's, `k` the tint's channel times its alpha.
uint32_t RuleAddend(uint32_t v, uint32_t alpha, uint32_t k, bool white, bool partialAlpha, bool blue) {
  // A nearest texel adds as the blit adds a pixel: weighted by its alpha only when the picture has
  // partial alpha, red and green in one product, blue in two steps.
  if (white) return partialAlpha ? v * alpha / 256 : v;
  if (!partialAlpha) return v * k / 256;
  return blue ? (v * k / 256) * alpha / 256 : v * k * alpha / 65536;
}

uint32_t RuleAdded(uint32_t ground, const double add[3]) {
  uint32_t out = ground & 0xFF000000u;
  for (int ch = 0; ch < 3; ++ch) {
    const int shift = 16 - 8 * ch;
    out |= static_cast<uint32_t>(std::min(255.0, ((ground >> shift) & 0xFF) + add[ch])) << shift;
  }
  return out;
}

// The texel at (column, row) of the picture taken as one array of rows, as both samplers address
// it: a column past the row's end is the next row's start, and outside the array is no light.
uint32_t TexelAt(const std::vector<uint32_t>& texels, int width, int column, int row) {
  const int64_t index = int64_t{row} * width + column;
  return index >= 0 && index < static_cast<int64_t>(texels.size()) ? texels[static_cast<size_t>(index)] : 0u;
}

struct AdditiveRule {
  const std::vector<uint32_t>& texels;
  int width;
  Color tint;
  bool linear;

  bool White() const { return tint.red == 255 && tint.green == 255 && tint.blue == 255 && tint.alpha == 255; }
  bool PartialAlpha() const {
    return std::any_of(texels.begin(), texels.end(), [](uint32_t t) { return (t >> 24) != 0 && (t >> 24) != 255; });
  }
  uint32_t K(int ch) const {
    const int c[3] = {tint.red, tint.green, tint.blue};
    return static_cast<uint32_t>(tint.alpha * c[ch] / 255);
  }

  // The pixel over `ground` whose centre falls at (u, v) in texels of the picture.
  uint32_t At(uint32_t ground, double u, double v) const {
    double add[3];
    if (!linear) {
      const uint32_t t = TexelAt(texels, width, static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)));
      for (int ch = 0; ch < 3; ++ch)
        add[ch] = RuleAddend((t >> (16 - 8 * ch)) & 0xFF, t >> 24, K(ch), White(), PartialAlpha(), ch == 2);
      return RuleAdded(ground, add);
    }
    // Bilinear: the four texels around the point (their centres half a texel into their cells),
    // each weighted by its distance and its own alpha, the colour premultiplied.
    const double us = u - 0.5, vs = v - 0.5;
    const int column = static_cast<int>(std::floor(us)), row = static_cast<int>(std::floor(vs));
    const double fu = us - column, fv = vs - row;
    for (int ch = 0; ch < 3; ++ch) {
      double sum = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const uint32_t t = TexelAt(texels, width, column + dx + dy * width, row);
          const double weight = (dx ? fu : 1 - fu) * (dy ? fv : 1 - fv) * (t >> 24);
          sum += ((t >> (16 - 8 * ch)) & 0xFF) * weight / 256;
        }
      add[ch] = White() ? sum : K(ch) * sum / 256;
    }
    return RuleAdded(ground, add);
  }
};

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

// A picture of random size and alpha kind, turned, moved between pixels and tinted: the memory
// image's additive draw through a matrix adds at every pixel what the rule gives for the point of
// the picture under the pixel's centre. Within a hundredth of a texel of an edge of the picture
// or (nearest texels) of a texel's edge, either side may be taken.
TEST_F(AdditiveWalkers, TheMemoryImagesAdditiveMatrixDrawAddsWhatTheRuleGivesAtEveryPixel) {
  constexpr int kSize = 40;
  constexpr double kEdge = 0.01;
  int exact = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 random(seed);
    const int w = 2 + static_cast<int>(random() % 14);
    const int h = 2 + static_cast<int>(random() % 14);
    const uint32_t kind = random() % 3;  // opaque, transparent pixels, partial alpha
    std::vector<uint32_t> texels(static_cast<size_t>(w * h));
    for (uint32_t& t : texels) {
      const uint32_t alpha = kind == 0 ? 255 : kind == 1 ? (random() % 2) * 255 : random() % 256;
      t = alpha << 24 | (random() & 0xFFFFFF);
    }
    auto src = MakePicture(w, h, texels);
    const bool linear = random() % 2 == 0;
    const Color tint = random() % 2 == 0 ? Color::White
                                         : Color(static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                                                 static_cast<int>(random() % 256), static_cast<int>(random() % 256));
    Matrix3 matrix;
    matrix.Rotate(static_cast<float>(random() % 628) / 100.0f);
    const float x = 20 + static_cast<float>(random() % 100) / 50.0f;
    const float y = 20 + static_cast<float>(random() % 100) / 50.0f;
    const uint32_t ground = 0xFF000000u | (random() & 0x7F7F7F);
    SCOPED_TRACE(testing::Message() << "seed " << seed << " kind " << kind << " linear " << linear);

    auto image = MakeFilled(kSize, kSize, ground);
    image->DrawImageTransformed(src.get(), x, y, matrix, Rect(0, 0, kSize, kSize), tint, 1, Rect(0, 0, w, h), linear);
    const std::vector<uint32_t> drawn = PixelsOf(*image);

    // The picture's centre sits at (x, y); a pixel's centre goes back through the turn.
    const Vector3 across = matrix.TransformVector({1.0f, 0.0f, 0.0f});
    const Vector3 down = matrix.TransformVector({0.0f, 1.0f, 0.0f});
    const double det = static_cast<double>(across.x) * down.y - static_cast<double>(down.x) * across.y;
    const AdditiveRule rule{texels, w, tint, linear};
    for (int py = 0; py < kSize; ++py) {
      for (int px = 0; px < kSize; ++px) {
        const double dx = px + 0.5 - x, dy = py + 0.5 - y;
        const double u = (dx * down.y - dy * down.x) / det + w / 2.0;
        const double v = (dy * across.x - dx * across.y) / det + h / 2.0;
        const uint32_t got = drawn[static_cast<size_t>(py * kSize + px)];
        const bool outside = u < -kEdge || v < -kEdge || u > w + kEdge || v > h + kEdge;
        const bool inside = u > kEdge && v > kEdge && u < w - kEdge && v < h - kEdge;
        if (outside) {
          ASSERT_EQ(got, ground) << "pixel " << px << ", " << py << " at texel " << u << ", " << v;
          continue;
        }
        bool matches = !inside && got == ground;
        if (linear) {
          // Fixed-point weights round each of the four products down, and the sum and the tint.
          matches = matches || Near(got, rule.At(ground, u, v), inside ? 5 : 8);
        } else {
          for (double eu : {-kEdge, kEdge})
            for (double ev : {-kEdge, kEdge}) matches = matches || got == rule.At(ground, u + eu, v + ev);
        }
        ASSERT_TRUE(matches) << "pixel " << px << ", " << py << " at texel " << u << ", " << v << ": " << std::hex << got
                             << " for " << rule.At(ground, u, v);
        if (inside && got != ground) ++exact;
      }
    }
  }
  EXPECT_GT(exact, 5000) << "the draws added light";
}

}  // namespace
