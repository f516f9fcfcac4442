// The pick lock's scene against Eigen: the shadow of screen points cast by the light onto the tilted
// plate and seen from the eye, computed with Eigen's Hyperplane and ParametrizedLine in double
// precision, for random plates, lights, eyes and points; the plate's axes; the identity pose.
#include "minigames/pick_lock/Projection.h"

#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <random>

namespace varok::pick_lock {
namespace {

using Vec3 = Eigen::Vector3d;

Vec3 to_eigen(const math::Vector3& v) { return {v.x, v.y, v.z}; }

// Within 1e-4 of the larger of 1 and the value's size: the scene's numbers are pixels of
// hundreds, which a float holds to a few parts in ten million.
void ExpectClose(double ours, double theirs) { EXPECT_NEAR(ours, theirs, 1e-4 * std::max(1.0, std::fabs(theirs))); }

TEST(ProjectionTest, ShadowsAgreeWithEigensIntersections) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(-1, 1), pixel(0, 1024), eye(400, 3000);
  int checked = 0;
  for (int pose = 0; pose < 300; ++pose) {
    const Vec3 n = Vec3(unit(random), unit(random), 0.5 + std::fabs(unit(random))).normalized();
    const Vec3 light = Vec3(unit(random), unit(random), 1 + std::fabs(unit(random))).normalized();
    if (std::fabs(n.dot(light)) < 0.3) continue;
    Projection p;
    p.normal = {static_cast<float>(n.x()), static_cast<float>(n.y()), static_cast<float>(n.z())};
    p.light_axis = {static_cast<float>(light.x()), static_cast<float>(light.y()), static_cast<float>(light.z())};
    p.eye_distance = static_cast<float>(eye(random));
    p.set_origin({static_cast<float>(pixel(random)), static_cast<float>(pixel(random) * 0.75)});
    const Vec3 origin = to_eigen(p.origin);
    const Eigen::Hyperplane<double, 3> plate(to_eigen(p.normal).normalized(), origin);
    const Eigen::Hyperplane<double, 3> screen(Vec3::UnitZ(), 0.0);
    const Vec3 eye_at(512, 384, p.eye_distance);
    // The plate's upward axis: where the eye's axis through the point above the origin meets it.
    const Eigen::ParametrizedLine<double, 3> up(origin - Vec3::UnitY(), Vec3::UnitZ());
    const Vec3 v = (up.intersectionPoint(plate) - origin).normalized();
    for (int i = 0; i < 3; ++i) ExpectClose(to_eigen(p.axis_v())[i], v[i]);
    const Vec3 u = v.cross(to_eigen(p.normal));
    for (int i = 0; i < 3; ++i) ExpectClose(to_eigen(p.axis_u())[i], u[i]);
    for (int k = 0; k < 5; ++k) {
      const Vec3 s(origin.x() + 150 * unit(random), origin.y() + 150 * unit(random), 0);
      const Eigen::ParametrizedLine<double, 3> ray(s, light);
      const Vec3 on_plate = ray.intersectionPoint(plate);
      if ((on_plate - eye_at).z() > -1) continue;  // behind or beside the eye: no picture of it
      const Vec3 seen = Eigen::ParametrizedLine<double, 3>::Through(eye_at, on_plate).intersectionPoint(screen);
      const math::Vector2<float> ours = p.shadow_to_screen({static_cast<float>(s.x()), static_cast<float>(s.y())});
      ExpectClose(ours.x, seen.x());
      ExpectClose(ours.y, seen.y());
      ++checked;
    }
  }
  EXPECT_GT(checked, 500);
}

// With the plate in the screen and the light along the eye's axis every point is its own shadow
// and its own picture; the plate's axes are the screen's up and right.
TEST(ProjectionTest, TheIdentityPoseProjectsEveryPointOntoItself) {
  Projection p;
  p.set_origin({300, 250});
  for (const math::Vector2<float> s : {math::Vector2<float>{0, 0}, {300, 250}, {1023.5f, 767.25f}, {-40, 900}}) {
    const math::Vector2<float> shadow = p.shadow_to_screen(s);
    EXPECT_NEAR(shadow.x, s.x, 1e-4f);
    EXPECT_NEAR(shadow.y, s.y, 1e-4f);
  }
  EXPECT_EQ(p.axis_v(), (math::Vector3{0, -1, 0}));
  EXPECT_EQ(p.axis_u(), (math::Vector3{-1, 0, 0}));
  EXPECT_FALSE(intersect({{0, 0, 1}, {1, 0, 0}}, p.plane()).has_value()) << "a line along the plate";
}

}  // namespace
}  // namespace varok::pick_lock
