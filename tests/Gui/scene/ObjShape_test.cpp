#include "Gui/scene/ObjShape.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/ContourSkin.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/PresentationData.h"

namespace varok::game::gui {
namespace {

namespace pd = logic::presentation_data;
using logic::Vector2F;

// A w x h picture, transparent but for the listed pixels with their alphas.
struct Dot {
  int x, y;
  uint32_t alpha;
};
std::shared_ptr<Gleam::MemoryImage> picture(int w, int h, const std::vector<Dot>& dots) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(w, h);
  uint32_t* bits = image->GetBits();
  for (const Dot& d : dots) bits[d.y * w + d.x] = (d.alpha << 24) | 0x00ff00u;
  return image;
}

class ObjShapeTest : public test::ContourSkinTest {
 protected:
  // A presentation of the type over the image, cut into columns x rows frames, placed so that the
  // cache's top-left is drawn at `at`.
  PresentationDrawer& present(int out_type, std::shared_ptr<Gleam::MemoryImage> image, int columns = 1,
                              int rows = 1, Vector2F at = {100.f, 50.f}) {
    auto c = std::make_shared<PresentationDrawer>();
    c->presentation_data = std::make_shared<logic::PresentationData>();
    c->presentation_data->out_type = out_type;
    c->animation_orig_data = std::make_shared<gleam::AnimationRegularData>(
        gleam::AnimationFrameSize{image->Width(), image->Height()}, columns, rows);
    c->image_cache = c->texture_prepared = std::move(image);
    c->image_cache_shift = {10.f, 20.f};
    c->image_cache_shift_inited = true;
    drawer.m_presentation_last = c;
    drawer.position = {at.x + 10.f, at.y + 20.f};
    drawer.position_inited = true;
    return *c;
  }

  ObjDrawer drawer;
  std::shared_ptr<logic::Shape> shape = drawer.make_shape();
};

TEST_F(ObjShapeTest, StillPicturesHitTheirVisiblePixelsWithTheAlphaFactor) {
  struct Case {
    uint32_t alpha;
    float k;
    bool hit;
  };
  // The threshold is 128, times k + 1 and at most 255.
  const Case cases[] = {{128, 0, true}, {127, 0, false}, {255, 1, true}, {200, 1, false}, {255, 3, true}};
  for (const Case& c : cases) {
    PresentationDrawer& p = present(pd::out_usual, picture(8, 8, {{3, 2, c.alpha}}));
    p.params.values[4] = c.k;
    ASSERT_TRUE(shape->is_ready());
    EXPECT_EQ(shape->is_point_visible({103.5f, 52.9f}), c.hit) << c.alpha << " k " << c.k;
    EXPECT_FALSE(shape->is_point_visible({104.f, 52.f}));
  }
  // Outside the frame nothing hits.
  present(pd::out_usual, picture(8, 8, {{0, 0, 255}}));
  EXPECT_TRUE(shape->is_point_visible({100.f, 50.f}));
  EXPECT_FALSE(shape->is_point_visible({99.f, 50.f}));
  EXPECT_FALSE(shape->is_point_visible({100.f, 49.f}));
  EXPECT_FALSE(shape->is_point_visible({99.5f, 50.5f}));
  EXPECT_FALSE(shape->is_point_visible({100.5f, 49.5f}));
  EXPECT_FALSE(shape->is_point_visible({108.f, 50.f}));
}

TEST_F(ObjShapeTest, VisibleBoxesTrimEachFrameToItsVisiblePixels) {
  // Two frames of 6 x 4 side by side: the first with pixels at (1, 1) and (3, 2), the second with
  // nothing above the threshold.
  PresentationDrawer& p =
      present(pd::out_usual, picture(12, 4, {{1, 1, 255}, {3, 2, 200}, {5, 0, 100}, {8, 1, 127}}), 2);
  EXPECT_EQ(shape->visible_box(), (RectF{101.f, 51.f, 104.f, 53.f}));
  p.frame_index = 1;
  const RectF empty = shape->visible_box();
  EXPECT_EQ(empty.width(), 0.f);
  EXPECT_EQ(empty.height(), 0.f);
  ASSERT_EQ(p.frames_visible_boxes.size(), 2u);
  // The strip's current frame decides the hit.
  EXPECT_FALSE(shape->is_point_visible({101.f, 51.f}));
  p.frame_index = 0;
  EXPECT_TRUE(shape->is_point_visible({101.f, 51.f}));
}

TEST_F(ObjShapeTest, MirroredStripsDrawAndHitEachFrameFlipped) {
  // Two frames of 6 x 4; the first has one pixel at (1, 1), which mirroring moves to column 4.
  PresentationDrawer& p = present(pd::out_usual, picture(12, 4, {{1, 1, 255}}), 2);
  p.params.mirror_x = true;
  EXPECT_EQ(shape->visible_box(), (RectF{104.f, 51.f, 105.f, 52.f}));
  EXPECT_TRUE(shape->is_point_visible({104.5f, 51.5f}));
  EXPECT_FALSE(shape->is_point_visible({101.5f, 51.5f}));

  Gleam::MemoryImage frame;
  frame.CreateBlank(200, 100);
  {
    Gleam::Graphics g(&frame);
    p.draw(g, drawer.position);
  }
  const auto alpha_at = [&](int x, int y) { return frame.GetBits()[y * frame.Width() + x] >> 24; };
  EXPECT_GT(alpha_at(104, 51), 0u);
  EXPECT_EQ(alpha_at(101, 51), 0u);
}

TEST_F(ObjShapeTest, CyclicPicturesHitTheScrolledCopy) {
  // A 10 x 4 cache shown through a 6 x 4 window, scrolled by half the window (o = 3): window
  // column q < 3 shows cache column q - 3 + 10.
  PresentationDrawer& p = present(pd::out_cyclic, picture(10, 4, {{8, 1, 255}, {2, 1, 255}}));
  p.presentation_data->cyclic_out_data.output_size = {6, 4};
  p.scroll_phase = 0.5f;
  struct Case {
    float x;
    bool hit;
  };
  const Case cases[] = {{101.f, true}, {102.f, false}, {105.f, true}, {104.f, false}, {106.f, false}, {99.f, false}};
  for (const Case& c : cases) EXPECT_EQ(shape->is_point_visible({c.x, 51.f}), c.hit) << c.x;
  EXPECT_EQ(shape->visible_box(), (RectF{100.f, 50.f, 106.f, 54.f}));
  EXPECT_EQ(shape->box(), (RectF{100.f, 50.f, 106.f, 54.f}));
}

TEST_F(ObjShapeTest, WithoutAPresentationEveryAnswerIsEmpty) {
  present(pd::out_usual, picture(4, 4, {{1, 1, 255}}));
  ASSERT_TRUE(shape->is_point_visible({101.f, 51.f}));
  EXPECT_EQ(shape->box(), (RectF{100.f, 50.f, 104.f, 54.f}));
  shape->forget_presentation();
  EXPECT_FALSE(shape->is_ready());
  EXPECT_FALSE(shape->is_point_visible({101.f, 51.f}));
  EXPECT_EQ(shape->box(), RectF{});
  EXPECT_EQ(shape->visible_box(), RectF{});
  EXPECT_EQ(shape->texture_point_to_screen({1.f, 1.f}), Vector2F{});

  // An unset shift is the same as none.
  present(pd::out_usual, picture(4, 4, {{1, 1, 255}})).image_cache_shift_inited = false;
  EXPECT_FALSE(shape->is_ready());
  EXPECT_FALSE(shape->is_point_visible({101.f, 51.f}));
  EXPECT_EQ(shape->box(), RectF{});
}

TEST_F(ObjShapeTest, TexturePointsLandWhereTheQuadDrawsThem) {
  // The default quad is 128 x 128 around the anchor; a 64 x 32 picture's points scale into it.
  struct Case {
    bool mirror_x, mirror_y;
    Vector2F t, screen;
  };
  const Case cases[] = {
      {false, false, {0.f, 0.f}, {100.f, 50.f}},
      {false, false, {32.f, 16.f}, {164.f, 114.f}},
      {true, false, {16.f, 8.f}, {196.f, 82.f}},
      {true, true, {16.f, 8.f}, {196.f, 146.f}},
  };
  for (const Case& c : cases) {
    PresentationDrawer& p = present(pd::out_usual, picture(64, 32, {}));
    p.params.mirror_x = c.mirror_x;
    p.params.mirror_y = c.mirror_y;
    const Vector2F s = shape->texture_point_to_screen(c.t);
    EXPECT_NEAR(s.x, c.screen.x, 1e-3) << c.t.x << "," << c.t.y;
    EXPECT_NEAR(s.y, c.screen.y, 1e-3) << c.t.x << "," << c.t.y;
  }
}

TEST_F(ObjShapeTest, PlacedAnimationPointsHangFromTheObjectPosition) {
  PresentationDrawer& p = present(pd::out_animation_3d, picture(4, 4, {}));
  EXPECT_EQ(shape->texture_point_to_screen({3.f, 4.f}), (Vector2F{113.f, 74.f}));
  p.params.mirror_x = true;
  EXPECT_EQ(shape->texture_point_to_screen({3.f, 4.f}), (Vector2F{107.f, 74.f}));
  p.params.mirror_y = true;
  EXPECT_EQ(shape->texture_point_to_screen({3.f, 4.f}), (Vector2F{107.f, 66.f}));
}

TEST_F(ObjShapeTest, RainAndPlacedAnimationsAreNeverHit) {
  for (int type : {static_cast<int>(pd::out_rain), static_cast<int>(pd::out_animation_3d)}) {
    present(type, picture(4, 4, {{1, 1, 255}}));
    EXPECT_FALSE(shape->is_point_visible({101.f, 51.f})) << type;
  }
}

}  // namespace
}  // namespace varok::game::gui
