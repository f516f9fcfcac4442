#pragma once
// The presses that solve a mini-game as it stands, found from the game's own state as a player
// would read the board: for the pipe game the fewest quarter turns (a context press for three
// clockwise ones) that join every required pair, for the rotation puzzle (4 - r) mod 4 select
// presses per cell, for the match-lines game the drag of the move its hint scan finds, for the
// walk a route of waypoints round the walls, and round the guards' sight where being seen sends the
// hero back. Points are in the game's coordinates.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "minigames/match_lines/MatchLines.h"
#include "minigames/match_lines/MatchLinesSettings.h"
#include "minigames/pipe/PipeConnection.h"
#include "minigames/pipe/PipeElement.h"
#include "minigames/pipe/PipeSettings.h"
#include "minigames/puzzle_rotation/PuzzleRotation.h"
#include "minigames/puzzle_rotation/PuzzleRotationElement.h"
#include "minigames/puzzle_rotation/PuzzleRotationSettings.h"
#include "minigames/walk/Walk.h"
#include "minigames/walk/WalkCollisions.h"
#include "minigames/walk/WalkPerson.h"
#include "minigames/walk/WalkSettings.h"

namespace testing_support {

struct MiniGamePress {
  int x = 0;
  int y = 0;
  // The context (right) button; else the select button.
  bool context = false;
};

namespace pipe_solution {

using Rotations = std::map<int, unsigned>;  // cell index -> rotation the way needs

// Presses that turn a piece from one rotation to another: one or two clockwise, or one back.
inline int PressCost(unsigned from, unsigned to) {
  const unsigned d = (to - from + 4) % 4;
  return d == 3 ? 1 : static_cast<int>(d);
}

// Every simple way of pipe from the pair's first cell into an end of its second, each with the
// rotations it needs of the pieces it crosses (fixed pieces as they are, pieces already chosen by
// an earlier pair as chosen).
inline void Ways(const varok::pipe::PipeConnection& game, const varok::pipe::PipeCellPair& pair, const Rotations& fixed,
                 const std::function<void(const Rotations&)>& found) {
  const varok::pipe::PipeSettings& s = *game.settings();
  const auto& pieces = game.elements();
  auto choices = [&](int index) {
    std::vector<unsigned> r;
    const varok::pipe::PipeElement& p = *pieces[static_cast<size_t>(index)];
    if (auto it = fixed.find(index); it != fixed.end())
      r.push_back(it->second);
    else if (!p.rotatable())
      r.push_back(p.rotation());
    else
      r = {0, 1, 2, 3};
    return r;
  };
  Rotations way;
  std::vector<bool> on_way(pieces.size(), false);
  std::function<void(varok::math::Point2<int>, int)> walk = [&](varok::math::Point2<int> cell, int leaving) {
    const varok::math::Point2<int> next = cell + varok::pipe::side_offset(leaving);
    const int index = s.cell_index(next);
    if (index < 0 || on_way[static_cast<size_t>(index)]) return;
    const int entered = varok::pipe::opposite_side(leaving);
    const varok::pipe::PipeElementKind& kind = pieces[static_cast<size_t>(index)]->kind();
    on_way[static_cast<size_t>(index)] = true;
    for (unsigned r : choices(index)) {
      way[index] = r;
      if (next.x == pair.second.x && next.y == pair.second.y) {
        if (kind.is_end(r, entered)) found(way);
        continue;
      }
      for (int out : kind.linked_sides(r, entered)) walk(next, out);
    }
    way.erase(index);
    on_way[static_cast<size_t>(index)] = false;
  };
  const int first = s.cell_index(pair.first);
  const varok::pipe::PipeElementKind& kind = pieces[static_cast<size_t>(first)]->kind();
  on_way[static_cast<size_t>(first)] = true;
  for (unsigned r : choices(first)) {
    way[first] = r;
    for (int end : kind.ends) walk(pair.first, varok::pipe::wrap_side(end + static_cast<int>(r)));
  }
}

}  // namespace pipe_solution

// The fewest presses that join every pair of the pipe game; empty when none do (or none are
// needed).
inline std::vector<MiniGamePress> PipeSolution(const varok::pipe::PipeConnection& game) {
  namespace ps = pipe_solution;
  const varok::pipe::PipeSettings& s = *game.settings();
  const auto& pieces = game.elements();
  int best = std::numeric_limits<int>::max();
  ps::Rotations chosen;
  std::function<void(size_t, const ps::Rotations&)> solve = [&](size_t pair, const ps::Rotations& so_far) {
    if (pair == s.need_connect.size()) {
      int cost = 0;
      for (const auto& [index, r] : so_far) cost += ps::PressCost(pieces[static_cast<size_t>(index)]->rotation(), r);
      if (cost < best) {
        best = cost;
        chosen = so_far;
      }
      return;
    }
    ps::Ways(game, s.need_connect[pair], so_far, [&](const ps::Rotations& way) {
      ps::Rotations next = so_far;
      next.insert(way.begin(), way.end());
      solve(pair + 1, next);
    });
  };
  solve(0, {});
  std::vector<MiniGamePress> presses;
  for (const auto& [index, r] : chosen) {
    const unsigned from = pieces[static_cast<size_t>(index)]->rotation();
    const unsigned d = (r - from + 4) % 4;
    const int x = s.board_pos.x + (index % s.cols()) * s.element_size.x + s.element_size.x / 2;
    const int y = s.board_pos.y + (index / s.cols()) * s.element_size.y + s.element_size.y / 2;
    if (d == 3)
      presses.push_back({x, y, true});
    else
      for (unsigned i = 0; i < d; ++i) presses.push_back({x, y, false});
  }
  return presses;
}

// (4 - r) mod 4 select presses on each cell, in cell order.
inline std::vector<MiniGamePress> RotationSolution(const varok::puzzle_rotation::PuzzleRotation& game) {
  const varok::puzzle_rotation::PuzzleRotationSettings& s = *game.settings();
  std::vector<MiniGamePress> presses;
  for (const auto& cell : game.elements()) {
    const int x = s.board_pos.x + cell->cell().x * s.cell_size.x + s.cell_size.x / 2;
    const int y = s.board_pos.y + cell->cell().y * s.cell_size.y + s.cell_size.y / 2;
    for (int i = 0; i < (4 - cell->rotation()) % 4; ++i) presses.push_back({x, y, false});
  }
  return presses;
}

struct MiniGameDrag {
  int from_x = 0;
  int from_y = 0;
  int to_x = 0;
  int to_y = 0;
};

// The move the game's hint scan finds, as a drag of its element's row or column by whole cells
// from the element's middle; none when the board has no move.
inline std::optional<MiniGameDrag> MatchLinesMoveDrag(const varok::match_lines::MatchLines& game) {
  const std::optional<varok::match_lines::MatchLinesMove> move = game.find_move();
  if (!move) return std::nullopt;
  const varok::math::Point2<int> cell = game.cell_size();
  const varok::math::Point2<int> at = game.settings()->board_pos;
  MiniGameDrag drag;
  drag.from_x = at.x + move->cell.x * cell.x + cell.x / 2;
  drag.from_y = at.y + move->cell.y * cell.y + cell.y / 2;
  drag.to_x = drag.from_x + (move->to.x - move->cell.x) * cell.x;
  drag.to_y = drag.from_y + (move->to.y - move->cell.y) * cell.y;
  return drag;
}

// Whether every piece or cell of the game rests (a kind of neither: true).
inline bool MiniGameAtRest(const varok::gleam::MiniGameBase* game) {
  if (const auto* pipes = dynamic_cast<const varok::pipe::PipeConnection*>(game)) {
    for (const auto& p : pipes->elements())
      if (p->state() != varok::pipe::PipeElement::idle) return false;
  }
  if (const auto* puzzle = dynamic_cast<const varok::puzzle_rotation::PuzzleRotation*>(game)) {
    for (const auto& c : puzzle->elements())
      if (c->state() != varok::puzzle_rotation::PuzzleRotationElement::idle) return false;
  }
  if (const auto* lines = dynamic_cast<const varok::match_lines::MatchLines*>(game)) return lines->at_rest();
  return true;
}

// Every place a guard of the walk could ever see, whatever its turns: a grid of cells of `cell`
// pixels over the room, a cell watched when a point of it (its centre or a point `cell` away) lies
// within a guard's sight range, a little more, of some point of that guard's patrol with no wall
// that blocks sight between.
struct WalkWatchedCells {
  static constexpr int cell = 8;
  int columns = 0;
  int rows = 0;
  std::vector<bool> watched;

  bool at(varok::walk::Vec2 p) const {
    const int x = static_cast<int>(std::floor(p.x / cell));
    const int y = static_cast<int>(std::floor(p.y / cell));
    if (x < 0 || y < 0 || x >= columns || y >= rows) return true;
    return watched[static_cast<size_t>(y * columns + x)];
  }
};

inline WalkWatchedCells WalkWatched(varok::walk::Walk& walk, int width = 1024, int height = 768) {
  using varok::walk::Vec2;
  WalkWatchedCells cells;
  cells.columns = width / WalkWatchedCells::cell;
  cells.rows = height / WalkWatchedCells::cell;
  cells.watched.assign(static_cast<size_t>(cells.columns * cells.rows), false);
  std::vector<std::pair<Vec2, float>> posts;
  for (const auto& person : walk.persons()) {
    const auto* guard = dynamic_cast<const varok::walk::WalkEnemy*>(person.get());
    if (guard == nullptr) continue;
    const auto& points = guard->path().points;
    if (points.empty()) continue;
    const float reach = guard->vision().range() + 24;
    const size_t legs = points.size() == 1 ? 0 : guard->path().closed ? points.size() : points.size() - 1;
    posts.emplace_back(points.front().pos, reach);
    for (size_t i = 0; i < legs; ++i) {
      const Vec2 a = points[i].pos;
      const Vec2 b = points[(i + 1) % points.size()].pos;
      const int n = std::max(1, static_cast<int>((b - a).length() / 6));
      for (int k = 1; k <= n; ++k) posts.emplace_back(a + (b - a) * (static_cast<float>(k) / n), reach);
    }
  }
  const auto& collisions = walk.collisions();
  for (int y = 0; y < cells.rows; ++y)
    for (int x = 0; x < cells.columns; ++x) {
      const Vec2 c{(static_cast<float>(x) + 0.5f) * WalkWatchedCells::cell,
                   (static_cast<float>(y) + 0.5f) * WalkWatchedCells::cell};
      bool seen = false;
      for (const auto& [post, reach] : posts) {
        if ((c - post).length() > reach + WalkWatchedCells::cell) continue;
        for (Vec2 d : {Vec2{0, 0}, Vec2{WalkWatchedCells::cell, 0}, Vec2{-WalkWatchedCells::cell, 0},
                       Vec2{0, WalkWatchedCells::cell}, Vec2{0, -WalkWatchedCells::cell}}) {
          const Vec2 p = c + d;
          if ((p - post).length() <= reach && !collisions.collision_exists({post, p})) {
            seen = true;
            break;
          }
        }
        if (seen) break;
      }
      cells.watched[static_cast<size_t>(y * cells.columns + x)] = seen;
    }
  return cells;
}

// The walk's way to its goal as a player would find it on the room's plan: the shortest line of
// waypoints from the hero to the goal through points a little way out round the walls' ends
// (eight about each end), each leg clear of every wall by more than the hero's radius. Given the
// watched cells, each leg also keeps out of every place a guard could see: the way round the
// guards.
inline std::vector<varok::walk::Vec2> WalkRoute(varok::walk::Walk& walk, const WalkWatchedCells* watched = nullptr) {
  using varok::walk::Segment2;
  using varok::walk::Vec2;
  const varok::walk::WalkHero* hero = walk.hero();
  if (hero == nullptr || walk.settings() == nullptr) return {};
  const float radius = hero->radius();
  const auto& walls = walk.collisions().segments();
  auto distance = [](const Segment2& a, const Segment2& b) {
    if (varok::walk::segment_intersects(a, b)) return 0.0f;
    float best = std::numeric_limits<float>::max();
    for (const auto& [p, s] : {std::pair{a.p0, b}, std::pair{a.p1, b}, std::pair{b.p0, a}, std::pair{b.p1, a}})
      best = std::min(best, (varok::walk::segment_projection(p, s) - p).length());
    return best;
  };
  auto clear = [&](Vec2 from, Vec2 to) {
    for (const auto& wall : walls)
      if (distance({from, to}, wall.segment) <= radius + 1) return false;
    if (watched != nullptr) {
      const int n = std::max(1, static_cast<int>((to - from).length() / 3));
      for (int k = 0; k <= n; ++k)
        if (watched->at(from + (to - from) * (static_cast<float>(k) / n))) return false;
    }
    return true;
  };
  std::vector<Vec2> nodes{hero->position(), walk.settings()->hero_finish_position};
  for (const auto& wall : walls)
    for (Vec2 end : {wall.segment.p0, wall.segment.p1})
      for (int k = 0; k < 8; ++k) {
        const float a = 0.7853982f * static_cast<float>(k);
        const Vec2 p = end + Vec2{std::cos(a), std::sin(a)} * (radius * 1.5f + 4);
        bool free = true;
        for (const auto& w : walls) free = free && distance({p, p}, w.segment) > radius + 2;
        if (free) nodes.push_back(p);
      }
  std::vector<float> cost(nodes.size(), std::numeric_limits<float>::max());
  std::vector<size_t> from(nodes.size(), 0);
  std::vector<bool> done(nodes.size(), false);
  cost[0] = 0;
  for (size_t round = 0; round < nodes.size(); ++round) {
    size_t u = nodes.size();
    for (size_t i = 0; i < nodes.size(); ++i)
      if (!done[i] && cost[i] < std::numeric_limits<float>::max() && (u == nodes.size() || cost[i] < cost[u])) u = i;
    if (u == nodes.size() || u == 1) break;
    done[u] = true;
    for (size_t v = 0; v < nodes.size(); ++v) {
      if (done[v] || !clear(nodes[u], nodes[v])) continue;
      const float c = cost[u] + (nodes[v] - nodes[u]).length();
      if (c < cost[v]) {
        cost[v] = c;
        from[v] = u;
      }
    }
  }
  if (cost[1] == std::numeric_limits<float>::max()) return {};
  std::vector<Vec2> route;
  for (size_t v = 1; v != 0; v = from[v]) route.insert(route.begin(), nodes[v]);
  return route;
}

// The way a player finds when being seen matters: round the guards when the room sends a seen
// hero back, the shortest way otherwise.
inline std::vector<varok::walk::Vec2> WalkRouteForItsRules(varok::walk::Walk& walk) {
  if (walk.settings() == nullptr || !walk.settings()->seen_sends_back) return WalkRoute(walk);
  const WalkWatchedCells watched = WalkWatched(walk);
  return WalkRoute(walk, &watched);
}

}  // namespace testing_support
