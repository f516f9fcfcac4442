// Tracing the outlines of a 1024 x 768 picture: the union of 60 discs, and noise with 40 %
// visible pixels. bench/Core/label_scipy.py builds the same masks and times scipy's 8-connected
// labelling of them (ndimage.label), the nearest outside peer of finding the regions; it runs
// once within this benchmark, and its times are the rows "ScipyLabel" beside ours.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/ImageContours.h"
#include "ScriptTimes.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/SkinAccess.h"

namespace {

namespace lib = varok::game::lib;
// Builds a synthetic mask as a 32-bit picture, traces its outlines over the whole area in each
// pass, and reports the contours and points the last pass left. A stub skin has to be installed
// before tracing. The second benchmark does no work of its own: it reports a Python run whose
// times are shared by both cases. The argument picks the mask in both, 0 for discs and 1 for
// noise.
constexpr int kContoursWidth = 1024, kContoursHeight = 768;

// Whatever key is asked for, it exists and its float is 128, even if the caller passes another
// default.
class ContoursVisibleFrom128 : public varok::gleam::SkinAccess {
 public:
  bool value_exist(const std::string&, const std::string&) override { return true; }
  float float_value_or(const std::string&, const std::string&, float) override { return 128; }
};

struct Generator {
  uint32_t state;
  // Unsigned overflow wraps modulo 2^32, and bits 16 to 30 give 0 to 32767. Seed 7 first gives
  // 4029102, and shifted by 16 that is 61.
  int operator()() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
  }
};

// The same masks as the Python script.
std::shared_ptr<Gleam::MemoryImage> mask_picture(int kind) {
  std::vector<uint32_t> pixels(static_cast<size_t>(kContoursWidth) * kContoursHeight, 0);
  if (kind == 0) {
    Generator rand{7};
    for (int n = 0; n < 60; ++n) {
      // The order of draws (x, y, radius) shapes the mask, so changing it would part it from the
      // script's.
      const int cx = rand() % kContoursWidth, cy = rand() % kContoursHeight;
      const int r = 8 + rand() % 60;
      for (int y = 0; y < kContoursHeight; ++y)
        for (int x = 0; x < kContoursWidth; ++x)
          if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
            pixels[static_cast<size_t>(y) * kContoursWidth + static_cast<size_t>(x)] = 0xFF8040C0u;
    }
  } else {
    Generator rand{11};
    // Hidden pixels still have alpha 0x10, so they differ from visible ones by threshold, not by
    // being empty.
    for (uint32_t& p : pixels) p = rand() % 100 < 40 ? 0xFF8040C0u : 0x108040C0u;
  }
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->SetBits(pixels.data(), kContoursWidth, kContoursHeight, true);
  return image;
}

void Trace(benchmark::State& state) {
  // Static, because its address stays installed after the function returns.
  static ContoursVisibleFrom128 skin;
  varok::gleam::set_common_skin_access(&skin);
  std::shared_ptr<Gleam::MemoryImage> picture = mask_picture(static_cast<int>(state.range(0)));
  lib::ImageContours contours;
  for (auto _ : state) {
    contours.trace(*picture, 0, lib::whole_image_area({kContoursWidth, kContoursHeight}));
    benchmark::DoNotOptimize(contours.size());
  }
  state.SetLabel(state.range(0) == 0 ? "discs" : "noise");
  state.counters["contours"] = static_cast<double>(contours.size());
  size_t points = 0;
  for (const auto& contour : contours.contours()) points += contour.size();
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(Trace)->Arg(0)->Arg(1)->ArgName("mask")->Unit(benchmark::kMillisecond);

const std::map<std::string, double>& contours_scipy_times() {
  static const std::map<std::string, double> times =
      varok::bench::read_script_times("/usr/bin/python3 " VAROK_SOURCE_DIR "/bench/Core/label_scipy.py");
  return times;
}

void ScipyLabel(benchmark::State& state) {
  varok::bench::report_script_time(state, contours_scipy_times(), state.range(0) == 0 ? "discs" : "noise",
                                   "bench/Core/label_scipy.py gave no time (is scipy installed?)");
}
// One iteration is enough, since each would report the same stored time.
BENCHMARK(ScipyLabel)->Arg(0)->Arg(1)->ArgName("mask")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
