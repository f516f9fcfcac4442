/*
 * Interns narrow text so that equal strings share one permanent copy, converts between narrow and
 * UTF-16 text, and builds paths in fixed-size buffers. Interning goes through one table per
 * character type: a lookup by content under the table's mutex, then an insert on a miss. The
 * conversions hand the real work to the platform layer and replace their target only on success.
 * The path classes refuse whatever does not fit and keep their former content, so callers must
 * check the returned bool.
 */
#include "src/varok/Strings.h"

#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "platform/Text.h"

namespace varok {
namespace {

template <class Char, class Traits>
struct TextHash {
  size_t operator()(std::basic_string_view<Char, Traits> text) const {
    uint64_t h = 14695981039346656037ull;  // FNV-1a over the code units
    for (Char c : text) {
      // Going through the unsigned type stops sign extension: a char of value -23 mixes in 0xE9,
      // not 0xFFFFFFFFFFFFFFE9.
      h ^= static_cast<uint64_t>(static_cast<std::make_unsigned_t<Char>>(c));
      h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
  }
};

// Entries are views into the blocks, so a block must live as long as its entry. Growth of the
// vector moves only the owning pointers, never the characters, which keeps handed-out pointers
// valid.
template <class Char, class Traits>
struct InternTable {
  using View = std::basic_string_view<Char, Traits>;

  std::mutex mutex;
  std::unordered_map<View, const Char*, TextHash<Char, Traits>> entries;
  std::vector<std::unique_ptr<char[]>> blocks;

  // Expects the mutex to be held and the text to be absent. Each block is a header starting with
  // its 32-bit sequence number, then the characters and a terminator: "abc" takes header_size + 4
  // bytes.
  const Char* insert(View text) {
    constexpr size_t header_size = BasicStrDup<Char, Traits>::header_size;
    const size_t bytes = header_size + (text.size() + 1) * sizeof(Char);
    auto block = std::make_unique<char[]>(bytes);
    const uint32_t sequence = static_cast<uint32_t>(blocks.size());
    std::memcpy(block.get(), &sequence, sizeof sequence);
    Char* chars = reinterpret_cast<Char*>(block.get() + header_size);
    if (!text.empty()) Traits::copy(chars, text.data(), text.size());
    chars[text.size()] = Char();
    blocks.push_back(std::move(block));
    // The key must view the block's own copy, since the caller's text may be gone after the call.
    entries.emplace(View(chars, text.size()), chars);
    return chars;
  }
};

// Never destroyed: interned pointers held by other static objects stay valid until the very end
// of the process, whatever the order of static destruction.
template <class Char, class Traits>
InternTable<Char, Traits>& intern_table() {
  static auto* table = new InternTable<Char, Traits>();
  return *table;
}

// Make the table exist before main, so that the first use on a worker thread does not race
// against the first use on the main thread.
[[maybe_unused]] const auto& narrow_table_at_start = intern_table<char, std::char_traits<char>>();

template <class T>
std::string stream_text(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

// Null text is interned as the empty string, so the result is never null.
template <class Char, class Traits>
const Char* BasicStrDup<Char, Traits>::intern(const Char* text, size_t length) {
  static constexpr Char empty[1] = {Char()};
  if (!text) {
    text = empty;
    length = 0;
  }
  auto& table = intern_table<Char, Traits>();
  std::basic_string_view<Char, Traits> key(text, length);
  // One lock spans lookup and insert; otherwise two threads could both miss and store the same
  // text twice, giving it two addresses.
  std::lock_guard<std::mutex> lock(table.mutex);
  auto found = table.entries.find(key);
  if (found != table.entries.end()) return found->second;
  return table.insert(key);
}

template class BasicStrDup<char>;

// A failed conversion is not reported: the result is then empty.
std::u16string to_wide(const std::string& text) {
  std::u16string result;
  to_wide_buffer(text.data(), text.size(), result);
  return result;
}

std::string to_narrow(const std::u16string& text) {
  std::string result;
  to_narrow_buffer(text.data(), text.size(), result);
  return result;
}

// Returns the number of bytes stored, or -1 with the target untouched. A zero count is tested
// before the pointer, so null with count 0 succeeds and empties the target.
int to_narrow_buffer(const char16_t* text, size_t count, std::string& target, unsigned code_page) {
  if (count == 0) {
    target.clear();
    return 0;
  }
  if (!text) return -1;
  auto converted = platform::from_utf16(std::u16string_view(text, count), code_page);
  if (!converted || converted->empty() || converted->size() > static_cast<size_t>(INT_MAX))
    return -1;
  target = std::move(*converted);
  return static_cast<int>(target.size());
}

int to_wide_buffer(const char* text, size_t count, std::u16string& target, unsigned code_page) {
  if (count == 0) {
    target.clear();
    return 0;
  }
  if (!text) return -1;
  auto converted = platform::to_utf16(std::string_view(text, count), code_page);
  if (!converted || converted->empty() || converted->size() > static_cast<size_t>(INT_MAX))
    return -1;
  target = std::move(*converted);
  return static_cast<int>(target.size());
}

std::string to_string(int value) { return stream_text(value); }

// Default stream formatting keeps six significant digits: 1234567.0f gives "1.23457e+06" in the
// classic locale.
template <>
std::string to_string<float>(const float& value) {
  return stream_text(value);
}

template <>
std::string to_string<StrDup>(const StrDup& value) {
  return std::string(value.c_str());
}

StringRange::StringRange(const char* text)
    : begin(text), end(text ? text + std::strlen(text) : text) {}

bool FixedPath::assign_range(const char* begin, const char* end) {
  if (begin > end || (!begin && end)) return false;
  return assign(begin, static_cast<size_t>(end - begin));
}

bool FixedPath::assign(const char* text, size_t count) {
  if (count > max_length || (!text && count)) return false;
  // memmove, because the source may be a part of this same buffer.
  if (count) std::memmove(m_text, text, count);
  m_end = m_text + count;
  m_text[max_length] = 0;
  return true;
}

bool FixedPath::append(StringRange text) {
  if (text.begin > text.end || (!text.begin && text.end)) return false;
  const size_t count = text.size();
  // Subtracting from the capacity avoids the overflow that size() + count could have.
  if (count > max_length - size()) return false;
  if (count) std::memmove(m_end, text.begin, count);
  m_end += count;
  return true;
}

bool FixedPath::append(char c) {
  if (size() >= max_length) return false;
  *m_end++ = c;
  return true;
}

// Digits come out lowest first and are then reversed. 36 gives "10", or "000010" with pad; 0 gives
// "0". The largest 32-bit value needs seven digits, so 2176782336 (36^6, "1000000") is appended as
// "100000".
bool FixedPath::append_base36(uint32_t number, bool pad) {
  static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  char reversed[8];
  size_t n = 0;
  do {
    reversed[n++] = digits[number % 36];
    number /= 36;
  } while (number);
  char text[12];
  size_t length = 0;
  if (pad)
    for (size_t i = n; i < 6; ++i) text[length++] = '0';
  // Only the six most significant digits of a longer number are kept.
  for (size_t i = 0; i < n && i < 6; ++i) text[length++] = reversed[n - 1 - i];
  return append(StringRange(text, text + length));
}

// The search runs backwards from just before `start`; a negative or too large start means the
// whole path. In "a/b/c" with set "/", start 3 finds index 1 and start -1 finds 3.
ptrdiff_t FixedPath::find_last_of(StringRange set, ptrdiff_t start) const {
  ptrdiff_t i = static_cast<ptrdiff_t>(size());
  if (start >= 0 && start < i) i = start;
  while (i-- > 0) {
    for (const char* s = set.begin; s != set.end; ++s)
      if (*s == m_text[i]) return i;
  }
  return -1;
}

void FixedPath::truncate(size_t n) {
  if (n < size()) m_end = m_text + n;
}

bool FixedWidePath::assign(std::u16string_view text) {
  if (text.size() > max_length) return false;
  if (!text.empty()) std::memmove(m_text, text.data(), text.size() * sizeof(char16_t));
  m_size = text.size();
  m_text[m_size] = 0;
  return true;
}

// Growing fills the new units with `fill`; shrinking just moves the terminator.
bool FixedWidePath::resize(size_t n, char16_t fill) {
  if (n > max_length) return false;
  for (size_t i = m_size; i < n; ++i) m_text[i] = fill;
  m_size = n;
  m_text[m_size] = 0;
  return true;
}

}  // namespace varok
