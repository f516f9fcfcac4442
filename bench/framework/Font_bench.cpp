// Text drawing into a 1024 x 768 memory image: a paragraph of 2,000 characters drawn by a system
// font through its cached image font, beside FreeType rendering the same glyphs straight from the
// face and blending them in (what drawing without the cache would cost). Then the time and the
// memory to build a system font: the face opened and the character sheet rendered. Last, the
// time to load an image font's descriptor (the demo's text font: about a thousand values).
//
// The sizes are 11 and 24 points at 96 dots per inch, that is characters of 15 and 32 pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SharedImageHandle.h"
#include "framework/media/FontData.h"
#include "framework/media/ImageFont.h"
#include "framework/media/MediaHost.h"
#include "framework/media/SysFont.h"
#include "bench/framework/FreeTypeText.h"

namespace {

constexpr int kFontWidth = 1024;
constexpr int kFontHeight = 768;

// The paragraph cut into lines that fit the width, by the font's own measure.
std::vector<std::u16string> Lines(Gleam::Font& font, const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::u16string line;
  for (char16_t c : text) {
    if (font.StringWidth(line + c) > kFontWidth - 8 && !line.empty()) {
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
  canvas.CreateBlank(kFontWidth, kFontHeight);
  canvas.GetBits();
  Gleam::Graphics g(&canvas);
  const auto lines = Lines(font, bench_support::Paragraph());
  // The first draw converts the font; it is not measured.
  font.DrawString(&g, 0, 0, u"x", Gleam::Color::White, g.clipRect);
  const int spacing = font.GetLineSpacing();
  for (auto _ : state) {
    int y = font.GetAscent();
    for (const auto& line : lines) {
      font.DrawString(&g, 4, y, line, Gleam::Color(240, 230, 200), g.clipRect);
      y += spacing;
      if (y > kFontHeight) y = font.GetAscent();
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
  Gleam::SysFont measure(nullptr, "Arial", points, 0, false, false, false);
  const auto lines = Lines(measure, bench_support::Paragraph());
  bench_support::FreeTypeText peer(points);
  if (!peer.ok()) {
    state.SkipWithError("no face");
    return;
  }
  std::vector<uint32_t> canvas(static_cast<size_t>(kFontWidth) * kFontHeight, 0);
  for (auto _ : state) {
    int y = measure.GetAscent();
    for (const auto& line : lines) {
      peer.Draw(canvas, kFontWidth, kFontHeight, 4, y, line);
      y += measure.GetLineSpacing();
      if (y > kFontHeight) y = measure.GetAscent();
    }
    benchmark::DoNotOptimize(canvas.data());
  }
  state.counters["glyphs/s"] =
      benchmark::Counter(static_cast<double>(CountGlyphs(lines)) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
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

// Serves one blank picture, already loaded, for every image a descriptor names: the descriptor's
// reading and parsing are measured, not the decoding of its picture.
class DescriptorHost final : public Gleam::MediaHost {
 public:
  DescriptorHost() {
    picture.CreateBlank(2048, 128);
    picture.GetBits();
  }
  void ShowFatalErrorA(const std::string& text) override { errors.push_back(text); }
  Gleam::SharedImageHandle GetImageByPath(const std::string& path, const std::string&, bool* created) override {
    Gleam::SharedImage& entry = entries[path];
    entry.image = &picture;
    if (created != nullptr) *created = false;
    return Gleam::SharedImageHandle(&entry);
  }
  Gleam::MemoryImage* CopyMediaImage(Gleam::MemoryImage* image) override { return new Gleam::MemoryImage(*image); }

  Gleam::MemoryImage picture{nullptr};
  std::map<std::string, Gleam::SharedImage> entries;
  std::vector<std::string> errors;
};

void BM_LoadFontDescriptor(benchmark::State& state) {
  DescriptorHost host;
  const std::string path = std::string(VAROK_SOURCE_DIR) + "/data/fonts/text.txt";
  for (auto _ : state) {
    auto* data = new Gleam::FontData();
    data->AddRef();
    data->Load(&host, path);
    if (!data->initialised) {
      state.SkipWithError("the descriptor did not load");
      data->Release();
      return;
    }
    benchmark::DoNotOptimize(data->layers.front().blocks[0].get());
    data->Release();
  }
}
BENCHMARK(BM_LoadFontDescriptor)->Unit(benchmark::kMicrosecond);

}  // namespace
