// Software drawing into memory images against pixman doing the nearest equivalent composite on
// the same sizes, and against memcpy of the same bytes. At the end the ratios are printed: above
// 1 means ours is faster.
//
// The picture is a 1024 x 768 frame and a sprite of the same size as games draw them: a quarter
// of its pixels fully transparent, a quarter opaque and half of partial alpha, in runs along
// each row (a transparent margin, a soft edge, an opaque core).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareBlend.h"
#include "GameSprite.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kPixels = double{kWidth} * kHeight;

std::vector<uint32_t> MakeSprite() { return bench_support::GameSprite(kWidth, kHeight); }

std::vector<uint32_t> MakeBackground() {
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = 0xFF000000 | static_cast<uint32_t>((i * 2654435761u) >> 8 & 0xFFFFFF);
  }
  return pixels;
}

using bench_support::Premultiply;

struct Pictures {
  Pictures() : sprite(MakeSprite()), background(MakeBackground()) {
    spriteImage = std::make_unique<Gleam::MemoryImage>(nullptr);
    spriteImage->SetBits(sprite.data(), kWidth, kHeight, true);
    spriteImage->BuildAlphaRunLengths();
    opaqueImage = std::make_unique<Gleam::MemoryImage>(nullptr);
    opaqueImage->SetBits(background.data(), kWidth, kHeight, true);
    opaqueImage->BuildAlphaRunLengths();
    premultiplied.resize(sprite.size());
    for (size_t i = 0; i < sprite.size(); ++i) premultiplied[i] = Premultiply(sprite[i]);
  }

  std::unique_ptr<Gleam::MemoryImage> Frame() const {
    auto frame = std::make_unique<Gleam::MemoryImage>(nullptr);
    frame->SetBits(background.data(), kWidth, kHeight, true);
    return frame;
  }

  std::vector<uint32_t> sprite;
  std::vector<uint32_t> background;
  std::vector<uint32_t> premultiplied;
  std::unique_ptr<Gleam::MemoryImage> spriteImage;
  // A picture without alpha, every pixel opaque.
  std::unique_ptr<Gleam::MemoryImage> opaqueImage;
};

const Pictures& ThePictures() {
  static const Pictures pictures;
  return pictures;
}

// BLIT_LEVEL=0..3 measures the plain, SSE2, AVX2 or AVX-512 loops instead of the best ones the
// processor runs.
const bool gLevelChosen = [] {
  if (const char* level = std::getenv("BLIT_LEVEL")) {
    Gleam::blend::SetVectorLevel(static_cast<Gleam::blend::VectorLevel>(std::clamp(std::atoi(level), 0, 3)));
  }
  std::printf("vector level %d\n", static_cast<int>(Gleam::blend::ActiveVectorLevel()));
  return true;
}();

// Megapixels per second of each run of each benchmark, for the ratios printed at the end. On a
// shared machine the load changes from one second to the next, so the benchmark is best run with
// --benchmark_repetitions and --benchmark_enable_random_interleaving, which shuffles the
// repetitions of all benchmarks together. The table gives each side's median over its
// repetitions and the ratio of the medians; in brackets the lowest and highest ratio of a run of
// ours to the run of the other side nearest to it in time, under nearly the same load.
class Results {
 public:
  struct Run {
    double rate;
    int64_t iterations;
    // When the run ended, in seconds of the monotonic clock.
    double at;
  };

  ~Results() {
    if (runs.empty()) return;
    size_t repetitions = 0;
    for (const auto& entry : runs) repetitions = std::max(repetitions, Repetitions(entry.first).size());
    std::printf("\nvector level %d, medians of %zu repetitions; ours/pixman and ours/memcpy: the ratio of the"
                " medians (lowest-highest of runs side by side)\n",
                static_cast<int>(Gleam::blend::ActiveVectorLevel()), repetitions);
    std::printf("%-21s %12s %12s %12s %20s %20s\n", "operation", "ours Mpix/s", "pixman", "memcpy",
                "ours/pixman", "ours/memcpy");
    for (const char* name : {"Fill", "FillOpaque", "NormalBlit", "OpaqueBlit", "AdditiveBlit", "TintedBlit",
                             "TintedTranslucentBlit", "StretchNearest", "StretchFiltered", "Rotated"}) {
      const std::string ours = std::string(name) + "/ours";
      if (!runs.count(ours)) continue;
      const std::string other = std::string(name) + "/pixman";
      std::printf("%-21s %12s %12s %12s %20s %20s\n", name, Rate(ours).c_str(), Rate(other).c_str(),
                  Rate("Memcpy").c_str(), Ratio(ours, other).c_str(), Ratio(ours, "Memcpy").c_str());
    }
  }

  std::map<std::string, std::vector<Run>> runs;

 private:
  static double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

  // The runs that count: Google Benchmark first tries a benchmark with fewer iterations to find
  // how many fill its minimum time, then runs every repetition with that many.
  std::vector<Run> Repetitions(const std::string& name) const {
    const auto found = runs.find(name);
    if (found == runs.end()) return {};
    int64_t most = 0;
    for (const Run& run : found->second) most = std::max(most, run.iterations);
    std::vector<Run> kept;
    for (const Run& run : found->second) {
      if (run.iterations == most) kept.push_back(run);
    }
    return kept;
  }

  double MedianRate(const std::string& name) const {
    std::vector<double> rates;
    for (const Run& run : Repetitions(name)) rates.push_back(run.rate);
    return rates.empty() ? 0 : Median(rates);
  }

  std::string Rate(const std::string& name) const {
    if (Repetitions(name).empty()) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", MedianRate(name));
    return text;
  }

  std::string Ratio(const std::string& ours, const std::string& other) const {
    const std::vector<Run> a = Repetitions(ours);
    const std::vector<Run> b = Repetitions(other);
    if (a.empty() || b.empty()) return "-";
    char text[64];
    const double ratio = MedianRate(ours) / MedianRate(other);
    if (a.size() == 1 && b.size() == 1) {
      std::snprintf(text, sizeof text, "%.2f", ratio);
      return text;
    }
    double lowest = 0;
    double highest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      const Run* nearest = &b[0];
      for (const Run& run : b) {
        if (std::abs(run.at - a[i].at) < std::abs(nearest->at - a[i].at)) nearest = &run;
      }
      const double paired = a[i].rate / nearest->rate;
      lowest = i == 0 ? paired : std::min(lowest, paired);
      highest = i == 0 ? paired : std::max(highest, paired);
    }
    std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", ratio, lowest, highest);
    return text;
  }
};
Results gResults;

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs the body once per iteration over `pixels` destination pixels and records the rate.
template <typename Body>
void Measure(benchmark::State& state, const std::string& name, double pixels, Body body) {
  // The thread's processor time, so that time spent waiting for a core on a busy machine does
  // not count against either side.
  // One run first, out of the timing: it makes what a picture keeps for later draws (its run
  // bytes, its additive addends) and brings both sides' pixels into the caches alike.
  body();
  const double start = ThreadSeconds();
  for (auto _ : state) {
    body();
    benchmark::ClobberMemory();
  }
  const double seconds = ThreadSeconds() - start;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pixels));
  state.counters["Mpix/s"] = benchmark::Counter(pixels * static_cast<double>(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
  if (seconds > 0) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    gResults.runs[name].push_back({pixels * static_cast<double>(state.iterations()) / seconds / 1e6,
                                   static_cast<int64_t>(state.iterations()),
                                   static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9});
  }
}

// A pixman image over the pixels of a vector, which outlives it.
struct PixmanImage {
  PixmanImage(pixman_format_code_t format, int width, int height, uint32_t* bits)
      : image(pixman_image_create_bits(format, width, height, bits, width * 4)) {}
  ~PixmanImage() { pixman_image_unref(image); }
  PixmanImage(const PixmanImage&) = delete;
  PixmanImage& operator=(const PixmanImage&) = delete;
  pixman_image_t* image;
};

void BM_Memcpy(benchmark::State& state) {
  const auto& pictures = ThePictures();
  std::vector<uint32_t> to(pictures.background.size());
  Measure(state, "Memcpy", kPixels,
          [&] { std::memcpy(to.data(), pictures.sprite.data(), pictures.sprite.size() * sizeof(uint32_t)); });
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

void BM_Fill_Ours(benchmark::State& state) {
  auto frame = ThePictures().Frame();
  Measure(state, "Fill/ours", kPixels,
          [&] { frame->FillRect(Gleam::Rect(0, 0, kWidth, kHeight), Gleam::Color(40, 80, 160, 128), 0); });
}
BENCHMARK(BM_Fill_Ours)->Unit(benchmark::kMicrosecond);

void BM_Fill_Pixman(benchmark::State& state) {
  std::vector<uint32_t> frame = ThePictures().background;
  PixmanImage dest(PIXMAN_a8r8g8b8, kWidth, kHeight, frame.data());
  const pixman_color_t colour{static_cast<uint16_t>(40 * 128 * 257 / 255), static_cast<uint16_t>(80 * 128 * 257 / 255),
                              static_cast<uint16_t>(160 * 128 * 257 / 255), 128 * 257};
  pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
  Measure(state, "Fill/pixman", kPixels, [&] {
    pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, dest.image, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  });
  pixman_image_unref(solid);
}
BENCHMARK(BM_Fill_Pixman)->Unit(benchmark::kMicrosecond);

void BM_FillOpaque_Ours(benchmark::State& state) {
  auto frame = ThePictures().Frame();
  Measure(state, "FillOpaque/ours", kPixels,
          [&] { frame->FillRect(Gleam::Rect(0, 0, kWidth, kHeight), Gleam::Color(40, 80, 160, 255), 0); });
}
BENCHMARK(BM_FillOpaque_Ours)->Unit(benchmark::kMicrosecond);

void BM_FillOpaque_Pixman(benchmark::State& state) {
  std::vector<uint32_t> frame = ThePictures().background;
  Measure(state, "FillOpaque/pixman", kPixels,
          [&] { pixman_fill(frame.data(), kWidth, 32, 0, 0, kWidth, kHeight, 0xFF2850A0); });
}
BENCHMARK(BM_FillOpaque_Pixman)->Unit(benchmark::kMicrosecond);

void BlitOurs(benchmark::State& state, const char* name, const Gleam::Color& tint, int mode) {
  const auto& pictures = ThePictures();
  auto frame = pictures.Frame();
  Measure(state, name, kPixels, [&] {
    frame->DrawImage(pictures.spriteImage.get(), 0, 0, Gleam::Rect(0, 0, kWidth, kHeight), tint, mode);
  });
}

void BlitPixman(benchmark::State& state, const char* name, pixman_op_t op, pixman_image_t* mask) {
  const auto& pictures = ThePictures();
  std::vector<uint32_t> frame = pictures.background;
  std::vector<uint32_t> sprite = pictures.premultiplied;
  PixmanImage dest(PIXMAN_a8r8g8b8, kWidth, kHeight, frame.data());
  PixmanImage src(PIXMAN_a8r8g8b8, kWidth, kHeight, sprite.data());
  Measure(state, name, kPixels, [&] {
    pixman_image_composite32(op, src.image, mask, dest.image, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  });
}

void BM_NormalBlit_Ours(benchmark::State& state) { BlitOurs(state, "NormalBlit/ours", Gleam::Color::White, 0); }
BENCHMARK(BM_NormalBlit_Ours)->Unit(benchmark::kMicrosecond);

void BM_NormalBlit_Pixman(benchmark::State& state) { BlitPixman(state, "NormalBlit/pixman", PIXMAN_OP_OVER, nullptr); }
BENCHMARK(BM_NormalBlit_Pixman)->Unit(benchmark::kMicrosecond);

// An image without alpha over the frame: a copy, measured against memcpy of the same bytes.
void BM_OpaqueBlit_Ours(benchmark::State& state) {
  const auto& pictures = ThePictures();
  auto frame = pictures.Frame();
  Measure(state, "OpaqueBlit/ours", kPixels, [&] {
    frame->DrawImage(pictures.opaqueImage.get(), 0, 0, Gleam::Rect(0, 0, kWidth, kHeight), Gleam::Color::White, 0);
  });
}
BENCHMARK(BM_OpaqueBlit_Ours)->Unit(benchmark::kMicrosecond);


void BM_AdditiveBlit_Ours(benchmark::State& state) { BlitOurs(state, "AdditiveBlit/ours", Gleam::Color::White, 1); }
BENCHMARK(BM_AdditiveBlit_Ours)->Unit(benchmark::kMicrosecond);

void BM_AdditiveBlit_Pixman(benchmark::State& state) { BlitPixman(state, "AdditiveBlit/pixman", PIXMAN_OP_ADD, nullptr); }
BENCHMARK(BM_AdditiveBlit_Pixman)->Unit(benchmark::kMicrosecond);

void BM_TintedBlit_Ours(benchmark::State& state) {
  BlitOurs(state, "TintedBlit/ours", Gleam::Color(255, 200, 120, 255), 0);
}
BENCHMARK(BM_TintedBlit_Ours)->Unit(benchmark::kMicrosecond);

// The tint as a solid component-alpha mask: each channel of the source weighed by the tint's.
void BM_TintedBlit_Pixman(benchmark::State& state) {
  const pixman_color_t tint{0xFFFF, 200 * 257, 120 * 257, 0xFFFF};
  pixman_image_t* mask = pixman_image_create_solid_fill(&tint);
  pixman_image_set_component_alpha(mask, 1);
  BlitPixman(state, "TintedBlit/pixman", PIXMAN_OP_OVER, mask);
  pixman_image_unref(mask);
}
BENCHMARK(BM_TintedBlit_Pixman)->Unit(benchmark::kMicrosecond);

// A tint that is translucent as well: its alpha weighs every channel of the mask.
void BM_TintedTranslucentBlit_Ours(benchmark::State& state) {
  BlitOurs(state, "TintedTranslucentBlit/ours", Gleam::Color(255, 200, 120, 140), 0);
}
BENCHMARK(BM_TintedTranslucentBlit_Ours)->Unit(benchmark::kMicrosecond);

void BM_TintedTranslucentBlit_Pixman(benchmark::State& state) {
  const pixman_color_t tint{140 * 257, static_cast<uint16_t>(200 * 140 * 257 / 255),
                            static_cast<uint16_t>(120 * 140 * 257 / 255), 140 * 257};
  pixman_image_t* mask = pixman_image_create_solid_fill(&tint);
  pixman_image_set_component_alpha(mask, 1);
  BlitPixman(state, "TintedTranslucentBlit/pixman", PIXMAN_OP_OVER, mask);
  pixman_image_unref(mask);
}
BENCHMARK(BM_TintedTranslucentBlit_Pixman)->Unit(benchmark::kMicrosecond);

// Stretching the sprite's middle half to the whole frame, twice each way.
const Gleam::Rect kStretchSource(kWidth / 4, kHeight / 4, kWidth / 2, kHeight / 2);

void StretchOurs(benchmark::State& state, const char* name, bool fast) {
  const auto& pictures = ThePictures();
  auto frame = pictures.Frame();
  const Gleam::Rect whole(0, 0, kWidth, kHeight);
  Measure(state, name, kPixels, [&] {
    frame->DrawImageStretched(pictures.spriteImage.get(), whole, kStretchSource, whole, Gleam::Color::White, 0, fast);
  });
}

void StretchPixman(benchmark::State& state, const char* name, pixman_filter_t filter) {
  const auto& pictures = ThePictures();
  std::vector<uint32_t> frame = pictures.background;
  std::vector<uint32_t> sprite = pictures.premultiplied;
  PixmanImage dest(PIXMAN_a8r8g8b8, kWidth, kHeight, frame.data());
  PixmanImage src(PIXMAN_a8r8g8b8, kWidth, kHeight, sprite.data());
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(src.image, &transform);
  pixman_image_set_filter(src.image, filter, nullptr, 0);
  Measure(state, name, kPixels, [&] {
    pixman_image_composite32(PIXMAN_OP_OVER, src.image, nullptr, dest.image, kStretchSource.x * 2,
                             kStretchSource.y * 2, 0, 0, 0, 0, kWidth, kHeight);
  });
}

void BM_StretchNearest_Ours(benchmark::State& state) { StretchOurs(state, "StretchNearest/ours", true); }
BENCHMARK(BM_StretchNearest_Ours)->Unit(benchmark::kMicrosecond);

void BM_StretchNearest_Pixman(benchmark::State& state) {
  StretchPixman(state, "StretchNearest/pixman", PIXMAN_FILTER_NEAREST);
}
BENCHMARK(BM_StretchNearest_Pixman)->Unit(benchmark::kMicrosecond);

void BM_StretchFiltered_Ours(benchmark::State& state) { StretchOurs(state, "StretchFiltered/ours", false); }
BENCHMARK(BM_StretchFiltered_Ours)->Unit(benchmark::kMicrosecond);

void BM_StretchFiltered_Pixman(benchmark::State& state) {
  StretchPixman(state, "StretchFiltered/pixman", PIXMAN_FILTER_BILINEAR);
}
BENCHMARK(BM_StretchFiltered_Pixman)->Unit(benchmark::kMicrosecond);

// The sprite turned by 30 degrees about the frame's centre, bilinear; the rate counts the pixels
// of the frame.
constexpr double kAngle = 3.14159265358979323846 / 6;

void BM_Rotated_Ours(benchmark::State& state) {
  const auto& pictures = ThePictures();
  auto frame = pictures.Frame();
  const Gleam::Rect whole(0, 0, kWidth, kHeight);
  Measure(state, "Rotated/ours", kPixels, [&] {
    frame->DrawImageRotated(pictures.spriteImage.get(), 0, 0, whole, whole, Gleam::Color::White, 0, kAngle,
                            kWidth / 2.0f, kHeight / 2.0f);
  });
}
BENCHMARK(BM_Rotated_Ours)->Unit(benchmark::kMicrosecond);

void BM_Rotated_Pixman(benchmark::State& state) {
  const auto& pictures = ThePictures();
  std::vector<uint32_t> frame = pictures.background;
  std::vector<uint32_t> sprite = pictures.premultiplied;
  PixmanImage dest(PIXMAN_a8r8g8b8, kWidth, kHeight, frame.data());
  PixmanImage src(PIXMAN_a8r8g8b8, kWidth, kHeight, sprite.data());
  // Destination to source: about the centre, turned back by the angle.
  pixman_f_transform_t f;
  pixman_f_transform_init_translate(&f, -kWidth / 2.0, -kHeight / 2.0);
  pixman_f_transform_rotate(&f, nullptr, std::cos(kAngle), std::sin(kAngle));
  pixman_f_transform_translate(&f, nullptr, kWidth / 2.0, kHeight / 2.0);
  pixman_transform_t transform;
  pixman_transform_from_pixman_f_transform(&transform, &f);
  pixman_image_set_transform(src.image, &transform);
  pixman_image_set_filter(src.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  Measure(state, "Rotated/pixman", kPixels, [&] {
    pixman_image_composite32(PIXMAN_OP_OVER, src.image, nullptr, dest.image, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  });
}
BENCHMARK(BM_Rotated_Pixman)->Unit(benchmark::kMicrosecond);

}  // namespace
