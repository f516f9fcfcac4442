// Answers check_curves.py, which compares the rotations, the matrix inverse and the cubic curves
// with numpy and scipy. One request per input line, one answer line of numbers each:
//   slerp ax ay az aw bx by bz bw s   -> the four components
//   matrix x y z w                    -> the rotation matrix, row by row
//   inverse m0 ... m15                -> the inverse, row by row
//   cubic tension bias n t0 v0 ... m s0 ...  -> the middle tangents' curve at m times
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "src/varok/g/CubicInterpolator.h"
#include "src/varok/math/Matrix3.h"
#include "src/varok/math/Matrix4.h"

namespace {

using namespace varok;

void print(const std::vector<float>& values) {
  std::string line;
  char number[32];
  for (float v : values) {
    std::snprintf(number, sizeof number, "%.9g ", static_cast<double>(v));
    line += number;
  }
  std::cout << line << '\n';
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string request;
    in >> request;
    if (request == "slerp") {
      math::Quaternion a, b;
      float s = 0;
      in >> a.x >> a.y >> a.z >> a.w >> b.x >> b.y >> b.z >> b.w >> s;
      const math::Quaternion q = math::slerp(a, b, s);
      print({q.x, q.y, q.z, q.w});
    } else if (request == "matrix") {
      math::Quaternion q;
      in >> q.x >> q.y >> q.z >> q.w;
      const math::Matrix3 m = q.rotation_matrix();
      std::vector<float> values;
      for (size_t i = 0; i < 9; ++i) values.push_back(m[i]);
      print(values);
    } else if (request == "inverse") {
      math::Matrix4 m;
      for (size_t i = 0; i < 16; ++i) in >> m[i];
      const math::Matrix4 inverse = m.inverse();
      std::vector<float> values;
      for (size_t i = 0; i < 16; ++i) values.push_back(inverse[i]);
      print(values);
    } else if (request == "cubic") {
      g::CubicFloatInterpolator curve;
      size_t n = 0;
      in >> curve.tension >> curve.bias >> n;
      for (size_t i = 0; i < n; ++i) {
        float t = 0, v = 0;
        in >> t >> v;
        curve.add_key(v, t);
      }
      size_t m = 0;
      in >> m;
      std::vector<float> values;
      for (size_t i = 0; i < m; ++i) {
        float t = 0;
        in >> t;
        values.push_back(curve.value(t));
      }
      print(values);
    } else {
      std::cerr << "unknown request: " << request << '\n';
      return 2;
    }
  }
  return 0;
}
