#pragma once
// Narrowing of XML texts to the ANSI code page, with a fast path for the ASCII names and values
// that make up most documents.
#include <string>

#include "src/varok/Strings.h"

namespace varok::gleam::detail {

// `bytes`: the text comes from an 8-bit document, whose characters are the file's bytes, and
// those are already text of the ANSI code page (which is what such documents declare); only
// characters beyond 0xFF (from character references) are converted.
inline std::string narrow_xml(const std::u16string& text, bool bytes = false) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < 0x80 || (bytes && c <= 0xFF)) {
      out += static_cast<char>(c);
    } else if (!bytes) {
      return to_narrow(text);
    } else {
      size_t end = i + 1;
      while (end < text.size() && text[end] > 0xFF) ++end;
      out += to_narrow(text.substr(i, end - i));
      i = end - 1;
    }
  }
  return out;
}

inline std::u16string widen_xml(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return to_wide(text);
    out += static_cast<char16_t>(c);
  }
  return out;
}

}  // namespace varok::gleam::detail
