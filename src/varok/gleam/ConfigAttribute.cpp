/*
 * Turns one setting's text into typed values and typed values back into text. The numeric reads
 * trim a leading plus in number_span and then let std::from_chars judge the rest, and a text that
 * is not used up to its end goes to fail, which throws. Number assignments store what text_of
 * gives, while a bool assignment writes the words instead of text_of's digits; the bool read
 * accepts both spellings.
 */
#include "src/varok/gleam/ConfigAttribute.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "src/varok/Error.h"

namespace varok::gleam {

namespace {

constexpr const char* kPlace = "src/varok/gleam/ConfigAttribute";

// Because it is marked noreturn, operator bool can end in a call to it with no return statement
// after.
[[noreturn]] void fail(int line, const char* function, const char* message) {
  throw_domain_error(SourcePlace{kPlace, line, function}, message);
}

// The text without a leading "+" (which the C locale's number reading accepts), or null when the
// text cannot be a number at all.
bool number_span(const std::string& text, const char*& begin, const char*& end) {
  begin = text.data();
  end = text.data() + text.size();
  if (begin != end && *begin == '+') {
    ++begin;
    // std::from_chars takes a minus itself, so without this test "+-5" would read as -5.
    if (begin != end && *begin == '-') return false;
  }
  return begin != end;
}

// std::from_chars skips no blanks and stops at the first foreign character, so " 5" fails at once
// and "12px" fails because ptr stays short of end. For unsigned int it takes no minus, so "-1" is
// refused rather than wrapped.
template <class T>
bool parse_integer(const std::string& text, T& value) {
  const char* begin;
  const char* end;
  if (!number_span(text, begin, end)) return false;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end;
}

}  // namespace

ConfigAttribute::operator int() const {
  int value = 0;
  if (!parse_integer(m_text, value))
    fail(__LINE__, "varok::gleam::ConfigAttribute::operator int", "Cannot convert value to Int");
  return value;
}

ConfigAttribute::operator unsigned int() const {
  unsigned int value = 0;
  if (!parse_integer(m_text, value))
    fail(__LINE__, "varok::gleam::ConfigAttribute::operator unsigned int", "Cannot convert value to UInt");
  return value;
}

ConfigAttribute::operator float() const {
  const char* begin;
  const char* end;
  float value = 0;
  bool ok = number_span(m_text, begin, end);
  // Only digits, signs, a point and an exponent: no "inf", "nan" or hexadecimal forms.
  for (const char* p = begin; ok && p != end; ++p)
    ok = (*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.' || *p == 'e' || *p == 'E';
  if (ok) {
    // The character test still lets "1-2" through; here reading stops at the minus, and ptr != end
    // rejects it.
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    ok = ec == std::errc() && ptr == end && std::isfinite(value);
  }
  if (!ok) fail(__LINE__, "varok::gleam::ConfigAttribute::operator float", "Cannot convert value to float");
  return value;
}

ConfigAttribute::operator bool() const {
  if (m_text == "true" || m_text == "1") return true;
  if (m_text == "false" || m_text == "0") return false;
  fail(__LINE__, "varok::gleam::ConfigAttribute::operator bool", "Cannot convert value to bool");
}

ConfigAttribute& ConfigAttribute::operator=(const std::string& text) {
  m_text = text;
  return *this;
}

ConfigAttribute& ConfigAttribute::operator=(const char* text) {
  // A null pointer stores an empty text, since std::string must not be assigned from null.
  m_text = text ? text : "";
  return *this;
}

ConfigAttribute& ConfigAttribute::operator=(int value) {
  m_text = text_of(value);
  return *this;
}

ConfigAttribute& ConfigAttribute::operator=(unsigned int value) {
  m_text = text_of(value);
  return *this;
}

ConfigAttribute& ConfigAttribute::operator=(float value) {
  m_text = text_of(value);
  return *this;
}

ConfigAttribute& ConfigAttribute::operator=(bool value) {
  m_text = value ? "true" : "false";
  return *this;
}

std::string ConfigAttribute::text_of(int value) { return std::to_string(value); }
std::string ConfigAttribute::text_of(unsigned int value) { return std::to_string(value); }
std::string ConfigAttribute::text_of(bool value) { return value ? "1" : "0"; }

std::string ConfigAttribute::text_of(float value) {
  char text[32];
  // Nine significant digits are enough to get the same float back from its text.
  int n = std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  if (n <= 0 || static_cast<size_t>(n) >= sizeof text)
    fail(__LINE__, "varok::gleam::ConfigAttribute::operator =", "Cannot convert value to string");
  return std::string(text, static_cast<size_t>(n));
}

}  // namespace varok::gleam
