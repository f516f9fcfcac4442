/*
 * Turns laid-out star placements into the timed entries that a star list runs, keeping their
 * order, and counts the entries of such a list.
 */
#include "Gui/scene/StarPlacement.h"

#include <iterator>

#include "framework/graphics/MemoryImage.h"

namespace varok::game::gui {

TimedSpotRenderers::Entries star_entries(const std::vector<StarPlacement>& stars) {
  TimedSpotRenderers::Entries entries;
  for (const StarPlacement& star : stars) {
    std::shared_ptr<SpotRenderer> spot =
        make_star(star.image.get(), star.position, star.angle, star.velocity, star.acceleration, star.life);
    spot->set_scale(star.scale);
    entries.emplace_back(star.start_time, std::move(spot));
  }
  return entries;
}

size_t stars_count(const TimedSpotRenderers& stars) {
  // A std::list iterator can't jump, so this walks the whole list on each call.
  return static_cast<size_t>(std::distance(stars.begin(), stars.end()));
}

}  // namespace varok::game::gui
