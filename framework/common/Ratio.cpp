#include "framework/common/Ratio.h"

namespace Gleam {

void Ratio::Set(int32_t n, int32_t d) {
  // In 64 bits, so that INT32_MIN % -1 cannot trap.
  int64_t a = n, b = d;
  while (b != 0) {
    int64_t r = a % b;
    a = b;
    b = r;
  }
  if (a == 0) {
    // 0/0 has no lowest terms; keep the numbers rather than divide by zero.
    numerator = n;
    denominator = d;
    return;
  }
  numerator = static_cast<int32_t>(n / a);
  denominator = static_cast<int32_t>(d / a);
}

}  // namespace Gleam
