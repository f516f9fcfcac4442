#pragma once
// Every number that comes from outside the program (skins, configuration, level and mini-game
// documents, saves) has two ends, and this is the one place that reads such a number. The text is
// converted whole, integers as integers (never through a float, which drops digits past 2^24),
// then checked against its range. A value outside is either refused (ValueError, naming the file
// and the key) or clamped to the nearer end with a report, as the reader asks. A bound on only
// the value someone once named leaves its neighbour open (a speed of 0 refused, 0.001 taken), so
// ranges state both ends of what the value may sensibly be.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace varok {

template <class T>
struct Range {
  static_assert(std::is_arithmetic_v<T>);
  T low;
  T high;

  // NaN lies in no range.
  constexpr bool contains(T value) const { return value >= low && value <= high; }
  // NaN goes to the low end.
  constexpr T clamp(T value) const {
    if (!(value >= low)) return low;
    if (value > high) return high;
    return value;
  }
};

// The ends that many values share. A reader whose value means one of these takes it from here,
// so that two readers of one kind of value agree.
namespace bounds {
// A place on the screen or in a scene (wide scenes scroll past the 1024 x 768 window); past this a
// float no longer tells pixels apart from their neighbours' tolerances.
inline constexpr Range<int> place{-4096, 4096};
inline constexpr Range<float> place_f{-4096.0f, 4096.0f};
// A size or a distance on the screen or in a scene.
inline constexpr Range<int> size{0, 4096};
inline constexpr Range<float> size_f{0.0f, 4096.0f};
// Seconds that an effect, a flight or an animation may hold a screen or a level's end.
inline constexpr Range<float> effect_seconds{0.0f, 60.0f};
// A share: an alpha, a volume, a probability.
inline constexpr Range<float> unit{0.0f, 1.0f};
}  // namespace bounds

// What a value outside its range does.
enum class Outside {
  refuse,  // ValueError: the document cannot be used as it is
  clamp    // the nearer end (a text that is no number: the fallback), reported once per file and key
};

// Where a value was read, for the report: the file, and the key ("menu/coins/@speed").
struct ValueSource {
  std::string_view file;
  std::string_view key;
};

// A value that a reader refuses: no number of its kind, or outside its range. what() is
// "<message>: <key> = "<text>" in <file>".
class ValueError : public std::domain_error {
 public:
  ValueError(const std::string& message, const ValueSource& source, std::string_view text);
  const std::string& message() const { return m_message; }
  const std::string& file() const { return m_file; }
  const std::string& key() const { return m_key; }
  const std::string& text() const { return m_text; }

 private:
  std::string m_message;
  std::string m_file;
  std::string m_key;
  std::string m_text;
};

// The number in a text, blanks around it allowed, nothing else. Integers: an optional sign and
// digits, exact to the last digit; a text with a fraction or an exponent ("12.0", "1e3") is taken
// toward zero, as data written by float-minded tools means it. Beyond what the type holds gives
// its nearest end (a range then refuses or clamps it). nullopt for no number of the kind.
template <class T>
std::optional<T> parse_number(std::string_view text);

// The one getter. No text: the fallback. Otherwise the text's number when it lies in the range;
// a text that is no number, or a number outside, is refused or clamped as `outside` says.
template <class T>
T bounded_value(std::optional<std::string_view> text, T fallback, Range<T> range, Outside outside,
                const ValueSource& source);

// For a value that came as a number (a save's field, a developer's property store).
template <class T>
T bounded_value(T value, Range<T> range, Outside outside, const ValueSource& source);

// Several numbers in one text: a place or a size "x; y", a colour "r; g; b; a". The numbers are
// separated by ";" or ",", blanks around them allowed; blanks alone do not separate (a hand-typed
// "380 60" is no pair, not the pair (380, 0) a looser reader made of it). `values` holds the
// fallbacks and receives the numbers read, each kept to its own range in `ranges` (as many as
// `values`). A text with fewer than `least` numbers, more than `most`, or a part that is no number
// is no value of its kind: refused, or the fallbacks whole with a report. Numbers outside their
// ranges are refused, or each clamped to its nearer end (NaN to the low end) with one report for
// the text. Numbers past values.size() (up to `most`) are read and dropped. Returns how many
// numbers were taken: 0 for no text or a text of no value of its kind.
template <class T>
size_t bounded_values(std::optional<std::string_view> text, std::span<T> values, std::span<const Range<T>> ranges,
                      size_t least, size_t most, Outside outside, const ValueSource& source);

template <class T>
struct Pair {
  T x;
  T y;
  friend constexpr bool operator==(const Pair&, const Pair&) = default;
};

// Exactly two numbers, each with its own range; the fallback whole when there is no text or the
// text is no pair.
template <class T>
Pair<T> bounded_pair(std::optional<std::string_view> text, Pair<T> fallback, Range<T> x_range, Range<T> y_range,
                     Outside outside, const ValueSource& source);

// "[low, high]" as the reports write it.
template <class T>
std::string range_text(Range<T> range);

#define VAROK_BOUNDED_TYPES(X) X(int32_t) X(uint32_t) X(int64_t) X(uint64_t) X(float) X(double)
#define VAROK_BOUNDED_EXTERN(T)                                                                        \
  extern template std::optional<T> parse_number<T>(std::string_view);                                  \
  extern template T bounded_value<T>(std::optional<std::string_view>, T, Range<T>, Outside,             \
                                     const ValueSource&);                                              \
  extern template T bounded_value<T>(T, Range<T>, Outside, const ValueSource&);                        \
  extern template std::string range_text<T>(Range<T>);
VAROK_BOUNDED_TYPES(VAROK_BOUNDED_EXTERN)
#undef VAROK_BOUNDED_EXTERN
#define VAROK_BOUNDED_PAIR_EXTERN(T)                                                                   \
  extern template size_t bounded_values<T>(std::optional<std::string_view>, std::span<T>,                \
                                           std::span<const Range<T>>, size_t, size_t, Outside,          \
                                           const ValueSource&);                                          \
  extern template Pair<T> bounded_pair<T>(std::optional<std::string_view>, Pair<T>, Range<T>, Range<T>,  \
                                          Outside, const ValueSource&);
VAROK_BOUNDED_PAIR_EXTERN(int32_t)
VAROK_BOUNDED_PAIR_EXTERN(float)
#undef VAROK_BOUNDED_PAIR_EXTERN

}  // namespace varok
