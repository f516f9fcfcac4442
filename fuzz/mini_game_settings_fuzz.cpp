// Writes arbitrary values (in range, at the ends, past them, NaN, huge, no number) into the demo
// settings of a mini-game kind and builds the kind as the mini-game screen builds it, on the
// demo's pictures, texts and fonts (support/DemoMiniGames.h), without drawing. Every build must be
// refused with a settings error or be a board a person can play, which two oracles hold it to:
// the kind's solver wins it within a frame budget, pressing only inside the window, and clicks
// that ignore the board never win it. Neither may leave a sanitizer report, and time and memory
// stay bounded (libFuzzer's limits).
//
// The input: its first byte picks the kind; then each group of four bytes writes into one of the
// kind's attributes (two bytes pick it) a value of a kind the third byte picks, the fourth giving
// its number where it has one: a fixed or a small value, or the attribute's own numbers scaled
// or shifted (third byte 200 and up), which moves a board by a little or a lot, to just inside or
// just past what a person can play. Whatever follows the last group seeds the game's random
// draws and the ignoring clicks.
//
// With VAROK_FUZZ_REACH naming a file, the run writes there at its end each kind it claims and the
// most frames it played one of them: the replay of the kept inputs (scripts/fuzz_reach.sh) fails
// unless every kind was built and played.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/MiniGamesXml.h"
#include "platform/Crash.h"
#include "platform/Paths.h"
#include "support/DemoMiniGames.h"
#include "support/MiniGameOracles.h"

namespace {

using namespace varok;

// The kinds by the input's first byte.
const char* const kKinds[] = {"cellar_pipes",   "orchard_match_lines", "orchard_rotation", "loft_board",
                              "twins_pick_lock", "loft_walk",          "cellar_pipe_move", "pantry_puzzle",
                              "pantry_places",   "twins_carving",      "study_radio",      "attic_gears",
                              "study_associations", "attic_lock"};
constexpr size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "mini_game_settings_fuzz: %s\n", what.c_str());
  std::fflush(stderr);
  __builtin_trap();
}

int type_of(const std::string& key) {
  for (const testing_support::DemoMiniGame& game : testing_support::DemoMiniGames())
    if (key == game.key) return game.type;
  fail("no demo mini-game " + key);
}

// Each number of `value` (numbers between ";") changed by `change`, a whole number staying whole;
// empty when one part is no number.
template <typename Change>
std::string each_number(const std::string& value, Change change) {
  std::string out;
  size_t from = 0;
  while (true) {
    const size_t end = std::min(value.find(';', from), value.size());
    const std::string part = value.substr(from, end - from);
    char* stop = nullptr;
    const double number = std::strtod(part.c_str(), &stop);
    if (part.empty() || stop == part.c_str() || *stop != '\0') return {};
    const double changed = change(number);
    const bool whole = part.find_first_of(".eEnN") == std::string::npos;
    out += whole ? std::to_string(static_cast<long long>(std::llround(changed))) : std::to_string(changed);
    if (end == value.size()) return out;
    out += ';';
    from = end + 1;
  }
}

// A value of the kind `how` picks, `n` giving its number; `was` is the attribute's value so far.
std::string value_of(uint8_t how, uint8_t n, const std::string& was) {
  if (how >= 200) {
    // The attribute's own numbers times 0 to 8, or moved by -512 to 508.
    const std::string changed =
        how < 228 ? each_number(was, [n](double v) { return v * n / 32.0; })
                  : each_number(was, [n](double v) { return v + (static_cast<int>(n) - 128) * 4.0; });
    if (!changed.empty()) return changed;
  }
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

// The demo's skin, a folder of this process for the written document, and what the run reached,
// made at the first input.
struct World {
  World() : left(platform::current_folder()), folder(std::filesystem::temp_directory_path() / ("mini_game_settings_fuzz_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder);
    // The fuzzer's own paths (given relative on a command line) stay valid between inputs; each
    // input runs from the repository's folder.
    platform::set_current_folder(left);
  }
  std::string left;
  std::filesystem::path folder;
  testing_support::DemoMiniGameSkin skin;
  testing_support::MiniGameReach reach{std::vector<std::string>(std::begin(kKinds), std::end(kKinds))};
};

World& world() {
  static World* the_world = [] {
    // The repository's data by its full path: ctest runs the target from a folder of its own, and
    // the skin moves into the repository's folder.
    ::setenv("VAROK_TEST_DATA", VAROK_TEST_DATA_FOLDER, 0);
    return new World();
  }();
  return *the_world;
}

}  // namespace

// The program's crash report (linked in with it) takes the fatal signals first, and libFuzzer
// leaves a handler it finds in place: a failing input would be reported but not kept.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  platform::remove_crash_hook();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  World& w = world();
  const std::string key = kKinds[data[0] % kKindCount];
  const int type = type_of(key);
  std::vector<std::string> keys;
  std::map<std::string, std::string> values;
  for (const auto& [k, value] : testing_support::DemoMiniGamesValues()) {
    values[k] = value;
    if (testing_support::DemoKeyOf(key, k)) keys.push_back(k);
  }
  // What the input wrote, for the report of a failing board.
  std::string written;
  size_t at = 1;
  for (; at + 4 <= size && !keys.empty(); at += 4) {
    const size_t pick = (static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8) % keys.size();
    values[keys[pick]] = value_of(data[at + 2], data[at + 3], values[keys[pick]]);
    written += "\n  " + keys[pick] + "=\"" + values[keys[pick]] + "\"";
  }
  unsigned seed = 1;
  for (; at < size; ++at) seed = seed * 31 + data[at];
  testing_support::WriteMiniGamesDocument(w.folder.string(), values);
  const testing_support::InRepositoryFolder in_repository;

  try {
    const testing_support::MiniGameVerdict verdict = testing_support::HoldToTheOracles(&w.skin, type, key, seed);
    w.reach.played(key, verdict.frames);
    if (!verdict.fault.empty()) fail(verdict.fault + ", the input writing:" + written);
  } catch (const game::gui::MiniGameSettingsError&) {
    // Refused with its key: as it should be.
  }
  return 0;
}
