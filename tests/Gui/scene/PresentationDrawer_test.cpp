/*
 * Checks how a PresentationDrawer turns a loaded picture and drawing params into what lands on the
 * screen. Most tests go through build(), which pairs the drawer with its source picture, and then
 * look at three results of build_caches: the prepared texture, the image cache and the cache's
 * shift from the junction point. Pointer equality with the source tells a reused picture from a
 * copy, and build_count tells a real rebuild from a skipped one. The later tests draw into a
 * target and compare pixels with the hit shape, with the places asked for, and with what the 3D
 * device produces.
 */
#include "Gui/scene/PresentationDrawer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <numbers>

#include "Core/ContourSkin.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/ObjImageUtils.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Shape.h"
#include "logic/LogCapture.h"
#include "logic/PresentationData.h"
#include "platform/Window.h"
#include "support/ThreeDApp.h"

namespace varok::game::gui {
namespace {

// Just the top-left pixel is marked; the tests rely on the others being 0. A mirrored copy of a
// 100 pixel wide picture therefore has the mark at index 99, and a recoloured copy has another
// value at index 0.
std::shared_ptr<Gleam::MemoryImage> blank(int w, int h) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(w, h);
  image->GetBits()[0] = 0xff123456u;
  return image;
}

// Keeps the source beside the drawer so that a test can ask whether image_cache is that very
// picture or a copy of it.
struct Built {
  PresentationDrawer drawer;
  std::shared_ptr<Gleam::MemoryImage> source;
};

// A presentation of a w x h picture cut into `columns` frames, built for the params.
std::unique_ptr<Built> build(int w, int h, int columns, const logic::ObjDrawingParams& params,
                             logic::Vector2F junction = {10.f, 20.f}) {
  // The frame data get the size of the whole picture and divide it by the columns: 48 x 12 in 2
  // columns gives frames of 24 x 12. This first build leaves build_count at 0, since the count
  // starts at -1, so later checks count rebuilds from there.
  auto b = std::make_unique<Built>();
  b->source = blank(w, h);
  b->drawer.presentation_data = std::make_shared<logic::PresentationData>();
  b->drawer.presentation_data->junction_point = junction;
  b->drawer.presentation_data->play_time = 1.f;
  b->drawer.build_caches(params, b->source,
                         std::make_shared<gleam::AnimationRegularData>(gleam::AnimationFrameSize{w, h}, columns, 1));
  return b;
}

// The quad is centred on the origin, with its corners clockwise from the top left as y grows
// downwards. Because sized is set, the drawer keeps this quad instead of taking the size from the
// frame, which lets a test ask for a quad that differs from its picture.
logic::ObjDrawingParams box_params(float w, float h) {
  logic::ObjDrawingParams p;
  p.sized = true;
  p.corners[0] = {-w / 2, -h / 2};
  p.corners[1] = {w / 2, -h / 2};
  p.corners[2] = {w / 2, h / 2};
  p.corners[3] = {-w / 2, h / 2};
  return p;
}

// With the default junction (10, 20) in a 100 x 50 picture the pivot is 10/100 = 0.1 and 20/50 =
// 0.4. The box at (200, 100) starts at 200 - 10 = 190 and 100 - 20 = 80 and spans the picture's
// own size, to (290, 130).
TEST(PresentationDrawer, ADefaultStillDrawsTheLoadedPictureItself) {
  auto b = build(100, 50, 1, {});
  EXPECT_EQ(b->drawer.image_cache, b->source);
  EXPECT_EQ(b->drawer.texture_prepared, b->source);
  EXPECT_TRUE(b->drawer.params.sized);
  EXPECT_EQ(b->drawer.params.pivot, (logic::Vector2F{0.1f, 0.4f}));
  ASSERT_TRUE(b->drawer.image_cache_shift_inited);
  EXPECT_EQ(b->drawer.image_cache_shift, (logic::Vector2F{10.f, 20.f}));
  EXPECT_EQ(b->drawer.box({200.f, 100.f}), (RectF{190.f, 80.f, 290.f, 130.f}));
  EXPECT_EQ(b->drawer.build_count, 0);
  // The same params again build nothing; other ones build anew.
  b->drawer.build_caches({}, b->source, b->drawer.animation_orig_data);
  EXPECT_EQ(b->drawer.build_count, 0);
  logic::ObjDrawingParams mirrored;
  mirrored.mirror_x = true;
  b->drawer.build_caches(mirrored, b->source, b->drawer.animation_orig_data);
  EXPECT_EQ(b->drawer.build_count, 1);
  ASSERT_NE(b->drawer.image_cache, b->source);
  // Mirroring moves the marked pixel from column 0 to column 99 of the cache, while column 99 of
  // the source is still 0, so the flip was made in a copy.
  EXPECT_EQ(b->drawer.image_cache->GetBits()[99], 0xff123456u);
  EXPECT_EQ(b->source->GetBits()[99], 0u);
}

// A still is copied as soon as it is mirrored or recoloured. Mirroring a strip as one picture
// would also reverse the order of its frames, so a mirrored strip keeps its source as the cache,
// and only recolouring copies it.
TEST(PresentationDrawer, RecolouredPicturesAreFilteredCopiesAndStripsAreNotMirroredWhole) {
  struct Case {
    int columns;
    bool mirror;
    float brightness;
    bool copied;
  };
  const Case cases[] = {{1, false, 0.f, false}, {1, false, 0.5f, true}, {1, true, 0.f, true},
                        {4, true, 0.f, false},  {4, false, 0.5f, true}};
  for (const Case& c : cases) {
    logic::ObjDrawingParams params;
    params.mirror_x = c.mirror;
    params.brightness() = c.brightness;
    auto b = build(100, 50, c.columns, params);
    ASSERT_TRUE(b->drawer.image_cache) << c.columns << c.mirror << c.brightness;
    EXPECT_EQ(b->drawer.image_cache != b->source, c.copied) << c.columns << c.mirror << c.brightness;
    // The loaded picture is shared by every object showing it and is never changed.
    EXPECT_EQ(b->source->GetBits()[0], 0xff123456u);
    // A cache that is a separate picture could still hold the old colours, so the marked pixel has
    // to differ as well.
    if (c.brightness != 0.f) EXPECT_NE(b->drawer.image_cache->GetBits()[0], 0xff123456u);
  }
}

// A 100 pixel quad showing a 300 pixel picture needs a third of it, so the texture is prepared at
// 100 x 100. At 290 of 300 the gain is small and the texture stays at full size with a scaling of
// 1.
TEST(PresentationDrawer, SmallQuadsShrinkTheTextureFirst) {
  struct Case {
    float quad;
    float scaling;
    int texture;
  };
  const Case cases[] = {{100.f, 1.f / 3.f, 100}, {290.f, 1.f, 300}, {300.f, 1.f, 300}};
  for (const Case& c : cases) {
    auto b = build(300, 300, 1, box_params(c.quad, c.quad));
    EXPECT_FLOAT_EQ(b->drawer.texture_scaling, c.scaling) << c.quad;
    ASSERT_TRUE(b->drawer.texture_prepared);
    EXPECT_EQ(b->drawer.texture_prepared->Width(), c.texture) << c.quad;
    EXPECT_EQ(b->drawer.texture_prepared->Height(), c.texture) << c.quad;
  }
}

// The cache measures the quad's bounding box plus one pixel each way. A 100 x 50 picture turned by
// a quarter spans 50 x 100 and gets 51 x 101. The trapezoid's top corners move inwards by 20,
// which leaves its box at 100 x 50 and its cache at 101 x 51.
TEST(PresentationDrawer, TurnedAndDistortedQuadsAreRenderedIntoACacheOfTheirBox) {
  struct Case {
    const char* name;
    logic::ObjDrawingParams params;
    int width, height;
  };
  logic::ObjDrawingParams turned;
  ASSERT_TRUE(turned.set_image_params({{100.f, 50.f}, {0.5f, 0.5f}}));
  ASSERT_TRUE(turned.set_angle(std::numbers::pi_v<float> / 2));
  logic::ObjDrawingParams trapezoid = box_params(100.f, 50.f);
  trapezoid.corners[0].x += 20.f;
  trapezoid.corners[1].x -= 20.f;
  const Case cases[] = {{"turned", turned, 51, 101}, {"trapezoid", trapezoid, 101, 51},
                        {"scaled up", box_params(200.f, 100.f), 201, 101}};
  for (const Case& c : cases) {
    auto b = build(100, 50, 1, c.params);
    ASSERT_TRUE(b->drawer.image_cache) << c.name;
    EXPECT_NE(b->drawer.image_cache, b->source) << c.name;
    EXPECT_EQ(b->drawer.image_cache->Width(), c.width) << c.name;
    EXPECT_EQ(b->drawer.image_cache->Height(), c.height) << c.name;
    EXPECT_TRUE(b->drawer.image_cache_shift_inited) << c.name;
  }
}

// The mask box in the presentation data asks for a rebuild although the params are unchanged. The
// first rebuild takes in the whole grey picture; the second has a small rectangle and must leave
// the rest of the prepared texture as it was.
TEST(PresentationDrawer, APendingUpdateRectangleIsFilteredAgainAlone) {
  struct Case {
    const char* name;
    float brightness;
    float quad;  // below the picture's 20 x 10 the texture is shrunk
  };
  const Case cases[] = {{"recoloured", 0.2f, 20.f}, {"plain", 0.f, 20.f}, {"recoloured shrunk", 0.2f, 10.f}};
  for (const Case& c : cases) {
    logic::ObjDrawingParams params = box_params(c.quad, c.quad / 2);
    params.brightness() = c.brightness;
    auto b = build(20, 10, 1, params);
    uint32_t* bits = b->source->GetBits();
    for (int i = 0; i < 200; ++i) bits[i] = 0xff404040u;
    // The source was repainted behind the drawer's back, so the rectangle covers the full 20 x 10
    // picture to bring the prepared texture up to date before the partial step.
    b->drawer.presentation_data->mask_box = {0, 0, 20, 10};
    EXPECT_TRUE(b->drawer.needs_build(params)) << c.name;
    b->drawer.build_caches(params, b->source, b->drawer.animation_orig_data);
    ASSERT_EQ(b->drawer.build_count, 1) << c.name;
    // The filtered grey, not the source's grey: with a brightness of 0.2 the two differ, and the
    // later checks compare prepared pixels with prepared pixels.
    const uint32_t before = b->drawer.texture_prepared->GetBits()[0];
    // Painting changes two pixels, one of them inside the pending rectangle.
    bits[21] = 0xff808080u;
    // In rows of 20 pixels, index 21 is column 1 of row 1, inside the rectangle set next, and
    // index 45 is column 5 of row 2, outside it.
    bits[45] = 0xff808080u;
    b->drawer.presentation_data->mask_box = {1, 1, 2, 2};
    b->drawer.build_caches(params, b->source, b->drawer.animation_orig_data);
    EXPECT_EQ(b->drawer.build_count, 2) << c.name;
    // The build empties the rectangle once it is used. If it stayed, needs_build would remain true
    // and the same area would be filtered again on the next call.
    EXPECT_EQ(b->drawer.presentation_data->mask_box, RectI{}) << c.name;
    EXPECT_FALSE(b->drawer.needs_build(params)) << c.name;
    ASSERT_TRUE(b->drawer.image_cache) << c.name;
    // The shrunk texture is 10 pixels wide, so indices counted in rows of 20 would point at other
    // pixels; this case checks the scaling and the size and stops there.
    if (c.quad < 20.f) {
      EXPECT_FLOAT_EQ(b->drawer.texture_scaling, 0.5f) << c.name;
      EXPECT_EQ(b->drawer.texture_prepared->Width(), 10) << c.name;
      continue;
    }
    // Even without recolouring the prepared texture is a copy here. Were it the source itself,
    // pixel 45 would show the new paint at once.
    EXPECT_NE(b->drawer.texture_prepared, b->source) << c.name;
    const uint32_t* prepared = b->drawer.texture_prepared->GetBits();
    EXPECT_NE(prepared[21], before) << c.name;
    EXPECT_EQ(prepared[45], before) << c.name;
    EXPECT_EQ(b->drawer.image_cache->GetBits()[21], prepared[21]) << c.name;
  }
}

// Three counts must agree for a box: the parts in the data, the part drawers and the count in the
// parts state. The flags inside the state do not matter, as two parts that are both false still
// give a box.
TEST(PresentationDrawer, ACompoundCountsItsBoxOnlyWhenItsPartsStateFitsItsParts) {
  auto b = build(20, 10, 1, box_params(20.f, 10.f));
  b->drawer.presentation_data->out_type = logic::presentation_data::out_compound;
  b->drawer.presentation_data->compound_out_data.parts = {{"a.png", {}}, {"b.png", {}}};
  logic::test::LogCapture log;  // neither part's file exists
  for (const auto& record : b->drawer.presentation_data->compound_out_data.parts)
    b->drawer.parts.emplace_back(record, b->drawer.params);
  struct Step {
    PartsState parts;
    size_t drawers;
    bool boxed;
  };
  const Step steps[] = {{{}, 2, false},
                        {{2, {true, false}}, 2, true},
                        {{1, {true}}, 2, false},
                        {{2, {false, false}}, 2, true},
                        {{2, {true, true}}, 1, false}};
  for (const Step& s : steps) {
    // The list keeps its two drawers until the last step, which cuts it to one. There the state's
    // count of 2 still fits the data but no longer the drawers, and the box is empty.
    b->drawer.parts.resize(s.drawers, b->drawer.parts.front());
    // The params stay: nothing is built again, yet the state is taken every time.
    b->drawer.build_caches(box_params(20.f, 10.f), s.parts, b->source, b->drawer.animation_orig_data);
    EXPECT_EQ(b->drawer.build_count, 0);
    EXPECT_EQ(b->drawer.parts_state, s.parts);
    EXPECT_EQ(b->drawer.box({0.f, 0.f}).width() > 0.f, s.boxed) << s.parts.count << " " << s.drawers;
  }
}

// The scale of 2 multiplies the junction (10, 20) into a shift of (20, 40) but leaves the size of
// the quad alone: at (100, 100) the box starts at (80, 60) and ends 50 x 40 further, at (130,
// 100).
TEST(PresentationDrawer, FrameStripsDrawFromTheirSourceAtTheScaledJunction) {
  logic::ObjDrawingParams params = box_params(50.f, 40.f);
  params.scale = 2.f;
  auto b = build(100, 40, 2, params);
  EXPECT_EQ(b->drawer.image_cache, b->source);
  EXPECT_EQ(b->drawer.image_cache_shift, (logic::Vector2F{20.f, 40.f}));
  EXPECT_EQ(b->drawer.box({100.f, 100.f}), (RectF{80.f, 60.f, 130.f, 100.f}));
}

// Frames of 0 x 0 make a frame count of zero. The build then reports the failed expectation and
// returns before counting itself, so build_count keeps its starting value of -1 and the box is
// empty.
TEST(PresentationDrawer, FramesWithoutSizeLeaveThePresentationUndrawn) {
  test::TableSkin skin;
  gleam::set_common_skin_access(&skin);
  logic::test::LogCapture log;
  auto b = std::make_unique<Built>();
  b->drawer.presentation_data = std::make_shared<logic::PresentationData>();
  b->drawer.build_caches({}, blank(10, 10), std::make_shared<gleam::AnimationRegularData>(gleam::AnimationFrameSize{0, 0}, 1, 1));
  EXPECT_EQ(b->drawer.image_cache, nullptr);
  EXPECT_FALSE(b->drawer.image_cache_shift_inited);
  EXPECT_EQ(b->drawer.build_count, -1);
  EXPECT_EQ(b->drawer.box({1.f, 1.f}), RectF{});
  EXPECT_TRUE(log.has("EXPECT: frames->frame_count() > 0"));
  // The skin is a local of this test, so the global access has to let go of it before it is
  // destroyed.
  gleam::set_common_skin_access(nullptr);
}

// Draws a presentation and asks the hit shape about the same pixels, so that a click meets exactly
// what is visible. The second case shows frame 1 of two, source columns 6 to 11: the opaque column
// 8 is column 2 of that frame and lands at x = 5 + 2 = 7.
TEST(PresentationDrawer, WhatIsDrawnIsWhatIsHit) {
  test::TableSkin skin;
  gleam::set_common_skin_access(&skin);
  struct Case {
    int out_type;
    int columns;  // frames of the source
    int frame;
    float phase;
  };
  // A 12 x 1 source with opaque pixels at columns 2, 5 and 8, drawn at (5, 1) of a 30 x 3 target.
  const Case cases[] = {{logic::presentation_data::out_usual, 1, 0, 0.f},
                        {logic::presentation_data::out_usual, 2, 1, 0.f},
                        {logic::presentation_data::out_cyclic, 1, 0, 0.5f},
                        {logic::presentation_data::out_cyclic, 1, 0, 0.25f}};
  for (const Case& c : cases) {
    auto source = std::make_shared<Gleam::MemoryImage>();
    source->CreateBlank(12, 1);
    for (int x : {2, 5, 8}) source->GetBits()[x] = 0xff00ff00u;
    ObjDrawer drawer;
    auto p = std::make_shared<PresentationDrawer>();
    p->presentation_data = std::make_shared<logic::PresentationData>();
    p->presentation_data->out_type = c.out_type;
    p->presentation_data->play_time = 1.f;
    p->presentation_data->cyclic_out_data.output_size = {6, 1};
    p->build_caches(box_params(12.f / static_cast<float>(c.columns), 1.f), source,
                    std::make_shared<gleam::AnimationRegularData>(gleam::AnimationFrameSize{12, 1}, c.columns, 1));
    p->frame_index = c.frame;
    p->scroll_phase = c.phase;
    // The shape is made from the ObjDrawer and the drawing from p, but both use this one
    // presentation, so they share its frame and scroll phase. These and the position are set
    // before make_shape runs.
    drawer.m_presentation_last = p;
    // The draw position is that of the junction point; adding the shift puts the picture's
    // top-left corner at (5, 1).
    drawer.position = {5.f + p->image_cache_shift.x, 1.f + p->image_cache_shift.y};
    drawer.position_inited = true;
    std::shared_ptr<logic::Shape> shape = drawer.make_shape();

    Gleam::MemoryImage target;
    target.CreateBlank(30, 3);
    target.ClearAll();
    {
      Gleam::Graphics g(&target);
      p->draw(g, drawer.position);
    }
    int drawn = 0;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 30; ++x) {
        const bool opaque = (target.GetBits()[y * 30 + x] >> 24) != 0;
        drawn += opaque;
        // The half pixel asks the shape about the centre of the pixel rather than its corner,
        // which lies on the border between neighbours.
        EXPECT_EQ(opaque, shape->is_point_visible({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}))
            << "type " << c.out_type << " frame " << c.frame << " phase " << c.phase << " at " << x << "," << y;
      }
    // An empty drawing and an empty shape would agree at every pixel, so something must have been
    // drawn.
    EXPECT_GT(drawn, 0) << "type " << c.out_type << " frame " << c.frame;
  }
  gleam::set_common_skin_access(nullptr);
}

// A still and a strip frame of a picture with a soft edge, drawn at each position; what the
// frame shows is read back from wherever it was drawn.
struct PlacedPictures {
  // With the junction at (0, 0) the draw position is the top-left corner of either picture.
  std::unique_ptr<Built> still = build(24, 12, 1, box_params(24.f, 12.f), {0.f, 0.f});
  std::unique_ptr<Built> strip = build(48, 12, 2, box_params(24.f, 12.f), {0.f, 0.f});

  PlacedPictures() {
    for (Built* b : {still.get(), strip.get()}) {
      uint32_t* bits = b->source->GetBits();
      const int w = b->source->Width();
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < w; ++x) {
          // Soft sides of a few columns, so that the filtering of both paths agrees.
          const int inside = std::min(x % 24, 23 - x % 24);
          // Red climbs from 0 at a side through 60, 120 and 180 to 240 at the fourth column
          // inwards, and the column is taken modulo 24, so both frames of the strip look alike. As
          // red is 0 at the sides and on the black ground, its mean column follows the picture
          // smoothly.
          const auto level = static_cast<uint32_t>(std::min(240, 60 * inside));
          bits[x + y * w] = 0xff000000u | level << 16 | (240 - level / 2) << 8 | 0x40u;
        }
      // The pixels were written through a plain pointer, which the image cannot notice by itself.
      b->source->MarkBitsChanged();
    }
  }
  // The pictures are 12 rows high, so the still fills rows 10 to 21 and the strip rows 40 to 51.
  // The device test measures these same rows and has to change with them.
  void draw(Gleam::Graphics& g, float x) const {
    still->drawer.draw(g, {x, 10.f});
    strip->drawer.draw(g, {x, 40.f});
  }
};

constexpr int kFrameWidth = 64;
constexpr int kFrameHeight = 64;

// The red channel's weighted mean column over the rows of one picture: where it stands.
float mean_column(const std::vector<uint32_t>& pixels, int top, int bottom) {
  double sum = 0.0, weight = 0.0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < kFrameWidth; ++x) {
      const double red = (pixels[static_cast<size_t>(y * kFrameWidth + x)] >> 16) & 0xFF;
      sum += red * x;
      weight += red;
    }
  // A picture without red gives -1. Two missing pictures then differ by 0, which fails the
  // expected steps of 0.25 and more instead of passing unnoticed.
  return weight > 0.0 ? static_cast<float>(sum / weight) : -1.f;
}

// A damaged place (not a number, or billions of pixels off) is no pixel: the object is left
// undrawn rather than turned into an integer it has no value for.
TEST(PresentationDrawer, APlaceOffEverySceneIsNotDrawn) {
  const PlacedPictures pictures;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // 3e9 is beyond the largest 32-bit integer, about 2.1e9. The last place, 5000, does fit an
  // integer and simply lies outside the 64 pixel target.
  const logic::Vector2F places[] = {{nan, 10.f}, {10.f, nan}, {3e9f, 10.f}, {10.f, -3e9f}, {inf, -inf}, {5000.f, 10.f}};
  for (const logic::Vector2F& at : places) {
    Gleam::MemoryImage target;
    target.CreateBlank(kFrameWidth, kFrameHeight);
    target.ClearAll();
    Gleam::Graphics g(&target);
    for (Built* b : {pictures.still.get(), pictures.strip.get()}) b->drawer.draw(g, at);
    const uint32_t* bits = target.GetBits();
    EXPECT_TRUE(std::all_of(bits, bits + kFrameWidth * kFrameHeight, [](uint32_t p) { return p == 0; }))
        << at.x << ", " << at.y;
  }
  // A place inside the scene is drawn as ever.
  Gleam::MemoryImage target;
  target.CreateBlank(kFrameWidth, kFrameHeight);
  target.ClearAll();
  Gleam::Graphics g(&target);
  pictures.draw(g, 20.f);
  // Column 24 of row 12 is column 4 of row 2 in the still drawn at (20, 10), where its red has
  // reached the full 240.
  EXPECT_NE(target.GetBits()[12 * kFrameWidth + 24], 0u);
}

// Draws the same two pictures in software at x = 20 and on the device at four places a quarter of
// a pixel apart. The first device frame is compared with the software one by colour, the others
// with the first by position.
TEST(PresentationDrawer, TheDeviceDrawsAsSoftwareDoesAndPlacesPicturesAtFractionsOfAPixel) {
  testing_support::DeviceTestEnvironment environment;
  ASSERT_TRUE(platform::video_available());
  const PlacedPictures pictures;
  // The still is drawn from its image cache and the strip as an animation frame; these checks make
  // sure that both ways of drawing are exercised.
  ASSERT_TRUE(pictures.still->drawer.image_cache);
  ASSERT_TRUE(pictures.strip->drawer.has_frame_animation());

  Gleam::MemoryImage software;
  software.CreateBlank(kFrameWidth, kFrameHeight);
  {
    Gleam::Graphics g(&software);
    g.SetColor(Gleam::Color(0, 0, 0, 255));
    g.FillRect(0, 0, kFrameWidth, kFrameHeight);
    pictures.draw(g, 20.f);
  }
  std::vector<std::vector<uint32_t>> frames;
  {
    testing_support::ThreeDApp app(kFrameWidth, kFrameHeight, "Vantorel41\\PresentationDrawerTest");
    app.CreateMainWindow();
    ASSERT_TRUE(app.Is3DAccelerated()) << app.Device().errorText;
    ASSERT_TRUE(app_3d_enabled());
    Gleam::DDImage* screen = app.Device().GetScreenImage();
    for (float x : {20.f, 20.25f, 20.5f, 20.75f}) {
      // Clears the last round's pictures, which would otherwise show beside the shifted ones and
      // pull the mean column back.
      screen->FillRect(Gleam::Rect(0, 0, kFrameWidth, kFrameHeight), Gleam::Color(0, 0, 0), 0);
      {
        Gleam::Graphics g(screen);
        pictures.draw(g, x);
      }
      ASSERT_TRUE(app.Device().Redraw());
      std::vector<uint32_t> pixels;
      int w = 0, h = 0;
      ASSERT_TRUE(app.Device().d3d->ReadFrame(pixels, w, h));
      ASSERT_EQ(w, kFrameWidth);
      ASSERT_EQ(h, kFrameHeight);
      frames.push_back(pixels);
    }
    platform::clear_messages();
  }
  // The app ended with its block, and 3D drawing must be off again with it.
  EXPECT_FALSE(app_3d_enabled());

  // At whole pixels both paths draw the same picture, to within the device's own rounding.
  const uint32_t* soft = software.GetBits();
  int worst = 0;
  for (size_t i = 0; i < frames[0].size(); ++i) {
    // Blue, green and red are compared; alpha at shift 24 is left out.
    for (int shift : {0, 8, 16}) {
      const int d = std::abs(static_cast<int>((frames[0][i] >> shift) & 0xFF) - static_cast<int>((soft[i] >> shift) & 0xFF));
      worst = std::max(worst, d);
    }
  }
  EXPECT_LE(worst, 4);
  // Between whole pixels the pictures move by the fraction.
  for (size_t k = 1; k < frames.size(); ++k) {
    const float step = 0.25f * static_cast<float>(k);
    // The tolerance of 0.1 is under half a step, so a picture snapped to whole pixels fails: at
    // 20.25 it would have moved by 0 instead of 0.25.
    EXPECT_NEAR(mean_column(frames[k], 10, 22) - mean_column(frames[0], 10, 22), step, 0.1f) << "still " << step;
    EXPECT_NEAR(mean_column(frames[k], 40, 52) - mean_column(frames[0], 40, 52), step, 0.1f) << "strip " << step;
  }
}

}  // namespace
}  // namespace varok::game::gui
