#include "framework/raster/AdditiveWalkers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/graphics/TriangleVertex.h"
#include "framework/raster/TriangleDispatch.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "framework/raster/TriangleRecords.h"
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

// A picture of random size and alpha kind, turned, moved between pixels and tinted: the memory
// image's additive draw through a matrix adds exactly what the rasteriser's additive walkers add
// for the same quad, at every pixel, edges included.
TEST_F(AdditiveWalkers, TheMemoryImagesAdditiveMatrixDrawIsTheWalkersDraw) {
  constexpr int kSize = 40;
  int drawn = 0;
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

    const float hw = static_cast<float>(w) / 2;
    const float hh = static_cast<float>(h) / 2;
    std::vector<TriangleVertex> quad = {{-hw, -hh, 0, 0, 0}, {hw, -hh, 1, 0, 0}, {-hw, hh, 0, 1, 0}, {hw, hh, 1, 1, 0}};
    for (TriangleVertex& v : quad) {
      const Vector3 p = matrix.TransformVector({v.x, v.y, 1.0f});
      v.x = p.x + x - 0.5f;
      v.y = p.y + y - 0.5f;
    }
    std::vector<uint32_t> walked(kSize * kSize, ground);
    RasteriseTriangleStrip(quad.data(), 4, src.get(), tint, 1, Rect(0, 0, kSize, kSize), walked.data(), kSize * 4,
                           kRasterFormat8888, linear, false);
    ASSERT_EQ(PixelsOf(*image), walked);
    drawn += static_cast<int>(std::count_if(walked.begin(), walked.end(), [&](uint32_t p) { return p != ground; }));
  }
  EXPECT_GT(drawn, 5000) << "the draws added light";
}

}  // namespace
