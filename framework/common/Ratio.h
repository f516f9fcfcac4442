#pragma once
// A fraction kept in lowest terms: aspect ratios of windows, the application and the desktop.
#include <cstdint>

namespace Gleam {

class Ratio {
 public:
  Ratio() = default;

  // At least one of the two must be non-zero; 7/0 gives 1/0.
  void Set(int32_t n, int32_t d);

  int32_t numerator = 1;
  int32_t denominator = 1;
};

}  // namespace Gleam
