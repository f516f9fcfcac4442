// Draws arbitrary pictures and masks for the mini-game kinds that compute data from pictures
// before their screen opens (the jigsaw's cut, the pipe move's cut and joint marks, the restore
// places' pool of places) and builds the game under the demo settings as the screen builds it.
// Every input must be refused with a settings error or be a board a person can play: the kind's
// solver wins it within a frame budget pressing only inside the window, and clicks that ignore the
// board never win it; no other exception, no sanitizer report, and bounded time and memory
// (libFuzzer's own limits). With VAROK_FUZZ_REACH naming a file, the run writes there each kind
// it claims and the most frames it played one (scripts/fuzz_reach.sh).
//
// The input: its first byte picks the kind; the next three give the pictures' width (1-64), height
// (1-48) and a cell size (1-8) that the masks are drawn in, so that regions of one colour form;
// the fourth makes one mask a pixel wider than the picture when its low bit is set. Then one byte
// per cell of the mask picks a colour from a small palette (and, for the pipe move, one more per
// cell the colours of the marks on its right and lower joints), the bytes read again from the
// start when they run out; what follows seeds the presses.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/ImagesCache.h"
#include "Core/MiniGameType.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/Crash.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/a3d/A3dDescription.h"
#include "support/DemoMiniGames.h"
#include "support/MiniGameOracles.h"
#include "support/SpotTestFont.h"

namespace {

using namespace varok;
using Point = math::Point2<int>;

// Opaque black and white (the fixed and begin regions), fully and half transparent, and colours.
constexpr uint32_t kPalette[] = {0xFF000000u, 0xFFFFFFFFu, 0x00000000u, 0x80E04040u,
                                 0xFFE04040u, 0xFF40E040u, 0xFF4040E0u, 0xFFE0E040u};

std::shared_ptr<Gleam::MemoryImage> picture(int width, int height, const std::function<uint32_t(int, int)>& pixel) {
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y * width + x)] = pixel(x, y);
  image->SetBits(pixels.data(), width, height, true);
  return image;
}

// Every picture the demo settings name is served from the map, every other name loads nothing;
// every picture is one frame; every font is one of boxes.
class FuzzSkin : public gleam::SkinAccess {
 public:
  FuzzSkin() { gleam::set_skin_access(this); }
  ~FuzzSkin() override { gleam::set_skin_access(nullptr); }
  FuzzSkin(const FuzzSkin&) = delete;
  FuzzSkin& operator=(const FuzzSkin&) = delete;
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
    auto it = pictures.find(file);
    return it == pictures.end() ? nullptr : it->second;
  }
  std::shared_ptr<gleam::AnimationData> animation_data(const Gleam::Image& image) override {
    return std::make_shared<gleam::AnimationRegularData>(image);
  }
  Gleam::Font* find_font(const std::string& /*id*/) override { return &font; }
  std::u16string text(const std::string& key) const override { return std::u16string(key.begin(), key.end()); }
  std::map<std::string, std::shared_ptr<Gleam::MemoryImage>> pictures;
  testing_support::SpotTestFont font{10};
};

// The restore places' animations: a quad fading in over half a second, whatever the path.
std::shared_ptr<gleam::a3d::Animation> half_second(const std::string& /*path*/, int /*flags*/) {
  std::string error;
  return gleam::a3d::parse_description(
      "object\nvertex -4 4 0 0 0 ffffffff\nvertex 4 4 0 1 0 ffffffff\nvertex 4 -4 0 1 1 ffffffff\n"
      "triangle 0 1 2\nalpha_key 0 0\nalpha_key 0.5 1\nloop clamp\n",
      error);
}

constexpr const char* kKinds[] = {"pantry_puzzle", "cellar_pipe_move", "pantry_places"};
constexpr int kTypes[] = {game::gui::mini_game_puzzle, game::gui::mini_game_pipe_move,
                          game::gui::mini_game_restore_places};

// The game built under the demo settings on the skin's pictures, held to the two oracles.
void build_and_play(int kind, unsigned seed) {
  static testing_support::MiniGameReach* reach = [] {
    // The repository's data by its full path: ctest runs the target from a folder of its own.
    ::setenv("VAROK_TEST_DATA", VAROK_TEST_DATA_FOLDER, 0);
    gleam::app_config().set<std::string>("levels/@dir", testing_support::RepositoryData() + "/logic/levels");
    return new testing_support::MiniGameReach(std::vector<std::string>(std::begin(kKinds), std::end(kKinds)));
  }();
  const testing_support::MiniGameVerdict verdict = testing_support::HoldToTheOracles(nullptr, kTypes[kind], kKinds[kind], seed);
  reach->played(kKinds[kind], verdict.frames);
  if (verdict.fault.empty()) return;
  std::fprintf(stderr, "mini_game_precomputed_fuzz: %s\n", verdict.fault.c_str());
  std::fflush(stderr);
  __builtin_trap();
}

}  // namespace

// The program's crash report (linked in with it) takes the fatal signals first, and libFuzzer
// leaves a handler it finds in place: a failing input would be reported but not kept.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  platform::remove_crash_hook();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int kind = data[0] % 3;
  const int width = 1 + data[1] % 64;
  const int height = 1 + data[2] % 48;
  const int cell = 1 + data[3] % 8;
  const bool wider = (data[4] & 1) != 0;
  const int columns = (width + cell - 1) / cell;
  const int rows = (height + cell - 1) / cell;
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  const uint8_t* body = data + 5;
  const size_t body_size = size - 5;
  // Cell (cx, cy) of mask `which`; with no body every cell is the first colour.
  const auto colour = [&](size_t which, int x, int y) {
    if (body_size == 0) return kPalette[0];
    const size_t at = which * cells + static_cast<size_t>((y / cell) * columns + x / cell);
    return kPalette[body[at % body_size] % 8];
  };
  const unsigned seed = body_size > 2 * cells ? body[2 * cells] * 257u + body[body_size - 1] : 1u;

  FuzzSkin skin;
  const auto image = picture(width, height, [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x << 8 | y); });
  const auto mask = picture(width + (wider ? 1 : 0), height, [&](int x, int y) { return colour(0, x, y); });
  try {
    switch (kind) {
      case 0: {
        const std::string dir = "data/gui/MiniGames/puzzle/";
        skin.pictures[dir + "pantry"] = image;
        skin.pictures[dir + "pantry_mask"] = mask;
        skin.pictures[dir + "pantry_back"] = picture(width, height, [](int, int) { return 0xFF406080u; });
        build_and_play(0, seed);
        break;
      }
      case 1: {
        const std::string dir = "data/gui/MiniGames/pipe_move/";
        skin.pictures[dir + "pipe"] = image;
        skin.pictures[dir + "cutting_mask"] = mask;
        // Marks line joints: the byte of a cell colours the joint on its right (low three bits)
        // and the one below it (the next three), on both sides and short of the corners, so that a
        // joint's two sides can partner; a transparent colour leaves the joint unmarked.
        const auto mark = [&](int cx, int cy, int shift) {
          if (body_size == 0) return 0u;
          const size_t at = cells + static_cast<size_t>(cy * columns + cx);
          const uint32_t c = kPalette[(body[at % body_size] >> shift) % 8];
          return c == kPalette[2] ? 0u : c;
        };
        skin.pictures[dir + "marking_mask"] = picture(width, height, [&](int x, int y) {
          const int cx = x / cell, cy = y / cell, ix = x % cell, iy = y % cell;
          const bool inner_x = ix > 0 && ix < cell - 1, inner_y = iy > 0 && iy < cell - 1;
          if (inner_y && ix == cell - 1) return mark(cx, cy, 0);
          if (inner_y && ix == 0 && cx > 0) return mark(cx - 1, cy, 0);
          if (inner_x && iy == cell - 1) return mark(cx, cy, 3);
          if (inner_x && iy == 0 && cy > 0) return mark(cx, cy - 1, 3);
          return 0u;
        });
        build_and_play(1, seed);
        break;
      }
      default: {
        skin.pictures["data/gui/MiniGames/places/places_mask"] = mask;
        game::lib::ImagesCache::set_animation_loader(&half_second);
        build_and_play(2, seed);
        break;
      }
    }
  } catch (const game::gui::MiniGameSettingsError&) {
    // Refused with its key: as it should be.
  }
  return 0;
}
