// Cropping a 1024 x 768 picture to its visible part, as the import of objects from pictures
// does with each picture: the committed chair, and a canvas whose one visible pixel is the last
// (the most pixels any scan reads). bench/Core/crop_numpy.py crops the same pictures with numpy
// (the bounding box of alpha > 0 and the copy of the box); it runs once within this benchmark,
// and its times are the rows "NumpyCrop" beside ours (goal: within 2 times).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "Core/ObjsFromImages.h"
#include "ScriptTimes.h"
#include "framework/media/ImageLib.h"

namespace {

namespace import = varok::game::lib::objs_from_images;
constexpr int kObjsWidth = 1024, kObjsHeight = 768;
const char* const kChair = VAROK_SOURCE_DIR "/tests/data/objs_from_images/Chair.png";

std::unique_ptr<ImageLib::Image> picture(int kind) {
  if (kind == 0) return std::unique_ptr<ImageLib::Image>(ImageLib::ReadPngImage(kChair));
  std::unique_ptr<ImageLib::Image> corner(ImageLib::NewImage(kObjsWidth, kObjsHeight));
  corner->GetBits()[kObjsWidth * kObjsHeight - 1] = 0xFFFF0000;
  return corner;
}

void Crop(benchmark::State& state) {
  const std::unique_ptr<ImageLib::Image> image = picture(static_cast<int>(state.range(0)));
  if (!image) {
    state.SkipWithError("tests/data/objs_from_images/Chair.png could not be read");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(import::truncate_image(*image, "bench/chair"));
  state.SetLabel(state.range(0) == 0 ? "chair" : "corner");
}
BENCHMARK(Crop)->Arg(0)->Arg(1)->ArgName("picture")->Unit(benchmark::kMillisecond);

const std::map<std::string, double>& numpy_times() {
  static const std::map<std::string, double> times = varok::bench::read_script_times(
      std::string("/usr/bin/python3 " VAROK_SOURCE_DIR "/bench/Core/crop_numpy.py ") + kChair);
  return times;
}

void NumpyCrop(benchmark::State& state) {
  varok::bench::report_script_time(state, numpy_times(), state.range(0) == 0 ? "chair" : "corner",
                                   "bench/Core/crop_numpy.py gave no time (are numpy and Pillow installed?)");
}
BENCHMARK(NumpyCrop)->Arg(0)->Arg(1)->ArgName("picture")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
