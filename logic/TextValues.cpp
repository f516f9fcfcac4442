#include "logic/TextValues.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <locale.h>

#include "src/varok/Error.h"

namespace varok::game::logic {

float leading_float(const std::string& text) {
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

Vector2I string_to_vector2i(const std::string& text, bool report) {
  Vector2I v;
  v.x = leading_int(text);
  const size_t semicolon = text.find(';');
  if (semicolon == std::string::npos) {
    if (report) expect_failed(("incorrect string for Vector2I: " + text).c_str());
    return v;
  }
  v.y = leading_int(text.substr(semicolon + 1));
  return v;
}

Vector2F string_to_vector2f(const std::string& text) {
  Vector2F v;
  v.x = leading_float(text);
  const size_t semicolon = text.find(';');
  if (semicolon != std::string::npos) v.y = leading_float(text.substr(semicolon + 1));
  return v;
}

std::string vector2i_to_str(const Vector2I& v) {
  return std::to_string(v.x) + "; " + std::to_string(v.y);
}

}  // namespace varok::game::logic
