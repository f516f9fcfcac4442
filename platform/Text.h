#pragma once
// Narrow text of the product is windows-1251 (its ANSI code page); wide text is UTF-16.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr unsigned kCodePageAnsi = 0;     // the product's ANSI code page: windows-1251
inline constexpr unsigned kCodePage1251 = 1251;
inline constexpr unsigned kCodePage1252 = 1252;
inline constexpr unsigned kCodePageUtf8 = 65001;

// Both directions behave as the Windows conversions called without flags: a byte or code unit
// that has no counterpart becomes U+FFFD on the way in and '?' on the way out. Only an unknown
// code page is refused (nullopt).
std::optional<std::u16string> to_utf16(std::string_view text, unsigned code_page = kCodePageAnsi);
std::optional<std::string> from_utf16(std::u16string_view text, unsigned code_page = kCodePageAnsi);

// Narrow text made readable where UTF-8 is expected (a terminal, a log read in an editor): the
// product's narrow text is windows-1251, but some of it already holds UTF-8, so a whole UTF-8
// sequence is kept as it stands and any other byte above ASCII is read as windows-1251.
std::string readable_utf8(std::string_view text);
// The number of bytes at the end of `text` that begin a UTF-8 sequence not finished yet (0 to 3):
// a writer that cuts text into pieces keeps them for the next piece.
size_t unfinished_utf8_tail(std::string_view text);

}  // namespace platform
