/*
 * An integer coordinate pair that starts at (0, 0) and compares by value.
 */
#pragma once
#include <cstdint>

namespace Gleam {

class Point {
 public:
  constexpr Point() = default;
  constexpr Point(int32_t px, int32_t py) : x(px), y(py) {}

  constexpr bool operator==(const Point&) const = default;

  int32_t x = 0;
  int32_t y = 0;
};

}  // namespace Gleam
