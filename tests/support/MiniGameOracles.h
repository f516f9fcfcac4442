#pragma once
// The two oracles that an accepted mini-game board is held to, for the data test and the fuzz
// targets: built as the screen builds it, it is won by its kind's solver within the frame budget,
// pressing only inside the window; built again, it is not won by clicks that ignore the board.
// And what a fuzz target reached, for the replay that checks it (scripts/fuzz_reach.sh).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/Random.h"
#include "support/DemoMiniGames.h"
#include "support/MiniGameSolvers.h"

namespace testing_support {

// Ten minutes of play at the program's step.
inline constexpr int kMiniGameFrameBudget = 18750;

struct MiniGameVerdict {
  // Empty when the board held to both oracles; else what failed.
  std::string fault;
  // Frames of both plays.
  int frames = 0;
};

// The board of the document in the levels folder under `key`, both plays seeded by `seed`, on the
// precomputed data given or its own. MiniGameSettingsError escapes when the settings are refused.
inline MiniGameVerdict HoldToTheOracles(
    DemoMiniGameSkin* skin, int type, const std::string& key, unsigned seed,
    const std::shared_ptr<varok::gleam::MiniGamePrecomputeDataBase>& precomputed = nullptr) {
  MiniGameVerdict verdict;
  // Cut once for both plays, and seen by the solver.
  platform::srand(seed);
  const std::shared_ptr<varok::gleam::MiniGamePrecomputeDataBase> data =
      precomputed ? precomputed : PrecomputeMiniGame(type, key);
  MiniGameHand* playing = nullptr;
  const auto mouse = [&playing] { return playing != nullptr ? playing->mouse : varok::math::Point2<int>{-1, -1}; };
  {
    platform::srand(seed);
    BuiltMiniGame built = BuildMiniGame(skin, type, key, mouse, data);
    MiniGameHand hand(*built.game, kMiniGameFrameBudget);
    hand.precomputed = data;
    playing = &hand;
    const bool won = SolveMiniGame(hand);
    playing = nullptr;
    verdict.frames += hand.frames;
    if (!won)
      verdict.fault = key + " accepted but not won by its solver in " + std::to_string(hand.frames) + " frames";
    else if (hand.presses_outside > 0)
      verdict.fault = key + " won pressing or dragging outside the window " + std::to_string(hand.presses_outside) +
                      " times";
  }
  platform::srand(seed);
  BuiltMiniGame built = BuildMiniGame(skin, type, key, mouse, data);
  MiniGameHand hand(*built.game, kMiniGameFrameBudget);
  playing = &hand;
  const bool won = PlayIgnoringTheBoard(hand, seed);
  playing = nullptr;
  verdict.frames += hand.frames;
  if (won && verdict.fault.empty()) verdict.fault = key + " won by clicks that ignore the board";
  return verdict;
}

// The kinds a fuzz target claims and the most frames it played each; with VAROK_FUZZ_REACH naming
// a file, written there when the run ends as lines "claims K" and "played K FRAMES".
class MiniGameReach {
 public:
  explicit MiniGameReach(std::vector<std::string> claimed) : m_claimed(std::move(claimed)) {
    static MiniGameReach* written = nullptr;
    written = this;
    std::atexit([] {
      if (written != nullptr) written->write();
    });
  }
  void played(const std::string& key, int frames) { m_played[key] = std::max(m_played[key], frames); }

 private:
  void write() const {
    const char* file = std::getenv("VAROK_FUZZ_REACH");
    if (file == nullptr) return;
    if (FILE* out = std::fopen(file, "w")) {
      for (const std::string& key : m_claimed) {
        const auto it = m_played.find(key);
        std::fprintf(out, "claims %s\nplayed %s %d\n", key.c_str(), key.c_str(), it != m_played.end() ? it->second : 0);
      }
      std::fclose(out);
    }
  }

  std::vector<std::string> m_claimed;
  std::map<std::string, int> m_played;
};

}  // namespace testing_support
