// Saving the drawing board's picture (300 x 200, a few strokes on transparent black) beside
// libpng's simplified writer of the same pixels (goal: within 1.2 times). The board's save leaves
// a file that already holds the picture as it is; BM_BoardSaveChanged changes a pixel before
// every save, so that each one writes, flushes to the disk and replaces the file; its peer,
// BM_LibpngSimplifiedSynced, has libpng write a temporary file that is flushed to the disk and
// renamed over the target, its folder flushed too.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/ImageUtils.h"
#include "Gui/screens/PainterStrokes.h"
#include "framework/graphics/MemoryImage.h"

namespace {

constexpr int kW = 300;
constexpr int kH = 200;

struct SaveBoard {
  SaveBoard() {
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

// libpng's description of the board's pixels.
png_image board_png() {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kW;
  image.height = kH;
  image.format = PNG_FORMAT_BGRA;
  return image;
}

void BM_BoardSave(benchmark::State& state) {
  SaveBoard board;
  const std::string path = board.folder + "/image.png";
  for (auto _ : state) benchmark::DoNotOptimize(varok::game::lib::save_image(path, board.picture));
  std::filesystem::remove_all(board.folder);
}
BENCHMARK(BM_BoardSave)->Unit(benchmark::kMicrosecond);

void BM_BoardSaveChanged(benchmark::State& state) {
  SaveBoard board;
  const std::string path = board.folder + "/changed.png";
  uint32_t n = 0;
  for (auto _ : state) {
    board.picture.GetBits()[0] = ++n | 0xFF000000u;
    benchmark::DoNotOptimize(varok::game::lib::save_image(path, board.picture));
  }
  std::filesystem::remove_all(board.folder);
}
BENCHMARK(BM_BoardSaveChanged)->Unit(benchmark::kMicrosecond);

void BM_LibpngSimplified(benchmark::State& state) {
  SaveBoard board;
  std::filesystem::create_directories(board.folder);
  const std::string path = board.folder + "/libpng.png";
  for (auto _ : state) {
    png_image image = board_png();
    benchmark::DoNotOptimize(png_image_write_to_file(&image, path.c_str(), 0, board.picture.GetBits(), 0, nullptr));
  }
  std::filesystem::remove_all(board.folder);
}
BENCHMARK(BM_LibpngSimplified)->Unit(benchmark::kMicrosecond);

void BM_LibpngSimplifiedSynced(benchmark::State& state) {
  SaveBoard board;
  std::filesystem::create_directories(board.folder);
  const std::string path = board.folder + "/libpng.png";
  const std::string temp = path + ".tmp";
  for (auto _ : state) {
    png_image image = board_png();
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
      state.SkipWithError("cannot open the temporary file");
      break;
    }
    bool ok = png_image_write_to_stdio(&image, file, 0, board.picture.GetBits(), 0, nullptr) != 0;
    ok = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    const int folder = ::open(board.folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
      ok = ::fsync(folder) == 0 && ok;
      ::close(folder);
    }
    benchmark::DoNotOptimize(ok);
  }
  std::filesystem::remove_all(board.folder);
}
BENCHMARK(BM_LibpngSimplifiedSynced)->Unit(benchmark::kMicrosecond);

}  // namespace
