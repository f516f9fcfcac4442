#pragma once
// What a kind whose screen shows a progress bar (the match-lines game) tells of itself: how much
// it has done and how much it needs to be won, and whether its board is stuck.
#include <algorithm>
#include <cstdint>

namespace varok::gleam {

class MiniGameProgress {
 public:
  MiniGameProgress() = default;
  MiniGameProgress(const MiniGameProgress&) = delete;
  MiniGameProgress& operator=(const MiniGameProgress&) = delete;
  virtual ~MiniGameProgress() = default;
  virtual uint32_t consumed_count() const = 0;
  // Above 0: the settings refuse a count of 0.
  virtual uint32_t consume_for_complete() const = 0;
  // Nothing moves and no move is left: the screen pauses the game under its question and, once
  // that is answered, has the board filled again.
  virtual bool no_moves_left() const { return false; }
  virtual void shuffle_until_moves() {}
};

// The share done, as a float (integer division would jump from 0 to 1), at most 1; a need of 0
// counts as done.
inline float mini_game_progress_target(uint32_t consumed, uint32_t needed) {
  if (needed == 0) return 1.0f;
  return std::min(1.0f, static_cast<float>(consumed) / static_cast<float>(needed));
}

}  // namespace varok::gleam
