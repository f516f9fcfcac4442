/*
 * Builds a fixed text and draws lines of it by loading, blending and advancing one glyph at a
 * time. The constructor opens the library and the face and sets the pixel size; callers check ok()
 * before Draw, which uses the face without testing it. Draw clips against the size it is given, so
 * the canvas must hold at least width * height pixels.
 */
#pragma once
// What the text benchmarks share: the paragraph of 2,000 characters they draw, and the peer that
// text drawing is measured against, FreeType rendering each glyph straight from the system
// font's face and blending it into 32-bit pixels in one colour, with no cache.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

#include "framework/media/SysFont.h"

namespace bench_support {

inline std::u16string Paragraph() {
  const std::u16string words =
      u"The old lighthouse keeper kept a brass telescope, a jar of buttons, seven keys and a map "
      u"of the harbour folded into quarters. Find the compass, the silver spoon and the lost "
      u"letter before the tide turns; \u0422\u0435\u043a\u0441\u0442 \u043d\u0430 \u044d\u043a\u0440\u0430\u043d\u0435. ";
  std::u16string text;
  while (text.size() < 2000) text += words;
  // Cuts the last repetition short; no character here needs a surrogate pair, so none is split.
  text.resize(2000);
  return text;
}

class FreeTypeText {
 public:
  explicit FreeTypeText(int points) {
    if (FT_Init_FreeType(&m_library) != 0 ||
        FT_New_Face(m_library, Gleam::SysFont::FaceFile("Arial", false, false).c_str(), 0, &m_face) != 0) {
      // A null face is what ok() reports as failure; the destructor still releases the library if
      // it was opened.
      m_face = nullptr;
      return;
    }
    FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(Gleam::SysFont::PixelHeight(points, 96)));
  }
  FreeTypeText(const FreeTypeText&) = delete;
  FreeTypeText& operator=(const FreeTypeText&) = delete;
  ~FreeTypeText() {
    // The face goes first, because closing the library also destroys the faces it still owns.
    if (m_face != nullptr) FT_Done_Face(m_face);
    if (m_library != nullptr) FT_Done_FreeType(m_library);
  }

  bool ok() const { return m_face != nullptr; }

  // The line with its baseline at y, in the colour (240, 230, 200).
  void Draw(std::vector<uint32_t>& canvas, int width, int height, int x, int y, const std::u16string& line) {
    constexpr uint32_t red = 240;
    constexpr uint32_t green = 230;
    constexpr uint32_t blue = 200;
    int pen = x;
    for (char16_t c : line) {
      if (FT_Load_Char(m_face, c, FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot slot = m_face->glyph;
      const FT_Bitmap& bitmap = slot->bitmap;
      for (unsigned row = 0; row < bitmap.rows; ++row) {
        // bitmap_top counts upwards from the baseline: y = 100 with a top of 11 puts row 0 at 89.
        const int py = y - slot->bitmap_top + static_cast<int>(row);
        if (py < 0 || py >= height) continue;
        for (unsigned col = 0; col < bitmap.width; ++col) {
          const int px = pen + slot->bitmap_left + static_cast<int>(col);
          if (px < 0 || px >= width) continue;
          const uint32_t a = bitmap.buffer[static_cast<ptrdiff_t>(row) * bitmap.pitch + col];
          if (a == 0) continue;
          uint32_t& d = canvas[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)];
          // The weights a and inv add up to 255, so no channel can pass 255. Red at a = 128 over
          // black is 240 * 128 / 255 = 120.
          const uint32_t inv = 255 - a;
          const uint32_t r = (red * a + ((d >> 16) & 0xFF) * inv) / 255;
          const uint32_t gr = (green * a + ((d >> 8) & 0xFF) * inv) / 255;
          const uint32_t b = (blue * a + (d & 0xFF) * inv) / 255;
          d = 0xFF000000u | r << 16 | gr << 8 | b;
        }
      }
      // The advance is in 64ths of a pixel, and adding 32 rounds it: 928 (14.5 pixels) moves the
      // pen 15.
      pen += static_cast<int>((slot->advance.x + 32) >> 6);
    }
  }

 private:
  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
};

}  // namespace bench_support
