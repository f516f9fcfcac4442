#pragma once
// The font through which all text is measured and drawn. The base keeps the four metrics that
// every concrete font fills when it is created or prepared, and answers the measuring questions
// in the simplest way a font without glyph data can: every string is 0 wide, a character is the
// string of that one character, and nothing kerns. Concrete fonts override what they know better.
#include <cstdint>
#include <string>

namespace Gleam {

class Color;
class Graphics;
class Rect;

class Font {
 public:
  Font() = default;
  Font(const Font& other) = default;
  Font& operator=(const Font&) = delete;
  virtual ~Font();

  virtual int GetAscent() const;
  virtual int GetAscentPadding() const;
  virtual int GetDescent() const;
  virtual int GetHeight() const;
  virtual int GetLineSpacingOffset() const;
  // The distance from one baseline to the next.
  virtual int GetLineSpacing() const;

  // Measuring and drawing may bring a font's prepared data up to date first, hence not const.
  virtual int StringWidth(const std::u16string& text);
  virtual int CharWidth(char16_t c);
  virtual int CharWidthKerned(char16_t c, char16_t previous);
  // The baseline is at y. The font draws through the given context, so that context's
  // translation applies.
  virtual void DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& colour, const Rect& clip);
  // A new font equal to this one, owned by the caller.
  virtual Font* Duplicate() const = 0;

  int32_t ascent = 0;
  // Filled by concrete fonts; wrapped text starts its first baseline this much higher.
  int32_t ascentPadding = 0;
  int32_t height = 0;
  int32_t lineSpacingOffset = 0;
};

}  // namespace Gleam
