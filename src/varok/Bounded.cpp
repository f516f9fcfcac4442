/*
 * Turns text into numbers that are kept to a stated range. bounded_value converts through
 * parse_number and passes what does not fit to outside_value, which throws or reports and returns
 * a substitute. bounded_values does the same for a separated list, accepting or rejecting the list
 * as a whole before it stores a number, and bounded_pair is that list with exactly two entries.
 * Reports go through report_once, whose mutex-guarded set is shared by all calls.
 */
#include "src/varok/Bounded.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <set>
#include <vector>

#include "src/varok/Error.h"

namespace varok {

namespace {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  // A text of blanks alone has to leave here: substr with npos as its start would throw
  // std::out_of_range.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Whole-text conversion through from_chars; a leading "+" is allowed, as strtod allows it.
template <class W>
std::optional<W> whole(std::string_view text, std::errc* error = nullptr) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // from_chars reads a minus sign itself, so once the plus is removed "+-5" would otherwise pass
    // as -5.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  W value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Catches trailing characters ("12px" stops at the "p") and texts with no number at all, where
  // the end stays at the start. A number too large for W is still consumed to its end and goes on
  // to the range check below.
  if (end != text.data() + text.size()) return std::nullopt;
  if (error) *error = ec;
  // The zero is only a placeholder that says "this was a number"; a caller that uses the value
  // must pass `error` and look at it first.
  if (ec == std::errc::result_out_of_range) return W{};
  if (ec != std::errc()) return std::nullopt;
  return value;
}

// The nearest value of T to a double that may lie beyond it (NaN excluded).
template <class T>
T saturated(double value) {
  // The limits are tested before the cast because converting a double beyond T's range is
  // undefined. For float, 1e39 becomes infinity, which a finite range then clamps to its high end.
  if constexpr (std::is_floating_point_v<T>) {
    if (value > static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::infinity();
    if (value < -static_cast<double>(std::numeric_limits<T>::max())) return -std::numeric_limits<T>::infinity();
    return static_cast<T>(value);
  } else {
    value = std::trunc(value);
    // The ends as doubles: max() of a 64-bit type rounds up to 2^63 or 2^64, which is past it.
    if (value >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    if (value <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    return static_cast<T>(value);
  }
}

// Expects trimmed text. Because whole refuses a partial conversion, "12.7" fails as an integer and
// falls through to the double path, which gives 12; "3000000000" for int32_t is read exactly as
// uint64 and then cut to 2147483647.
template <class T>
std::optional<T> parse_integer(std::string_view text) {
  // Digits alone are read as an integer, exactly; a negative one through int64, any other
  // through uint64, so that both ends of every type are reachable.
  const bool negative = !text.empty() && text.front() == '-';
  std::errc error{};
  if (negative) {
    if (const std::optional<int64_t> v = whole<int64_t>(text, &error)) {
      if (error == std::errc::result_out_of_range) return std::numeric_limits<T>::min();
      // Has to stand before the next test, whose lower end is 0 for unsigned types: "-5" would
      // come back there as a plain 0, and a range starting at 0 would accept it.
      if (std::is_unsigned_v<T> && *v < 0) return std::nullopt;  // below every unsigned: see caller
      if (*v < static_cast<int64_t>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
      return static_cast<T>(*v);
    }
  } else if (const std::optional<uint64_t> v = whole<uint64_t>(text, &error)) {
    if (error == std::errc::result_out_of_range) return std::numeric_limits<T>::max();
    if (*v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(*v);
  }
  const std::optional<double> d = whole<double>(text, &error);
  if (!d || std::isnan(*d)) return std::nullopt;
  if (error == std::errc::result_out_of_range) return std::nullopt;  // underflow or overflow text
  // Truncated before the comparison, so "-0.5" still counts as 0 while "-1.5" is below the type.
  if (std::is_unsigned_v<T> && std::trunc(*d) < 0) return std::nullopt;  // below every unsigned: see caller
  return saturated<T>(*d);
}

// A negative text for an unsigned value is a number, only one below the range; it must be
// told apart from no number so that a clamp goes to the low end and a refusal says "outside".
template <class T>
bool negative_number(std::string_view text) {
  if (text.empty() || text.front() != '-') return false;
  // No `error` is passed because only the presence of a number matters: "-1e999" yields the
  // placeholder and counts as below the range, while "-nan" does not count.
  const std::optional<double> d = whole<double>(text);
  return d.has_value() && !std::isnan(*d);
}

// Floating values are written with six significant digits, so a report may show a rounded number:
// 1234567 appears as 1.23457e+06.
template <class T>
std::string number_text(T value) {
  if constexpr (std::is_floating_point_v<T>) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
  } else {
    return std::to_string(value);
  }
}

// Each file and key is reported once: skins are read again at every screen and some values
// every frame, and one line says all there is to say.
void report_once(const ValueSource& source, const std::string& text) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The newline keeps file and key apart, so that different pairs do not run together into one
    // entry. The faulty text is not part of the entry: a second, different fault under the same
    // key stays silent.
    if (!reported.insert(std::string(source.file) + '\n' + std::string(source.key)).second) return;
  }
  // Runs after the lock's scope has ended, so the mutex is not held while the report is made.
  report_data_fault(text);
}

std::string where(const ValueSource& source) {
  std::string text(source.key);
  if (!source.file.empty()) text += " in " + std::string(source.file);
  return text;
}

// The common end for every single value that does not fit. `clamped` is the substitute the caller
// has chosen, and `is_number` only selects the wording. With key "menu/coins/@speed", file
// "skin.xml" and range [0, 100], the text "900" is reported as: menu/coins/@speed in skin.xml:
// "900" is outside [0, 100]; 100 is used.
template <class T>
T outside_value(T clamped, std::string_view text, bool is_number, Range<T> range, Outside outside,
                const ValueSource& source) {
  const std::string message =
      is_number ? "outside " + range_text(range) : "no number of its kind";
  if (outside == Outside::refuse) throw ValueError("A value " + message, source, text);
  report_once(source, where(source) + ": \"" + std::string(text) + "\" is " + message + "; " +
                          number_text(clamped) + " is used");
  return clamped;
}

}  // namespace

// The source and the text are only views, so their parts are copied into strings; the exception
// may outlive the buffers they point into.
ValueError::ValueError(const std::string& message, const ValueSource& source, std::string_view text)
    : std::domain_error(message + ": " + std::string(source.key) + " = \"" + std::string(text) + "\"" +
                        (source.file.empty() ? std::string() : " in " + std::string(source.file))),
      m_message(message),
      m_file(source.file),
      m_key(source.key),
      m_text(text) {}

template <class T>
std::optional<T> parse_number(std::string_view text) {
  text = trimmed(text);
  if constexpr (std::is_floating_point_v<T>) {
    std::errc error{};
    // Even a float is read as a double first, so the range error below concerns only texts beyond
    // double; saturated handles what is merely too large for float.
    const std::optional<double> d = whole<double>(text, &error);
    if (!d) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
      // from_chars leaves the value alone on a range error: tell overflow from underflow by the
      // exponent's sign, which is all a text that far out can mean.
      const bool tiny = text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
      if (tiny) return T{0};
      // "1e999" gives infinity and "-1e999" minus infinity, so that clamping to a finite range
      // picks the right end. front() has a character to read here because whole refuses empty
      // text.
      return text.front() == '-' ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    }
    // NaN is kept as a number: it lies in no range, so bounded_value clamps it to the low end
    // instead of using the fallback. Integer types treat the same text as no number.
    if (std::isnan(*d)) return std::numeric_limits<T>::quiet_NaN();
    return saturated<T>(*d);
  } else {
    return parse_integer<T>(text);
  }
}

template <class T>
T bounded_value(std::optional<std::string_view> text, T fallback, Range<T> range, Outside outside,
                const ValueSource& source) {
  // The fallback obeys the range too, so a default outside it cannot slip through when the text is
  // absent or unreadable.
  fallback = range.clamp(fallback);
  if (!text) return fallback;
  const std::optional<T> value = parse_number<T>(*text);
  if (value && range.contains(*value)) return *value;
  if (value) return outside_value(range.clamp(*value), *text, true, range, outside, source);
  // With uint32_t, range [1, 10] and fallback 5, "-5" arrives here without a value and is clamped
  // to 1, whereas "abc" goes on to the last line and gives 5.
  if (std::is_unsigned_v<T> && negative_number<T>(trimmed(*text)))
    return outside_value(range.low, *text, true, range, outside, source);
  return outside_value(fallback, *text, false, range, outside, source);
}

template <class T>
T bounded_value(T value, Range<T> range, Outside outside, const ValueSource& source) {
  if (range.contains(value)) return value;
  // There is no original text here, so number_text supplies the one that the report quotes or
  // ValueError carries.
  return outside_value(range.clamp(value), number_text(value), true, range, outside, source);
}

template <class T>
std::string range_text(Range<T> range) {
  return "[" + number_text(range.low) + ", " + number_text(range.high) + "]";
}

namespace {

// The parts of a text between its separators, blanks around each trimmed.
std::vector<std::string_view> separated_parts(std::string_view text) {
  // There is always at least one part, and empty parts are kept: "1;2;" gives three, the last one
  // empty, so it is no pair. A comma separates as well, so "1,5" is two numbers and not a decimal
  // fraction. The parts are views into the caller's text.
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = text.find_first_of(";,");
    parts.push_back(trimmed(text.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

template <class T>
std::string values_text(std::span<const T> values) {
  std::string text;
  for (const T& value : values) {
    if (!text.empty()) text += "; ";
    text += number_text(value);
  }
  return text;
}

template <class T>
std::string ranges_text(std::span<const Range<T>> ranges) {
  std::string text;
  for (const Range<T>& range : ranges) {
    if (!text.empty()) text += " x ";
    text += range_text(range);
  }
  return text;
}

}  // namespace

template <class T>
size_t bounded_values(std::optional<std::string_view> text, std::span<T> values, std::span<const Range<T>> ranges,
                      size_t least, size_t most, Outside outside, const ValueSource& source) {
  // A mismatch is a mistake in the calling code, not in the data, so it throws whatever `outside`
  // says.
  if (ranges.size() != values.size()) throw std::invalid_argument("bounded_values: one range for each value");
  // The fallbacks are clamped in place first, because the early returns below leave them as the
  // result.
  for (size_t i = 0; i < values.size(); ++i) values[i] = ranges[i].clamp(values[i]);
  if (!text) return 0;
  const std::vector<std::string_view> parts = separated_parts(*text);
  std::vector<T> read;
  // The count is checked before anything is converted, and the loop stops at the first part that
  // is no number. The numbers gather in `read`, so a bad third part cannot leave the first two
  // mixed with fallbacks.
  bool all_numbers = parts.size() >= least && parts.size() <= most;
  for (size_t i = 0; all_numbers && i < parts.size(); ++i) {
    const std::optional<T> value = parse_number<T>(parts[i]);
    if (value)
      read.push_back(*value);
    else
      all_numbers = false;
  }
  if (!all_numbers) {
    // Reads "not 2 numbers" for 2 and 2, "not 3 to 4 numbers" for 3 and 4, and "not 3 or more
    // numbers" when `most` is the largest size_t, which means no upper limit.
    std::string message = "not " + std::to_string(least);
    if (most == std::numeric_limits<size_t>::max())
      message += " or more";
    else if (most != least)
      message += " to " + std::to_string(most);
    message += " numbers";
    if (outside == Outside::refuse) throw ValueError("A value that is " + message, source, *text);
    report_once(source, where(source) + ": \"" + std::string(*text) + "\" is " + message + "; \"" +
                            values_text<T>(values) + "\" is used");
    return 0;
  }
  // Either side may be shorter. Three numbers for four values leave the fourth at its clamped
  // fallback and return 3; three numbers for two values, where `most` allows it, drop the third
  // without checking its range.
  const size_t taken = std::min(read.size(), values.size());
  bool inside = true;
  for (size_t i = 0; i < taken; ++i) {
    if (!ranges[i].contains(read[i])) inside = false;
    // Stored before the decision to refuse, so when ValueError is thrown below, `values` already
    // holds the clamped numbers and no longer the fallbacks. With both ranges [0, 4096], "5000;
    // 60" becomes 4096 and 60.
    values[i] = ranges[i].clamp(read[i]);
  }
  if (!inside) {
    const std::string message = "outside " + ranges_text<T>(ranges.first(taken));
    if (outside == Outside::refuse) throw ValueError("A value " + message, source, *text);
    report_once(source, where(source) + ": \"" + std::string(*text) + "\" is " + message + "; \"" +
                            values_text<T>(std::span<const T>(values.data(), taken)) + "\" is used");
  }
  return taken;
}

template <class T>
Pair<T> bounded_pair(std::optional<std::string_view> text, Pair<T> fallback, Range<T> x_range, Range<T> y_range,
                     Outside outside, const ValueSource& source) {
  T values[2] = {fallback.x, fallback.y};
  const Range<T> ranges[2] = {x_range, y_range};
  // The count returned is not needed: without a usable pair the array still holds both fallbacks,
  // each clamped to its range. T is named explicitly because it cannot be deduced from arrays that
  // convert to spans.
  bounded_values<T>(text, values, ranges, 2, 2, outside, source);
  return {values[0], values[1]};
}

// The header only declares these templates and marks them extern, so other files link only against
// the types instantiated here. The pair types are listed both here and in the header and must be
// changed together; the single-number types come from the one list VAROK_BOUNDED_TYPES.
#define VAROK_BOUNDED_PAIR_INSTANTIATE(T)                                                                \
  template size_t bounded_values<T>(std::optional<std::string_view>, std::span<T>, std::span<const Range<T>>, \
                                    size_t, size_t, Outside, const ValueSource&);                        \
  template Pair<T> bounded_pair<T>(std::optional<std::string_view>, Pair<T>, Range<T>, Range<T>, Outside,   \
                                   const ValueSource&);
VAROK_BOUNDED_PAIR_INSTANTIATE(int32_t)
VAROK_BOUNDED_PAIR_INSTANTIATE(float)
#undef VAROK_BOUNDED_PAIR_INSTANTIATE

#define VAROK_BOUNDED_INSTANTIATE(T)                                                                     \
  template std::optional<T> parse_number<T>(std::string_view);                                           \
  template T bounded_value<T>(std::optional<std::string_view>, T, Range<T>, Outside, const ValueSource&); \
  template T bounded_value<T>(T, Range<T>, Outside, const ValueSource&);                                 \
  template std::string range_text<T>(Range<T>);
VAROK_BOUNDED_TYPES(VAROK_BOUNDED_INSTANTIATE)
#undef VAROK_BOUNDED_INSTANTIATE

}  // namespace varok
