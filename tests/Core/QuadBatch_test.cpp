/*
 * Checks how a batch of textured quads becomes triangle calls, first by inspecting the calls and
 * then by comparing pictures. For the first kind, quads are added to a batch and drawn through a
 * Graphics whose target stores each call, so grouping, order, draw mode and vertices can be read
 * back. A separate test follows an animation spot through its conversion into a quad. The picture
 * tests draw one shared scene twice: the software frame is held against a stored picture, and then
 * serves as the reference for the frame read back from the 3D device.
 */
#include "Core/QuadBatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/graphics/TriangleVertex.h"
#include "framework/raster16/SpanWalkers16.h"
#include "logic/LogCapture.h"
#include "platform/Window.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "support/Pictures.h"
#include "support/ScreenTestApp.h"
#include "support/ThreeDApp.h"

namespace varok::game::gui {
namespace {

using game::logic::test::LogCapture;
using Gleam::TriangleVertex;

// A destination that keeps every triangle call instead of drawing it.
class RecordingImage : public Gleam::MemoryImage {
 public:
  // The vertices are copied, so they can be examined after draw has returned; the texture is a
  // borrowed pointer, used for identity only.
  struct Call {
    Gleam::Image* texture;
    int mode;
    std::vector<TriangleVertex> vertices;
  };
  RecordingImage() : Gleam::MemoryImage(nullptr) { CreateBlank(200, 200); }
  void DrawTexturedTriangles(Gleam::Image* source, const TriangleVertex (*triangles)[3], int count,
                             const Gleam::Rect& /*clip*/, const Gleam::Color& /*colour*/, int drawMode,
                             float /*translateX*/, float /*translateY*/, bool /*linearBlend*/) override {
    Call call{source, drawMode, {}};
    // Each triangle is an array of three vertices laid end to end in one flat list, so a quad of
    // two triangles adds 6 entries and the original order is kept.
    for (int i = 0; i < count; ++i) call.vertices.insert(call.vertices.end(), triangles[i], triangles[i] + 3);
    calls.push_back(std::move(call));
  }
  std::vector<Call> calls;
};

// The source rectangle starts at the item's default left and top, so w and h are both the part of
// the picture used and the drawn size at scale 1. The image is not owned and must outlive the
// drawing.
QuadItem quad(Gleam::Image* image, float x, float y, float w, float h) {
  QuadItem item;
  item.image = image;
  item.right = w;
  item.bottom = h;
  item.position = {x, y};
  return item;
}

class QuadBatchTest : public testing::Test {
 protected:
  QuadBatchTest() {
    a.CreateBlank(20, 10);
    b.CreateBlank(8, 8);
  }
  Gleam::MemoryImage a{nullptr}, b{nullptr};
  RecordingImage target;
  // Takes the address of target, so it has to be declared after it: members are built in
  // declaration order.
  Gleam::Graphics g{&target};
  QuadBatch batch;
};

TEST_F(QuadBatchTest, RunsOfOneTextureArePackets) {
  batch.draw(g);
  EXPECT_TRUE(target.calls.empty());

  // Textures a, b, a must give three calls, not two: merging the separated quads of a would change
  // what covers what.
  for (Gleam::Image* image : {&a, &b, &a}) batch.add(quad(image, 0, 0, 4, 4));
  batch.draw(g);
  ASSERT_EQ(target.calls.size(), 3u);
  EXPECT_EQ(target.calls[0].texture, &a);
  EXPECT_EQ(target.calls[1].texture, &b);
  EXPECT_EQ(target.calls[2].texture, &a);
  EXPECT_EQ(target.calls[1].vertices.size(), 6u);

  // A quad without texture is skipped, and the runs it splits are counted but not made.
  LogCapture log;
  batch.clear();
  // The vector type is spelled out because a braced list mixing &a and nullptr has no single type
  // to deduce.
  for (Gleam::Image* image : std::vector<Gleam::Image*>{&a, nullptr, &a}) batch.add(quad(image, 0, 0, 4, 4));
  target.calls.clear();
  batch.draw(g);
  ASSERT_EQ(batch.packets().size(), 1u);
  // The two quads around the skipped one share a packet, which gives one call of 2 * 6 = 12
  // vertices.
  EXPECT_EQ(batch.packets()[0].items, 2u);
  ASSERT_EQ(target.calls.size(), 1u);
  EXPECT_EQ(target.calls[0].vertices.size(), 12u);
  EXPECT_TRUE(log.has("EXPECT: packet_index == packets_num - 1"));
}

TEST_F(QuadBatchTest, NormalQuadsOfARunComeBeforeItsAdditiveOnes) {
  // The additive quad is added first and must still be drawn second; the x positions 50 and 0 tell
  // the two apart in the recorded calls.
  QuadItem glow = quad(&a, 50, 0, 4, 4);
  glow.additive = true;
  batch.add(glow);
  batch.add(quad(&a, 0, 0, 4, 4));
  g.SetDrawMode(0);
  batch.draw(g);
  ASSERT_EQ(target.calls.size(), 2u);
  EXPECT_EQ(target.calls[0].mode, 0);
  EXPECT_EQ(target.calls[0].vertices[0].x, 0);
  EXPECT_EQ(target.calls[1].mode, 1);
  EXPECT_EQ(target.calls[1].vertices[0].x, 50);
  // Drawing the additive part uses mode 1, so this shows that the caller's mode is back
  // afterwards.
  EXPECT_EQ(g.GetDrawMode(), 0);
}

// Two frames in a 20 x 8 picture, the second trimmed and placed at (3, 4) of its box.
class TrimmedFrames : public gleam::AnimationData {
 public:
  unsigned frame_count() const override { return 2; }
  const gleam::AnimationFrameSize& frame_size() const override { return m_size; }
  const gleam::AnimationFrame& frame(unsigned index) const override { return m_frames[index % 2]; }

 private:
  gleam::AnimationFrameSize m_size{10, 8};
  // Each row is the offset in the box, then left, top, right and bottom in the strip. The second
  // frame is thus a 6 x 4 piece, from (12, 1) to (18, 5).
  gleam::AnimationFrame m_frames[2] = {{0, 0, 0, 0, 10, 8}, {3, 4, 12, 1, 18, 5}};
};

TEST(QuadItemFromSpot, TheSpotsCurrentFrameBecomesTheQuad) {
  testing_support::TestSkin skin;
  Gleam::MemoryImage strip{nullptr};
  strip.CreateBlank(20, 8);
  skin.animations[&strip] = std::make_shared<TrimmedFrames>();
  struct Case {
    const char* name;
    float angle, scale, alpha;
    bool additive, mirrored;
    math::Vector2<float> rotation_centre;
    int32_t item_alpha;
  };
  // The expected centre (3, 2) is the middle of the 6 x 4 trimmed piece, not of the 10 x 8 box;
  // the rows without turn or scale expect zero. An alpha of 0.6 becomes 0.6 * 255 = 153.
  const Case cases[] = {
      {"plain", 0, 1, 1, false, false, {}, 255},
      {"turned, scaled, faded, additive", 0.5f, 2, 0.6f, true, false, {3, 2}, 153},
      {"mirrored: drawn unmirrored", 0, 1, 1, false, true, {}, 255},
  };
  for (const Case& c : cases) {
    gleam::AnimationSpot spot;
    spot.set_image(&strip);
    spot.set_play_time(0.2f);
    // Two frames share 0.2 seconds, so 0.15 falls in the second one, the trimmed frame whose
    // offset and rectangle are expected below.
    spot.set_time(0.15f);
    spot.set_float_position({5.5f, 6.25f});
    spot.set_angle(c.angle);
    spot.set_scale(c.scale);
    spot.set_alpha(c.alpha);
    spot.set_additive(c.additive);
    spot.set_mirror(c.mirrored);
    LogCapture log;
    QuadItem item;
    // Filled beforehand so that the check for null proves the conversion drops an earlier holder
    // instead of leaving it.
    item.image_holder = std::make_shared<Gleam::MemoryImage>(nullptr);
    item_from_spot(item, spot);
    EXPECT_EQ(log.has("EXPECT: !anim_spot.mirrored()"), c.mirrored) << c.name;
    EXPECT_EQ(item.image_holder, nullptr) << c.name;
    EXPECT_EQ(item.image, &strip) << c.name;
    EXPECT_EQ((std::vector<float>{item.left, item.top, item.right, item.bottom}), (std::vector<float>{12, 1, 18, 5}))
        << c.name;
    // The trim offset is added unscaled, even in the row with scale 2, and the fraction is kept:
    // (8.5, 10.25).
    EXPECT_EQ(item.position, (math::Vector2<float>{5.5f + 3, 6.25f + 4})) << c.name;
    EXPECT_EQ(item.rotation_centre, c.rotation_centre) << c.name;
    EXPECT_EQ(item.angle, c.angle) << c.name;
    EXPECT_EQ(item.scale, c.scale) << c.name;
    EXPECT_EQ(item.alpha, c.item_alpha) << c.name;
    EXPECT_EQ(item.additive, c.additive) << c.name;
  }
  // Without an image the item stays as it was.
  gleam::AnimationSpot empty;
  QuadItem item = quad(&strip, 1, 2, 3, 4);
  item_from_spot(item, empty);
  EXPECT_EQ(item.image, &strip);
  EXPECT_EQ(item.position, (math::Vector2<float>{1, 2}));
  EXPECT_EQ(item.right, 3);
}

// Vertices (x, y, u, v, colour) of the two triangles: (TL, TR, BL) and (TR, BL, BR).
TEST_F(QuadBatchTest, QuadGeometry) {
  struct Case {
    const char* name;
    QuadItem item;
    float corners[4][2];  // TL, TR, BL, BR
    uint32_t colour;
  };
  // Scaling grows a quad about its middle. This one covers 10 x 6 from (10, 20), so its middle is
  // (15, 23), and at scale 2 it spans x from 5 to 25 and y from 17 to 29.
  QuadItem scaled = quad(&a, 10, 20, 10, 6);
  scaled.scale = 2;
  QuadItem turned = quad(&a, 10, 20, 10, 4);
  // With the rotation centre left at zero the top left corner stays put. The top right corner, 10
  // to the right, lands 10 below it at (10, 30), and the bottom left, 4 below, lands 4 to the left
  // at (6, 20).
  turned.angle = std::numbers::pi_v<float> / 2;
  QuadItem turned_scaled = turned;
  turned_scaled.scale = 2;
  // The middle is (15, 22) and the doubled size 20 x 8. A quarter turn swaps the extents, giving x
  // from 11 to 19 and y from 12 to 32.
  turned_scaled.rotation_centre = {5, 2};  // the middle: the quad turns in place
  QuadItem faint = quad(&a, 0, 0, 10, 4);
  // 128 is 0x80, the top byte of the expected vertex colour; opaque quads carry colour 0 instead.
  faint.alpha = 128;
  const Case cases[] = {
      {"plain", quad(&a, 10, 20, 10, 4), {{10, 20}, {20, 20}, {10, 24}, {20, 24}}, 0},
      {"scale 2", scaled, {{5, 17}, {25, 17}, {5, 29}, {25, 29}}, 0},
      {"quarter turn", turned, {{10, 20}, {10, 30}, {6, 20}, {6, 30}}, 0},
      {"turn in place", turned_scaled, {{19, 12}, {19, 32}, {11, 12}, {11, 32}}, 0},
      {"translucent", faint, {{0, 0}, {10, 0}, {0, 4}, {10, 4}}, 0x80FFFFFF},
  };
  for (const Case& c : cases) {
    batch.clear();
    target.calls.clear();
    batch.add(c.item);
    batch.draw(g);
    ASSERT_EQ(target.calls.size(), 1u);
    const std::vector<TriangleVertex>& v = target.calls[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    const int corner_of[6] = {0, 1, 2, 1, 2, 3};
    // Texture a is 20 x 10, so a 10 x 4 source ends at u = 10 / 20 = 0.5 and v = 4 / 10 = 0.4. The
    // checks below rescale these for other sizes: a height of 6 gives 0.4 * 6 / 4 = 0.6.
    const float u[4] = {0, 0.5f, 0, 0.5f};
    const float w[4] = {0, 0, 0.4f, 0.4f};
    for (int i = 0; i < 6; ++i) {
      const int k = corner_of[i];
      EXPECT_NEAR(v[i].x, c.corners[k][0], 1e-4) << c.name << " vertex " << i;
      EXPECT_NEAR(v[i].y, c.corners[k][1], 1e-4) << c.name << " vertex " << i;
      EXPECT_FLOAT_EQ(v[i].u, u[k] * (c.item.right / 10)) << c.name;
      EXPECT_FLOAT_EQ(v[i].v, w[k] * (c.item.bottom / 4)) << c.name;
      EXPECT_EQ(v[i].color, c.colour) << c.name;
    }
  }
}

// --- Pictures: the software path against its golden frame, and the 3D device against it ---

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Turned, scaled, translucent and additive sprites over a blue ground.
void draw_scene(Gleam::Graphics& g, Gleam::Image* sprite, Gleam::Image* ring) {
  g.SetColor(Gleam::Color(20, 30, 90));
  g.FillRect(0, 0, kWidth, kHeight);
  g.SetColor(Gleam::Color::White);
  QuadBatch batch;
  QuadItem item = quad(sprite, 8, 8, 32, 32);
  batch.add(item);
  // The item is reused, so whatever is not set again carries over; each later call of quad starts
  // from defaults and drops the turn.
  item.position = {56, 8};
  item.angle = 0.6f;
  item.rotation_centre = {16, 16};
  batch.add(item);
  item = quad(sprite, 104, 16, 32, 32);
  item.scale = 1.5f;
  batch.add(item);
  item = quad(ring, 8, 64, 32, 32);
  item.alpha = 100;
  batch.add(item);
  item = quad(ring, 40, 64, 32, 32);
  item.additive = true;
  batch.add(item);
  item = quad(sprite, 56, 72, 32, 32);
  item.additive = true;
  item.alpha = 160;
  item.angle = -0.3f;
  batch.add(item);
  item = quad(sprite, 100, 70, 16, 16);  // a quarter of the sprite, doubled
  item.left = 8;
  item.top = 8;
  item.right = 24;
  item.bottom = 24;
  // The 16 x 16 source doubles about its middle (108, 78), so it covers x from 92 to 124 and y
  // from 62 to 94.
  item.scale = 2;
  batch.add(item);
  batch.draw(g);
}

std::unique_ptr<Gleam::MemoryImage> ring_picture() {
  std::vector<uint32_t> pixels(32 * 32, 0);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // 15.5 is the middle of pixels 0 to 31. Pixel (4, 15) lies about 11.5 away and is painted;
      // the hole and the outside keep alpha 0.
      const double r = std::hypot(x - 15.5, y - 15.5);
      if (r > 9 && r < 14) pixels[static_cast<size_t>(y * 32 + x)] = 0xFFE0A020;
    }
  }
  return testing_support::MakePicture(32, 32, pixels);
}

std::unique_ptr<Gleam::MemoryImage> software_frame(Gleam::Image* sprite, Gleam::Image* ring) {
  auto frame = std::make_unique<Gleam::MemoryImage>(nullptr);
  frame->CreateBlank(kWidth, kHeight);
  // The rasteriser is a global setting: it must be in place before the scene is drawn, and is
  // reset below so that it does not stay set for later drawing.
  Gleam::InstallSoftwareTriangles();
  Gleam::Graphics g(frame.get());
  draw_scene(g, sprite, ring);
  Gleam::SetTriangleRasteriser(nullptr);
  return frame;
}

TEST(QuadBatchPicture, TheSoftwareFrameMatchesItsGolden) {
  const auto sprite = testing_support::Sprite(32);
  const auto ring = ring_picture();
  const auto frame = software_frame(sprite.get(), ring.get());
  testing_support::ExpectMatchesGolden(*frame, "quad_batch.png");
}

TEST(QuadBatchPicture, TheDeviceDrawsTheSameFrame) {
  testing_support::DeviceTestEnvironment environment;
  ASSERT_TRUE(platform::video_available());
  const auto sprite = testing_support::Sprite(32);
  const auto ring = ring_picture();
  const auto reference = software_frame(sprite.get(), ring.get());

  // Declared outside the block so that the pixels and their size outlast the app, which is
  // destroyed before the comparison.
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  {
    testing_support::ThreeDApp app(kWidth, kHeight, "Vantorel41\\QuadBatchTest");
    app.CreateMainWindow();
    ASSERT_TRUE(app.Is3DAccelerated()) << app.Device().errorText;
    Gleam::DDImage* screen = app.Device().GetScreenImage();
    Gleam::Graphics g(screen);
    draw_scene(g, sprite.get(), ring.get());
    // The frame is read back only after the redraw has succeeded.
    ASSERT_TRUE(app.Device().Redraw());
    ASSERT_TRUE(app.Device().d3d->ReadFrame(pixels, w, h));
    platform::clear_messages();
  }
  // The comparison takes both buffers as kWidth x kHeight, so a different size must stop the test
  // first.
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  // The device puts pixel centres on whole coordinates and the software rasteriser half a pixel
  // further, so a texel or an edge may land one pixel over: each device pixel is compared with
  // the software pixels around it.
  int worst = 0;
  const int far = testing_support::FarFromNeighbours(pixels.data(), reference->GetBits(), kWidth, kHeight, 12, worst);
  EXPECT_LE(worst, 24);
  // The limit is 160 * 120 / 100 = 192, so at most 191 pixels may differ by more than 12, and by
  // the check above none by more than 24.
  EXPECT_LT(far, kWidth * kHeight / 100) << "pixels that differ by more than 12 from every neighbour";
}

}  // namespace
}  // namespace varok::game::gui
