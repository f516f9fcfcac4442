// The tooth arithmetic by tables: meshing distances, teeth that fit once the gap offset equals the
// required one, the speed ratio of meshing gears, the catch of a turning driver within three
// tests (random drivers over many seeds), the wrap, and the moves that land on their points.
#include "minigames/Gears/GearTeeth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace varok::gears {
namespace {

constexpr float kL0 = 10, kD = 5, kH = 6;

GearFace face(unsigned n, Vector2F position, float angle) {
  return {position, angle, tooth_shape(n, kL0, kD), n};
}

// The difference of two angles, wrapped.
float angle_diff(float x, float y) { return wrap_angle(x - y, -kPi, kPi); }

TEST(GearTeethTest, ShapeSplitsEachPitchIntoToothAndGap) {
  for (unsigned n : {1u, 10u, 20u, 30u, 97u}) {
    const ToothShape s = tooth_shape(n, kL0, kD);
    EXPECT_FLOAT_EQ(s.base_radius, static_cast<float>(n) * 15 / 6.2831855f);
    EXPECT_NEAR((s.a + s.b) * static_cast<float>(n), 2 * kPi, 1e-5) << n;
    EXPECT_FLOAT_EQ(s.a / s.b, 2) << n;
  }
}

TEST(GearTeethTest, MeshTableBoundsAreInclusive) {
  struct Case {
    float ra, rb, h, distance;
    bool meshes;
  };
  // 20 + 30 + 6 = 56 inner, 20 + 30 + 12 = 62 outer.
  const Case cases[] = {{20, 30, 6, 55.9f, false}, {20, 30, 6, 56, true},   {20, 30, 6, 59, true},
                        {20, 30, 6, 62, true},     {20, 30, 6, 62.1f, false}, {20, 30, 0, 50, true},
                        {20, 30, 0, 50.01f, false}, {10, 10, 6, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(gears_mesh(c.ra, c.rb, c.h, c.distance * c.distance), c.meshes) << c.ra << " " << c.rb << " " << c.distance;
}

TEST(GearTeethTest, WrapAndNearestFollowTheirRules) {
  EXPECT_FLOAT_EQ(wrap_angle(7.0f, 0, kGearTwoPi), 7.0f - 6.2831855f);
  EXPECT_FLOAT_EQ(wrap_angle(7.0f, 0, kGearTwoPi), 0.7168145f);
  EXPECT_EQ(wrap_angle(kPi, -kPi, kPi), -kPi);
  EXPECT_FLOAT_EQ(wrap_angle(-20.0f, 0, kGearTwoPi), -20.0f + 4 * 6.2831855f);
  // Values the loops could not finish in time come back as they were.
  EXPECT_TRUE(std::isnan(wrap_angle(NAN, 0, kGearTwoPi)));
  EXPECT_EQ(wrap_angle(1e30f, 0, kGearTwoPi), 1e30f);
  EXPECT_EQ(nearest_whole(2.5f), 3);
  EXPECT_EQ(nearest_whole(-2.5f), -3);
  EXPECT_EQ(nearest_whole(2.49f), 2);
  EXPECT_EQ(nearest_whole(-0.4f), 0);
}

// Turning B by (required - current) puts B's gap middle where A's tooth middle points: then the
// tooth middle of A nearest the line of centres and the gap middle of B nearest it lie on it by
// the same offset, in the sense and ratio of the tooth counts.
TEST(GearTeethTest, TeethFitOnceTheGapOffsetIsTheRequiredOne) {
  struct Case {
    unsigned na, nb;
    Vector2F pb;
    float ta, tb;
  };
  const Case cases[] = {{10, 20, {71.6f, 0}, 0.3f, 2.0f},  {20, 10, {0, 71.6f}, -1.0f, 0.1f},
                        {30, 10, {-60, 70}, 5.5f, -3.0f},  {10, 10, {-30, -40}, 0.0f, 0.0f},
                        {20, 30, {90, 70}, 1.234f, 4.4f}, {30, 30, {0, -150}, 2.9f, -0.7f}};
  for (const Case& c : cases) {
    const Vector2F pa{0, 0};
    const GearFace a = face(c.na, pa, c.ta);
    GearFace b = face(c.nb, c.pb, c.tb);
    const float required = gear_tooth_offset(a, b, pa, c.ta);
    b.angle += required - gear_gap_offset(b, pa);
    EXPECT_NEAR(angle_diff(gear_gap_offset(b, pa), required), 0, 1e-4) << c.na << "/" << c.nb;
    // A's tooth middle nearest the line towards B, and B's gap middle nearest the line towards A.
    const float to_b = (c.pb - pa).angle_to(), to_a = (pa - c.pb).angle_to();
    const float pa_pitch = a.shape.a + a.shape.b, pb_pitch = b.shape.a + b.shape.b;
    const float tooth = to_b - (c.ta + a.shape.a / 2);
    const float tooth_off = tooth - pa_pitch * nearest_whole(tooth / pa_pitch);
    const float gap = to_a - (b.angle + b.shape.a + b.shape.b / 2);
    const float gap_off = gap - pb_pitch * nearest_whole(gap / pb_pitch);
    // Arc lengths along the base circles match, in opposite senses.
    EXPECT_NEAR(tooth_off * a.shape.base_radius, -gap_off * b.shape.base_radius, 1e-2) << c.na << "/" << c.nb;
  }
}

// A driver turned by a small step moves the required offset by -step * n_D / n_G: the driven
// gear turns the other way at the ratio of the tooth counts, and a 10-20-10 chain gives the
// start's speed at its end.
TEST(GearTeethTest, RequiredOffsetMovesByTheToothRatio) {
  struct Case {
    unsigned nd, ng;
  };
  for (const Case c : {Case{10, 20}, Case{20, 10}, Case{30, 10}, Case{10, 30}, Case{20, 20}}) {
    // A tooth middle of the driver just past the line of centres, far from the half pitch where
    // the nearest tooth changes.
    const GearFace d = face(c.nd, {0, 0}, kPi / 2 - tooth_shape(c.nd, kL0, kD).a / 2 + 0.01f);
    const GearFace g = face(c.ng, {0, d.shape.base_radius + tooth_shape(c.ng, kL0, kD).base_radius + kH * 1.5f}, 0);
    const float step = 0.004f;
    const float before = gear_tooth_offset(d, g, d.position, d.angle);
    const float after = gear_tooth_offset(d, g, d.position, d.angle + step);
    EXPECT_NEAR(angle_diff(after, before), -step * static_cast<float>(c.nd) / static_cast<float>(c.ng), 1e-5)
        << c.nd << "/" << c.ng;
  }
  const float ratio_10_20 = -10.0f / 20.0f, ratio_20_10 = -20.0f / 10.0f;
  EXPECT_FLOAT_EQ(ratio_10_20 * ratio_20_10, 1);
}

// The record is caught by its third test at the latest under a driver that turns steadily,
// whatever the start angles, counts, sense and speed.
TEST(GearTeethTest, SteadyDriverIsCaughtWithinThreeTests) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    const unsigned counts[] = {10, 20, 30};
    const unsigned nd = counts[random() % 3], ng = counts[random() % 3];
    float td = unit(random) * kGearTwoPi;
    const float speed = (random() % 2 ? 1.0f : -1.0f) * (0.2f + unit(random) * 4);
    const float dt = 0.02f;
    GearFace d = face(nd, {0, 0}, td);
    const float distance = d.shape.base_radius + tooth_shape(ng, kL0, kD).base_radius + kH * (1 + unit(random));
    const float dir = unit(random) * kGearTwoPi;
    const GearFace g = face(ng, {std::cos(dir) * distance, std::sin(dir) * distance}, unit(random) * kGearTwoPi);
    GearContact contact;
    int tests = 0;
    while (!contact.engaged && tests < 3) {
      const float before = gear_tooth_offset(d, g, d.position, td);
      td += speed * dt;
      d.angle = td;
      const float now = gear_tooth_offset(d, g, d.position, td);
      update_contact(contact, gear_gap_offset(g, d.position), before, now);
      ++tests;
    }
    EXPECT_TRUE(contact.engaged) << "seed " << seed;
  }
}

TEST(GearTeethTest, FirstTestCatchesOnlyWhenTheSweepReachesTheGap) {
  struct Case {
    float current, before, now;
    bool engaged;
  };
  const Case cases[] = {{0.1f, 0.0f, 0.2f, true},   {0.1f, 0.0f, 0.1f, true},  {0.1f, 0.0f, 0.05f, false},
                        {-0.1f, 0.0f, 0.2f, false}, {-0.1f, 0.0f, -0.3f, true}, {0.0f, 0.0f, 0.0f, true}};
  for (const Case& c : cases) {
    GearContact contact;
    update_contact(contact, c.current, c.before, c.now);
    EXPECT_EQ(contact.engaged, c.engaged) << c.current << " " << c.before << " " << c.now;
    EXPECT_EQ(contact.previous_required_before, c.before);
    EXPECT_EQ(contact.previous_required_now, c.now);
  }
}

TEST(GearTeethTest, MovesSpeedUpBrakeAndLandExactlyOnTheirPoint) {
  struct Case {
    float initial, acceleration, back, speed_max, dt;
  };
  const Case cases[] = {{0.5f, 8, 16, 4, 0.02f}, {0, 1, 1, 100, 0.01f},     {3, 20, 0.5f, 3, 1.0f / 60},
                        {0, 50, 200, 2, 0.1f},   {10, 1, 1000, 10, 0.05f}, {0.1f, 0.5f, 0.25f, 0.4f, 0.5f}};
  for (const Case& c : cases) {
    const GearMoveParams p{c.acceleration, c.back, c.speed_max};
    GearMove move{0, c.initial};
    float last = 0;
    bool braked = false;
    int frames = 0;
    while (move.progress < 1 && frames < 100000) {
      const float speed_before = move.speed;
      step_gear_move(move, p, c.dt);
      EXPECT_GE(move.progress, last);
      EXPECT_LE(move.speed, std::max(c.speed_max, c.initial));
      EXPECT_GE(move.speed, 0);
      if (move.speed < speed_before) braked = true;
      if (!braked && frames == 0) {
        EXPECT_FLOAT_EQ(move.speed, std::min(c.speed_max, c.initial + c.dt * c.acceleration));
      }
      last = move.progress;
      ++frames;
    }
    EXPECT_EQ(move.progress, 1) << c.initial << " " << c.acceleration << " " << c.back;
    EXPECT_LT(frames, 100000);
  }
}

}  // namespace
}  // namespace varok::gears
