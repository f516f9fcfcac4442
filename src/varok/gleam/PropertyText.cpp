#include "src/varok/gleam/PropertyText.h"

#include <cctype>
#include <climits>

#include "src/varok/Bounded.h"
#include "src/varok/Log.h"

namespace varok::gleam {

namespace {

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void skip_blanks(const std::string& text, size_t& i) {
  while (i < text.size() && is_blank(text[i])) ++i;
}

// A signed decimal integer at i (blanks before it skipped); false when none is there or it does
// not fit an int.
bool read_int(const std::string& text, size_t& i, int& out) {
  skip_blanks(text, i);
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || !is_digit(text[i])) return false;
  long long value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return false;
  out = static_cast<int>(value);
  return true;
}

std::string join(std::initializer_list<int> numbers) {
  std::string out;
  for (int n : numbers) {
    if (!out.empty()) out += "; ";
    out += std::to_string(n);
  }
  return out;
}

LogCategory& property_errors() {
  static LogCategory category("Properties", log_error_bit);
  return category;
}

}  // namespace

std::optional<std::vector<int>> parse_property_numbers(const std::string& text) {
  std::vector<int> numbers;
  size_t i = 0;
  for (;;) {
    int value = 0;
    if (!read_int(text, i, value)) return std::nullopt;
    numbers.push_back(value);
    skip_blanks(text, i);
    if (i == text.size()) return numbers;
    char separator = text[i];
    // A digit or a sign here starts another number: blanks alone do not separate.
    if (is_digit(separator) || separator == '-' || separator == '+') return std::nullopt;
    ++i;
  }
}

std::string format_point_property(const math::Point2<int>& point) { return join({point.x, point.y}); }
std::string format_dimensions_property(const math::Dimensions2& size) { return join({size.width, size.height}); }
std::string format_offset_property(const math::Point2<int>& offset) { return join({offset.x, offset.y}); }
std::string format_color_property(const Gleam::Color& color) {
  return join({color.red, color.green, color.blue, color.alpha});
}

// A place or a size keeps to the ends the skin's own readers hold it to: the store holds the skin's
// text as written, and a control placed at 2^31 overflowed the hit tests of every mouse move.
std::optional<math::Point2<int>> parse_point_property(const std::string& text) {
  auto numbers = parse_property_numbers(text);
  if (!numbers || numbers->size() < 2) return std::nullopt;
  return math::Point2<int>{bounds::place.clamp((*numbers)[0]), bounds::place.clamp((*numbers)[1])};
}

std::optional<math::Dimensions2> parse_dimensions_property(const std::string& text) {
  auto numbers = parse_property_numbers(text);
  if (!numbers || numbers->size() < 2) return std::nullopt;
  return math::Dimensions2{bounds::size.clamp((*numbers)[0]), bounds::size.clamp((*numbers)[1])};
}

std::optional<math::Point2<int>> parse_offset_property(const std::string& text) { return parse_point_property(text); }

std::optional<Gleam::Color> parse_color_property(const std::string& text) {
  auto numbers = parse_property_numbers(text);
  if (!numbers) return std::nullopt;
  const std::vector<int>& n = *numbers;
  if (n.size() < 3) return Gleam::Color::Black;
  // A channel past its byte would spill into its neighbour when the colour is packed.
  constexpr Range<int> channel{0, 255};
  return Gleam::Color(channel.clamp(n[0]), channel.clamp(n[1]), channel.clamp(n[2]),
                      n.size() > 3 ? channel.clamp(n[3]) : 255);
}

void log_property_error(const std::string& text) {
  LogLine line = property_errors().begin_line();
  if (!line.active()) return;
  line << text;
  line.end();
}

void report_malformed_property(const std::string& what, const std::string& text, const std::string& instead) {
  log_property_error("the text \"" + text + "\" of " + what + " does not read as its kind; " + instead);
}

}  // namespace varok::gleam
