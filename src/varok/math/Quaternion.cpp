/*
 * Normalises quaternions, turns them into row-vector rotation matrices and interpolates between
 * them. The matrix and the spherical weights hold for unit quaternions, so normalise first.
 */
#include <cmath>

#include "src/varok/math/Matrix3.h"
#include "src/varok/math/Vector.h"

namespace varok::math {

Quaternion Quaternion::normalized() const {
  const float length = std::sqrt(x * x + y * y + z * z + w * w);
  return {x / length, y / length, z / length, w / length};
}

Matrix3 Quaternion::rotation_matrix() const {
  return Matrix3(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w),  //
                 2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w),  //
                 2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y));
}

Quaternion slerp(const Quaternion& a, const Quaternion& b, float s) {
  float c = a.dot(b);
  Quaternion to = b;
  // A quaternion and its negative mean the same rotation; flipping one takes the shorter arc.
  if (c < 0) {
    c = -c;
    to = -b;
  }
  float wa = 1 - s;
  float wb = s;
  // For nearly equal inputs the sine approaches zero, so the linear weights stay. At c = 0 and s =
  // 0.5 both weights are about 0.707.
  if (static_cast<double>(1 - c) > static_cast<double>(0.01f)) {
    const float theta = std::acos(c);
    const float sine = std::sin(theta);
    wa = std::sin((1 - s) * theta) / sine;
    wb = std::sin(s * theta) / sine;
  }
  return a * wa + to * wb;
}

}  // namespace varok::math
