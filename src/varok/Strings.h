#pragma once
// Interned strings, narrow/wide conversions, numbers as text and fixed-capacity path buffers.
// Narrow text is windows-1251 (the product's ANSI code page), wide text UTF-16.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace varok {

// An interned text: equal texts share one pointer, so comparing and copying cost one pointer.
// The characters live as long as the process and are always zero-terminated. Interning is safe
// from several threads at once (screens load their data on a worker thread).
template <class Char, class Traits = std::char_traits<Char>>
class BasicStrDup {
 public:
  using char_type = Char;
  using string_type = std::basic_string<Char, Traits>;
  using view_type = std::basic_string_view<Char, Traits>;

  // The interned empty text.
  BasicStrDup() : m_text(intern(nullptr, 0)) {}
  // Exactly `length` characters; the text need not be terminated.
  BasicStrDup(const Char* text, size_t length) : m_text(intern(text, length)) {}
  // A zero-terminated text; null gives the empty text.
  explicit BasicStrDup(const Char* text)
      : m_text(intern(text, text ? Traits::length(text) : 0)) {}
  explicit BasicStrDup(const string_type& text) : m_text(intern(text.data(), text.size())) {}
  explicit BasicStrDup(view_type text) : m_text(intern(text.data(), text.size())) {}

  const Char* c_str() const { return m_text; }
  view_type view() const { return view_type(m_text); }
  string_type str() const { return string_type(m_text); }
  bool empty() const { return m_text[0] == Char(); }
  // The order in which the text was first interned (0 for the first text of the run). Containers
  // ordered by it come out the same on every run, unlike an order by address. Inline: the maps of
  // object data compare by it, several times per object and frame.
  uint32_t sequence() const {
    uint32_t sequence = 0;
    __builtin_memcpy(&sequence, reinterpret_cast<const char*>(m_text) - header_size, sizeof sequence);
    return sequence;
  }

  friend bool operator==(BasicStrDup a, BasicStrDup b) { return a.m_text == b.m_text; }

  // The table's pointer for the text, inserting it when it is new.
  static const Char* intern(const Char* text, size_t length);

  // Each text is stored once, behind a header of this many bytes that holds its interning
  // sequence; 8 keeps the characters aligned for any character type.
  static constexpr size_t header_size = 8;

 private:
  const Char* m_text;
};

using StrDup = BasicStrDup<char>;
extern template class BasicStrDup<char>;

// Orders interned strings by interning sequence.
struct StrDupSequenceLess {
  template <class Char, class Traits>
  bool operator()(BasicStrDup<Char, Traits> a, BasicStrDup<Char, Traits> b) const {
    return a.sequence() < b.sequence();
  }
};

// Hashes an interned string by its pointer.
struct StrDupHash {
  template <class Char, class Traits>
  size_t operator()(BasicStrDup<Char, Traits> s) const {
    return std::hash<const void*>()(s.c_str());
  }
};

// Code pages of the conversions.
inline constexpr unsigned ansi_code_page = 0;  // windows-1251
inline constexpr unsigned utf8_code_page = 65001;

// Conversions of whole strings; empty on failure. None throws.
std::u16string to_wide(const std::string& text);
std::string to_narrow(const std::u16string& text);

// Converts `count` characters into `target` and returns the length of the result, or -1 (target
// untouched) when the conversion is refused (an unknown code page). An empty source clears the
// target and returns 0, so a reused target never keeps stale text.
int to_narrow_buffer(const char16_t* text, size_t count, std::string& target,
                     unsigned code_page = ansi_code_page);
int to_wide_buffer(const char* text, size_t count, std::u16string& target,
                   unsigned code_page = ansi_code_page);

// Values as a standard text stream with default settings writes them.
std::string to_string(int value);
template <class T>
std::string to_string(const T& value);
template <>
std::string to_string<float>(const float& value);
template <>
std::string to_string<StrDup>(const StrDup& value);

// A run of narrow characters handed to the path buffers.
struct StringRange {
  const char* begin = nullptr;
  const char* end = nullptr;

  StringRange() = default;
  StringRange(const char* b, const char* e) : begin(b), end(e) {}
  // A zero-terminated text; null gives an empty range.
  StringRange(const char* text);  // NOLINT(google-explicit-constructor)
  StringRange(std::string_view text)  // NOLINT(google-explicit-constructor)
      : begin(text.data()), end(text.data() + text.size()) {}
  StringRange(const std::string& text)  // NOLINT(google-explicit-constructor)
      : StringRange(std::string_view(text)) {}

  size_t size() const { return static_cast<size_t>(end - begin); }
  bool empty() const { return begin == end; }
  std::string_view view() const { return std::string_view(begin, size()); }
  std::string str() const { return std::string(begin, size()); }
};

// A narrow path without heap use: up to 260 characters inline. The used part is not kept
// terminated; c_str() writes the terminator. A run that does not fit is refused (false) and
// leaves the buffer as it was.
class FixedPath {
 public:
  static constexpr size_t capacity = 261;
  static constexpr size_t max_length = capacity - 1;  // room for the terminator of c_str()

  FixedPath() { m_text[max_length] = 0; }
  explicit FixedPath(StringRange text) : FixedPath() { assign_range(text.begin, text.end); }
  FixedPath(const FixedPath& other) : FixedPath() { assign(other.data(), other.size()); }
  FixedPath& operator=(const FixedPath& other) {
    if (this != &other) assign(other.data(), other.size());
    return *this;
  }

  bool assign_range(const char* begin, const char* end);
  bool assign(const char* text, size_t count);
  bool assign(StringRange text) { return assign_range(text.begin, text.end); }
  bool append(StringRange text);
  bool append(char c);
  // The used part of another path, without a separator between.
  bool append_path(const FixedPath& other) { return append(other.view()); }
  // The number in base 36 (0-9, a-z); at most its six most significant digits; with `pad`,
  // zeros in front up to six digits.
  bool append_base36(uint32_t number, bool pad);
  // The index of the last character of `set` before min(start, size()), or -1; start -1 searches
  // the whole text.
  ptrdiff_t find_last_of(StringRange set, ptrdiff_t start = -1) const;
  // Cuts the used part to n characters (n not above size()).
  void truncate(size_t n);
  void clear() { m_end = m_text; }

  const char* data() const { return m_text; }
  const char* begin() const { return m_text; }
  const char* end() const { return m_end; }
  size_t size() const { return static_cast<size_t>(m_end - m_text); }
  bool empty() const { return m_end == m_text; }
  char operator[](size_t i) const { return m_text[i]; }
  std::string_view view() const { return std::string_view(m_text, size()); }
  std::string str() const { return std::string(m_text, size()); }
  operator StringRange() const { return StringRange(begin(), end()); }  // NOLINT
  // Terminates the used part for the system.
  const char* c_str() {
    *m_end = 0;
    return m_text;
  }

 private:
  char m_text[capacity];
  char* m_end = m_text;
};

// A wide path: up to 260 UTF-16 units, always terminated.
class FixedWidePath {
 public:
  static constexpr size_t max_length = 260;

  FixedWidePath() { m_text[0] = 0; }
  FixedWidePath(const FixedWidePath& other) : FixedWidePath() { assign(other.view()); }
  FixedWidePath& operator=(const FixedWidePath& other) {
    if (this != &other) assign(other.view());
    return *this;
  }

  bool assign(std::u16string_view text);
  // Sets the length to n; new slots take `fill`. Refused above max_length.
  bool resize(size_t n, char16_t fill = 0);

  const char16_t* data() const { return m_text; }
  const char16_t* c_str() const { return m_text; }
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  std::u16string_view view() const { return std::u16string_view(m_text, m_size); }

 private:
  char16_t m_text[max_length + 1];
  size_t m_size = 0;
};

}  // namespace varok
