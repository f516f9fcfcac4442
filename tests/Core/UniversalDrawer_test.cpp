/*
 * Checks UniversalDrawer, which shows a still image, a frame animation made from an image or a
 * placed a3d animation through the same calls. A name is looked up as an image first and goes to
 * the a3d loader if there is none; set_animation_params then turns a loaded image into a frame
 * animation, and restart, update and stop drive the playing. The fixture serves pictures from a
 * test skin and puts fakes in the static a3d hooks. Drawing is compared pixel by pixel with the
 * same picture drawn directly, or with a stored golden.
 */
#include "Core/UniversalDrawer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/ImagesCache.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/raster16/SpanWalkers16.h"
#include "logic/LogCapture.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "support/DataFolder.h"
#include "support/PngFile.h"
#include "support/Pictures.h"
#include "support/ScreenTestApp.h"

namespace varok::game::lib {
namespace {

using logic::test::LogCapture;
using testing_support::MakeFilled;
using testing_support::PixelsOf;

// Opaque, and different from the pure red, green and blue used below, so that a drawn pixel of
// those colours stands out.
constexpr uint32_t kGround = 0xFF102030;

// Stands for the a3d library's placed animation: one second long, drawn as a 2 x 2 square.
class FakePlaced : public PlacedAnimation {
 public:
  void set_position(math::Vector2<float> position) override { m_position = position; }
  // The time is not held at the duration. A test relies on this to run past the end and see the
  // playing stop.
  void advance(float seconds) override { m_time += seconds; }
  float time() const override { return m_time; }
  void set_time(float seconds) override { m_time = seconds; }
  float duration() const override { return 1; }
  void render(Gleam::Graphics& g) override {
    g.SetColor(Gleam::Color(0, 255, 0));
    // The casts drop fractions, so a test that compares pixels has to place the fake on whole
    // coordinates.
    g.FillRect(static_cast<int>(m_position.x), static_cast<int>(m_position.y), 2, 2);
  }
  math::Vector2<float> m_position;
  float m_time = 0;
};

// Two frames of 4 x 4 side by side, red then blue.
std::shared_ptr<Gleam::MemoryImage> two_frames() {
  std::vector<uint32_t> pixels(32);
  // Row by row, 8 pixels to a row: columns 0 to 3 are the first frame, columns 4 to 7 the second.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) pixels[static_cast<size_t>(y * 8 + x)] = x < 4 ? 0xFFFF0000 : 0xFF0000FF;
  return std::shared_ptr<Gleam::MemoryImage>(testing_support::MakePicture(8, 4, pixels));
}

// Keeps its own references to both pictures, because the skin finds animation data by a picture's
// address, which must stay valid for the whole test.
class UniversalDrawerTest : public testing::Test {
 protected:
  UniversalDrawerTest() {
    // Fractional positions are drawn by the triangle rasteriser.
    Gleam::InstallSoftwareTriangles();
    still = testing_support::Sprite(6);
    strip = two_frames();
    skin.files["pics/still"] = still;
    skin.files["pics/strip"] = strip;
    // The size is that of the whole 8 x 4 sheet; 2 columns and 1 row cut it into frames of 4 x 4.
    skin.animations[strip.get()] =
        std::make_shared<gleam::AnimationRegularData>(gleam::AnimationFrameSize{8, 4}, 2, 1);
    // Knows a single name and answers null for others, which is how a test gets a name that is
    // neither image nor animation.
    ImagesCache::set_animation_loader([](const std::string& path, int) {
      static int token = 0;
      if (path != "fx/glow.a3d") return std::shared_ptr<gleam::a3d::Animation>();
      // The aliasing constructor makes a counted pointer that is not null but points at the token,
      // not at a real animation. The fake maker below ignores what it is given.
      return std::shared_ptr<gleam::a3d::Animation>(std::make_shared<int>(0),
                                                    reinterpret_cast<gleam::a3d::Animation*>(&token));
    });
    UniversalDrawer::set_placed_animation_maker(
        [](std::shared_ptr<gleam::a3d::Animation>) -> std::unique_ptr<PlacedAnimation> {
          return std::make_unique<FakePlaced>();
        });
  }
  ~UniversalDrawerTest() override {
    // The hooks are static and outlive the fixture, so the library's loader is put back here and
    // the maker is cleared, or later tests would get the fakes.
    ImagesCache::set_animation_loader(&gleam::a3d::load_animation);
    UniversalDrawer::set_placed_animation_maker(nullptr);
    Gleam::SetTriangleRasteriser(nullptr);
  }

  // The still at (0.5, 1), then the strip at each (x, 2) after its time.
  void draw_still_and_strips(Gleam::Graphics& g, std::initializer_list<std::pair<float, float>> strips) {
    UniversalDrawer picture;
    // A failed ASSERT_TRUE leaves this helper alone; the calling test goes on and would then fail
    // on its picture.
    ASSERT_TRUE(picture.load("pics/still", nullptr));
    picture.set_position({0.5f, 1});
    picture.draw(g);
    for (const auto& [x, time] : strips) {
      UniversalDrawer frames;
      ASSERT_TRUE(frames.load("pics/strip", nullptr));
      // One second over two frames gives each half a second, so a time of 0.1 shows red and 0.7
      // shows blue.
      frames.set_animation_params({1, 0, false});
      frames.set_position({x, 2});
      frames.restart();
      frames.update(time);
      frames.draw(g);
    }
  }

  // Draws on a new canvas each time, so nothing is left from an earlier call. The pixel at x, y is
  // found at y * 24 + x in the result.
  std::vector<uint32_t> drawn(UniversalDrawer& drawer) {
    auto canvas = MakeFilled(24, 16, kGround);
    Gleam::Graphics g(canvas.get());
    drawer.draw(g);
    return PixelsOf(*canvas);
  }

  testing_support::TestSkin skin;
  std::shared_ptr<Gleam::MemoryImage> still;
  std::shared_ptr<Gleam::MemoryImage> strip;
};

TEST_F(UniversalDrawerTest, AStillIsDrawnOnWholePixelsOrSubpixel) {
  UniversalDrawer drawer;
  ASSERT_TRUE(drawer.load("pics/still", nullptr));
  EXPECT_EQ(drawer.image(), still);
  struct Case {
    math::Vector2<float> at;
    bool whole;
  };
  // Both coordinates must be whole for the plain drawing: 7, 4.5 already takes the subpixel path.
  // At -1 the picture is cut by the left edge.
  for (const Case& c : {Case{{3, 2}, true}, Case{{-1, 5}, true}, Case{{3.5f, 2.25f}, false}, Case{{7, 4.5f}, false}}) {
    drawer.set_position(c.at);
    auto reference = MakeFilled(24, 16, kGround);
    Gleam::Graphics r(reference.get());
    if (c.whole)
      r.DrawImage(still.get(), static_cast<int>(c.at.x), static_cast<int>(c.at.y));
    else
      r.DrawImageSubpixel(still.get(), c.at.x, c.at.y);
    EXPECT_EQ(drawn(drawer), PixelsOf(*reference)) << c.at.x << ", " << c.at.y;
    // Guards the comparison above, which would also hold if both canvases had stayed empty.
    EXPECT_NE(PixelsOf(*reference), PixelsOf(*MakeFilled(24, 16, kGround)));
  }
  // A still plays while it is shown.
  EXPECT_TRUE(drawer.is_playing());
  EXPECT_EQ(drawer.time(), 0);
  EXPECT_EQ(drawer.play_time_total(), 0);
  EXPECT_EQ(drawer.animation_data(), nullptr);
  // Stopping a still hides it, so the canvas keeps its ground colour until restart shows it again.
  drawer.stop();
  EXPECT_FALSE(drawer.is_playing());
  EXPECT_EQ(drawn(drawer), PixelsOf(*MakeFilled(24, 16, kGround)));
  drawer.restart();
  EXPECT_TRUE(drawer.is_playing());
}

TEST_F(UniversalDrawerTest, AnImageBecomesAFrameAnimation) {
  ImagesCache cache;
  UniversalDrawer::preload(cache, "pics/strip");
  EXPECT_TRUE(cache.has_image("pics/strip"));
  UniversalDrawer drawer;
  LogCapture log;
  // Called before any load, there is no image to make frames from, and the call is reported.
  drawer.set_animation_params({1.5f, 0, false});
  EXPECT_TRUE(log.has("EXPECT: m_image"));
  ASSERT_TRUE(drawer.load("pics/strip", &cache));
  drawer.set_position({2.5f, 3});
  struct Case {
    UniversalDrawer::AnimationParams params;
    float play_time;
    bool rows_reported;
  };
  // Play time 0 (or less) keeps the frame data's own, which sets none.
  gleam::AnimationSpot own;
  // A spot set up directly on the same picture supplies the expected default play time, so the
  // test need not name a number.
  own.set_image(strip.get());
  // The last row covers two things: -2 is treated like 0, and a row count other than 0 is
  // reported.
  for (const Case& c : {Case{{1.5f, 0, true}, 1.5f, false}, Case{{0, 0, false}, own.play_time(), false},
                        Case{{-2, 3, false}, own.play_time(), true}}) {
    LogCapture params_log;
    drawer.set_animation_params(c.params);
    ASSERT_NE(drawer.frame_animation(), nullptr);
    EXPECT_EQ(drawer.play_time_total(), c.play_time);
    EXPECT_EQ(drawer.frame_animation()->loop(), c.params.loop);
    // The position was set once before the loop, and each call must carry it over to the frame
    // animation.
    EXPECT_EQ(drawer.frame_animation()->float_position(), (math::Vector2<float>{2.5f, 3}));
    EXPECT_EQ(drawer.animation_data(), drawer.frame_animation()->animation_data());
    EXPECT_EQ(params_log.has("EXPECT: TODO anim_data->set_num_rows"), c.rows_reported);
  }
  drawer.set_animation_params({1, 0, false});
  drawer.restart();
  EXPECT_TRUE(drawer.is_playing());
  drawer.update(0.6f);
  EXPECT_FLOAT_EQ(drawer.time(), 0.6f);
  // With half a second to a frame, 0.6 lies in the second one, index 1.
  EXPECT_EQ(drawer.frame_animation()->current_frame(), 1);
  drawer.stop();
  EXPECT_FALSE(drawer.is_playing());
  EXPECT_EQ(drawer.time(), 0);
  drawer.update(0.6f);
  EXPECT_EQ(drawer.time(), 0) << "hidden: not updated";
}

// Loading another name replaces the image, while the frame animation made from the first one
// plays on: it holds that picture, which nothing else may hold any more.
TEST_F(UniversalDrawerTest, AFrameAnimationKeepsItsPictureThroughAnotherLoad) {
  UniversalDrawer drawer;
  {
    std::shared_ptr<Gleam::MemoryImage> own = two_frames();
    skin.files["pics/own"] = own;
    skin.animations[own.get()] = std::make_shared<gleam::AnimationRegularData>(gleam::AnimationFrameSize{8, 4}, 2, 1);
    ASSERT_TRUE(drawer.load("pics/own", nullptr));
    // Together with the end of this block, this drops the test's and the skin's references, so the
    // drawer alone keeps the picture alive.
    skin.files.erase("pics/own");
  }
  drawer.set_animation_params({1, 0, false});
  drawer.set_position({2, 3});
  drawer.restart();
  ASSERT_TRUE(drawer.load("pics/still", nullptr));
  EXPECT_EQ(drawer.image(), still);
  const std::vector<uint32_t> pixels = drawn(drawer);
  // At 2, 3 the frame covers x 2 to 5 and y 3 to 6, so the pixel at 3, 4 lies inside it and is red
  // in the first frame.
  EXPECT_EQ(pixels[static_cast<size_t>(4 * 24 + 3)], 0xFFFF0000u);
  drawer.update(0.6f);
  // After 0.6 of one second the second frame is due, and its blue must still come from the first
  // picture.
  EXPECT_EQ(drawn(drawer)[static_cast<size_t>(4 * 24 + 3)], 0xFF0000FFu);
}

TEST_F(UniversalDrawerTest, AnA3dAnimationWhenNoImageHasTheName) {
  ImagesCache cache;
  UniversalDrawer drawer;
  drawer.set_position({4, 5});
  ASSERT_TRUE(drawer.load("fx/glow.a3d", &cache));
  auto* placed = dynamic_cast<FakePlaced*>(drawer.placed_animation());
  ASSERT_NE(placed, nullptr);
  // The position was set before there was anything to place, so load has to hand it on.
  EXPECT_EQ(placed->m_position, (math::Vector2<float>{4, 5}));
  LogCapture log;
  drawer.set_animation_params({1, 0, true});
  EXPECT_TRUE(log.has("EXPECT: TODO: UniversalDrawer::set_animation_params for a3d "));
  EXPECT_EQ(drawer.frame_animation(), nullptr);
  EXPECT_EQ(drawer.play_time_total(), 1);
  drawer.update(0.75f);
  EXPECT_EQ(drawer.time(), 0.75f);
  EXPECT_TRUE(drawer.is_playing());
  // The time is now 0.75 + 0.5 = 1.25, beyond the fake's duration of 1.
  drawer.update(0.5f);
  EXPECT_FALSE(drawer.is_playing()) << "past its duration";
  drawer.stop();
  EXPECT_EQ(drawer.time(), 0);
  // The time is back at 0 and within the duration, so being hidden is the one reason left for not
  // playing.
  EXPECT_FALSE(drawer.is_playing()) << "hidden";
  // Shows the animation again after the stop, since the drawing below expects its square.
  drawer.restart();

  // An image loaded after it: both held, load false, both drawn, the image first.
  EXPECT_FALSE(drawer.load("pics/still", nullptr));
  // False from load does not mean here that nothing was loaded: the image is now held beside the
  // animation placed earlier.
  EXPECT_EQ(drawer.placed_animation(), placed);
  drawer.set_position({4, 5});
  auto reference = MakeFilled(24, 16, kGround);
  Gleam::Graphics r(reference.get());
  // The order matters, as the green square covers part of the image at the same place.
  r.DrawImage(still.get(), 4, 5);
  r.SetColor(Gleam::Color(0, 255, 0));
  r.FillRect(4, 5, 2, 2);
  EXPECT_EQ(drawn(drawer), PixelsOf(*reference)) << "the animation over the image";
}

TEST_F(UniversalDrawerTest, ANameOfNeitherKindLeavesTheDrawerEmpty) {
  ImagesCache cache;
  // The cast gives both entries one type, which the braced list needs; a bare nullptr would not
  // compile here.
  for (ImagesCache* through : {&cache, static_cast<ImagesCache*>(nullptr)}) {
    UniversalDrawer drawer;
    EXPECT_FALSE(drawer.load("pics/nothing", through));
    EXPECT_EQ(drawer.image(), nullptr);
    EXPECT_EQ(drawer.placed_animation(), nullptr);
    EXPECT_EQ(drawn(drawer), PixelsOf(*MakeFilled(24, 16, kGround)));
  }
  // Without a maker of its own the drawer places the a3d library's animation.
  UniversalDrawer::set_placed_animation_maker(nullptr);
  UniversalDrawer drawer;
  EXPECT_TRUE(drawer.load("fx/glow.a3d", &cache));
  EXPECT_NE(drawer.placed_animation(), nullptr);
  // A failed cast proves that the animation does not come from the fixture's fake.
  EXPECT_EQ(dynamic_cast<FakePlaced*>(drawer.placed_animation()), nullptr);
}

// A still, and a frame strip at two chosen times, side by side.
TEST_F(UniversalDrawerTest, StillAndFramesMatchTheirGolden) {
  auto canvas = MakeFilled(24, 8, 0xFF000000);
  Gleam::Graphics g(canvas.get());
  // The strips show one frame each, red at 0.1 and blue at 0.7. The second stands at a fractional
  // x, so the subpixel drawing is part of the golden too.
  draw_still_and_strips(g, {{9.0f, 0.1f}, {15.25f, 0.7f}});
  testing_support::ExpectMatchesGoldenAt(*canvas, "Core/universal_drawer.png");
}

// The demo's four-frame a3d animation beside a still and a frame strip, drawn by the a3d
// library's placed animation from its file.
TEST_F(UniversalDrawerTest, StillStripAndA3dMatchTheirGolden) {
  // Replaces the fixture's fakes with the real loader and the drawer's own placing. The fixture's
  // destructor sets the same values, so nothing needs undoing here.
  ImagesCache::set_animation_loader(&gleam::a3d::load_animation);
  UniversalDrawer::set_placed_animation_maker(nullptr);
  const std::string anim = testing_support::RepositoryData() + "/anim/";
  for (int n = 0; n < 4; ++n) {
    const std::string name = "frame" + std::to_string(n);
    const testing_support::PngPicture png = testing_support::ReadPng(anim + name + ".png");
    // The frames are stored in the skin under their paths without ".png", before the animation
    // file is loaded.
    skin.files[anim + name] = testing_support::MakePicture(png.width, png.height, png.pixels);
  }
  auto canvas = MakeFilled(80, 56, 0xFF000000);
  Gleam::Graphics g(canvas.get());
  draw_still_and_strips(g, {{9.0f, 0.7f}});
  UniversalDrawer a3d;
  ASSERT_TRUE(a3d.load(anim + "sequence.a3d", nullptr));
  EXPECT_EQ(dynamic_cast<FakePlaced*>(a3d.placed_animation()), nullptr);
  EXPECT_FLOAT_EQ(a3d.play_time_total(), 1);
  a3d.set_position({52, 28});
  // No restart is needed: a loaded a3d animation is already shown, and 0.6 of its one second
  // leaves it playing.
  a3d.update(0.6f);
  EXPECT_TRUE(a3d.is_playing());
  a3d.draw(g);
  testing_support::ExpectMatchesGoldenAt(*canvas, "Core/universal_drawer_a3d.png");

  // A still loaded after it: both held, load false, the still drawn first.
  EXPECT_FALSE(a3d.load("pics/still", nullptr));
  // A new canvas, because the first one already carries the other still and the strip.
  auto both = MakeFilled(80, 56, 0xFF000000);
  Gleam::Graphics b(both.get());
  a3d.draw(b);
  auto reference = MakeFilled(80, 56, 0xFF000000);
  Gleam::Graphics r(reference.get());
  r.DrawImage(still.get(), 52, 28);
  // Builds the expected picture with the library alone, from the same file, place and time. The
  // drawer must have kept its 0.6 seconds through the loading of the still.
  gleam::a3d::AnimationRender sequence(gleam::a3d::load_animation(anim + "sequence.a3d", 1));
  sequence.set_position(52, 28);
  sequence.set_time(0.6f);
  sequence.render(r);
  EXPECT_EQ(PixelsOf(*both), PixelsOf(*reference));
}

}  // namespace
}  // namespace varok::game::lib
