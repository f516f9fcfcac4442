#pragma once
// What the restore-places game prepares before its screen opens: its background in a picture
// store of its own and the pool of item places drawn from the places mask. The load may run on
// the screen-data loader's thread: it decodes into memory only and touches nothing but the new
// data, the settings it is given and the skin's loader.
#include <memory>

#include "Core/ImagesCache.h"
#include "src/varok/gleam/MiniGamePrecomputeData.h"

namespace varok::game::lib {
class MaskImage;
}

namespace varok::restore_places {

class RestorePlacesPrecomputeData : public gleam::MiniGamePrecomputeDataBase {
 public:
  // The background (as a picture, else as an animation), then the mask's pool with the minimum
  // distance. A mask that does not load is reported; the items then stand in the settings' box.
  void load(gleam::MiniGameSettingsBase& settings) override;

  game::lib::ImagesCache resources;
  // Empty without a mask.
  std::shared_ptr<game::lib::MaskImage> mask;
  std::shared_ptr<Gleam::Image> mask_picture;
};

}  // namespace varok::restore_places
