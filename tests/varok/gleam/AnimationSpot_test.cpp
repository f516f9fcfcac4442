/*
 * Exercises a sprite that plays the frames of an image: how time becomes a frame index, how a pass
 * ends, what cloning and the skin carry over, and what is drawn. The fixture registers a strip of
 * ten frames with a test skin and hands the image to the spot; most drawing goes to a blank 64 x
 * 64 picture whose pixels are then compared. A derived fixture installs a triangle rasteriser for
 * the turned, scaled and matrix paths and puts the former one back afterwards. The last test draws
 * on the 3D device and reads the frame back.
 */
#include "src/varok/gleam/AnimationSpot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "framework/graphics/Transform.h"
#include "framework/app/GleamAppBase.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/D3DInterface.h"
#include "platform/Window.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/AnimationData.h"
#include "support/Pictures.h"
#include "support/ScopedEnv.h"
#include "support/ScreenTestApp.h"
#include "support/TempFolder.h"

using varok::gleam::AnimationRegularData;
using varok::gleam::AnimationSpot;
using varok::math::Matrix4;
using varok::math::Point2;

namespace {

constexpr int kFrame = 10;
constexpr int kFrames = 10;

// Ten frames of 10 x 10 side by side, frame f opaque with red 20 x (f + 1).
std::unique_ptr<Gleam::MemoryImage> strip() {
  std::vector<uint32_t> pixels(static_cast<size_t>(kFrame * kFrames * kFrame));
  // Red tells the frame, green the column within it and blue the row. Frame 3 at column 2, row 5
  // holds red 80, green 40 and blue 100, so a wrong frame, a shift or a mirroring each changes the
  // pixels.
  for (int y = 0; y < kFrame; ++y)
    for (int x = 0; x < kFrame * kFrames; ++x)
      pixels[static_cast<size_t>(y * kFrame * kFrames + x)] = 0xFF000000u | static_cast<uint32_t>(x / kFrame + 1) * 20 << 16 |
                                                              static_cast<uint32_t>(x % kFrame * 20) << 8 |
                                                              static_cast<uint32_t>(y * 20);
  return testing_support::MakePicture(kFrame * kFrames, kFrame, pixels);
}

class AnimationSpotTest : public ::testing::Test {
 protected:
  AnimationSpotTest() : image(strip()) {
    // The skin keys frame data by image pointer, and the entry is made first so that it is there
    // when set_image runs.
    skin.animations[image.get()] = std::make_shared<AnimationRegularData>(
        varok::gleam::AnimationFrameSize{kFrame * kFrames, kFrame}, kFrames, 1);
    spot.set_image(image.get());
  }

  // The pixels a draw leaves on a cleared 64 x 64 picture; as_3d takes the matrix paths that a
  // context on the 3D device prefers.
  std::vector<uint32_t> drawn(AnimationSpot& which, bool as_3d = false) {
    Gleam::MemoryImage target;
    target.CreateBlank(64, 64);
    target.ClearAll();
    Gleam::Graphics g(&target);
    g.is3D = as_3d;
    which.draw(g);
    return testing_support::PixelsOf(target);
  }

  // Members are destroyed in reverse order: the spot goes first, then the image it was given as a
  // raw pointer, then the skin that has the same pointer as a key.
  testing_support::TestSkin skin;
  std::unique_ptr<Gleam::MemoryImage> image;
  AnimationSpot spot;
};

TEST_F(AnimationSpotTest, FrameTimesAndCurrentFrames) {
  struct Case {
    float play_time;
    float time;
    int frame_time_ms;
    int frame;
  };
  // The frame time is the play time in milliseconds over the frame count, plus 0.5, truncated: 20
  // / 10 + 0.5 gives 2, and 13 ms then falls in frame 13 / 2 = 6. At the very end 1000 / 100 would
  // be frame 10, so the index is held at 9.
  const Case cases[] = {
      {1.0f, 0.25f, 100, 2}, {1.0f, 1.0f, 100, 9}, {1.0f, 0.0f, 100, 0},
      {0.004f, 0.0f, 100, 0},  // 4 / 10 + 0.5 truncates to 0: the fallback
      {0.02f, 0.013f, 2, 6},
  };
  for (const Case& c : cases) {
    spot.set_play_time(c.play_time);
    spot.set_time(c.time);
    EXPECT_EQ(spot.frame_time_ms(), c.frame_time_ms) << c.play_time;
    EXPECT_EQ(spot.current_frame(), c.frame) << c.play_time << " at " << c.time;
    EXPECT_EQ(spot.source_rect().x, c.frame * kFrame);
  }
  EXPECT_EQ(spot.dimensions(), (varok::math::Dimensions2{kFrame, kFrame})) << "the spot takes the frame box";
}

TEST_F(AnimationSpotTest, TheEndsOfAPass) {
  struct Case {
    int direction;
    bool loop;
    float start;
    int time_ms;
    bool playing;
  };
  // Direction 0 plays forwards and 1 backwards. The step of 0.02 carries 0.99 past the end and
  // 0.01 below zero. Looping sets the time to the exact end or start and drops the overshoot;
  // without looping both directions stop at time 0.
  const Case cases[] = {
      {0, true, 0.99f, 0, true},     // loops to the start
      {0, false, 0.99f, 0, false},   // stops, rewound to frame 0
      {1, true, 0.01f, 1000, true},  // backwards: loops to the end
      {1, false, 0.01f, 0, false},
  };
  for (const Case& c : cases) {
    spot.set_play_time(1.0f);
    spot.set_direction(c.direction);
    spot.set_loop(c.loop);
    spot.play();
    spot.set_time(c.start);
    // Ending or wrapping a pass counts as a change, so update answers true even in the cases that
    // stop.
    EXPECT_TRUE(spot.update(0.02f)) << c.direction << c.loop;
    EXPECT_EQ(static_cast<int>(std::lround(spot.time() * 1000)), c.time_ms) << c.direction << c.loop;
    EXPECT_EQ(spot.is_playing(), c.playing);
    EXPECT_EQ(spot.is_stopped(), !c.playing);
    if (!c.playing) EXPECT_EQ(spot.current_frame(), 0);
  }
}

TEST_F(AnimationSpotTest, OnlyPlayingSpotsAdvanceAndAnUnknownDirectionThrows) {
  spot.set_play_time(1.0f);
  EXPECT_FALSE(spot.update(0.5f)) << "never played";
  spot.play();
  spot.pause();
  EXPECT_FALSE(spot.update(0.5f));
  spot.resume();
  spot.hide();
  // At 100 ms a frame, 0.15 s reaches frame 1 and update reports the change; another 0.01 s stays
  // in frame 1 and gives false.
  EXPECT_TRUE(spot.update(0.15f)) << "a hidden spot still advances";
  EXPECT_EQ(spot.current_frame(), 1);
  EXPECT_FALSE(spot.update(0.01f)) << "the same frame";
  // Setting the direction accepts the value; the exception comes from the update that has to use
  // it.
  spot.set_direction(2);
  EXPECT_THROW(spot.update(0.01f), varok::Exception);
}

TEST_F(AnimationSpotTest, AStoppedSpotShowsFrameZeroOnlyWhenAskedTo) {
  spot.set_play_time(1.0f);
  spot.play();
  // 0.55 s is frame 5, whose red is 120, so the check for red 20 below proves that stop rewound
  // the spot.
  spot.set_time(0.55f);
  spot.stop();
  const std::vector<uint32_t> blank(64 * 64, 0);
  EXPECT_EQ(drawn(spot), blank);
  spot.set_hide_on_stop(false);
  const std::vector<uint32_t> pixels = drawn(spot);
  EXPECT_NEAR(static_cast<int>(pixels[0] >> 16 & 0xFF), 20, 1) << "frame 0";
  // Turning off hide_on_stop does not show a new spot: a spot that has never been played is not in
  // the stopped state.
  AnimationSpot fresh;
  fresh.set_image(image.get());
  fresh.set_hide_on_stop(false);
  EXPECT_EQ(drawn(fresh), blank) << "never played nor stopped";
}

TEST_F(AnimationSpotTest, AlphaFloatPositionAndClones) {
  spot.set_alpha(0.5f);
  // Alpha is kept as a byte: 0.5 * 255 = 127.5 rounds to 128, and reading it back gives 128 / 255,
  // not 0.5. Values above 1 are held at 1.
  EXPECT_EQ(spot.color().alpha, 128);
  EXPECT_FLOAT_EQ(spot.alpha(), 128.0f / 255);
  spot.set_alpha(2);
  EXPECT_EQ(spot.alpha(), 1.0f);
  spot.set_alpha(0.5f);

  spot.set_float_position({10.75f, 3.5f});
  // The whole-number position drops the fraction, while the float position keeps it.
  EXPECT_EQ(spot.position(), (Point2<int>{10, 3}));
  EXPECT_FLOAT_EQ(spot.float_position().x, 10.75f);
  EXPECT_FLOAT_EQ(spot.float_position().y, 3.5f);

  spot.set_play_time(0.5f);
  spot.set_color(Gleam::Color(10, 20, 30, 128));
  spot.set_mirror(true);
  spot.set_loop(true);
  spot.set_additive(true);
  spot.play();
  std::unique_ptr<AnimationSpot> copy(spot.clone());
  // A clone takes the settings: image, play time, loop, additive, alpha and exact position. It
  // does not take the playing state, the mirroring or the tint.
  EXPECT_FALSE(copy->is_playing());
  EXPECT_FALSE(copy->mirror());
  EXPECT_EQ(copy->color(), Gleam::Color(255, 255, 255, 128)) << "the alpha, not the tint";
  EXPECT_TRUE(copy->loop());
  EXPECT_TRUE(copy->is_additive());
  EXPECT_EQ(copy->image(), image.get());
  EXPECT_EQ(copy->frame_time_ms(), 50);
  EXPECT_FLOAT_EQ(copy->float_position().x, 10.75f);

  // The whole-number position is already (10, 3), so a shortcut for an unchanged point would
  // wrongly leave 10.75 in place.
  spot.set_position({10, 3});
  EXPECT_EQ(spot.float_position().x, 10.0f) << "moving to the same point drops the fractions";
}

TEST_F(AnimationSpotTest, DataWithoutFramesKeepsTheFallbackFrameTimeAndDrawsNothing) {
  auto empty = testing_support::MakeFilled(8, 8, 0xFFFFFFFFu);
  skin.animations[empty.get()] = std::make_shared<AnimationRegularData>(varok::gleam::AnimationFrameSize{8, 8}, 0, 0);
  AnimationSpot none;
  none.set_image(empty.get());
  ASSERT_EQ(none.frame_count(), 0);
  none.set_play_time(1.0f);
  // There is no frame count to divide by, so the frame time stays at its fallback of 100 ms.
  // Without a special case 0.3 s would then select frame 3, which does not exist.
  EXPECT_EQ(none.frame_time_ms(), 100);
  none.play();
  none.update(0.3f);
  EXPECT_EQ(none.current_frame(), 0);
  EXPECT_EQ(drawn(none), std::vector<uint32_t>(64 * 64, 0));
}

// Times beyond int milliseconds (2.1e6 seconds) are bounded to a million seconds instead of
// overflowing, and a spot keeps playing through them.
TEST_F(AnimationSpotTest, TimesBeyondIntMillisecondsAreBounded) {
  // 5e5 must pass unchanged, while the larger values meet the bound on either side. NaN needs its
  // own rule, as it fails every comparison and would slip through a plain clamp; it becomes 0.
  const struct {
    float seconds;
    float bounded;
  } cases[] = {{5e5f, 5e5f}, {3e6f, 1e6f}, {1e30f, 1e6f}, {-3e6f, -1e6f}, {std::nanf(""), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    spot.set_play_time(c.seconds);
    EXPECT_FLOAT_EQ(spot.play_time(), c.bounded);
    spot.set_loop(true);
    spot.play();
    spot.set_time(c.seconds);
    EXPECT_FLOAT_EQ(spot.time(), c.bounded);
    // The step has to be bounded as well as the time, and the second one starts from wherever the
    // first left the clock.
    spot.update(1e30f);
    spot.update(1e30f);
    EXPECT_LE(std::abs(spot.time()), 1e6f);
    EXPECT_TRUE(spot.is_playing());
    // This must hold for zero and negative play times too, or drawing would ask for a frame
    // outside the strip.
    EXPECT_GE(spot.current_frame(), 0);
    EXPECT_LT(spot.current_frame(), kFrames);
  }
  skin.images["fx/long"] = image.get();
  // From a skin a play time keeps to a minute, the longest any effect holds what it shows.
  skin.values[{"fx/long", "play_time"}] = "3e6";
  AnimationSpot read;
  read.load_from_skin("fx/long");
  EXPECT_FLOAT_EQ(read.play_time(), 60.0f);
  EXPECT_EQ(read.frame_time_ms(), 60000 / kFrames);
  // NaN, an infinity or no number is clamped as every bounded number of a skin is (a "nan" once
  // ended the program from this required value).
  for (const auto& [text, seconds] : {std::pair{"nan", 0.0f}, std::pair{"inf", 60.0f}, std::pair{"-inf", 0.0f},
                                      std::pair{"abc", 0.0f}}) {
    SCOPED_TRACE(text);
    skin.values[{"fx/long", "play_time"}] = text;
    AnimationSpot damaged;
    EXPECT_NO_THROW(damaged.load_from_skin("fx/long"));
    EXPECT_FLOAT_EQ(damaged.play_time(), seconds);
  }
}

TEST_F(AnimationSpotTest, ReadsItselfFromTheSkinAndNeedsAPlayTime) {
  skin.positions["fx/star"] = {5, 6};
  skin.images["fx/star"] = image.get();
  skin.values[{"fx/star", "play_time"}] = "0.8";
  skin.values[{"fx/star", "loop"}] = "true";
  skin.values[{"fx/star", "additive"}] = "true";
  AnimationSpot read;
  read.load_from_skin("fx/star");
  EXPECT_EQ(read.position(), (Point2<int>{5, 6}));
  // 0.8 s over ten frames is 80 ms.
  EXPECT_EQ(read.frame_time_ms(), 80);
  EXPECT_TRUE(read.loop());
  EXPECT_TRUE(read.is_additive());

  // A missing image is no error: the spot has nothing to play and draws nothing.
  skin.values[{"fx/blank", "play_time"}] = "0.5";
  AnimationSpot blank;
  EXPECT_NO_THROW(blank.load_from_skin("fx/blank"));
  blank.play();
  EXPECT_FALSE(blank.update(0.1f));
  EXPECT_EQ(drawn(blank), std::vector<uint32_t>(64 * 64, 0));

  AnimationSpot missing;
  try {
    missing.load_from_skin("fx/none");
    FAIL() << "no play time";
  } catch (const std::runtime_error& e) {
    // rfind with start 0 matches at the very beginning or not at all, so this is a test for the
    // message's prefix.
    EXPECT_EQ(std::string(e.what()).rfind("Attempt to read incorrect value of parameter 'play_time'", 0), 0u);
  }
}

TEST_F(AnimationSpotTest, TheFrameworkTransformBecomesARowVectorMatrix) {
  Gleam::Transform t;
  t.Scale(2, 3);
  t.Translate(5, 7);
  const Matrix4 m = AnimationSpot::matrix_from_transform(t);
  // Points are row vectors, so the translation sits in the last row. Point (1, 1) goes to (2 * 1 +
  // 5, 3 * 1 + 7) = (7, 10): scaled first, then moved, with the move itself unscaled.
  EXPECT_EQ(m, Matrix4(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 5, 7, 0, 1));
}

// The transformed paths, when they change nothing, draw what the plain blit draws; and
// frame_bounds holds every pixel that a turned frame draws.
// Where two drawings differ: the pixels that one covers and the other not, and the largest
// difference of a colour channel where both cover.
struct Difference {
  int coverage = 0;
  int channel = 0;
};

Difference compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  Difference d;
  for (size_t i = 0; i < a.size(); ++i) {
    // A word of 0 counts as not covered. A pixel found in one drawing alone is counted here and
    // left out of the channel comparison, where its full colour would hide the small differences
    // being measured.
    if ((a[i] == 0) != (b[i] == 0)) {
      ++d.coverage;
      continue;
    }
    for (int shift = 0; shift < 32; shift += 8)
      d.channel = std::max(d.channel, std::abs(static_cast<int>(a[i] >> shift & 0xFF) - static_cast<int>(b[i] >> shift & 0xFF)));
  }
  return d;
}

class AnimationSpotPathTest : public AnimationSpotTest {
 protected:
  // The rasteriser is shared by the whole program, so the former one is saved before installing
  // and restored by the destructor; otherwise later tests would run with this one.
  AnimationSpotPathTest() : previous(Gleam::GetTriangleRasteriser()) {
    Gleam::InstallTriangleRasteriser();
    spot.set_play_time(1.0f);
    spot.set_position({20, 20});
    spot.play();
    // At 100 ms a frame this selects frame 3, whose red of 80 keeps each of its pixels from being
    // black.
    spot.set_time(0.35f);
  }
  ~AnimationSpotPathTest() override { Gleam::SetTriangleRasteriser(previous); }

  Gleam::TriangleRasteriserEntry previous;
};

TEST_F(AnimationSpotPathTest, NeutralTransformedPathsAgreeWithThePlainOne) {
  const std::vector<uint32_t> plain = drawn(spot);
  ASSERT_NE(plain, std::vector<uint32_t>(64 * 64, 0));

  spot.set_angle(2 * static_cast<float>(M_PI));  // the turned path, turning by a whole turn
  {
    const Difference d = compare(drawn(spot), plain);
        EXPECT_EQ(d.coverage, 0) << "angle";
    EXPECT_LE(d.channel, 1) << "angle";
  }
  spot.set_angle(0);
  // The sum rounds to the next float above 1. It no longer equals 1, yet over ten pixels it moves
  // an edge by about a millionth of a pixel.
  spot.set_scale(1.0f + 1e-7f);
  {
    const Difference d = compare(drawn(spot), plain);
        EXPECT_EQ(d.coverage, 0) << "scale";
    EXPECT_LE(d.channel, 1) << "scale";
  }
  spot.set_scale(1);
  spot.set_float_position({20.0001f, 20.0001f});
  {
    const Difference d = compare(drawn(spot), plain);
        EXPECT_EQ(d.coverage, 0) << "fraction";
    EXPECT_LE(d.channel, 1) << "fraction";
  }
  // Setting the position drops the fraction from the step before, so the matrix is the one thing
  // that differs from the plain drawing.
  spot.set_position({20, 20});
  Matrix4 nudge;
  nudge.translate_by({1e-4f, 1e-4f, 0});
  spot.set_transform(nudge);
  {
    const Difference d = compare(drawn(spot), plain);
        EXPECT_EQ(d.coverage, 0) << "matrix";
    EXPECT_LE(d.channel, 1) << "matrix";
  }
}

TEST_F(AnimationSpotPathTest, FrameBoundsHoldEveryDrawnPixelOfATurnedFrame) {
  for (int step = 1; step < 12; ++step) {
    // Angles run from 0.5 to 5.5 radians, most of a full turn. Even steps use scale 1 and the 3D
    // flag, odd ones scale 1.5 without it, and every third step is mirrored.
    spot.set_angle(static_cast<float>(step) * 0.5f);
    spot.set_scale(step % 2 == 0 ? 1.0f : 1.5f);
    spot.set_mirror(step % 3 == 0);
    const varok::math::Rect2<float> bounds = spot.frame_bounds();
    const std::vector<uint32_t> pixels = drawn(spot, step % 2 == 0);
    int count = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        if (pixels[static_cast<size_t>(y * 64 + x)] == 0) continue;
        ++count;
        // Pixel x spans x to x + 1, so it is asked to overlap the bounds, not to lie inside them:
        // with a right edge at 30.2, pixel 30 is allowed.
        EXPECT_TRUE(x + 1 > bounds.left && x < bounds.right && y + 1 > bounds.top && y < bounds.bottom)
            << "step " << step << " pixel " << x << "," << y;
      }
    // The frame has 100 pixels before scaling. This keeps the loop above from passing because
    // nothing was drawn.
    EXPECT_GT(count, 50) << step;
  }
}

// The same on the 3D device: the frame read back from the device. The turned and scaled path
// there draws through the framework transform's matrix.
class ThreeDApp : public Gleam::GleamAppBase {
 public:
  ThreeDApp() {
    RegisterWindowClasses();
    // The window is as large as the test pictures, so the pixels read back can be compared with
    // frame_bounds directly.
    width = 64;
    height = 64;
    registryKey = "Vantorel41\\SpotTest";
  }
  ~ThreeDApp() override {
    DestroyAppWindow(GetMainWindow());
    DestroyAppWindow(GetInvisibleWindow());
  }
  Gleam::DDInterface& Device() { return *GetDisplayDevice(); }
};

TEST_F(AnimationSpotPathTest, FrameBoundsHoldEveryPixelTheDeviceDraws) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The driver variables are set before this first call into the video layer, because SDL reads
  // them when it starts up.
  if (!platform::video_available()) GTEST_SKIP() << "no video driver";
  testing_support::ScopedEnv forced{"VAROK_FORCE_GL", "1"};
  testing_support::TempFolder temp;
  // Settings and data go to the temporary folder, so the outcome does not depend on the user's
  // home and leaves nothing there.
  testing_support::ScopedEnv config{"XDG_CONFIG_HOME", temp / "config"};
  testing_support::ScopedEnv data{"XDG_DATA_HOME", temp / "data"};
  ThreeDApp app;
  app.CreateMainWindow();
  ASSERT_TRUE(app.Is3DAccelerated()) << app.Device().errorText;
  Gleam::DDImage* screen = app.Device().GetScreenImage();
  for (int step = 1; step < 6; ++step) {
    spot.set_angle(static_cast<float>(step) * 0.7f);
    spot.set_scale(step % 2 == 0 ? 1.0f : 1.5f);
    // The last step adds a shear, which bounds worked out from angle and scale alone would not
    // follow. Being last, it does not carry over into other steps.
    if (step == 5) {
      Matrix4 shear;
      shear.set_element(1, 0, 0.5f);
      spot.set_transform(shear);
    }
    // Each step starts from black, or pixels of the previous angle would be counted against the
    // new bounds.
    screen->FillRect(Gleam::Rect(0, 0, 64, 64), Gleam::Color(0, 0, 0), 0);
    {
      Gleam::Graphics g(screen);
      spot.draw(g);
    }
    // The drawing is presented first, then read back; the frame read must already hold this step's
    // picture.
    ASSERT_TRUE(app.Device().Redraw());
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(app.Device().d3d->ReadFrame(pixels, w, h));
    ASSERT_EQ(w, 64);
    const varok::math::Rect2<float> bounds = spot.frame_bounds();
    int count = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Alpha is masked off, so the black background counts as empty whatever its alpha is.
        if ((pixels[static_cast<size_t>(y * w + x)] & 0xFFFFFF) == 0) continue;
        ++count;
        EXPECT_TRUE(x + 1 > bounds.left && x < bounds.right && y + 1 > bounds.top && y < bounds.bottom)
            << "step " << step << " pixel " << x << "," << y;
      }
    EXPECT_GT(count, 50) << step;
  }
}

}  // namespace
