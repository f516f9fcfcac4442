// Saving the drawing board's picture (300 x 200, a few strokes on transparent black) beside
// libpng's simplified writer of the same pixels (goal: within 1.2 times).
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/ImageUtils.h"
#include "Gui/PainterStrokes.h"
#include "framework/graphics/MemoryImage.h"

namespace {

constexpr int kW = 300;
constexpr int kH = 200;

struct Board {
  Board() {
    picture.CreateBlank(kW, kH);
    picture.ClearAll();
    Gleam::MemoryImage mask(nullptr);
    mask.CreateBlank(kW, kH);
    for (int i = 0; i < kW * kH; ++i) mask.GetBits()[i] = 0xFFFFFFFFu;
    varok::game::lib::BrushParams brush;
    brush.size = 12;
    brush.alpha_max = 230;
    brush.smooth_len = 4;
    for (int k = 0; k < 6; ++k)
      varok::game::gui::paint_segment(picture, mask, {10, 20 + k * 30}, {290, 10 + k * 33}, brush, 0x3366AAu + k * 0x1020u);
  }
  Gleam::MemoryImage picture{nullptr};
  std::string folder = (std::filesystem::temp_directory_path() / "varok_painter_bench").string();
};

void BM_BoardSave(benchmark::State& state) {
  Board board;
  const std::string path = board.folder + "/image.png";
  for (auto _ : state) benchmark::DoNotOptimize(varok::game::lib::save_image(path, board.picture));
  std::filesystem::remove_all(board.folder);
}
BENCHMARK(BM_BoardSave)->Unit(benchmark::kMicrosecond);

void BM_LibpngSimplified(benchmark::State& state) {
  Board board;
  std::filesystem::create_directories(board.folder);
  const std::string path = board.folder + "/libpng.png";
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kW;
    image.height = kH;
    image.format = PNG_FORMAT_BGRA;
    benchmark::DoNotOptimize(png_image_write_to_file(&image, path.c_str(), 0, board.picture.GetBits(), 0, nullptr));
  }
  std::filesystem::remove_all(board.folder);
}
BENCHMARK(BM_LibpngSimplified)->Unit(benchmark::kMicrosecond);

}  // namespace
