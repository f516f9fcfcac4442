// Outlines of 256 x 256 and 512 x 512 object pictures (the union of 24 discs) at widths 3, 5
// and 10 in the three forms. bench/Core/contours_scipy.py builds the same masks and times scipy's
// distance transforms on them; it runs once within this benchmark, and its times are reported as
// the rows "ScipyEdt" (the Euclidean transform) and "ScipyCdt" (the taxicab one) beside ours.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Core/ContourImage.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/SkinAccess.h"

namespace {

namespace gui = varok::game::gui;

// Answers any float lookup with 128, so no skin has to be loaded. The discs have alpha 255 and the
// ground 0, one on each side of that value.
class VisibleFrom128 : public varok::gleam::SkinAccess {
 public:
  bool value_exist(const std::string&, const std::string&) override { return true; }
  float float_value_or(const std::string&, const std::string&, float) override { return 128; }
};

// The same generator and discs as the Python script.
std::shared_ptr<Gleam::MemoryImage> object_picture(int size) {
  // The seed, the constants and the order of the draws (cx, cy, then r for each disc) must stay in
  // step with the script, or the two would time different masks. The unsigned product wraps at 32
  // bits by design; the first draw is 61.
  uint32_t state = 7;
  auto rand = [&state] {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
  };
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
  for (int n = 0; n < 24; ++n) {
    const int cx = rand() % size, cy = rand() % size;
    // Radii run from 16 to 57 at size 256 and from 32 to 116 at size 512. Discs may cross the
    // border, where the pixel loops cut them off.
    const int r = size / 16 + rand() % (size / 6);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
          pixels[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] = 0xFF8040C0u;
  }
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->SetBits(pixels.data(), size, size, true);
  return image;
}

enum Form { Hard, Smooth, Wave };

void Outline(benchmark::State& state) {
  // Static because the global skin access keeps a pointer to it after this function returns.
  static VisibleFrom128 skin;
  varok::gleam::set_common_skin_access(&skin);
  const int size = static_cast<int>(state.range(0));
  const auto width = static_cast<uint32_t>(state.range(1));
  // The third argument is the enumerator's value as listed in ArgsProduct below, which makes 2 x 3
  // x 3 = 18 runs.
  const auto form = static_cast<Form>(state.range(2));
  std::shared_ptr<Gleam::MemoryImage> picture = object_picture(size);
  const gui::ContourRegion region{0, 0, size, size};
  const Gleam::Color colour(255, 200, 40);
  for (auto _ : state) {
    std::shared_ptr<Gleam::MemoryImage> result =
        form == Hard     ? gui::create_contour(*picture, region, 0, colour, width, 255, 0, false)
        : form == Smooth ? gui::create_contour_smooth(*picture, region, 0, colour, width, 255, 0)
                         : gui::create_contour_smooth_one_wave(*picture, region, 0, colour, width, 255, 0);
    benchmark::DoNotOptimize(result->GetBits());
  }
  state.SetLabel(form == Hard ? "hard" : form == Smooth ? "smooth" : "wave");
}
BENCHMARK(Outline)
    ->ArgsProduct({{256, 512}, {3, 5, 10}, {Hard, Smooth, Wave}})
    ->ArgNames({"size", "width", "form"})
    ->Unit(benchmark::kMillisecond);

// "<edt|cdt> <size> <width>" to milliseconds, from one run of the script.
const std::map<std::tuple<std::string, int, int>, double>& scipy_times() {
  // Initialised on first use, so the script runs once however many rows ask for its times, and not
  // at all if they are filtered out.
  static const std::map<std::tuple<std::string, int, int>, double> times = [] {
    std::map<std::tuple<std::string, int, int>, double> found;
    const std::string command = "/usr/bin/python3 " VAROK_SOURCE_DIR "/bench/Core/contours_scipy.py";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      // Holds the 7 characters that %7s admits plus the terminator. Reading stops at the first
      // line that does not match; if the pipe cannot be opened the map stays empty and the rows
      // are skipped.
      char kind[8];
      int size = 0, width = 0;
      double ms = 0;
      while (std::fscanf(pipe, "%7s %d %d %lf", kind, &size, &width, &ms) == 4) found[{kind, size, width}] = ms;
      pclose(pipe);
    }
    return found;
  }();
  return times;
}

void Scipy(benchmark::State& state, const std::string& kind) {
  // Must match the size and width printed by the script exactly; a combination it did not time is
  // reported as skipped.
  const auto key = std::make_tuple(kind, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const auto it = scipy_times().find(key);
  if (it == scipy_times().end()) {
    state.SkipWithError("bench/Core/contours_scipy.py gave no time (is scipy installed?)");
    return;
  }
  // Nothing is computed here: the stored milliseconds are handed over as seconds, 2.5 ms as
  // 0.0025.
  for (auto _ : state) state.SetIterationTime(it->second / 1000);
}
void ScipyEdt(benchmark::State& state) { Scipy(state, "edt"); }
void ScipyCdt(benchmark::State& state) { Scipy(state, "cdt"); }
// UseManualTime makes the library report the time set above instead of the empty loop's. One
// iteration is enough, as each would repeat the same stored number.
BENCHMARK(ScipyEdt)->ArgsProduct({{256, 512}, {3, 5, 10}})->ArgNames({"size", "width"})->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ScipyCdt)->ArgsProduct({{256, 512}, {3, 5, 10}})->ArgNames({"size", "width"})->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
