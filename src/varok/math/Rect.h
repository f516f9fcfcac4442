#pragma once
// Sizes, half-open rectangles and growing bounding boxes, in int and float forms.
#include "src/varok/math/Vector.h"

namespace varok::math {

struct Dimensions2 {
  int width{};
  int height{};

  friend constexpr bool operator==(const Dimensions2&, const Dimensions2&) = default;
};

// The width and height of any image type with Width()/Height() (Gleam::MemoryImage).
template <typename Image>
Dimensions2 image_dimensions(const Image& image) {
  return {static_cast<int>(image.Width()), static_cast<int>(image.Height())};
}

// A view of two components of another value as a point (Rect2::bottom_right): reading gives their
// values, assigning writes through to them.
template <typename T>
struct Point2Ref {
  T& x;
  T& y;

  constexpr operator Point2<T>() const { return {x, y}; }
  constexpr Point2Ref& operator=(const Point2<T>& p) {
    x = p.x;
    y = p.y;
    return *this;
  }
  constexpr Point2Ref& operator=(const Point2Ref& other) { return *this = Point2<T>(other); }
};

// left <= x < right and top <= y < bottom: right and bottom lie outside.
template <typename T>
struct Rect2 {
  T left{};
  T top{};
  T right{};
  T bottom{};

  constexpr Rect2() = default;
  constexpr Rect2(T left_edge, T top_edge, T right_edge, T bottom_edge)
      : left(left_edge), top(top_edge), right(right_edge), bottom(bottom_edge) {}
  constexpr Rect2(const Point2<T>& corner, const Dimensions2& size)
      : left(corner.x),
        top(corner.y),
        right(corner.x + static_cast<T>(size.width)),
        bottom(corner.y + static_cast<T>(size.height)) {}

  constexpr void set(T left_edge, T top_edge, T right_edge, T bottom_edge) {
    left = left_edge;
    top = top_edge;
    right = right_edge;
    bottom = bottom_edge;
  }

  // An overlap of positive area: rectangles that only share an edge or a corner do not intersect.
  static constexpr bool intersects(const Rect2& a, const Rect2& b) {
    return !(b.left >= a.right || b.right <= a.left || b.top >= a.bottom || b.bottom <= a.top);
  }

  constexpr T width() const { return right - left; }
  constexpr T height() const { return bottom - top; }
  constexpr bool contains(T x, T y) const {
    return left <= x && x < right && top <= y && y < bottom;
  }
  constexpr bool contains(const Point2<T>& p) const { return contains(p.x, p.y); }

  constexpr Point2<T> top_left() const { return {left, top}; }
  constexpr Point2Ref<T> bottom_right() { return {right, bottom}; }
  constexpr Point2<T> bottom_right() const { return {right, bottom}; }

  // Keeps width and height.
  constexpr void move_to(const Point2<T>& corner) {
    right = corner.x + (right - left);
    bottom = corner.y + (bottom - top);
    left = corner.x;
    top = corner.y;
  }

  // Grows to the union with the given edges.
  constexpr void extend_box(T other_left, T other_top, T other_right, T other_bottom) {
    if (other_left < left) left = other_left;
    if (other_top < top) top = other_top;
    if (other_right > right) right = other_right;
    if (other_bottom > bottom) bottom = other_bottom;
  }
  constexpr void extend_box(const Rect2& other) {
    extend_box(other.left, other.top, other.right, other.bottom);
  }

  // Removes a band that the other rectangle covers: first a horizontal band when the other spans
  // the whole width, then a vertical band when it spans the whole height as it is after the first
  // step. An other rectangle that lies strictly inside leaves the receiver unchanged.
  constexpr void cut(T other_left, T other_top, T other_right, T other_bottom) {
    if (other_left <= left && other_right >= right) {
      if (other_top <= top && top < other_bottom) top = other_bottom;
      if (other_top < bottom && bottom <= other_bottom) bottom = other_top;
    }
    if (other_top <= top && other_bottom >= bottom) {
      if (other_left <= left && left < other_right) left = other_right;
      if (other_left < right && right <= other_right) right = other_left;
    }
  }
  constexpr void cut(const Rect2& other) { cut(other.left, other.top, other.right, other.bottom); }

  friend constexpr bool operator==(const Rect2&, const Rect2&) = default;
};

// A rectangle followed by an empty flag that starts set (the particle emitters' float box, the
// spots' int box). The first point added sets all four edges; later points widen the box so that
// right and bottom equal the largest coordinates seen (the box includes them).
template <typename T>
struct BoundingBox : Rect2<T> {
  bool empty = true;

  constexpr void add_point(T x, T y) {
    if (empty) {
      this->left = this->right = x;
      this->top = this->bottom = y;
      empty = false;
      return;
    }
    if (x < this->left) this->left = x;
    if (y < this->top) this->top = y;
    if (x > this->right) this->right = x;
    if (y > this->bottom) this->bottom = y;
  }
};

}  // namespace varok::math

namespace varok {
using RectF = math::Rect2<float>;
}  // namespace varok
