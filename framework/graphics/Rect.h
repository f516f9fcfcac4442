#pragma once
// Rectangles of the drawing code. A rectangle of width or height 0 is empty but keeps its
// position, which is what lets an intersection of touching rectangles say where they touch.
#include <cstdint>

namespace Gleam {

class Rect {
 public:
  constexpr Rect() = default;
  constexpr Rect(int32_t rx, int32_t ry, int32_t w, int32_t h) : x(rx), y(ry), width(w), height(h) {}

  // Disjoint rectangles give (0, 0, 0, 0); touching ones a zero-size rectangle on the common edge.
  Rect Intersection(const Rect& other) const;

  constexpr bool operator==(const Rect&) const = default;

  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

class RectD {
 public:
  constexpr RectD() = default;
  constexpr RectD(double rx, double ry, double w, double h) : x(rx), y(ry), width(w), height(h) {}

  RectD Intersection(const RectD& other) const;

  constexpr bool operator==(const RectD&) const = default;

  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// One row of pixels for the span fills; always one pixel high.
struct SpanRect {
  int32_t y = 0;
  int32_t x = 0;
  int32_t width = 0;
};

}  // namespace Gleam
