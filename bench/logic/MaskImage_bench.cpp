// Mask set-up for a 1024 x 768 picture: the weighted point table (MaskImage::set) beside the
// floor of that work, bare prefix sums into separate key and point arrays; a weighted draw from
// each; and the image cutter over a mask of a few hundred regions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Ratios.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/GameRandom.h"
#include "logic/MaskImage.h"
#include "platform/Random.h"

namespace {

constexpr int kMaskWidth = 1024;
constexpr int kMaskHeight = 768;

// A soft glow of bright spots on black, as the mini-games' mark pictures are: about a third of
// the pixels lit.
std::shared_ptr<Gleam::MemoryImage> glow_picture() {
  std::vector<uint32_t> pixels(static_cast<size_t>(kMaskWidth) * kMaskHeight, 0xFF000000u);
  platform::srand(5);
  for (int spot = 0; spot < 60; ++spot) {
    const int cx = platform::rand() % kMaskWidth, cy = platform::rand() % kMaskHeight, r = 40 + platform::rand() % 40;
    for (int y = std::max(0, cy - r); y < std::min(kMaskHeight, cy + r); ++y)
      for (int x = std::max(0, cx - r); x < std::min(kMaskWidth, cx + r); ++x) {
        const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d2 >= r * r) continue;
        const auto v = static_cast<uint32_t>(255 - 255 * d2 / (r * r));
        uint32_t& p = pixels[static_cast<size_t>(y) * kMaskWidth + static_cast<size_t>(x)];
        p = std::max(p, 0xFF000000u | v << 16 | v << 8 | v);
      }
  }
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->SetBits(pixels.data(), kMaskWidth, kMaskHeight, false);
  return image;
}

// A mask of 16 x 12 cells in four colours: neighbouring cells of one colour join.
std::shared_ptr<Gleam::MemoryImage> cell_mask() {
  static constexpr uint32_t kColours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  std::vector<uint32_t> pixels(static_cast<size_t>(kMaskWidth) * kMaskHeight);
  platform::srand(9);
  std::vector<uint32_t> cells(16 * 12);
  for (uint32_t& c : cells) c = kColours[platform::rand() % 4];
  for (int y = 0; y < kMaskHeight; ++y)
    for (int x = 0; x < kMaskWidth; ++x)
      pixels[static_cast<size_t>(y) * kMaskWidth + static_cast<size_t>(x)] =
          cells[static_cast<size_t>(y / 64 * 16 + x / 64)];
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->SetBits(pixels.data(), kMaskWidth, kMaskHeight, false);
  return image;
}

void BM_MaskImageSet(benchmark::State& state) {
  auto picture = glow_picture();
  picture->GetBits();
  for (auto _ : state) {
    varok::game::lib::MaskImage mask;
    mask.set(*picture);
    benchmark::DoNotOptimize(mask.empty());
  }
}
BENCHMARK(BM_MaskImageSet)->Unit(benchmark::kMillisecond);

// The peer: the same column-by-column walk into flat arrays of keys and points.
void BM_FlatPrefixSums(benchmark::State& state) {
  auto picture = glow_picture();
  const uint32_t* bits = picture->GetBits();
  for (auto _ : state) {
    std::vector<uint32_t> keys;
    std::vector<varok::game::lib::Point2I> points;
    uint32_t total = 0;
    for (int x = 0; x < kMaskWidth; ++x)
      for (int y = 0; y < kMaskHeight; ++y) {
        const uint32_t p = bits[static_cast<size_t>(y) * kMaskWidth + static_cast<size_t>(x)];
        const uint32_t w = (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
        if (w == 0) continue;
        total += w;
        keys.push_back(total);
        points.push_back({x, y});
      }
    benchmark::DoNotOptimize(keys.data());
  }
}
BENCHMARK(BM_FlatPrefixSums)->Unit(benchmark::kMillisecond);

void BM_MaskImageDraw(benchmark::State& state) {
  auto picture = glow_picture();
  varok::game::lib::MaskImage mask;
  mask.set(*picture);
  platform::srand(1);
  for (auto _ : state) benchmark::DoNotOptimize(mask.take_rand_point());
}
BENCHMARK(BM_MaskImageDraw);

void BM_FlatDraw(benchmark::State& state) {
  auto picture = glow_picture();
  varok::game::lib::MaskImage mask;
  mask.set(*picture);
  std::vector<uint32_t> keys;
  for (const auto& [key, point] : mask.points()) keys.push_back(key);
  platform::srand(1);
  for (auto _ : state) {
    const uint32_t r = varok::game::lib::rand_32() % keys.back();
    benchmark::DoNotOptimize(std::upper_bound(keys.begin(), keys.end(), r));
  }
}
BENCHMARK(BM_FlatDraw);

void BM_ImageCutterByMask(benchmark::State& state) {
  auto image = glow_picture();
  auto mask = cell_mask();
  for (auto _ : state) {
    varok::game::lib::ImageCutterByMask cutter(image, mask, 128);
    benchmark::DoNotOptimize(cutter.pieces().size());
  }
}
BENCHMARK(BM_ImageCutterByMask)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return varok::bench::run_with_ratios(argc, argv,
                                       {{"BM_MaskImageSet", "BM_FlatPrefixSums"}, {"BM_MaskImageDraw", "BM_FlatDraw"}});
}
