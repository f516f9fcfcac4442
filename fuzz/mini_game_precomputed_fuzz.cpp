// Draws arbitrary pictures and masks for the mini-game kinds that compute data from pictures
// before their screen opens (the jigsaw's cut, the pipe move's cut and joint marks, the restore
// places' pool of places), loads that data under the demo settings, and builds and plays the game
// for a few hundred frames of presses on it. Every input must be refused with a settings error or
// be playable: no other exception, no sanitizer report, and bounded time and memory (libFuzzer's
// own limits).
//
// The input: its first byte picks the kind; the next three give the pictures' width (1-64), height
// (1-48) and a cell size (1-8) that the masks are drawn in, so that regions of one colour form;
// the fourth makes one mask a pixel wider than the picture when its low bit is set. Then one byte
// per cell of the mask picks a colour from a small palette (and, for the pipe move, one more per
// cell the colours of the marks on its right and lower joints), the bytes read again from the
// start when they run out; what follows seeds the presses.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/ImagesCache.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/pipe_move/PipeMove.h"
#include "minigames/pipe_move/PipeMovePrecomputeData.h"
#include "minigames/pipe_move/PipeMoveSettings.h"
#include "minigames/puzzle/Puzzle.h"
#include "minigames/puzzle/PuzzlePrecomputeData.h"
#include "minigames/puzzle/PuzzleSettings.h"
#include "minigames/restore_places/RestorePlaces.h"
#include "minigames/restore_places/RestorePlacesPrecomputeData.h"
#include "minigames/restore_places/RestorePlacesSettings.h"
#include "platform/Random.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/a3d/A3dDescription.h"
#include "support/SpotTestFont.h"

namespace {

using namespace varok;
using Point = math::Point2<int>;

Point g_mouse;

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

const gleam::XmlAttributesReader& demo() {
  static const gleam::XmlAttributesReader reader = [] {
    gleam::XmlAttributesReader r;
    r.load(VAROK_DEMO_MINI_GAMES);
    return r;
  }();
  return reader;
}

void play_frames(gleam::MiniGameBase& game, unsigned seed) {
  platform::srand(seed);
  for (int frame = 0; frame < 300; ++frame) {
    g_mouse = {platform::rand() % 1100 - 40, platform::rand() % 840 - 40};
    switch (platform::rand() % 6) {
      case 0: game.select_press(); break;
      case 1: game.select_release(); break;
      case 2: game.context_press(); break;
      case 3: game.context_release(); break;
      default: break;
    }
    game.update(1.0f / 30);
    if (game.is_finished()) break;
  }
}

// Loads the data, then builds the game on it and plays it; a fault of the data is raised by create.
template <class Game, class Settings, class Data>
void build_and_play(const std::string& key, unsigned seed) {
  auto settings = std::make_shared<Settings>();
  settings->read(demo(), key);
  settings->mouse_position = [] { return g_mouse; };
  auto data = std::make_shared<Data>();
  data->load(*settings);
  Game game;
  game.set_sound_player([](const std::string&) {});
  game.create(settings, data);
  play_frames(game, seed);
}

}  // namespace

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
        build_and_play<puzzle::Puzzle, puzzle::PuzzleSettings, puzzle::PuzzlePrecomputeData>("pantry_puzzle", seed);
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
        build_and_play<pipe_move::PipeMove, pipe_move::PipeMoveSettings, pipe_move::PipeMovePrecomputeData>(
            "cellar_pipe_move", seed);
        break;
      }
      default: {
        skin.pictures["data/gui/MiniGames/places/places_mask"] = mask;
        game::lib::ImagesCache::set_animation_loader(&half_second);
        build_and_play<restore_places::RestorePlaces, restore_places::RestorePlacesSettings,
                       restore_places::RestorePlacesPrecomputeData>("pantry_places", seed);
        break;
      }
    }
  } catch (const game::gui::MiniGameSettingsError&) {
    // Refused with its key: as it should be.
  }
  return 0;
}
