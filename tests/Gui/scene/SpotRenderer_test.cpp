/*
 * Checks the moving, ageing and drawing of star spots, alone and in a timed list. A spot gets its
 * motion and life from update(), and the list holds back each spot until its own clock reaches the
 * spot's start time. Drawing through the list fills a batch, whose packets the tests count to see
 * which stars were drawn. The app objects made in the drawing tests choose between the 3D and the
 * software path, so they are created before anything is drawn.
 */
#include "Gui/scene/SpotRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Gui/scene/DeviceSwitchApp.h"
#include "Gui/scene/SceneTestSupport.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/Window.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/ThreeDApp.h"

namespace varok::game::gui {
namespace {

using StarsApp = test::DeviceSwitchApp;

class SpotRendererTest : public test::PictureSkinTest {
 protected:
  SpotRendererTest() {
    // Four cells of 8 by 6 in one row. Half a cell is therefore 4 by 3, the amounts taken off the
    // position in the physics test.
    star = skin.add("star", 8, 6, 4);
    star->columns = 4;
  }
  std::shared_ptr<Gleam::MemoryImage> star;
};

// The velocity takes the acceleration first, and the position moves with the new velocity; the
// spot sits at the position less half a cell, truncated toward zero.
TEST_F(SpotRendererTest, StarPhysics) {
  struct Case {
    const char* name;
    math::Vector2<float> velocity, acceleration;
    float dt;
    int steps;
    math::Vector2<float> velocity_after, position_after;
  };
  // In "thrown" the x velocity goes 5, 0, -5, -10 over four steps of 0.25 s, so x moves by 1.25,
  // 0, -1.25 and -2.5 to 97.5. Moving with the old velocity first would give 102.5. The spot is
  // then at 93.5, cut to 93.
  const Case cases[] = {
      {"still", {0, 0}, {0, 0}, 0.5f, 2, {0, 0}, {100, 50}},
      {"straight", {10, -4}, {0, 0}, 0.5f, 2, {10, -4}, {110, 46}},
      {"falling", {0, 0}, {0, 20}, 0.5f, 2, {0, 20}, {100, 50 + 5 + 10}},
      {"thrown", {10, 0}, {-20, 40}, 0.25f, 4, {-10, 40}, {97.5f, 75}},
  };
  for (const Case& c : cases) {
    auto spot = make_star(star.get(), {100, 50}, 0.3f, c.velocity, c.acceleration, 2.0f);
    for (int i = 0; i < c.steps; ++i) spot->update(c.dt);
    EXPECT_NEAR(spot->velocity().x, c.velocity_after.x, 1e-4) << c.name;
    EXPECT_NEAR(spot->velocity().y, c.velocity_after.y, 1e-4) << c.name;
    EXPECT_NEAR(spot->position().x, c.position_after.x, 1e-4) << c.name;
    EXPECT_NEAR(spot->position().y, c.position_after.y, 1e-4) << c.name;
    EXPECT_FLOAT_EQ(spot->life_left(), 2.0f - c.dt * static_cast<float>(c.steps)) << c.name;
    EXPECT_EQ(spot->spot().position(), (math::Point2<int>{static_cast<int>(c.position_after.x - 4),
                                                          static_cast<int>(c.position_after.y - 3)}))
        << c.name;
    EXPECT_FLOAT_EQ(spot->spot().angle(), 0.3f);
    EXPECT_TRUE(spot->spot().is_additive());
  }
  auto spot = make_star(star.get(), {0, 0}, 0, {0, 0}, {0, 0}, 1.0f);
  // Less half a cell this is -7.5 and -0.5. Truncation gives -7 and 0, where rounding down would
  // give -8 and -1.
  spot->move_by({-3.5f, 2.5f});
  EXPECT_EQ(spot->spot().position(), (math::Point2<int>{-7, -0})) << "truncated toward zero";
  spot->update(0.5f);
  EXPECT_FALSE(spot->is_finished());
  spot->update(0.5f);
  EXPECT_TRUE(spot->is_finished()) << "a life of 0 left ends the star";
}

// A star that starts at 2 s is left alone until the list's clock gets there; then it gets the
// whole step of that frame.
TEST_F(SpotRendererTest, AStarStartedAtTwoSecondsWaitsForTheClock) {
  StarsApp app(true);
  auto early = make_star(star.get(), {10, 10}, 0, {0, 0}, {0, 0}, 0.5f);
  auto late = make_star(star.get(), {40, 10}, 0, {4, 0}, {0, 0}, 1.0f);
  TimedSpotRenderers list({{0.0f, early}, {2.0f, late}});
  Gleam::MemoryImage target;
  target.CreateBlank(64, 64);
  Gleam::Graphics g(&target);
  // Stars may share a packet, so the items are added up over the packets instead of counting
  // packets.
  auto drawn = [&] {
    list.draw(g);
    size_t items = 0;
    for (const QuadBatch::PacketInfo& p : list.batch().packets()) items += p.items;
    return items;
  };
  EXPECT_EQ(drawn(), 1u);
  list.update(1.0f);
  EXPECT_EQ(drawn(), 0u) << "the early star died, the late one has not started";
  EXPECT_FLOAT_EQ(late->life_left(), 1.0f);
  EXPECT_FLOAT_EQ(late->position().x, 40.0f);
  // The clock goes from 1.0 to 2.5 and passes the start at 2. The late star gets the full 1.5 s,
  // not the 0.5 s since its start, so its life of 1 ends at -0.5 and the list drops it in the same
  // update.
  list.update(1.5f);
  EXPECT_FLOAT_EQ(late->life_left(), -0.5f) << "the whole step once the clock passes its start";
  EXPECT_TRUE(list.empty());
}

TEST_F(SpotRendererTest, ALoopingStarNeverEnds) {
  SpotRenderer::Animation animation;
  animation.end_time = 0.5f;
  animation.play_time = 0.5f;
  animation.loop = true;
  auto spot = std::make_shared<SpotRenderer>(star.get(), SpotRenderer::Motion{}, animation);
  TimedSpotRenderers list({{0.0f, spot}});
  // 100 seconds in all, 200 times the animation's length of 0.5 s.
  for (int i = 0; i < 1000; ++i) list.update(0.1f);
  EXPECT_FALSE(spot->is_finished());
  EXPECT_TRUE(std::isinf(spot->life_left()));
  EXPECT_FALSE(list.empty());
  EXPECT_TRUE(spot->spot().is_playing()) << "its frames go round";
}

// Stars are drawn only through the 3D device: on the software path none is drawn, unless it was
// made to be drawn always.
TEST_F(SpotRendererTest, TheSoftwarePathDrawsNoStar) {
  StarsApp app(false);
  auto spot = make_star(star.get(), {10, 10}, 0, {0, 0}, {0, 0}, 1.0f);
  TimedSpotRenderers list({{0.0f, spot}});
  Gleam::MemoryImage target;
  target.CreateBlank(32, 32);
  Gleam::Graphics g(&target);
  list.draw(g);
  spot->draw(g);
  EXPECT_FALSE(spot->is_drawable());
  EXPECT_TRUE(list.batch().packets().empty());
  for (int i = 0; i < 32 * 32; ++i) ASSERT_EQ(target.GetBits()[i], 0u) << i;

  SpotRenderer::Animation always;
  always.end_time = always.play_time = 1.0f;
  always.draw_always = true;
  auto shown = std::make_shared<SpotRenderer>(star.get(), SpotRenderer::Motion{{10, 10}, 0, {}, {}}, always);
  EXPECT_TRUE(shown->is_drawable());
  shown->draw(g);
  // The cell centred on {10, 10} covers x from 6 to 13 and y from 7 to 12, so this pixel lies
  // inside the star.
  EXPECT_NE(target.GetBits()[10 * 32 + 10], 0u);
}

// Through the 3D device the same stars show: the list's batch reaches the screen.
TEST_F(SpotRendererTest, TheDeviceDrawsTheStars) {
  // The variables must be set before the window is made, as SDL chooses its drivers when it starts
  // up. The offscreen driver needs no display, and the temporary folders keep the app's settings
  // out of the user's own.
  testing_support::ScopedEnv video{"SDL_VIDEODRIVER", "offscreen"};
  testing_support::ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
  testing_support::ScopedEnv forced{"VAROK_FORCE_GL", "1"};
  testing_support::TempFolder temp;
  testing_support::ScopedEnv config{"XDG_CONFIG_HOME", temp / "config"};
  testing_support::ScopedEnv data{"XDG_DATA_HOME", temp / "data"};
  ASSERT_TRUE(platform::video_available());
  auto glow = skin.add("glow", 8, 8, 1, 0xFF40C0FFu);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  {
    testing_support::ThreeDApp app(64, 64, "Vantorel41\\SpotRendererTest");
    app.CreateMainWindow();
    ASSERT_TRUE(app.Is3DAccelerated()) << app.Device().errorText;
    StarsApp access(app.Is3DAccelerated());
    TimedSpotRenderers list({{0.0f, make_star(glow.get(), {16, 16}, 0, {}, {}, 1.0f)},
                             {0.0f, make_star(glow.get(), {40, 40}, 0, {}, {}, 1.0f)}});
    Gleam::Graphics g(app.Device().GetScreenImage());
    // The stars are additive: over black the sum is the star's own colour, which the pixel checks
    // below rely on.
    g.SetColor(Gleam::Color(0, 0, 0));
    g.FillRect(0, 0, 64, 64);
    list.draw(g);
    // The frame is read back while the app and its device still exist; the checks after the block
    // use the copy in pixels.
    ASSERT_TRUE(app.Device().Redraw());
    ASSERT_TRUE(app.Device().d3d->ReadFrame(pixels, w, h));
    platform::clear_messages();
  }
  ASSERT_EQ(w, 64);
  ASSERT_EQ(h, 64);
  for (const math::Point2<int> centre : {math::Point2<int>{16, 16}, math::Point2<int>{40, 40}}) {
    const uint32_t p = pixels[static_cast<size_t>(centre.y * 64 + centre.x)] & 0xFFFFFFu;
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0xC0, 8) << centre.x;
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xFF, 8) << centre.x;
  }
  EXPECT_EQ(pixels[2 * 64 + 2] & 0xFFFFFFu, 0u) << "nothing outside the stars";
}

}  // namespace
}  // namespace varok::game::gui
