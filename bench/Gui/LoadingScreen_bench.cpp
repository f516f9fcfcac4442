// The start-up loading screen's work: the demo data's resource group "Common" loaded through the
// resource manager in the screen's slices of `loading_screen/@loading_tick` (10 ms) each, beside
// decoding the group's PNG pictures with libpng directly. Each iteration times both and frees the
// group again, so that the ratio compares like with like.
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Gui/screens/LoadingAnimation.h"
#include "Gui/screens/LoadingScreen.h"
#include "platform/Paths.h"
#include "src/varok/gleam/ResourceManager.h"
#include "support/ResourceTestHost.h"

namespace {

using Clock = std::chrono::steady_clock;

double LoadingSecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The pictures of the group "Common" in data/resources.xml (the two fonts share text.png).
const std::vector<std::string>& CommonPictures() {
  static const std::vector<std::string> pictures = [] {
    std::vector<std::string> files;
    for (const char* name : {"edit", "list", "bar", "bar_thumb_normal", "bar_thumb_active", "bar_thumb_selected",
                             "up_normal", "up_active", "up_selected", "down_normal", "down_active", "down_selected"})
      files.push_back(std::string("data/images/dialog/") + name + ".png");
    files.push_back("data/gui/menu/logo_publisher.png");
    files.push_back("data/gui/menu/logo_developer.png");
    files.push_back("data/fonts/text.png");
    files.push_back("data/fonts/text.png");
    return files;
  }();
  return pictures;
}

void DecodeWithLibpng() {
  for (const std::string& path : CommonPictures()) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) throw std::runtime_error("libpng: " + path);
    image.format = PNG_FORMAT_BGRA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) throw std::runtime_error("libpng: " + path);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BM_CommonGroupInSlices(benchmark::State& state) {
  const std::string previous = platform::current_folder();
  platform::set_current_folder(VAROK_SOURCE_DIR);
  {
    testing_support::ResourceTestHost host;
    varok::gleam::ResourceManager manager(&host);
    if (!manager.ReadManifestFile("data/resources.xml")) state.SkipWithError(manager.GetErrorText().c_str());
    std::unique_ptr<varok::game::gui::LoadingResources> group = varok::game::gui::loading_resources_of(manager);
    double sliced = 0;
    double alone = 0;
    int64_t slices = 0;
    for (auto _ : state) {
      const auto t0 = Clock::now();
      group->start_loading("Common");
      while (group->loaded_count() < group->total_count()) {
        varok::game::gui::LoadingTimer timer;
        timer.start();
        do group->load_next();
        while (group->loaded_count() < group->total_count() && timer.elapsed_ms() < 10);
        ++slices;
      }
      group->load_next();  // marks the group loaded
      manager.ReleaseGroup("Common");
      host.Purge();
      sliced += LoadingSecondsSince(t0);
      const auto t1 = Clock::now();
      DecodeWithLibpng();
      alone += LoadingSecondsSince(t1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["sliced_ms"] = 1e3 * sliced / n;
    state.counters["libpng_ms"] = 1e3 * alone / n;
    state.counters["sliced_vs_libpng"] = sliced / alone;
    state.counters["slices"] = static_cast<double>(slices) / n;
  }
  platform::set_current_folder(previous);
}

BENCHMARK(BM_CommonGroupInSlices)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
