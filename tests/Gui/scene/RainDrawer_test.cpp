/*
 * Drives a rain drawer with fixed time steps and checks its drops, landing points and darkening
 * against numbers worked out by hand. The drawer shares one presentation data object with the
 * test, so a rate changed after construction takes effect at the next update. Outside the landing
 * weight test the mask is a single opaque pixel, which pins the landing point to the position
 * passed in. Equal ends of an interval pin a random value in the same way.
 */
#include "Gui/scene/RainDrawer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Gui/scene/SceneTestSupport.h"
#include "framework/graphics/Graphics.h"
#include "logic/LogCapture.h"
#include "platform/Random.h"

namespace varok::game::gui {
namespace {

class RainDrawerTest : public test::PictureSkinTest {
 protected:
  // The data member has a default initializer, so it exists before this body runs although it is
  // declared last. Pictures are stored under "objects/" because the tests pass "objects" as the
  // folder, while the rain data names just "drop" and "splash".
  RainDrawerTest() {
    skin.add("objects/drop", 4, 10);
    skin.add("objects/splash", 8, 8, 3);
    data->out_type = logic::presentation_data::out_rain;
    auto& rain = data->rain_data;
    rain.drop_image_path = "drop";
    rain.drop_landing_image_path = "splash";
    rain.speed_interval = {100.f, 100.f};
    rain.angle_interval = {1.2f, 1.4f};
    rain.num_per_sec = 2.5f;
    rain.drop_landing_animation_time = 0.3f;
    rain.drop_landing_animation_center = {4, 6};
    // Angles between 1.2 and 1.4 are drawn at random, so a fixed seed makes each run repeat the
    // same drops.
    platform::srand(3);
  }
  // A w x 1 mask with the alphas.
  static std::shared_ptr<Gleam::MemoryImage> mask(std::initializer_list<uint32_t> alphas) {
    auto image = std::make_shared<Gleam::MemoryImage>();
    image->CreateBlank(static_cast<int>(alphas.size()), 1);
    uint32_t* bits = image->GetBits();
    // The alpha goes into the top byte over white: 85 becomes 0x55ffffff.
    for (uint32_t a : alphas) *bits++ = (a << 24) | 0xffffffu;
    return image;
  }
  std::shared_ptr<logic::PresentationData> data = std::make_shared<logic::PresentationData>();
};

TEST_F(RainDrawerTest, LandingWeightsFollowTheAlphas) {
  // Keys are running sums of the alphas: 255, then 255 + 85 = 340. The pixel with alpha 0 adds no
  // entry, since it could never be chosen.
  RainDrawer rain(mask({255, 0, 85}), {10.7f, 20.2f}, data, "objects");
  ASSERT_EQ(rain.landing_points().size(), 2u);
  EXPECT_EQ(rain.landing_points().begin()->first, 255u);
  EXPECT_EQ(rain.landing_points().rbegin()->first, 340u);
  EXPECT_EQ(rain.landing_point_of(0), (math::Point2<int>{10, 20}));
  EXPECT_EQ(rain.landing_point_of(254), (math::Point2<int>{10, 20}));
  // A value picks the first key above it, so 254 still gives pixel 0 while 255 moves on to pixel
  // 2, at x = 10 + 2. The fractions of the position 10.7, 20.2 are cut off.
  EXPECT_EQ(rain.landing_point_of(255), (math::Point2<int>{12, 20}));
}

// 2.5 drops a second in steps of 0.1 s: one drop every fourth update, the fraction carried over.
TEST_F(RainDrawerTest, SpawnRateCarriesTheFraction) {
  data->rain_data.speed_interval = {0.f, 0.f};  // no drop lands while counted
  RainDrawer rain(mask({255}), {0.f, 100.f}, data, "objects");
  std::string spawned;
  size_t before = 0;
  for (int i = 0; i < 16; ++i) {
    rain.update(0.1f);
    // A longer list stands for a spawn, which holds as long as no drop leaves it during the count.
    spawned += rain.drops().size() > before ? '1' : '0';
    before = rain.drops().size();
  }
  EXPECT_EQ(spawned, "0001000100010001");
}

TEST_F(RainDrawerTest, ZeroRainingIntervalRainsForever) {
  RainDrawer rain(mask({255}), {0.f, 100.f}, data, "objects");
  for (int i = 0; i < 1000; ++i) rain.update(1.f);
  EXPECT_TRUE(rain.raining());
  // The timer is infinite, so subtracting 1000 seconds in large steps cannot bring it to a switch.
  EXPECT_TRUE(std::isinf(rain.switch_timer()));
}

TEST_F(RainDrawerTest, StraightDropStartsAboveTheScreenAndIsDrawnUnturned) {
  const float half_pi = std::numbers::pi_v<float> / 2;
  // Angles are measured from the horizontal, so pi / 2 falls straight down. With speed 0 the drop
  // stays at its start while it is inspected.
  data->rain_data.angle_interval = {half_pi, half_pi};
  data->rain_data.speed_interval = {0.f, 0.f};
  RainDrawer rain(mask({255}), {30.f, 100.f}, data, "objects");
  // 0.4 s at 2.5 drops a second makes exactly one drop.
  rain.update(0.4f);
  ASSERT_EQ(rain.drops().size(), 1u);
  const RainDrawer::Drop& drop = *rain.drops().front();
  EXPECT_NEAR(drop.start.x, 30.f, 1e-3f);
  // The start lies 10 pixels above the top edge, the height of the drop picture, so the drop is
  // not seen popping up. The fall length is 100, not the 110 between the start and the landing
  // height.
  EXPECT_NEAR(drop.start.y, -10.f, 1e-3f);
  EXPECT_NEAR(drop.fall_length, 100.f, 1e-3f);
  Gleam::MemoryImage target;
  target.CreateBlank(64, 64);
  Gleam::Graphics g(&target);
  rain.draw(g);
  ASSERT_EQ(rain.batch().packets().size(), 1u);
  EXPECT_NEAR(drop.angle - 1.5707964f, 0.f, 1e-6f);
}

// A level fall would divide its length by zero: it is reported and the drop lands at once.
TEST_F(RainDrawerTest, LevelDropLandsAtOnce) {
  // The capture has to exist before the update that makes the drop, because the message is logged
  // there.
  logic::test::LogCapture log;
  data->rain_data.angle_interval = {0.f, 0.f};
  data->rain_data.num_per_sec = 10;
  RainDrawer rain(mask({255}), {30.f, 100.f}, data, "objects");
  rain.update(0.1f);
  ASSERT_EQ(rain.drops().size(), 1u);
  const RainDrawer::Drop& drop = *rain.drops().front();
  EXPECT_EQ(drop.state, RainDrawer::Drop::landing);
  EXPECT_TRUE(std::isfinite(drop.start.x));
  EXPECT_TRUE(std::isfinite(drop.fall_length));
  EXPECT_TRUE(log.has("sin(angle) != 0"));
  // Level drops keep coming for a second, then the rate goes to 0. The second loop lasts 1 s,
  // longer than the 0.3 s landing animation, so the last of them are gone as well.
  for (int i = 0; i < 10; ++i) rain.update(0.1f);
  data->rain_data.num_per_sec = 0;
  for (int i = 0; i < 10; ++i) rain.update(0.1f);
  EXPECT_TRUE(rain.drops().empty());
}

TEST_F(RainDrawerTest, DropsFallLandAndGo) {
  data->rain_data.angle_interval = {std::numbers::pi_v<float> / 2, std::numbers::pi_v<float> / 2};
  data->rain_data.speed_interval = {100.f, 100.f};
  data->rain_data.num_per_sec = 10;
  RainDrawer rain(mask({255}), {30.f, 25.f}, data, "objects");
  rain.update(0.1f);  // 10 of 25 pixels
  ASSERT_EQ(rain.drops().size(), 1u);
  data->rain_data.num_per_sec = 0;
  // The test keeps its own reference, so the drop's state stays readable whatever the drawer does
  // with its list.
  std::shared_ptr<RainDrawer::Drop> drop = rain.drops().front();
  EXPECT_EQ(drop->state, RainDrawer::Drop::falling);
  rain.update(0.1f);
  EXPECT_EQ(drop->state, RainDrawer::Drop::falling);
  // At 100 pixels a second the fall reaches 10, 20 and then 30 pixels. The third step passes 25
  // and turns falling into landing.
  rain.update(0.1f);
  EXPECT_EQ(drop->state, RainDrawer::Drop::landing);
  EXPECT_TRUE(drop->landing_animation.is_playing());
  // The animation's centre (4, 6) sits on the landing point: 30 - 4 = 26 and 25 - 6 = 19.
  EXPECT_EQ(drop->landing_animation.position(), (math::Point2<int>{26, 19}));
  for (int i = 0; i < 5; ++i) rain.update(0.1f);
  EXPECT_TRUE(rain.drops().empty());
}

// The darkening fades in to the curve's start, follows the curve while it rains, fades out when
// the rain stops and starts again with the next rain.
TEST_F(RainDrawerTest, DarkeningStates) {
  auto& r = data->rain_data;
  r.raining_time_interval = {2.f, 2.f};
  r.between_rainings_time_interval = {1.f, 1.f};
  r.darkening_image_path = "gui/lightings/rain";
  r.darkening_animation_data = {{0.f, 0.5f}, {1.f, 1.0f}};
  r.darkening_increasing_decreasing_speed = 2.f;
  r.num_per_sec = 0;
  RainDrawer rain(mask({255}), {0.f, 0.f}, data, "objects");
  EXPECT_FALSE(rain.darkening());
  rain.create_darkening();
  ASSERT_TRUE(rain.darkening());
  EXPECT_EQ(rain.darkening()->alpha(), 0.f);
  struct Step {
    float dt;
    int state;
    float intensity;
  };
  // Fading in at 2 per second gives 0.2 and 0.4, and the third step would give 0.6 but stops at
  // the curve's start, 0.5. The curve repeats after 1 s: 0.5 + 0.25 + 0.9 = 1.65 reads it at 0.65,
  // which is 0.825. The rain ends once the total passes 2 s, and fading out starts from that
  // value, not from the curve's end.
  const Step steps[] = {
      {0.1f, RainDrawer::darking_increasing, 0.2f},   {0.1f, RainDrawer::darking_increasing, 0.4f},
      {0.1f, RainDrawer::darking_animation, 0.5f},    {0.5f, RainDrawer::darking_animation, 0.75f},
      {0.25f, RainDrawer::darking_animation, 0.875f}, {0.9f, RainDrawer::darking_animation, 0.825f},
      {0.1f, RainDrawer::darking_decreasing, 0.625f}, {0.1f, RainDrawer::darking_decreasing, 0.425f},
      {0.2f, RainDrawer::darking_decreasing, 0.025f}, {0.1f, RainDrawer::darking_not_exists, 0.f},
      {0.55f, RainDrawer::darking_not_exists, 0.f},  {0.1f, RainDrawer::darking_increasing, 0.2f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(&s - steps);
    rain.update(s.dt);
    EXPECT_EQ(rain.darkening_state(), s.state) << RainDrawer::darkening_state_name(rain.darkening_state());
    EXPECT_NEAR(rain.darkening()->alpha(), s.intensity, 1e-4f);
  }
  EXPECT_TRUE(rain.raining());
  // The fade-in is under way at this point, so dropping the darkening must also reset the state.
  rain.drop_darkening();
  EXPECT_FALSE(rain.darkening());
  EXPECT_EQ(rain.darkening_state(), RainDrawer::darking_not_exists);
  EXPECT_STREQ(RainDrawer::darkening_state_name(3), "darking_decreasing");
}

}  // namespace
}  // namespace varok::game::gui
