#pragma once
// Every place of the walk's room that a guard could ever see, whatever its turns: a grid of cells
// over the window, a cell watched when a point of it (its middle or a point a cell away) lies
// within a guard's sight range, a little more, of some point of that guard's patrol with no wall
// that blocks sight between. Where being seen sends the hero back, the room is played round these:
// the hero must start out of them, and a way out of them must lead into the goal. The map costs
// sight tests for every cell near every point of every patrol: past a budget it is left unmapped,
// and the room is refused, as a room whose patrols were cut.
#include <vector>

#include "minigames/walk/WalkGeometry.h"

namespace varok::walk {

class Walk;

struct WalkWatchedCells {
  static constexpr int cell = 8;
  int columns = 0;
  int rows = 0;
  std::vector<bool> watched;
  // False when the patrols and walls would take more sight tests than the budget to map.
  bool mapped = true;

  // Outside the window counts as watched: the hero has no business there.
  bool at(Vec2 p) const;
};

// Cells looked at and sight tests (a wall each) that one map may take: six times the demo room's,
// a tenth of a second or two.
inline constexpr long long watch_budget = 30'000'000;

WalkWatchedCells watched_cells(const Walk& walk);

}  // namespace varok::walk
