/*
 * Answers metric questions from four stored numbers, deriving descent and line spacing at each
 * call: height 15, ascent 12 and offset 1 give 3 and 16. Character widths go through the virtual
 * StringWidth, so overriding that changes them too.
 */
#include "framework/graphics/Font.h"

namespace Gleam {

Font::~Font() = default;

int Font::GetAscent() const { return ascent; }

int Font::GetAscentPadding() const { return ascentPadding; }

int Font::GetDescent() const { return height - ascent; }

int Font::GetHeight() const { return height; }

int Font::GetLineSpacingOffset() const { return lineSpacingOffset; }

int Font::GetLineSpacing() const { return height + lineSpacingOffset; }

int Font::StringWidth(const std::u16string&) { return 0; }

int Font::CharWidth(char16_t c) { return StringWidth(std::u16string(1, c)); }

int Font::CharWidthKerned(char16_t c, char16_t) { return CharWidth(c); }

void Font::DrawString(Graphics*, int, int, const std::u16string&, const Color&, const Rect&) {}

}  // namespace Gleam
