// The board's brush: the dome of its paint across the stroke, a pixel painted again from farther
// and from nearer, a stroke of one point, the one-pixel touch limit against transparent pixels
// and against the picture's edge, the truncation of stroke ends, and a brush without pictures.
#include "minigames/board_recovery/BrushEffect.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "support/BoardTestGame.h"

namespace varok::board_recovery {
namespace {

constexpr uint32_t kSource = 0xC8643214u;  // alpha 200, red 100, green 50, blue 20

game::lib::BrushParams brush(float size) {
  game::lib::BrushParams p;
  p.size = size;
  p.alpha_max = 255;
  p.smooth_len = 0;
  return p;
}

uint32_t pixel(const BrushEffect& b, int x, int y) { return b.image()->GetBits()[y * b.image()->width + x]; }

// A stroke of radius 5 along row 20 from x 20 to 30 over an opaque picture: the centre line keeps
// the source, 3 pixels off (0.6 of the radius) takes 0.8 of each channel, the radius nothing, and
// past the radius or before the begin nothing at all.
TEST(BoardBrushTest, PaintsADomeAcrossTheStroke) {
  BrushEffect b;
  b.set_image(test::band_picture(60, 40, 0, 0, 60, 40, kSource));
  b.begin({20, 20}, brush(10));
  EXPECT_EQ(pixel(b, 25, 20), kSource & 0x00FFFFFFu) << "transparent until painted";
  EXPECT_FALSE(b.stroke(0.02f, {30, 20}));
  const struct {
    int x, y;
    uint32_t value;
  } cases[] = {
      {25, 20, kSource},     {20, 20, kSource},     {25, 23, 0xA0502810u}, {25, 17, 0xA0502810u},
      {25, 25, 0x00000000u}, {33, 20, 0xA0502810u}, {25, 26, 0x00643214u}, {40, 20, 0x00643214u},
  };
  for (const auto& c : cases) EXPECT_EQ(pixel(b, c.x, c.y), c.value) << c.x << ";" << c.y;
  EXPECT_EQ(b.dirty_rect().x, 15);
  EXPECT_EQ(b.dirty_rect().y, 15);
  EXPECT_EQ(b.dirty_rect().width, 21);
  EXPECT_EQ(b.dirty_rect().height, 11);
}

// Painted at 3 pixels, a pass at 4 leaves it; a pass through it raises it to the source.
TEST(BoardBrushTest, OnlyACloserPassMakesAPixelStronger) {
  BrushEffect b;
  b.set_image(test::band_picture(60, 40, 0, 0, 60, 40, kSource));
  b.begin({10, 20}, brush(10));
  b.stroke(0.02f, {10, 20});
  EXPECT_EQ(pixel(b, 10, 23), 0xA0502810u);
  b.stroke(0.02f, {10, 19});
  b.begin({10, 19}, brush(10));
  EXPECT_EQ(pixel(b, 10, 23), 0x00502810u & 0x00FFFFFFu) << "a new attempt starts transparent";
  b.stroke(0.02f, {10, 19});
  const uint32_t far = pixel(b, 10, 23);
  b.stroke(0.02f, {10, 18});
  EXPECT_EQ(pixel(b, 10, 23), far) << "from farther";
  b.stroke(0.02f, {10, 23});
  EXPECT_EQ(pixel(b, 10, 23), kSource) << "from closer";
}

TEST(BoardBrushTest, AStrokeOfOnePointPaintsADisc) {
  BrushEffect b;
  b.set_image(test::band_picture(40, 40, 0, 0, 40, 40, kSource));
  b.begin({20.7f, 20.2f}, brush(8));
  b.stroke(0.02f, {20.1f, 20.9f});
  int painted = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) painted += (pixel(b, x, y) >> 24) != 0 ? 1 : 0;
  // The lattice points strictly inside radius 4 around (20, 20).
  EXPECT_EQ(painted, 45);
  EXPECT_EQ(pixel(b, 20, 20), kSource);
}

// A transparent pixel at (25, 30), the picture 50 x 50 otherwise opaque: a stroke's centre line
// exactly one pixel away touches, 1.41 does not; the picture's edge counts as off the line the
// same way, also where the radius reaches far past it.
TEST(BoardBrushTest, TouchesWithinOnePixelOfTransparencyOrTheEdge) {
  const struct {
    const char* what;
    int x0, y0, x1, y1;
    float size;
    bool touches;
  } cases[] = {
      {"one above", 20, 29, 30, 29, 6, true},
      {"one below, a point", 25, 31, 25, 31, 6, true},
      {"diagonal 1.41", 26, 31, 26, 31, 6, false},
      {"two above", 20, 28, 30, 28, 6, false},
      {"through it", 25, 25, 25, 35, 6, true},
      {"one from the left edge", 0, 10, 0, 12, 6, true},
      {"two from the left edge", 1, 10, 1, 12, 6, false},
      {"one from the bottom edge", 10, 49, 12, 49, 20, true},
      {"two from the bottom edge, radius 10", 10, 48, 12, 48, 20, false},
      {"radius smaller than the limit", 20, 29, 30, 29, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto picture = test::band_picture(50, 50, 0, 0, 50, 50);
    picture->GetBits()[30 * 50 + 25] = 0;
    BrushEffect b;
    b.set_image(picture);
    b.begin({static_cast<float>(c.x0), static_cast<float>(c.y0)}, brush(c.size));
    EXPECT_EQ(b.stroke(0.02f, {static_cast<float>(c.x1), static_cast<float>(c.y1)}), c.touches);
  }
}

// Ends are truncated toward zero: (2.9, -0.5) is the point (2, 0), one pixel from the top edge.
TEST(BoardBrushTest, StrokeEndsAreTruncatedTowardZero) {
  BrushEffect b;
  b.set_image(test::band_picture(20, 20, 0, 0, 20, 20, kSource));
  b.begin({2.9f, -0.5f}, brush(6));
  EXPECT_EQ(b.paint_segment({2, 0}, {2, 0}), 1.0f);
  EXPECT_TRUE(b.stroke(0.02f, {2.9f, -0.5f}));
  b.begin({5.9f, 5.9f}, brush(6));
  EXPECT_FALSE(b.stroke(0.02f, {5.2f, 5.7f}));
  EXPECT_EQ(pixel(b, 5, 5), kSource);
}

TEST(BoardBrushTest, WithoutAPictureItPaintsNothingAndNeverTouches) {
  game::logic::test::LogCapture log;
  BrushEffect b;
  b.set_image(nullptr);
  b.begin({0, 0}, brush(6));
  EXPECT_TRUE(log.has("EXPECT: m->image_orig && m->image_curr"));
  EXPECT_FALSE(b.painting());
  EXPECT_FALSE(b.stroke(0.02f, {1, 1}));
  EXPECT_EQ(b.image(), nullptr);
}

}  // namespace
}  // namespace varok::board_recovery
