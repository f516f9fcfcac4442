// Writes arbitrary values (in range, at the ends, past them, NaN, huge, no number) into the demo
// settings of a mini-game kind, reads them as the game reads them and, for the kinds that run
// without their pictures or on the tests' stand-in skin (blank pictures, a box-painting font),
// builds the game and plays a few hundred frames of presses. Every build
// must be refused with a settings error or be playable: no other exception, no sanitizer report,
// and bounded time and memory (libFuzzer's own limits).
//
// The input: its first byte picks the kind; then each group of four bytes writes into one of the
// kind's attributes (two bytes pick it) a value of a kind the third byte picks, the fourth giving
// its number where it has one. Whatever follows the last group seeds the presses.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/MiniGamesXml.h"
#include "minigames/Gears/GearsSettings.h"
#include "minigames/associations/Associations.h"
#include "minigames/associations/AssociationsSettings.h"
#include "minigames/board_recovery/BoardRecovery.h"
#include "minigames/board_recovery/BoardRecoverySettings.h"
#include "minigames/carving/CarvingSettings.h"
#include "minigames/combination_lock/CombinationLock.h"
#include "minigames/combination_lock/CombinationLockSettings.h"
#include "minigames/match_lines/MatchLines.h"
#include "minigames/match_lines/MatchLinesSettings.h"
#include "minigames/pick_lock/PickLockSettings.h"
#include "minigames/pipe/PipeConnection.h"
#include "minigames/pipe/PipeSettings.h"
#include "minigames/pipe_move/PipeMoveSettings.h"
#include "minigames/puzzle/PuzzleSettings.h"
#include "minigames/puzzle_rotation/PuzzleRotation.h"
#include "minigames/puzzle_rotation/PuzzleRotationSettings.h"
#include "minigames/radio/RadioSettings.h"
#include "minigames/restore_places/RestorePlacesSettings.h"
#include "minigames/walk/WalkSettings.h"
#include "platform/Random.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/LockTestGame.h"

namespace {

using namespace varok;
using Point = math::Point2<int>;

// The demo document's flat map, read once.
const std::map<std::string, std::string>& demo() {
  static const std::map<std::string, std::string> values = [] {
    gleam::XmlAttributesReader reader;
    reader.load(VAROK_DEMO_MINI_GAMES);
    return reader.values();
  }();
  return values;
}

// The element tree of a flat map, written back as XML under <mini_games>.
struct Node {
  std::map<std::string, std::string> attributes;
  std::map<std::string, Node> children;
};

void write(std::string& out, const std::string& name, const Node& node) {
  out += "<" + name;
  for (const auto& [attribute, value] : node.attributes) {
    out += " " + attribute + "=\"";
    for (char c : value) {
      if (c == '"')
        out += "&quot;";
      else if (c == '&')
        out += "&amp;";
      else if (c == '<')
        out += "&lt;";
      else
        out += c;
    }
    out += "\"";
  }
  out += ">";
  for (const auto& [child, sub] : node.children) write(out, child, sub);
  out += "</" + name + ">";
}

std::string document(const std::map<std::string, std::string>& values) {
  Node root;
  for (const auto& [key, value] : values) {
    const size_t at = key.find("/@");
    if (at == std::string::npos) continue;
    Node* node = &root;
    size_t start = 0;
    while (start < at) {
      const size_t slash = key.find('/', start);
      const size_t end = slash == std::string::npos || slash > at ? at : slash;
      node = &node->children[key.substr(start, end - start)];
      start = end + 1;
    }
    node->attributes[key.substr(at + 2)] = value;
  }
  std::string out = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
  write(out, "mini_games", root);
  return out;
}

// A value of the kind `how` picks, `n` giving its number.
std::string value_of(uint8_t how, uint8_t n) {
  const int small = static_cast<int>(n) * 9 - 64;
  switch (how % 18) {
    case 0: return "0";
    case 1: return "-1";
    case 2: return std::to_string(small);
    case 3: return "2147483648";
    case 4: return "4294967296";
    case 5: return "-2147483649";
    case 6: return "nan";
    case 7: return "inf";
    case 8: return "1e30";
    case 9: return "-1e30";
    case 10: return "";
    case 11: return std::to_string(small) + ";" + std::to_string(static_cast<int>(n) * 5 - 600);
    case 12: return std::to_string(static_cast<float>(n) / 7.0f - 4.0f);
    case 13: return "1e6;1e6";
    case 14: return std::to_string(1020 + n % 10) + ";" + std::to_string(764 + n % 10);
    case 15: return "4097";
    case 16: return "0.0001";
    default: return "abc";
  }
}

struct Kind {
  const char* key;
  // Reads the settings and, where the kind runs without pictures, makes and plays the game with
  // the presses `play` gives it.
  std::function<void(const gleam::XmlAttributesReader&, const std::string& path, const std::function<void(gleam::MiniGameBase&, Point&)>& play)>
      build;
};

Point g_mouse;

// The lock test's skin under the demo's names: the lock's code and symbols, its digits font, its
// roller body of four frames, and every caption of the associations one box in that font.
class StandInSkin : public combination_lock::test::LockSkin {
 public:
  StandInSkin() {
    texts = {{"menu/attic_lock", u"12"},
             {"menu/attic_lock/rollers/roller0", u"0123"},
             {"menu/attic_lock/rollers/roller1", u"0123"}};
  }
  Gleam::Font* find_font(const std::string& /*id*/) override { return &font; }
  Gleam::Font* font_at(const std::string& /*path*/) override { return &font; }
  math::Dimensions2 dimensions(const std::string& /*path*/) override { return {200, 20}; }
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool no_cache) override {
    if (file != "data/gui/MiniGames/lock/roller") return LockSkin::get_image_ptr(file, no_cache);
    auto image = std::make_shared<Gleam::MemoryImage>();
    image->filePath = file;
    image->CreateBlank(combination_lock::test::kBodyW, combination_lock::test::kBodyH * body_frames);
    image->ClearAll();
    return image;
  }
};

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> all = {
      {"cellar_pipes",
       [](const gleam::XmlAttributesReader& r, const std::string&, const auto& play) {
         auto s = std::make_shared<pipe::PipeSettings>(r, "cellar_pipes", [] { return g_mouse; }, nullptr);
         pipe::PipeConnection game;
         game.create(s, nullptr);
         play(game, g_mouse);
       }},
      {"orchard_match_lines",
       [](const gleam::XmlAttributesReader& r, const std::string&, const auto& play) {
         auto s = std::make_shared<match_lines::MatchLinesSettings>(r, "orchard_match_lines", [] { return g_mouse; },
                                                                     nullptr);
         match_lines::MatchLines game;
         game.create(s, nullptr);
         play(game, g_mouse);
       }},
      {"orchard_rotation",
       [](const gleam::XmlAttributesReader& r, const std::string&, const auto& play) {
         auto s = std::make_shared<puzzle_rotation::PuzzleRotationSettings>(r, "orchard_rotation",
                                                                            [] { return g_mouse; });
         s->mouse_position = [] { return g_mouse; };
         puzzle_rotation::PuzzleRotation game;
         game.create(s, nullptr);
         play(game, g_mouse);
       }},
      {"loft_board",
       [](const gleam::XmlAttributesReader& r, const std::string&, const auto&) {
         auto s = std::make_shared<board_recovery::BoardRecoverySettings>(r, "loft_board", [] { return g_mouse; });
         board_recovery::BoardRecovery game;
         game.create(s, nullptr);
       }},
      {"twins_pick_lock",
       [](const gleam::XmlAttributesReader& r, const std::string&, const auto&) {
         pick_lock::PickLockSettings s(r, "twins_pick_lock", nullptr, nullptr, nullptr, nullptr, nullptr);
       }},
      {"loft_walk",
       [](const gleam::XmlAttributesReader& r, const std::string&, const auto&) {
         walk::WalkSettings s(r, "loft_walk", nullptr);
       }},
      {"cellar_pipe_move",
       [](const gleam::XmlAttributesReader& r, const std::string&, const auto&) {
         pipe_move::PipeMoveSettings s;
         s.read(r, "cellar_pipe_move");
       }},
      {"pantry_puzzle",
       [](const gleam::XmlAttributesReader& r, const std::string&, const auto&) {
         puzzle::PuzzleSettings s;
         s.read(r, "pantry_puzzle");
       }},
      {"pantry_places",
       [](const gleam::XmlAttributesReader& r, const std::string&, const auto&) {
         restore_places::RestorePlacesSettings s;
         s.read(r, "pantry_places");
       }},
      {"twins_carving",
       [](const gleam::XmlAttributesReader& r, const std::string&, const auto&) {
         carving::CarvingSettings s(r, "twins_carving", nullptr, nullptr, nullptr, nullptr);
       }},
      {"study_radio",
       [](const gleam::XmlAttributesReader& r, const std::string&, const auto&) {
         radio::RadioSettings s(r, "study_radio", nullptr);
       }},
      {"attic_gears",
       [](const gleam::XmlAttributesReader&, const std::string& path, const auto&) {
         gears::GearsSettings s(path, "attic_gears", nullptr, nullptr);
       }},
      {"study_associations",
       [](const gleam::XmlAttributesReader& r, const std::string&, const auto& play) {
         StandInSkin skin;
         gleam::Control root;
         auto s = std::make_shared<associations::AssociationsSettings>(&root, "menu/AssociationsScreen", r,
                                                                        "study_associations", [] { return g_mouse; });
         associations::Associations game;
         game.create(s, nullptr);
         play(game, g_mouse);
       }},
      {"attic_lock",
       [](const gleam::XmlAttributesReader& r, const std::string&, const auto& play) {
         StandInSkin skin;
         auto s = std::make_shared<combination_lock::CombinationLockSettings>(r, "attic_lock", [] { return g_mouse; });
         combination_lock::CombinationLock game;
         game.create(s, nullptr);
         play(game, g_mouse);
       }},
  };
  return all;
}

// A few hundred frames of presses and moves drawn from the seed.
void play_frames(gleam::MiniGameBase& game, Point& mouse, unsigned seed) {
  platform::srand(seed);
  for (int frame = 0; frame < 300; ++frame) {
    mouse = {platform::rand() % 1100 - 40, platform::rand() % 840 - 40};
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Kind& kind = kinds()[data[0] % kinds().size()];
  const std::string prefix = std::string(kind.key) + "/";
  std::vector<std::string> keys;
  std::map<std::string, std::string> values;
  for (const auto& [key, value] : demo()) {
    // The other kinds' settings stay out: only this kind is read.
    if (key.rfind(prefix, 0) != 0 && key.find('/') != std::string::npos && key.substr(0, key.find('/')) != "pipe")
      continue;
    values[key] = value;
    if (key.rfind(prefix, 0) == 0 || key.rfind("pipe/", 0) == 0) keys.push_back(key);
  }
  size_t at = 1;
  for (; at + 4 <= size && !keys.empty(); at += 4) {
    const size_t pick = (static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8) % keys.size();
    values[keys[pick]] = value_of(data[at + 2], data[at + 3]);
  }
  unsigned seed = 1;
  for (; at < size; ++at) seed = seed * 31 + data[at];

  static const std::string path = "/tmp/mini_game_settings_fuzz_" + std::to_string(getpid()) + ".xml";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << document(values);
  gleam::XmlAttributesReader reader;
  if (!reader.load(path, false)) return 0;
  try {
    kind.build(reader, path, [seed](gleam::MiniGameBase& game, Point& mouse) { play_frames(game, mouse, seed); });
  } catch (const game::gui::MiniGameSettingsError&) {
    // Refused with its key: as it should be.
  }
  return 0;
}
