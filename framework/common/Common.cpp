/*
 * General helpers for text, numbers, paths and files. The narrow formatter leaves the whole job to
 * vsnprintf; the wide one walks the format itself, parses each conversion into a Conversion and
 * collects the output in a WideSink, and both share one length limit. The whole-text number
 * parsers report failure by their result and leave 0 in the output. Path functions accept both
 * separators, and the file functions go through the platform layer. The state kept between calls
 * is the common application data folder.
 */
#include "framework/common/Common.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Debug.h"
#include "platform/FileSystem.h"
#include "platform/FileTime.h"
#include "platform/Paths.h"

namespace Gleam {
namespace {

// Texts up to this length are formatted without touching the heap.
constexpr size_t kFixedCapacity = 160;
// Longer texts double the capacity while it stays below a million; the last step reaches this,
// and a text longer than it is cut.
constexpr size_t kLongestText = 1310720;

// 160 doubled 13 times is 1310720, the value of kLongestText. 655360 is still below a million and
// doubles once more, which ends the loop, so a longer text gets a capacity smaller than its length
// and is cut.
size_t CapacityFor(size_t length) {
  size_t capacity = kFixedCapacity;
  while (length > capacity && capacity < 1000000) capacity *= 2;
  return capacity;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasWildcard(const std::string& path) { return path.find_first_of("*?") != std::string::npos; }

// The wide formatter's output: a fixed buffer first, the heap once the text outgrows it.
class WideSink {
 public:
  // Storage changes at the 161st character: the fixed part is copied to the heap once and later
  // characters are appended. At the limit a character is dropped although length still grows,
  // which is why Take caps its count.
  void Put(char16_t c) {
    if (length < kFixedCapacity) {
      fixed[length] = c;
    } else if (length < kLongestText) {
      if (length == kFixedCapacity) heap.assign(fixed, kFixedCapacity);
      heap.push_back(c);
    }
    ++length;
  }
  void PutNarrow(const char* text, size_t count) {
    for (size_t i = 0; i < count && !Full(); ++i) Put(static_cast<unsigned char>(text[i]));
  }
  void PutSpaces(int count) {
    for (int i = 0; i < count && !Full(); ++i) Put(u' ');
  }
  bool Full() const { return length >= kLongestText; }
  std::u16string Take() {
    if (length <= kFixedCapacity) return std::u16string(fixed, length);
    heap.resize(std::min(length, CapacityFor(length)));
    return std::move(heap);
  }

 private:
  char16_t fixed[kFixedCapacity];
  std::u16string heap;
  size_t length = 0;
};

enum class Length { None, Char, Short, Long, LongLong, IntMax, Size, PtrDiff, LongDouble, Int32, Wide };

// One parsed conversion. A width or precision of -1 means that none was given, which differs from
// an explicit 0: "%.0f" has a precision, "%f" has none.
struct Conversion {
  std::string flags;
  int width = -1;
  int precision = -1;
  Length length = Length::None;
  char16_t type = 0;
  bool LeftAligned() const { return flags.find('-') != std::string::npos; }
};

// The C library formats one number; the conversion is rebuilt as narrow text for it.
std::string NarrowConversion(const Conversion& conv, const char* lengthText) {
  std::string cText = "%" + conv.flags;
  if (conv.width >= 0) cText += std::to_string(conv.width);
  if (conv.precision >= 0) cText += "." + std::to_string(conv.precision);
  // lengthText is the C library's spelling, not the one in the format: "%-8I64d" is rebuilt as
  // "%-8lld".
  cText += lengthText;
  cText += static_cast<char>(conv.type);
  return cText;
}

// A result under 128 characters needs one snprintf call. n is the full length even when the buffer
// was too small, so the second call gets exactly that room. T has to match the type that
// lengthText and conv.type tell snprintf to read.
template <typename T>
void PutNumber(WideSink& out, const Conversion& conv, const char* lengthText, T value) {
  std::string cText = NarrowConversion(conv, lengthText);
  char small[128];
  int n = std::snprintf(small, sizeof small, cText.c_str(), value);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof small) {
    out.PutNarrow(small, static_cast<size_t>(n));
    return;
  }
  std::string big(static_cast<size_t>(n), '\0');
  std::snprintf(big.data(), big.size() + 1, cText.c_str(), value);
  out.PutNarrow(big.data(), big.size());
}

// The precision is the most characters taken, and it is tested before the text is read, so a text
// of at least that length needs no terminator. A width of 6 with "abc" adds three spaces, in front
// or, with "-", behind. A null text prints "(null)", which the precision can cut too.
template <typename Char>
void PutText(WideSink& out, const Conversion& conv, const Char* text) {
  static constexpr Char kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
  if (!text) text = kNull;
  size_t count = 0;
  size_t limit = conv.precision >= 0 ? static_cast<size_t>(conv.precision) : kLongestText;
  while (count < limit && text[count] != 0) ++count;
  int pad = conv.width > static_cast<int>(count) ? conv.width - static_cast<int>(count) : 0;
  if (!conv.LeftAligned()) out.PutSpaces(pad);
  for (size_t i = 0; i < count && !out.Full(); ++i)
    out.Put(static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(text[i])));
  if (conv.LeftAligned()) out.PutSpaces(pad);
}

void PutCharacter(WideSink& out, const Conversion& conv, char16_t c) {
  int pad = conv.width > 1 ? conv.width - 1 : 0;
  if (!conv.LeftAligned()) out.PutSpaces(pad);
  out.Put(c);
  if (conv.LeftAligned()) out.PutSpaces(pad);
}

// Expects no negative count: it would turn into a huge size_t and come out as kLongestText. The
// cap also keeps the digit loops in range, as 1310720 * 10 + 9 is far below INT_MAX.
int ClampedCount(int n) { return static_cast<int>(std::min<size_t>(static_cast<size_t>(n), kLongestText)); }

// Reads one conversion after its "%"; p ends on the conversion's type character, or on the
// terminator when the format ends inside it.
Conversion ParseConversion(const char16_t*& p, va_list* args) {
  Conversion conv;
  while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0')
    conv.flags += static_cast<char>(*p++);
  if (*p == u'*') {
    int w = va_arg(*args, int);
    ++p;
    // A negative width argument means left-aligned, as in C: -8 becomes the flag "-" and width 8.
    // INT32_MIN has no positive counterpart, so it is replaced before the cap applies.
    if (w < 0) {
      conv.flags += '-';
      w = w == INT32_MIN ? INT32_MAX : -w;
    }
    conv.width = ClampedCount(w);
  } else if (*p >= u'0' && *p <= u'9') {
    int w = 0;
    while (*p >= u'0' && *p <= u'9') w = ClampedCount(w * 10 + (*p++ - u'0'));
    conv.width = w;
  }
  if (*p == u'.') {
    ++p;
    if (*p == u'*') {
      int pr = va_arg(*args, int);
      ++p;
      // A negative precision argument counts as none given.
      conv.precision = pr < 0 ? -1 : ClampedCount(pr);
    } else {
      int pr = 0;
      while (*p >= u'0' && *p <= u'9') pr = ClampedCount(pr * 10 + (*p++ - u'0'));
      conv.precision = pr;
    }
  }
  auto at = [&p](std::u16string_view prefix) {
    for (size_t i = 0; i < prefix.size(); ++i)
      if (p[i] != prefix[i]) return false;  // stops at the terminator, which matches nothing
    return true;
  };
  // Longer modifiers first: "hh" before "h", "I64" before "I".
  static constexpr struct {
    std::u16string_view text;
    Length length;
  } kModifiers[] = {
      {u"hh", Length::Char},    {u"h", Length::Short},      {u"ll", Length::LongLong},
      {u"l", Length::Long},     {u"j", Length::IntMax},     {u"z", Length::Size},
      {u"t", Length::PtrDiff},  {u"L", Length::LongDouble}, {u"I64", Length::LongLong},
      {u"I32", Length::Int32},  {u"I", Length::Size},       {u"w", Length::Wide},
  };
  for (const auto& modifier : kModifiers) {
    if (at(modifier.text)) {
      conv.length = modifier.length;
      p += modifier.text.size();
      break;
    }
  }
  conv.type = *p;
  return conv;
}

// Types narrower than int arrive promoted, so va_arg asks for int and the "hh" or "h" in the
// rebuilt conversion narrows the value: 300 under "%hhd" prints 44. The list comes by pointer so
// that an argument taken here is also taken for the caller.
void PutSigned(WideSink& out, const Conversion& conv, va_list* args) {
  switch (conv.length) {
    case Length::Char: PutNumber(out, conv, "hh", va_arg(*args, int)); break;
    case Length::Short: PutNumber(out, conv, "h", va_arg(*args, int)); break;
    case Length::Long: PutNumber(out, conv, "l", va_arg(*args, long)); break;
    case Length::LongLong: PutNumber(out, conv, "ll", va_arg(*args, long long)); break;
    case Length::IntMax: PutNumber(out, conv, "j", va_arg(*args, intmax_t)); break;
    case Length::Size:
    case Length::PtrDiff: PutNumber(out, conv, "t", va_arg(*args, ptrdiff_t)); break;
    default: PutNumber(out, conv, "", va_arg(*args, int)); break;
  }
}

void PutUnsigned(WideSink& out, const Conversion& conv, va_list* args) {
  switch (conv.length) {
    case Length::Char: PutNumber(out, conv, "hh", va_arg(*args, unsigned)); break;
    case Length::Short: PutNumber(out, conv, "h", va_arg(*args, unsigned)); break;
    case Length::Long: PutNumber(out, conv, "l", va_arg(*args, unsigned long)); break;
    case Length::LongLong: PutNumber(out, conv, "ll", va_arg(*args, unsigned long long)); break;
    case Length::IntMax: PutNumber(out, conv, "j", va_arg(*args, uintmax_t)); break;
    case Length::Size:
    case Length::PtrDiff: PutNumber(out, conv, "z", va_arg(*args, size_t)); break;
    default: PutNumber(out, conv, "", va_arg(*args, unsigned)); break;
  }
}

// Walks the format in the manner of the Windows wide printf family; the numbers themselves are
// left to the C library.
void FormatWide(WideSink& out, const char16_t* format, va_list* args) {
  const char16_t* p = format;
  while (*p && !out.Full()) {
    if (*p != u'%') {
      out.Put(*p++);
      continue;
    }
    const char16_t* start = p++;
    Conversion conv = ParseConversion(p, args);
    // Plain "%s" and "%c" take wide text and "h" makes them narrow; "%S" and "%C" take narrow text
    // unless "l" or "w" is present.
    bool narrow = conv.length == Length::Short;
    bool wide = conv.length == Length::Long || conv.length == Length::Wide;
    switch (conv.type) {
      case u'%': out.Put(u'%'); break;
      case u'd':
      case u'i': PutSigned(out, conv, args); break;
      case u'o':
      case u'u':
      case u'x':
      case u'X': PutUnsigned(out, conv, args); break;
      case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'a': case u'A':
        if (conv.length == Length::LongDouble)
          PutNumber(out, conv, "L", va_arg(*args, long double));
        else
          PutNumber(out, conv, "", va_arg(*args, double));
        break;
      case u'p': PutNumber(out, conv, "", va_arg(*args, void*)); break;
      case u's':
        if (narrow) PutText(out, conv, va_arg(*args, const char*));
        else PutText(out, conv, va_arg(*args, const char16_t*));
        break;
      case u'S':
        if (wide) PutText(out, conv, va_arg(*args, const char16_t*));
        else PutText(out, conv, va_arg(*args, const char*));
        break;
      case u'c':
        if (narrow) PutCharacter(out, conv, static_cast<unsigned char>(va_arg(*args, int)));
        else PutCharacter(out, conv, static_cast<char16_t>(va_arg(*args, int)));
        break;
      case u'C':
        if (wide) PutCharacter(out, conv, static_cast<char16_t>(va_arg(*args, int)));
        else PutCharacter(out, conv, static_cast<unsigned char>(va_arg(*args, int)));
        break;
      case u'n':
        // Writing through a pointer taken from the arguments is refused, as the Windows
        // runtime refuses it by default; the argument is still consumed.
        (void)va_arg(*args, void*);
        break;
      default:
        // Unknown or cut-off conversions are copied as they stand.
        while (start != p) out.Put(*start++);
        // The format ended inside the conversion, and stepping over the terminator would read past
        // its end. "100%" therefore comes out as "100%".
        if (!*p) return;
        out.Put(*p);
        break;
    }
    ++p;
  }
}

std::string& CommonAppDataFolder() {
  static std::string folder;
  return folder;
}

// Reads an optional "-", then decimal digits, or hexadecimal ones after "0x"; a space, a plus sign
// or anything left over fails. Failure leaves value at 0. Numbers beyond 32 bits wrap:
// "4294967295" gives -1.
template <typename Char>
bool ParseInt(const std::basic_string<Char>& text, int& value) {
  value = 0;
  if (text.empty()) return false;
  size_t i = 0;
  bool negative = false;
  if (text[0] == '-') {
    negative = true;
    i = 1;
  }
  uint32_t v = 0;  // unsigned, so that overflow wraps instead of being undefined
  uint32_t base = 10;
  for (; i < text.size(); ++i) {
    Char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    if (digit >= 0) {
      v = v * base + static_cast<uint32_t>(digit);
    } else if ((c == 'x' || c == 'X') && i == 1 && v == 0) {
      // The x must be at index 1 with the value still 0: "0x1F" gives 31, while "-0x1F" has it at
      // index 2 and is rejected.
      base = 16;
    } else {
      return false;
    }
  }
  value = static_cast<int>(negative ? 0u - v : v);
  return true;
}

bool IsEntityNameChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'#';
}

// The character of "#NN" or "#xHH"; 0 for anything else, a surrogate or a value past U+10FFFF.
char32_t NumericReference(std::u16string_view name) {
  if (name.size() < 2 || name[0] != u'#') return 0;
  const bool hex = name[1] == u'x' || name[1] == u'X';
  size_t i = hex ? 2 : 1;
  if (i == name.size()) return 0;
  char32_t code = 0;
  for (; i < name.size(); ++i) {
    const char16_t c = name[i];
    uint32_t digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (hex && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10u;
    else if (hex && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10u;
    else
      return 0;
    code = code * (hex ? 16u : 10u) + digit;
    // Tested after each digit, so the next multiplication cannot overflow 32 bits however many
    // digits follow.
    if (code > 0x10FFFF) return 0;
  }
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  return code;
}

// Appends what the entity stands for; false for a name it does not know.
bool AppendEntity(std::u16string& out, std::u16string_view name, XmlCharacterReferences references) {
  static constexpr struct {
    std::u16string_view name;
    char16_t character;
  } kNamed[] = {
      {u"lt", u'<'},   {u"amp", u'&'},  {u"gt", u'>'},  {u"quot", u'"'},
      {u"apos", u'\''}, {u"nbsp", u' '}, {u"cr", u'\n'},
  };
  for (const auto& entity : kNamed) {
    if (entity.name == name) {
      out += entity.character;
      return true;
    }
  }
  // Named entities are replaced in either mode; only the numeric ones depend on references.
  if (references == XmlCharacterReferences::Keep) return false;
  char32_t code = NumericReference(name);
  // "&#0;" also ends here, because 0 doubles as the failure value.
  if (code == 0) return false;
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
  } else {
    // U+1F600 becomes 0xF600 after the subtraction; its upper ten bits give 0xD83D and its lower
    // ten 0xDE00.
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (code >> 10));
    out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
  }
  return true;
}

}  // namespace

std::string FormatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatStringArgs(format, args);
  va_end(args);
  return text;
}

// Each pass over the arguments needs its own copy, as vsnprintf leaves the list it was given
// unusable. The first pass measures the length and, up to 160 characters, already yields the
// result. The caller still has to call va_end on args.
std::string FormatStringArgs(const char* format, va_list args) {
  if (!format) return {};
  char fixed[kFixedCapacity + 1];
  va_list attempt;
  va_copy(attempt, args);
  int n = std::vsnprintf(fixed, sizeof fixed, format, attempt);
  va_end(attempt);
  if (n < 0) return {};
  size_t length = static_cast<size_t>(n);
  if (length <= kFixedCapacity) return std::string(fixed, length);
  std::string text(std::min(length, CapacityFor(length)), '\0');
  va_copy(attempt, args);
  std::vsnprintf(text.data(), text.size() + 1, format, attempt);
  va_end(attempt);
  return text;
}

std::u16string FormatWideString(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string text = FormatWideStringArgs(format, args);
  va_end(args);
  return text;
}

std::u16string FormatWideStringArgs(const char16_t* format, va_list args) {
  if (!format) return {};
  WideSink out;
  va_list walk;
  // FormatWide wants a pointer to the list. A va_list parameter can be an array that has decayed
  // to a pointer, so its address would have the wrong type; a local copy does not have that
  // problem.
  va_copy(walk, args);
  FormatWide(out, format, &walk);
  va_end(walk);
  return out.Take();
}

void DebugOutputFormatted(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string text = FormatWideStringArgs(format, args);
  va_end(args);
  platform::debug_trace(WideToString(text));
}

std::u16string ToUpper(const std::u16string& text) {
  std::u16string out = text;
  for (char16_t& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return out;
}

std::string ToLower(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Each byte becomes the code unit of the same number, with no decoding of UTF-8: a two-byte
// sequence turns into two characters. The cast keeps 0xE9 from being sign-extended to 0xFFE9.
std::u16string StringToWide(const std::string& text) {
  std::u16string out(text.size(), u'\0');
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<unsigned char>(text[i]);
  return out;
}

std::u16string ToWideString(const std::string& text) { return StringToWide(text); }

// The reverse of StringToWide, all or nothing: a single unit above 0xFF makes the whole result
// empty, which the caller cannot tell from an empty input.
std::string WideToString(const std::u16string& text) {
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] > 0xFF) return {};
    out[i] = static_cast<char>(text[i]);
  }
  return out;
}

std::string ToNarrowString(const std::u16string& text) { return WideToString(text); }

std::u16string CopyWideString(const std::u16string& text) { return text; }

std::string TrimSpaces(const std::string& text) {
  static constexpr const char* kSpace = " \t\n\v\f\r";
  size_t first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

bool NarrowStringToInt(const std::string& text, int& value) { return ParseInt(text, value); }

bool WideStringToInt(const std::u16string& text, int& value) { return ParseInt(text, value); }

// Reads digits with at most one point and an optional leading "-", whatever the locale; an
// exponent, a space or a plus sign fails. "-2.25" builds 2, adds 2 * 0.1 and 5 * 0.01, and is
// negated at the end.
bool WideStringToDouble(const std::u16string& text, double& value) {
  value = 0;
  if (text.empty()) return false;
  size_t i = 0;
  bool negative = false;
  if (text[0] == u'-') {
    negative = true;
    i = 1;
  }
  double v = 0;
  double weight = 0.1;
  bool fraction = false;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    bool digit = c >= u'0' && c <= u'9';
    if (digit && !fraction) {
      v = v * 10 + (c - u'0');
    } else if (digit) {
      v += (c - u'0') * weight;
      weight /= 10;
    } else if (c == u'.' && !fraction) {
      fraction = true;
    } else {
      return false;
    }
  }
  value = negative ? -v : v;
  return true;
}

// 1234567 is collected from the right as "765,432,1" and then reversed. Zero needs its own case,
// because the loop would not run and would leave an empty text, which is the result for negative
// numbers.
std::u16string FormatWithThousands(int32_t value) {
  if (value < 0) return {};
  if (value == 0) return u"0";
  std::u16string reversed;
  for (int position = 0; value != 0; ++position, value /= 10) {
    if (position > 0 && position % 3 == 0) reversed += u',';
    reversed += static_cast<char16_t>(u'0' + value % 10);
  }
  return std::u16string(reversed.rbegin(), reversed.rend());
}

std::u16string DecodeXmlEntities(const std::u16string& text, XmlCharacterReferences references) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  // A single pass, so replaced text is not decoded again: "&amp;lt;" becomes "&lt;".
  while (i < text.size()) {
    if (text[i] != u'&') {
      out += text[i++];
      continue;
    }
    // An entity's name runs without a break up to its ";". Looking further would let a stray
    // "&" swallow the text up to some unrelated ";".
    size_t end = i + 1;
    while (end < text.size() && IsEntityNameChar(text[end])) ++end;
    if (end < text.size() && text[end] == u';' &&
        AppendEntity(out, std::u16string_view(text).substr(i + 1, end - i - 1), references)) {
      i = end + 1;
      continue;
    }
    // Only the "&" is copied and the scan resumes right behind it, so "&&lt;" still gives "&<".
    out += u'&';
    ++i;
  }
  return out;
}

std::string GetCurrentFolder() {
  std::string folder = platform::current_folder();
  // Callers keep it in fixed buffers of 256 characters.
  return folder.size() > 255 ? std::string() : folder;
}

std::string GetFullPath(const std::string& path) { return ResolvePathAgainst(path, GetCurrentFolder()); }

// Only leading "." and ".." parts are worked off; the walk stops at the first real name, so a
// later ".." stays in the result. "..\x\y.txt" against "C:\a\b" sheds "b" and gives
// "C:\a\x\y.txt". A path that already has a drive is returned unchanged.
std::string ResolvePathAgainst(const std::string& path, const std::string& base) {
  if (path.size() > 1 && path[1] == ':') return path;
  char separator = path.find('\\') != std::string::npos   ? '\\'
                   : base.find('\\') != std::string::npos ? '\\'
                                                          : '/';
  std::string drive;
  std::string folder = base;
  // The drive is set aside so that ".." cannot remove it.
  if (base.size() > 1 && base[1] == ':') {
    drive = base.substr(0, 2);
    folder = base.substr(2);
  }
  if (!folder.empty() && !IsSeparator(folder.back())) folder += separator;

  // The folder ends in a separator throughout the walk.
  std::string rest = path;
  while (!folder.empty()) {
    size_t end = rest.find_first_of("\\/");
    // The last part, with no separator behind it, stays in rest as it stands, even if it is "..".
    if (end == std::string::npos) break;
    std::string part = rest.substr(0, end);
    rest.erase(0, end + 1);
    if (part == "..") {
      size_t last = folder.size() - 1;
      size_t start = 0;
      if (last > 0) {
        size_t before = folder.find_last_of("\\/", last - 1);
        if (before != std::string::npos) start = before + 1;
      }
      std::string_view name = std::string_view(folder).substr(start, last - start);
      // A base that itself ends in ".." cannot be shortened, so another level is added: "..\"
      // becomes "..\..\".
      if (name == "..") {
        folder += "..";
        folder += separator;
      } else if (!name.empty()) {
        // If this empties a relative base, the loop ends and the remaining path stands alone:
        // "../b/c" against "a" gives "b/c".
        folder.erase(start);
      }
      // A bare root has no name to go up from; ".." stays at the root.
      continue;
    }
    if (part.empty()) {
      // A leading separator makes an empty first part, and the path then starts at the root of the
      // base's drive: "\x" against "C:\a" gives "C:\x".
      folder.assign(1, separator);
      break;
    }
    if (part == ".") continue;
    folder += part;
    folder += separator;
    break;
  }

  std::string result = drive + folder + rest;
  char other = separator == '\\' ? '/' : '\\';
  std::replace(result.begin(), result.end(), other, separator);
  return result;
}

// The folder is cut off first, so a dot in a folder name is not taken for an extension. Only the
// last dot counts: "a.tar.gz" becomes "a.tar", and ".cfg" becomes empty.
std::string GetFileName(const std::string& path, bool dropExtension) {
  size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (dropExtension) {
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
  }
  return name;
}

// Without keepSeparator, "/x" gives an empty text, the same as a path with no folder.
std::string GetFileDir(const std::string& path, bool keepSeparator) {
  size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return {};
  return path.substr(0, keepSeparator ? slash + 1 : slash);
}

std::string RemoveTrailingSlash(const std::string& path) {
  if (!path.empty() && IsSeparator(path.back())) return path.substr(0, path.size() - 1);
  return path;
}

bool FileExists(const std::string& pathOrPattern) {
  if (HasWildcard(pathOrPattern)) return !platform::list_folder(pathOrPattern).empty();
  return platform::file_info(pathOrPattern).has_value();
}

// Goes from the outermost folder inwards: "a/b/c" makes "a", "a/b" and then the whole path. The
// results of the single calls are dropped, so a caller that depends on the folder has to check for
// it.
void MakeDirectories(const std::string& path) {
  for (size_t i = 0; i < path.size(); ++i) {
    if (!IsSeparator(path[i])) continue;
    // A drive name would become a folder called "C:" here.
    if (i == 2 && path[1] == ':') continue;
    platform::make_folder(path.substr(0, i));
  }
  platform::make_folder(path);
}

// Goes on to the remaining entries after a failure and returns true only if every removal
// succeeded.
bool DeleteFolderTree(const std::string& path) {
  if (path.size() < 2) return false;
  // Named through a link, the tree is somebody else's: only the link goes.
  if (auto self = platform::file_info(RemoveTrailingSlash(path)); self && self->link)
    return platform::delete_file(RemoveTrailingSlash(path));

  std::string prefix = IsSeparator(path.back()) ? path : path + "/";
  std::vector<platform::FolderEntry> entries = platform::list_folder(prefix + "*.*");
  // A folder that can be listed always shows "." and "..".
  if (entries.empty()) return false;
  bool removed = true;
  for (const platform::FolderEntry& entry : entries) {
    // Following these would recurse into the folder itself or climb to its parent.
    if (entry.name == "." || entry.name == "..") continue;
    std::string full = prefix + entry.name;
    if (entry.info.link) {
      // Removed as a link; following it would empty a folder outside the tree.
      removed = platform::delete_file(full) && removed;
    } else if (entry.info.folder) {
      // The call stands in front of && so that it still runs once removed is false.
      removed = DeleteFolderTree(full) && removed;
    } else if (entry.info.read_only) {
      // Windows refuses to delete a read-only file, and callers count on it staying.
      removed = false;
    } else {
      removed = platform::delete_file(full) && removed;
    }
  }
  return platform::remove_folder(path) && removed;
}

// For a pattern the first entry of the listing decides, not the newest one. 0 stands for no match
// or no time.
int64_t GetFileModifiedTime(const std::string& pathOrPattern) {
  std::optional<int64_t> time;
  if (HasWildcard(pathOrPattern)) {
    std::vector<platform::FolderEntry> entries = platform::list_folder(pathOrPattern);
    if (entries.empty()) return 0;
    size_t slash = pathOrPattern.find_last_of("\\/");
    std::string folder = slash == std::string::npos ? std::string() : pathOrPattern.substr(0, slash + 1);
    // The listed name is joined to the pattern's folder again, since the pattern itself names no
    // single file.
    time = platform::file_modified_time(folder + entries.front().name);
  } else {
    time = platform::file_modified_time(pathOrPattern);
  }
  return time.value_or(0);
}

// The system is a modern one: not of the 9x family, and past major version 5.
bool IsWindows9x() { return false; }

bool IsWindowsVistaOrLater() { return true; }

void SetCommonAppDataFolder(const std::string& folder) {
  // Before Vista the common folder was not used.
  if (!IsWindowsVistaOrLater()) return;
  std::string& stored = CommonAppDataFolder();
  stored = folder;
  // A stored folder ends in a separator, so a name can be appended directly; an empty one stays
  // empty instead of turning into a root.
  if (!stored.empty() && !IsSeparator(stored.back())) stored += '\\';
}

std::string GetCommonAppDataFolder() { return CommonAppDataFolder(); }

// The number at the start of the text as the C runtime's atoi reads it: leading white space, a
// sign, digits; anything else ends it, and no digits give 0. Out of range is held at the limits.
int LeadingDecimal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Held at 2147483648, one above INT_MAX, so that "-2147483648" still comes out exactly;
    // capping after each digit also keeps input of any length within 64 bits.
    if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
  }
  if (negative) return static_cast<int>(-value);
  return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

}  // namespace Gleam
