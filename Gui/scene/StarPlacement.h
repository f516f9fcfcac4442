#pragma once
// Where the effect factories lay a star out: when it starts, where, how it flies, how long it
// lives and how large and turned it is; the timed list of stars that the star effects draw is
// made from these.
#include <memory>
#include <vector>

#include "Gui/scene/SpotRenderer.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class MemoryImage;
}  // namespace Gleam

namespace varok::game::gui {

struct StarPlacement {
  float start_time = 0.f;
  math::Vector2<float> position;
  math::Vector2<float> velocity;
  math::Vector2<float> acceleration;
  // Seconds from its start; one animation cycle over the whole life.
  float life = 1.f;
  float scale = 1.f;
  float angle = 0.f;
  // Owned by the skin or the pictures store, which outlive the stars.
  std::shared_ptr<Gleam::MemoryImage> image;
};

// One star of the game per placement, started at the placement's time on the list's clock.
TimedSpotRenderers::Entries star_entries(const std::vector<StarPlacement>& stars);

// How many stars the list holds, started or not.
size_t stars_count(const TimedSpotRenderers& stars);

}  // namespace varok::game::gui
