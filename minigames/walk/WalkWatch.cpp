#include "minigames/walk/WalkWatch.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/MiniGamesXml.h"
#include "minigames/walk/Walk.h"
#include "minigames/walk/WalkCollisions.h"
#include "minigames/walk/WalkPerson.h"

namespace varok::walk {

bool WalkWatchedCells::at(Vec2 p) const {
  const int x = static_cast<int>(std::floor(p.x / cell));
  const int y = static_cast<int>(std::floor(p.y / cell));
  if (x < 0 || y < 0 || x >= columns || y >= rows) return true;
  return watched[static_cast<size_t>(y * columns + x)];
}

WalkWatchedCells watched_cells(const Walk& walk) {
  WalkWatchedCells cells;
  cells.columns = game::gui::mini_game_bounds::screen_width / WalkWatchedCells::cell;
  cells.rows = game::gui::mini_game_bounds::screen_height / WalkWatchedCells::cell;
  cells.watched.assign(static_cast<size_t>(cells.columns * cells.rows), false);
  constexpr float c = WalkWatchedCells::cell;
  const WalkCollisions& collisions = walk.collisions();
  // Sight tests and cells looked at, against the budget; a wall that blocks no sight is free.
  long long spent = 0;
  const long long per_sight =
      std::max<long long>(1, std::count_if(collisions.segments().begin(), collisions.segments().end(),
                                           [](const WallSegment& wall) { return wall.blocks_sight; }));
  const auto unmapped = [&cells] {
    cells.mapped = false;
    return cells;
  };
  // The patrols' points every few pixels, each with the reach of its guard's sight; those that
  // see nothing of the window are left out.
  std::vector<std::pair<Vec2, float>> posts;
  const auto add_post = [&](Vec2 at, float reach) {
    ++spent;
    if (at.x + reach + c < 0 || at.y + reach + c < 0 || at.x - reach - c > static_cast<float>(cells.columns) * c ||
        at.y - reach - c > static_cast<float>(cells.rows) * c)
      return;
    posts.emplace_back(at, reach);
  };
  for (const auto& person : walk.persons()) {
    const auto* guard = dynamic_cast<const WalkEnemy*>(person.get());
    if (guard == nullptr) continue;
    const auto& points = guard->path().points;
    if (points.empty()) continue;
    const float reach = guard->vision().range() + 24;
    const size_t legs = points.size() == 1 ? 0 : guard->path().closed ? points.size() : points.size() - 1;
    add_post(points.front().pos, reach);
    for (size_t i = 0; i < legs; ++i) {
      const Vec2 a = points[i].pos;
      const Vec2 b = points[(i + 1) % points.size()].pos;
      const int n = std::max(1, static_cast<int>((b - a).length() / 6));
      if (spent + n > watch_budget) return unmapped();
      for (int k = 1; k <= n; ++k) add_post(a + (b - a) * (static_cast<float>(k) / static_cast<float>(n)), reach);
    }
  }
  // A room is built again and again with its patrols and walls as they were (each game of it, the
  // editor's restart): the last map is kept for them. The main thread alone builds rooms.
  static std::vector<std::pair<Vec2, float>> last_posts;
  static std::vector<WallSegment> last_walls;
  static WalkWatchedCells last;
  if (posts == last_posts && collisions.segments() == last_walls && !last.watched.empty()) return last;
  for (const auto& [post, reach] : posts) {
    // Only the cells within the post's reach.
    const int left = std::max(0, static_cast<int>((post.x - reach) / c) - 1);
    const int right = std::min(cells.columns - 1, static_cast<int>((post.x + reach) / c) + 1);
    const int top = std::max(0, static_cast<int>((post.y - reach) / c) - 1);
    const int bottom = std::min(cells.rows - 1, static_cast<int>((post.y + reach) / c) + 1);
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) {
        if (++spent > watch_budget) return unmapped();
        std::vector<bool>::reference seen = cells.watched[static_cast<size_t>(y * cells.columns + x)];
        if (seen) continue;
        const Vec2 middle{(static_cast<float>(x) + 0.5f) * c, (static_cast<float>(y) + 0.5f) * c};
        if ((middle - post).length() > reach + c) continue;
        for (Vec2 d : {Vec2{0, 0}, Vec2{c, 0}, Vec2{-c, 0}, Vec2{0, c}, Vec2{0, -c}}) {
          const Vec2 p = middle + d;
          if ((p - post).length() > reach) continue;
          spent += per_sight;
          if (!collisions.collision_exists({post, p})) {
            seen = true;
            break;
          }
        }
      }
  }
  last_posts = std::move(posts);
  last_walls = collisions.segments();
  last = cells;
  return cells;
}

}  // namespace varok::walk
