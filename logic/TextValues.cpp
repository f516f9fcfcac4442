/*
 * Parses the number at the start of a text, ignoring whatever follows it.
 */
#include "logic/TextValues.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <locale.h>

#include "src/varok/Error.h"

namespace varok::game::logic {

float leading_float(const std::string& text) {
  // Created once and kept for the process; `strtof_l` with it expects a decimal point even when
  // the global locale uses a comma.
  static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  const float value = c_locale ? strtof_l(text.c_str(), nullptr, c_locale)
                               : std::strtof(text.c_str(), nullptr);
  return value;
}

int leading_int(const std::string& text) {
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace varok::game::logic
