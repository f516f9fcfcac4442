/*
 * Fills the background store and, where a mask is named, the pool of places. An early return
 * leaves the mask null, which the game reads as "use the box".
 */
#include "minigames/restore_places/RestorePlacesPrecomputeData.h"

#include "Core/UniversalDrawer.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/MaskImage.h"
#include "minigames/restore_places/RestorePlacesSettings.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::restore_places {

void RestorePlacesPrecomputeData::load(gleam::MiniGameSettingsBase& given) {
  ProfileBlock profile("RestorePlacesPrecomputeData::load()");
  auto* settings = dynamic_cast<RestorePlacesSettings*>(&given);
  if (settings == nullptr) {
    expect_failed("settings");
    return;
  }
  game::lib::UniversalDrawer::preload(resources, settings->background_file_path);
  if (settings->items_positions_mask.empty()) return;
  const auto picture = std::dynamic_pointer_cast<Gleam::MemoryImage>(
      gleam::skin_access().get_image_ptr(settings->items_positions_mask, false));
  // Null for a picture that did not load and for one that is not held in memory, as the pool is
  // set from a MemoryImage.
  if (!picture) {
    expect_failed("mask");
    return;
  }
  mask_picture = picture;
  auto pool = std::make_shared<game::lib::MaskImage>();
  pool->set(*picture);
  pool->set_dist_min_between_rand_points(settings->items_dist_min);
  // Handed over only when filled and given its distance.
  mask = std::move(pool);
}

}  // namespace varok::restore_places
