/*
 * Checks the moving star sprites and the timed list that runs them. A star's update() moves it and
 * uses up its life; the list holds each star back until its start time, passes the steps on and
 * gathers the drawable ones into a batch. The tests step the time by hand and read back positions,
 * remaining life, batch packets or pixels. Drawing also depends on the globally registered
 * application, so tests that draw create a StarsApp before their stars.
 */
#include "Gui/SpotRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Gui/GameAppAccess.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "SceneTestSupport.h"

namespace varok::game::gui {
namespace {

// Whether the application draws through the 3D device, as the test says.
class StarsApp : public GameAppAccess {
 public:
  // Registration is global and is cleared to null on destruction, so only one of these may live at
  // a time.
  explicit StarsApp(bool three_d) : with_3d(three_d) { set_game_app_access(this); }
  ~StarsApp() override { set_game_app_access(nullptr); }
  void play_music_playlist(const std::string&, bool) override {}
  void set_update_sleep(bool) override {}
  float update_step_seconds() const override { return 0.01f; }
  bool app_3d_enabled() const override { return with_3d; }
  logic::GamePacketSender* game_packet_sender() override { return nullptr; }
  bool with_3d;
};

class SpotRendererTest : public test::PictureSkinTest {
 protected:
  SpotRendererTest() {
    // A cell is 8 by 6, which is where the offsets of 4 and 3 in the position checks come from.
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
  // For "falling", the speed is 10 after the first half second and 20 after the second, so y goes
  // 50, 55, 65. For "thrown", the x speeds are 5, 0, -5 and -10; their sum of -10 times 0.25 moves
  // x from 100 to 97.5.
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
    // The cast drops the fraction: "thrown" ends at x 97.5, and 97.5 - 4 = 93.5 gives 93.
    EXPECT_EQ(spot->spot().position(), (math::Point2<int>{static_cast<int>(c.position_after.x - 4),
                                                          static_cast<int>(c.position_after.y - 3)}))
        << c.name;
    EXPECT_FLOAT_EQ(spot->spot().angle(), 0.3f);
    EXPECT_TRUE(spot->spot().is_additive());
  }
  auto spot = make_star(star.get(), {0, 0}, 0, {0, 0}, {0, 0}, 1.0f);
  // Less half a cell, the corner is at -7.5 and -0.5. Truncation gives -7 and 0, where rounding
  // down would give -8 and -1.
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
  // Draws the list and counts the items over all packets of its batch, since the stars may be
  // spread over several.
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
  // The clock goes from 1.0 to 2.5, past the start at 2. The late star is charged the full 1.5 s,
  // not just the 0.5 s since its start, so its life of 1 ends at -0.5 and the list is empty.
  list.update(1.5f);
  EXPECT_FLOAT_EQ(late->life_left(), -0.5f) << "the whole step once the clock passes its start";
  EXPECT_TRUE(list.empty());
}

// A loop has an infinite life, and subtracting steps from infinity changes nothing: 1000 steps of
// 0.1 s come to 100 s against an end time of 0.5 s.
TEST_F(SpotRendererTest, ALoopingStarNeverEnds) {
  SpotRenderer::Animation animation;
  animation.end_time = 0.5f;
  animation.play_time = 0.5f;
  animation.loop = true;
  auto spot = std::make_shared<SpotRenderer>(star.get(), SpotRenderer::Motion{}, animation);
  TimedSpotRenderers list({{0.0f, spot}});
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
  // Both ways to the screen are tried, through the list's batch and through the star's own draw(),
  // and neither may leave a trace.
  list.draw(g);
  spot->draw(g);
  EXPECT_FALSE(spot->is_drawable());
  EXPECT_TRUE(list.batch().packets().empty());
  for (int i = 0; i < 32 * 32; ++i) ASSERT_EQ(target.GetBits()[i], 0u) << i;

  SpotRenderer::Animation always;
  always.end_time = always.play_time = 1.0f;
  // Set on the animation, this lifts the 3D condition for the one star; the application still
  // reports no 3D here.
  always.draw_always = true;
  auto shown = std::make_shared<SpotRenderer>(star.get(), SpotRenderer::Motion{{10, 10}, 0, {}, {}}, always);
  EXPECT_TRUE(shown->is_drawable());
  shown->draw(g);
  // The pixel at column 10, row 10 is the star's centre: its cell covers columns 6 to 13 and rows
  // 7 to 12.
  EXPECT_NE(target.GetBits()[10 * 32 + 10], 0u);
}

}  // namespace
}  // namespace varok::game::gui
