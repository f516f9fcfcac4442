/*
 * Converts text between UTF-16 and the byte code pages through iconv, and repairs byte text that
 * may not be UTF-8. Both conversion functions fetch a cached converter for their thread and hand
 * it raw little-endian bytes, so wide characters are packed or unpacked around the call. Bad input
 * never fails a conversion: it is replaced and the run goes on, and only an unavailable converter
 * yields nullopt. The UTF-8 helpers at the end look at byte patterns alone, without iconv.
 */
#include "platform/Text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {
namespace {

// A null name marks an unsupported code page; converter() passes it on as a null pointer.
const char* iconv_name(unsigned code_page) {
  switch (code_page) {
    case kCodePageAnsi:
    case kCodePage1251: return "CP1251";
    case kCodePage1252: return "CP1252";
    case kCodePageUtf8: return "UTF-8";
    default: return nullptr;
  }
}

// One converter per direction and code page per thread: iconv_open is costly and a descriptor
// must not be shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open reports failure as -1 cast to a descriptor, not as null, so the destructor must ask
  // here before closing.
  bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // Converts the whole input; an invalid unit of `unit` bytes is replaced by `replacement`.
  std::string run(const char* in, size_t in_left, size_t unit, std::string_view replacement) {
    // The descriptor is reused between calls, so any state left by the previous text is reset
    // first.
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.resize(in_left * 4 + 8);
    char* src = const_cast<char*>(in);
    size_t used = 0;
    while (in_left > 0) {
      // Taken afresh on each pass, since a resize may have moved the buffer.
      char* dst = out.data() + used;
      size_t out_left = out.size() - used;
      size_t r = iconv(m_cd, &src, &in_left, &dst, &out_left);
      used = out.size() - out_left;
      if (r != static_cast<size_t>(-1)) break;
      // iconv has already advanced src and in_left past what it converted, so the loop resumes
      // there with more room.
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ or EINVAL: an unmappable or incomplete unit.
      if (out.size() - used < replacement.size()) out.resize(out.size() * 2 + replacement.size());
      std::memcpy(out.data() + used, replacement.data(), replacement.size());
      used += replacement.size();
      // Only one unit is skipped, then decoding is tried again: the cut UTF-8 sequence E2 82 gives
      // two replacements with a unit of 1.
      size_t skip = in_left < unit ? in_left : unit;
      src += skip;
      in_left -= skip;
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t m_cd;
};

Converter* converter(unsigned code_page, bool to_wide) {
  struct Slot {
    Slot(unsigned cp, bool wide, const char* to, const char* from)
        : code_page(cp), to_wide(wide), conv(to, from) {}
    unsigned code_page;
    bool to_wide;
    Converter conv;
  };
  // Slots are held by pointer so that a returned Converter stays in place when the vector grows;
  // it lives until its thread ends.
  thread_local std::vector<std::unique_ptr<Slot>> slots;
  for (auto& s : slots)
    if (s->code_page == code_page && s->to_wide == to_wide) return &s->conv;
  const char* name = iconv_name(code_page);
  if (!name) return nullptr;
  // Naming the byte order keeps iconv from writing a byte order mark into the output.
  auto slot = to_wide ? std::make_unique<Slot>(code_page, true, "UTF-16LE", name)
                      : std::make_unique<Slot>(code_page, false, name, "UTF-16LE");
  if (!slot->conv.ok()) return nullptr;
  slots.push_back(std::move(slot));
  return &slots.back()->conv;
}

}  // namespace

std::optional<std::u16string> to_utf16(std::string_view text, unsigned code_page) {
  Converter* conv = converter(code_page, true);
  if (!conv) return std::nullopt;
  static const char kReplacement[2] = {'\xFD', '\xFF'};  // U+FFFD, little-endian
  std::string bytes = conv->run(text.data(), text.size(), 1, std::string_view(kReplacement, 2));
  std::u16string out(bytes.size() / 2, u'\0');
  // Assembled by shifts, so the host's byte order does not matter: bytes 10 04 become U+0410. The
  // unsigned casts prevent sign extension.
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
}

std::optional<std::string> from_utf16(std::u16string_view text, unsigned code_page) {
  Converter* conv = converter(code_page, false);
  if (!conv) return std::nullopt;
  std::string bytes(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return conv->run(bytes.data(), bytes.size(), 2, "?");
}

namespace {

// The length of the UTF-8 sequence that a lead byte begins; 0 for a byte that begins none.
size_t utf8_length(unsigned char lead) {
  // C0 and C1 could only begin overlong forms, and bytes above F4 would pass U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The whole sequence at `at`, or 0 when the bytes there are no complete UTF-8 sequence.
size_t utf8_sequence(std::string_view text, size_t at) {
  const size_t length = utf8_length(static_cast<unsigned char>(text[at]));
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i)
    if (!continuation(static_cast<unsigned char>(text[at + i]))) return 0;
  return length;
}

}  // namespace

std::string readable_utf8(std::string_view text) {
  // The upper half of windows-1251 in UTF-8, made once.
  static const std::vector<std::string> upper = [] {
    std::vector<std::string> table(128);
    for (size_t i = 0; i < table.size(); ++i) {
      const char byte = static_cast<char>(0x80 + i);
      const std::optional<std::u16string> wide = to_utf16(std::string_view(&byte, 1), kCodePage1251);
      const std::optional<std::string> utf8 = wide ? from_utf16(*wide, kCodePageUtf8) : std::nullopt;
      table[i] = utf8 ? *utf8 : std::string("?");
    }
    return table;
  }();
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out += text[i++];
      continue;
    }
    // UTF-8 is tried first, windows-1251 only for a byte that fails: D0 90 is copied whole, while
    // C0 followed by a space becomes D0 90 through upper[0x40].
    if (const size_t length = utf8_sequence(text, i); length != 0) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    out += upper[byte - 0x80];
    ++i;
  }
  return out;
}

// Counts the bytes of a sequence cut off at the end. Three steps back suffice, as the longest
// sequence has four bytes. E2 82 gives 2, because E2 announces three; the complete D0 90 gives 0.
size_t unfinished_utf8_tail(std::string_view text) {
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if (continuation(byte)) continue;
    const size_t length = utf8_length(byte);
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace platform
