// Loading a resource group of 40 pictures (PNG and JPEG, 256 x 256 to 1024 x 768), 10 sounds and
// 4 fonts through the resource manager, from the disk and from a pak, beside loading the same
// files with the decoders alone (the image library, the sound manager, the fonts). Each iteration
// times both, so that the ratio compares like with like; the layer's load includes freeing the
// group again. The pictures are made once per run by Pillow.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/media/ImageFont.h"
#include "framework/media/ImageLib.h"
#include "framework/media/PakFormat.h"
#include "framework/media/PakInterface.h"
#include "framework/media/ResourceManager.h"
#include "framework/media/SysFont.h"
#include "platform/Paths.h"
#include "tests/support/ResourceTestHost.h"
#include "tests/support/RunProgram.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Times a whole resource group through the manager against the same files through the decoders.
// TheScene builds the files once, as a disk folder and as a pak with the same contents. LoadGroup
// points the global pak interface and the current folder at one of the two, reads the manifest,
// makes an untimed pass, then alternates timed group loads with timed DecodeAlone passes. Both
// sides use the same host and the same relative paths, and the interface and folder are replaced
// or restored at the end because they are process-wide state.
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The group's files under data/ of a disk folder, and the same files in main.pak of another.
struct ResourceScene {
  // The scratch folder, owned by the scene. The disk and pak folders lie below it, so removing
  // root removes both.
  std::string root;
  std::string disk;
  std::string packed;
  // Paths as both loaders use them, relative to the current folder and starting with data/.
  // Pictures keep their extension, sounds do not.
  std::vector<std::string> images;
  std::vector<std::string> sounds;

  // The order matters: pictures, sounds, fonts and manifest must all be on disk before the pak is
  // built, as its entries come from walking that folder.
  ResourceScene() {
    root = (fs::temp_directory_path() / "varok-bench-XXXXXX").string();
    if (::mkdtemp(root.data()) == nullptr) throw std::runtime_error("no scratch folder");
    disk = root + "/disk";
    packed = root + "/pak";
    fs::create_directories(disk + "/data/images");
    fs::create_directories(disk + "/data/sounds");
    fs::create_directories(disk + "/data/fonts");
    fs::create_directories(packed);

    static const char* const kScript =
        "import sys\n"
        "from PIL import Image\n"
        "sizes = [(256, 256), (512, 384), (640, 480), (800, 600), (1024, 768)]\n"
        "for i in range(40):\n"
        "    size = sizes[i % len(sizes)]\n"
        "    r = Image.linear_gradient('L').resize(size)\n"
        "    g = Image.radial_gradient('L').resize(size)\n"
        "    b = Image.effect_noise(size, 24 + i)\n"
        "    img = Image.merge('RGB', (r, g, b))\n"
        "    if i % 2: img.save('%s/p%02d.jpg' % (sys.argv[1], i), quality=85)\n"
        "    else: img.save('%s/p%02d.png' % (sys.argv[1], i))\n"
        "Image.new('RGBA', (64, 16), (255, 255, 255, 255)).save(sys.argv[2] + '/glyphs.png')\n"
        "Image.new('RGBA', (40, 12), (255, 255, 255, 255)).save(sys.argv[2] + '/strip.png')\n";
    if (testing_support::RunProgram({"/usr/bin/python3", "-c", kScript, disk + "/data/images", disk + "/data/fonts"})
            .exitCode != 0)
      throw std::runtime_error("Pillow (python3-pil) could not make the pictures");
    // The names must follow the script's rule, odd numbers JPEG and even ones PNG: 7 gives
    // data/images/p07.jpg. With five sizes in rotation, each size occurs four times in each
    // format.
    for (int i = 0; i < 40; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "data/images/p%02d.%s", i, i % 2 ? "jpg" : "png");
      images.push_back(name);
    }

    const std::string soundData = std::string(VAROK_SOURCE_DIR) + "/tests/data/sounds/";
    const char* const sources[] = {"tone16m.wav", "tone8s.wav", "tone.ogg", "mono.ogg", "tone_ulaw.au"};
    // The five sources are each used twice under different names, so s0 and s5 have the same
    // contents.
    for (int i = 0; i < 10; ++i) {
      std::string source = sources[i % 5];
      std::string extension = source.substr(source.rfind('.'));
      std::string name = "data/sounds/s" + std::to_string(i);
      fs::copy_file(soundData + source, disk + "/" + name + extension);
      // The name is kept without its extension, which leaves the sound loader to find the file
      // from the bare path, on both sides of the comparison.
      sounds.push_back(name);
    }

    std::ofstream(disk + "/data/fonts/font.txt")
        << "CreateLayer Main; LayerSetImage Main 'glyphs.png'; LayerSetAscent Main 8;\n"
           "LayerSetCharWidths Main ('A', 'B', 'a', 'b') (7, 5, 4, 3);\n"
           "LayerSetImageMap Main ('A', 'B', 'a', 'b') ((0, 0, 7, 10), (7, 0, 5, 10), (12, 0, 4, 10), (16, 0, 3, 10));\n";
    std::ofstream(disk + "/data/fonts/strip.dat") << "4 10\na 5 B 7 c 6 D 3\n";

    std::string manifest = "<ResourceManifest><Resources id=\"Level\"><SetDefaults path=\"data\"/>\n";
    // Drops the leading "data/", which the manifest's SetDefaults supplies: data/images/p00.png is
    // listed as images/p00.png.
    for (size_t i = 0; i < images.size(); ++i) manifest += "<Image path=\"" + images[i].substr(5) + "\"/>\n";
    for (const std::string& sound : sounds) manifest += "<Sound path=\"" + sound.substr(5) + "\"/>\n";
    manifest +=
        "<Font id=\"body\" path=\"!sys:Arial\" size=\"14\"/><Font id=\"title\" path=\"!sys:Tahoma\" size=\"24\" bold=\"1\"/>\n"
        "<Font id=\"drawn\" path=\"fonts/font.txt\"/><Font id=\"strip\" path=\"fonts/strip.dat\" image=\"data/fonts/strip.png\"/>\n"
        "</Resources></ResourceManifest>\n";
    std::ofstream(disk + "/data/resources.xml") << manifest;

    std::vector<PakSource> entries;
    for (const auto& entry : fs::recursive_directory_iterator(disk + "/data")) {
      if (!entry.is_regular_file()) continue;
      // Names are taken relative to the disk folder, so they keep the data prefix the loaders ask
      // for; with the separators swapped an entry reads data\images\p00.png. The manifest is
      // packed too.
      std::string name = fs::relative(entry.path(), disk).string();
      for (char& c : name)
        if (c == '/') c = '\\';
      entries.push_back({name, ReadFile(entry.path().string()), 0});
    }
    std::string pak, error;
    if (!BuildPak(entries, pak, error)) throw std::runtime_error(error);
    std::ofstream(packed + "/main.pak", std::ios::binary) << pak;
  }
  ~ResourceScene() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  ResourceScene(const ResourceScene&) = delete;
  ResourceScene& operator=(const ResourceScene&) = delete;
};

// Built on first use, outside the timed loop, and shared by the disk and the pak benchmark; the
// scratch folder goes when the program exits.
ResourceScene& TheScene() {
  static ResourceScene scene;
  return scene;
}

// The files loaded with the decoders alone, as the layer loads them: the pictures are all held
// until the end, as a loaded group holds them.
void DecodeAlone(const ResourceScene& scene, testing_support::ResourceTestHost& host) {
  std::vector<std::unique_ptr<Gleam::MemoryImage>> pictures;
  for (const std::string& path : scene.images) {
    pictures.emplace_back(host.LoadImageFromFile(path, false));
    if (!pictures.back()) throw std::runtime_error("no picture " + path);
    benchmark::DoNotOptimize(pictures.back()->bits.get());
  }
  for (const std::string& path : scene.sounds) {
    // Unlike the pictures, each sound is released as soon as it has loaded.
    int id = host.sounds.GetFreeSoundId();
    if (!host.sounds.LoadSound(id, path)) throw std::runtime_error("no sound " + path);
    host.sounds.ReleaseSound(id);
  }
  // The same four fonts as the manifest lists, with the same sizes and the bold flag on the
  // second.
  Gleam::SysFont body("Arial", 14, false, false, false);
  Gleam::SysFont title("Tahoma", 24, true, false, false);
  Gleam::ImageFont drawn(&host, "data/fonts/font.txt");
  // The legacy font is built from a raw pointer to this picture. Declared first, the picture is
  // destroyed after the font.
  std::unique_ptr<Gleam::MemoryImage> strip(host.LoadImageFromFile("data/fonts/strip.png", true));
  Gleam::ImageFont legacy(strip.get(), "data/fonts/strip.dat");
  benchmark::DoNotOptimize(legacy.fontData);
  // The layer's timed half ends with the same purge, so both sides pay for it.
  host.Purge();
}

void LoadGroup(benchmark::State& state, bool fromPak) {
  ResourceScene& scene = TheScene();
  // Kept so that the folder can be put back at the end, since every relative path in the process
  // depends on it.
  const std::string previousFolder = platform::current_folder();
  // A fresh interface publishes itself only when none is published: the old one goes first.
  delete gPakInterface;
  gPakInterface = new PakInterface();
  if (fromPak) {
    // The pak folder has no data directory on disk, so the relative data/ paths can only be found
    // in the archive.
    platform::set_current_folder(scene.packed);
    if (!gPakInterface->AddPakFile(scene.packed + "/main.pak")) state.SkipWithError("pak not added");
  } else {
    platform::set_current_folder(scene.disk);
  }
  {
    // The inner scope destroys the manager and then the host before the pak interface is deleted
    // below. The cache folder is outside data/ and is the same for the disk and pak runs.
    testing_support::ResourceTestHost host(scene.disk + "/cache");
    Gleam::ResourceManager manager(&host);
    // Read once before the loop, so parsing the manifest is not part of the layer's time.
    if (!manager.ReadManifestFile("data/resources.xml")) state.SkipWithError(manager.GetErrorText().c_str());
    // One untimed pass fills the sound cache, as a program's earlier runs did.
    DecodeAlone(scene, host);

    double layerTime = 0;
    double aloneTime = 0;
    for (auto _ : state) {
      auto t0 = Clock::now();
      if (!manager.LoadResources("Level")) {
        state.SkipWithError(manager.GetErrorText().c_str());
        break;
      }
      // Freeing is timed along with loading, because DecodeAlone also frees everything it loaded
      // before it returns.
      manager.ReleaseGroup("Level");
      host.Purge();
      layerTime += SecondsSince(t0);
      auto t1 = Clock::now();
      DecodeAlone(scene, host);
      aloneTime += SecondsSince(t1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["layer_ms"] = 1e3 * layerTime / n;
    state.counters["decoders_ms"] = 1e3 * aloneTime / n;
    // Above 1 is the cost of going through the manager: 120 ms against 100 ms gives 1.2.
    state.counters["layer_vs_decoders"] = layerTime / aloneTime;
  }
  // Leaves a new interface without main.pak, so nothing that runs later finds its entries.
  delete gPakInterface;
  gPakInterface = new PakInterface();
  platform::set_current_folder(previousFolder);
}

void BM_GroupFromDisk(benchmark::State& state) { LoadGroup(state, false); }
void BM_GroupFromPak(benchmark::State& state) { LoadGroup(state, true); }
// One iteration loads the 54 resources twice, so a minimum of three seconds gives the averages
// more iterations than the library's default would.
BENCHMARK(BM_GroupFromDisk)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_GroupFromPak)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
