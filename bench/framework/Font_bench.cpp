// Text drawing into a 1024 x 768 memory image: a paragraph of 2,000 characters drawn by a system
// font through its cached image font, beside FreeType rendering the same glyphs straight from the
// face and blending them in (what drawing without the cache would cost). Then the time and the
// memory to build a system font: the face opened and the character sheet rendered.
//
// The sizes are 11 and 24 points at 96 dots per inch, that is characters of 15 and 32 pixels.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/ImageFont.h"
#include "framework/media/SysFont.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

std::u16string Paragraph() {
  const std::u16string words =
      u"The old lighthouse keeper kept a brass telescope, a jar of buttons, seven keys and a map "
      u"of the harbour folded into quarters. Find the compass, the silver spoon and the lost "
      u"letter before the tide turns; \u0422\u0435\u043a\u0441\u0442 \u043d\u0430 \u044d\u043a\u0440\u0430\u043d\u0435. ";
  std::u16string text;
  while (text.size() < 2000) text += words;
  text.resize(2000);
  return text;
}

// The paragraph cut into lines that fit the width, by the font's own measure.
std::vector<std::u16string> Lines(Gleam::Font& font, const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::u16string line;
  for (char16_t c : text) {
    if (font.StringWidth(line + c) > kWidth - 8 && !line.empty()) {
      lines.push_back(line);
      line.clear();
    }
    line += c;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

int CountGlyphs(const std::vector<std::u16string>& lines) {
  int count = 0;
  for (const auto& line : lines) count += static_cast<int>(line.size());
  return count;
}

void BM_SystemFontDraw(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  Gleam::SysFont font(nullptr, "Arial", points, 0, false, false, false);
  Gleam::MemoryImage canvas(nullptr);
  canvas.CreateBlank(kWidth, kHeight);
  canvas.GetBits();
  Gleam::Graphics g(&canvas);
  const auto lines = Lines(font, Paragraph());
  // The first draw converts the font; it is not measured.
  font.DrawString(&g, 0, 0, u"x", Gleam::Color::White, g.clipRect);
  const int spacing = font.GetLineSpacing();
  for (auto _ : state) {
    int y = font.GetAscent();
    for (const auto& line : lines) {
      font.DrawString(&g, 4, y, line, Gleam::Color(240, 230, 200), g.clipRect);
      y += spacing;
      if (y > kHeight) y = font.GetAscent();
    }
    benchmark::DoNotOptimize(canvas.bits.get());
  }
  state.counters["glyphs/s"] =
      benchmark::Counter(static_cast<double>(CountGlyphs(lines)) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SystemFontDraw)->Arg(11)->Arg(24)->Unit(benchmark::kMillisecond);

// Each glyph rendered by FreeType from the face and blended in with the same colour.
void BM_FreeTypeRenderAndBlend(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 ||
      FT_New_Face(library, Gleam::SysFont::FaceFile("Arial", false, false).c_str(), 0, &face) != 0) {
    state.SkipWithError("no face");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(Gleam::SysFont::PixelHeight(points, 96)));
  Gleam::SysFont measure(nullptr, "Arial", points, 0, false, false, false);
  const auto lines = Lines(measure, Paragraph());
  const int ascent = measure.GetAscent();
  const int spacing = measure.GetLineSpacing();
  std::vector<uint32_t> canvas(static_cast<size_t>(kWidth) * kHeight, 0);
  const uint32_t red = 240;
  const uint32_t green = 230;
  const uint32_t blue = 200;
  for (auto _ : state) {
    int y = ascent;
    for (const auto& line : lines) {
      int pen = 4;
      for (char16_t c : line) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
          const int py = y - slot->bitmap_top + static_cast<int>(row);
          if (py < 0 || py >= kHeight) continue;
          for (unsigned col = 0; col < bitmap.width; ++col) {
            const int px = pen + slot->bitmap_left + static_cast<int>(col);
            if (px < 0 || px >= kWidth) continue;
            const uint32_t a = bitmap.buffer[static_cast<ptrdiff_t>(row) * bitmap.pitch + col];
            if (a == 0) continue;
            uint32_t& d = canvas[static_cast<size_t>(py) * kWidth + static_cast<size_t>(px)];
            const uint32_t inv = 255 - a;
            const uint32_t r = (red * a + ((d >> 16) & 0xFF) * inv) / 255;
            const uint32_t gr = (green * a + ((d >> 8) & 0xFF) * inv) / 255;
            const uint32_t b = (blue * a + (d & 0xFF) * inv) / 255;
            d = 0xFF000000u | r << 16 | gr << 8 | b;
          }
        }
        pen += static_cast<int>((slot->advance.x + 32) >> 6);
      }
      y += spacing;
      if (y > kHeight) y = ascent;
    }
    benchmark::DoNotOptimize(canvas.data());
  }
  state.counters["glyphs/s"] =
      benchmark::Counter(static_cast<double>(CountGlyphs(lines)) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeRenderAndBlend)->Arg(11)->Arg(24)->Unit(benchmark::kMillisecond);

// A system font made and converted (its first draw), as a program does on first use.
void BM_BuildSystemFont(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  Gleam::MemoryImage canvas(nullptr);
  canvas.CreateBlank(64, 64);
  Gleam::Graphics g(&canvas);
  double sheetBytes = 0;
  for (auto _ : state) {
    Gleam::SysFont font(nullptr, "Arial", points, 0, false, false, false);
    font.DrawString(&g, 0, 20, u"A", Gleam::Color::White, g.clipRect);
    const Gleam::MemoryImage& sheet = *font.convertedImage;
    sheetBytes = static_cast<double>(sheet.Width()) * sheet.Height() * 4.0;
    if (sheet.colourIndices) sheetBytes += static_cast<double>(sheet.Width()) * sheet.Height();
  }
  state.counters["sheet_MB"] = sheetBytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_BuildSystemFont)->Arg(10)->Arg(24)->Arg(72)->Unit(benchmark::kMillisecond);

}  // namespace
