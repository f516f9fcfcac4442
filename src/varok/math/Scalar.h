#pragma once
// Scalar helpers of the core library: small inline value functions shared by the
// points, rectangles and matrices.
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace varok::math {

template <typename T>
constexpr T sqr(T x) {
  return x * x;
}

template <typename T>
constexpr T abs(T x) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::fabs(x);  // also turns -0.0 into +0.0
  } else {
    return x < T(0) ? -x : x;
  }
}

// -1, 0 or 1; -0.0 (and NaN) give 0.
template <typename T>
constexpr T sign(T x) {
  return static_cast<T>((T(0) < x) - (x < T(0)));
}

template <typename T>
constexpr T min(T a, T b) {
  return b < a ? b : a;
}

// In place: below low becomes low, else above high becomes high (low wins when low > high).
inline void clamp(int& value, int low, int high) {
  if (value < low) {
    value = low;
  } else if (value > high) {
    value = high;
  }
}

// The standard functions, computed in double and rounded to T.
template <typename T>
T sqrt(T x) {
  return static_cast<T>(std::sqrt(static_cast<double>(x)));
}
template <typename T>
T sin(T x) {
  return static_cast<T>(std::sin(static_cast<double>(x)));
}
template <typename T>
T cos(T x) {
  return static_cast<T>(std::cos(static_cast<double>(x)));
}
template <typename T>
T acos(T x) {
  return static_cast<T>(std::acos(static_cast<double>(x)));
}

inline float ceil_float(float x) { return std::ceil(x); }
inline float floor_float(float x) { return std::floor(x); }

// The alpha byte of a packed 0xAARRGGBB colour.
constexpr uint32_t alpha_of(uint32_t argb) { return argb >> 24; }

constexpr int pixel_offset(int x, int y, int stride) { return x + y * stride; }

// x + y * width of any image type with Width() (Gleam::MemoryImage among them).
template <typename Image>
int pixel_index(int x, int y, const Image& image) {
  return x + y * static_cast<int>(image.Width());
}

// Fast approximate 1/sqrt(x): the bit trick and one Newton step whose factor is the float 0.4999
// rather than 0.5, so results sit a little below the true value (4 gives 0.49919868f).
inline float inverse_sqrt(float x) {
  const int32_t i = std::bit_cast<int32_t>(x);
  // Unsigned subtraction: negative inputs (meaningless, but possible) must not overflow.
  const float y = std::bit_cast<float>(0x5F3759DFu - static_cast<uint32_t>(i >> 1));
  return y * (1.5f - 0.4999f * x * y * y);
}

}  // namespace varok::math
