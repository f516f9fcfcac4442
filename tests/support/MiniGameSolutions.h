#pragma once
// The presses that solve a mini-game as it stands, found from the game's own state as a player
// would read the board: for the pipe game the fewest quarter turns (a context press for three
// clockwise ones) that join every required pair, for the rotation puzzle (4 - r) mod 4 select
// presses per cell, for the match-lines game the drag of the move its hint scan finds, for the
// walk a route of waypoints round the walls, and round the guards' sight where being seen sends the
// hero back. Points are in the game's coordinates.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "minigames/Gears/Gear.h"
#include "minigames/Gears/GearTeeth.h"
#include "minigames/Gears/Gears.h"
#include "minigames/Gears/GearsSettings.h"
#include "minigames/board_recovery/BoardRecovery.h"
#include "minigames/board_recovery/BoardRecoveryLine.h"
#include "minigames/board_recovery/BrushEffect.h"
#include "minigames/match_lines/MatchLines.h"
#include "minigames/match_lines/MatchLinesSettings.h"
#include "minigames/pipe/PipeConnection.h"
#include "minigames/pipe/PipeElement.h"
#include "minigames/pipe/PipeSettings.h"
#include "minigames/pipe_move/PipeMove.h"
#include "minigames/pipe_move/PipeMoveElement.h"
#include "minigames/puzzle/Puzzle.h"
#include "minigames/puzzle_rotation/PuzzleRotation.h"
#include "minigames/puzzle_rotation/PuzzleRotationElement.h"
#include "minigames/puzzle_rotation/PuzzleRotationSettings.h"
#include "minigames/radio/Radio.h"
#include "minigames/radio/RadioSettings.h"
#include "minigames/walk/Walk.h"
#include "minigames/walk/WalkCollisions.h"
#include "minigames/walk/WalkPerson.h"
#include "minigames/walk/WalkSettings.h"
#include "minigames/walk/WalkWatch.h"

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

// Every place a guard of the walk could ever see (the game's own map of them).
using WalkWatchedCells = varok::walk::WalkWatchedCells;
inline WalkWatchedCells WalkWatched(varok::walk::Walk& walk) { return varok::walk::watched_cells(walk); }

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
  // The goal's middle, or where it is walled, the nearest place within it where the hero has room.
  Vec2 goal = walk.settings()->hero_finish_position;
  const float goal_radius = walk.settings()->hero_finish_radius;
  const auto roomy = [&](Vec2 p) {
    for (const auto& w : walls)
      if (distance({p, p}, w.segment) <= radius + 2) return false;
    return true;
  };
  for (float r = 1; !roomy(goal) && r < goal_radius; r += 1)
    for (int k = 0; k < 32; ++k) {
      const float a = 0.19634954f * static_cast<float>(k);
      const Vec2 p = walk.settings()->hero_finish_position + Vec2{std::cos(a), std::sin(a)} * r;
      if (roomy(p)) {
        goal = p;
        break;
      }
    }
  std::vector<Vec2> nodes{hero->position(), goal};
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

// Where each loose piece of the pipe move belongs (its corner in the game's coordinates), and
// how many joints lie between it and a fixed piece: found from the fixed pieces outward, a
// piece's place being where one of its connections meets the matching one of a placed piece.
// Where pieces' marks alike leave that open, the corners the pieces were cut at (by the game's
// order of pieces; the picture they make together) tell which joint is whose.
struct PipeHome {
  varok::pipe_move::Point2I corner;
  int joints = 0;
};
inline std::vector<std::pair<varok::pipe_move::PipeMoveElement*, PipeHome>> PipeHomes(
    const varok::pipe_move::PipeMove& game, const std::vector<varok::pipe_move::Point2I>* cut = nullptr) {
  using varok::pipe_move::ElementConnection;
  using varok::pipe_move::Point2I;
  const auto& elements = game.elements();
  // The corner a piece was cut at, by its index; a fixed piece lies there.
  const auto cut_at = [&](const varok::pipe_move::PipeMoveElement* e) -> std::optional<Point2I> {
    if (cut == nullptr) return std::nullopt;
    for (size_t i = 0; i < elements.size() && i < cut->size(); ++i)
      if (elements[i].get() == e) return (*cut)[i];
    return std::nullopt;
  };
  std::vector<std::pair<varok::pipe_move::PipeMoveElement*, PipeHome>> homes;
  for (const auto& e : elements)
    if (e->fixed()) homes.push_back({e.get(), {e->screen_position(), 0}});
  // Cut corners and the game's differ by the fixed pieces' one shift (none where they are kept).
  Point2I shift{0, 0};
  if (!homes.empty())
    if (const auto c = cut_at(homes.front().first)) shift = homes.front().second.corner - *c;
  for (size_t known = 0; known < homes.size(); ++known) {
    const auto [q, at] = homes[known];
    for (const auto& p : elements) {
      if (std::any_of(homes.begin(), homes.end(), [&p](const auto& h) { return h.first == p.get(); })) continue;
      const std::optional<Point2I> p_cut = cut_at(p.get());
      for (int i = 0; i < 4; ++i) {
        const Point2I normal = q->sides()[static_cast<size_t>(i)].normal;
        for (const ElementConnection& c : q->sides()[static_cast<size_t>(i)].connections)
          for (const ElementConnection& d : p->sides()[static_cast<size_t>((i + 2) % 4)].connections) {
            const Point2I corner = at.corner + c.start + normal - d.start;
            if (c.end - c.start == d.end - d.start && c.color == d.color && (!p_cut || *p_cut + shift == corner) &&
                std::none_of(homes.begin(), homes.end(), [&p](const auto& h) { return h.first == p.get(); }))
              homes.push_back({p.get(), {corner, at.joints + 1}});
          }
      }
    }
  }
  return homes;
}

// The piece of the pipe move that a press at the point takes: the highest order, the first of
// equal ones.
inline const varok::pipe_move::PipeMoveElement* PipeTopAt(const varok::pipe_move::PipeMove& game,
                                                         varok::pipe_move::Point2I at) {
  const varok::pipe_move::PipeMoveElement* top = nullptr;
  for (const auto& e : game.elements())
    if (e->is_under(at) && (top == nullptr || e->order() > top->order())) top = e.get();
  return top;
}

// A point of the pipe move's piece that a press takes it by (see PipeTopAt), in the game's
// coordinates; none when other pieces cover all of it.
inline std::optional<varok::pipe_move::Point2I> PipeGrip(const varok::pipe_move::PipeMove& game,
                                                         const varok::pipe_move::PipeMoveElement& piece) {
  const varok::pipe_move::Point2I from = piece.screen_position();
  const int w = piece.image()->Width(), h = piece.image()->Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const varok::pipe_move::Point2I grip = from + varok::pipe_move::Point2I{x, y};
      if (PipeTopAt(game, grip) == &piece) return grip;
    }
  return std::nullopt;
}

// A point of the piece's own pixels that no later free piece covers, so that a press there takes
// it, in the game's coordinates; false when it has none.
inline bool JigsawGrip(varok::puzzle::Puzzle& game, const varok::puzzle::Piece& piece, varok::puzzle::Point2I& grip) {
  const auto& pieces = game.pieces();
  const int w = piece.image()->Width(), h = piece.image()->Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const varok::puzzle::Point2I at = piece.position() + varok::puzzle::Point2I{x, y};
      if (!piece.hit(at)) continue;
      bool covered = false;
      for (auto it = pieces.rbegin(); it != pieces.rend() && it->get() != &piece; ++it)
        covered = covered || (!(*it)->attached() && (*it)->hit(at));
      if (covered) continue;
      grip = at;
      return true;
    }
  return false;
}

// The dots and dashes of the text's characters by the radio's alphabet.
inline std::string RadioCode(const varok::radio::Radio& radio, const std::u16string& text) {
  std::string code;
  for (char16_t c : text) code += varok::radio::alphabet_code(radio.settings()->alphabet, c);
  return code;
}

// The centre of a board line's end marker, in the game's coordinates.
inline varok::math::Point2<int> BoardEndCentre(const varok::board_recovery::BoardRecoveryLine& line, int end) {
  const auto& e = line.end(end);
  const std::shared_ptr<Gleam::Image> marker = line.game().image(e.marker_name("-normal"));
  const int w = marker ? marker->width : 0, h = marker ? marker->height : 0;
  return {e.position().x + w / 2, e.position().y + h / 2};
}

// Points about `spacing` pixels apart along the shortest way from the pixel of the line's end 0
// marker nearest its middle that the way can start from into its end 1 marker, through its
// band's pixels whose
// neighbours within the clearance (its square given) are all of the band, so that the brush's
// centre line, cutting across from point to point, never comes within a pixel of one (2.5 pixels
// for points 8 apart; a pixel's eight neighbours for points one apart); empty when there is no
// such way.
inline std::vector<varok::math::Point2<int>> BoardLineWay(const varok::board_recovery::BoardRecoveryLine& line,
                                                          int spacing = 8, int clearance_squared = 6) {
  const std::shared_ptr<Gleam::MemoryImage>& band = line.brush().source();
  const std::shared_ptr<Gleam::Image> marker = line.game().image(line.end(0).marker_name("-normal"));
  if (!band || !marker) return {};
  const int w = band->width, h = band->height;
  const uint32_t* bits = band->GetBits();
  auto opaque = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && (bits[y * w + x] >> 24) != 0; };
  auto core = [&](int x, int y) {
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        if (dx * dx + dy * dy <= clearance_squared && !opaque(x + dx, y + dy)) return false;
    return true;
  };
  const varok::math::Point2<int> from_corner = line.end(0).position(), to_corner = line.end(1).position();
  const varok::math::Rect2<int> to{to_corner, {marker->Width(), marker->Height()}};
  // The start: the marker's pixel nearest its middle (the middle itself where the band is wide).
  const varok::math::Point2<int> middle = BoardEndCentre(line, 0);
  std::optional<varok::math::Point2<int>> start;
  const auto away = [&middle](varok::math::Point2<int> p) {
    return (p.x - middle.x) * (p.x - middle.x) + (p.y - middle.y) * (p.y - middle.y);
  };
  for (int y = from_corner.y; y < from_corner.y + marker->Height(); ++y)
    for (int x = from_corner.x; x < from_corner.x + marker->Width(); ++x)
      if (x >= 0 && y >= 0 && x < w && y < h && core(x, y) && (!start || away({x, y}) < away(*start))) start = {x, y};
  if (!start) return {};
  std::vector<int> previous(static_cast<size_t>(w) * static_cast<size_t>(h), -2);
  std::deque<int> open{start->y * w + start->x};
  previous[static_cast<size_t>(open.front())] = -1;
  // Into the end 1 marker's middle, or where the band is too narrow there, anywhere into it.
  const varok::math::Point2<int> to_middle = BoardEndCentre(line, 1);
  const bool to_the_middle = core(to_middle.x, to_middle.y);
  int arrived = -1;
  while (!open.empty() && arrived < 0) {
    const int at = open.front();
    open.pop_front();
    if (to_the_middle ? at == to_middle.y * w + to_middle.x : to.contains(at % w, at / w)) {
      arrived = at;
      break;
    }
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = at % w + dx, y = at / w + dy;
        if (x < 0 || y < 0 || x >= w || y >= h || previous[static_cast<size_t>(y * w + x)] != -2 || !core(x, y))
          continue;
        previous[static_cast<size_t>(y * w + x)] = at;
        open.push_back(y * w + x);
      }
  }
  if (arrived < 0) return {};
  std::vector<varok::math::Point2<int>> way;
  for (int at = arrived; at >= 0; at = previous[static_cast<size_t>(at)]) way.push_back({at % w, at / w});
  std::vector<varok::math::Point2<int>> points;
  for (size_t i = way.size(); i-- > 0;)
    if ((way.size() - 1 - i) % static_cast<size_t>(spacing) == 0 || i == 0) points.push_back(way[i]);
  return points;
}

// The gears' next move as a player reads the board: the first gear of a chain that links the ends
// over the free axles (the board's own search for one), a free gear of its kind dragged by its hub
// onto its axle; none when no chain is left to lay.
inline std::optional<MiniGameDrag> GearsNextDrag(const varok::gears::Gears& game) {
  const std::vector<std::pair<size_t, unsigned>> plan = game.chain_plan();
  if (plan.empty()) return std::nullopt;
  const varok::gears::Vector2F axle = game.points()[plan.front().first].position;
  for (const auto& gear : game.gears())
    if (gear->state() == varok::gears::Gear::free_state && !gear->gliding() && gear->kind() == plan.front().second) {
      // Taken at the pixel of its hub, let go where the hub lands nearest the axle.
      const int x = static_cast<int>(std::lround(gear->position().x)), y = static_cast<int>(std::lround(gear->position().y));
      const varok::gears::Vector2F held = gear->position() - varok::gears::Vector2F{static_cast<float>(x), static_cast<float>(y)};
      return MiniGameDrag{x, y, static_cast<int>(std::lround(axle.x - held.x)), static_cast<int>(std::lround(axle.y - held.y))};
    }
  return std::nullopt;
}

}  // namespace testing_support
