#include "platform/Text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {
namespace {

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
  bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // Converts the whole input; an invalid unit of `unit` bytes is replaced by `replacement`.
  std::string run(const char* in, size_t in_left, size_t unit, std::string_view replacement) {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.resize(in_left * 4 + 8);
    char* src = const_cast<char*>(in);
    size_t used = 0;
    while (in_left > 0) {
      char* dst = out.data() + used;
      size_t out_left = out.size() - used;
      size_t r = iconv(m_cd, &src, &in_left, &dst, &out_left);
      used = out.size() - out_left;
      if (r != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ or EINVAL: an unmappable or incomplete unit.
      if (out.size() - used < replacement.size()) out.resize(out.size() * 2 + replacement.size());
      std::memcpy(out.data() + used, replacement.data(), replacement.size());
      used += replacement.size();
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
  thread_local std::vector<std::unique_ptr<Slot>> slots;
  for (auto& s : slots)
    if (s->code_page == code_page && s->to_wide == to_wide) return &s->conv;
  const char* name = iconv_name(code_page);
  if (!name) return nullptr;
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

}  // namespace platform
