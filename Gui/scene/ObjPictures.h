#pragma once
// Where an object drawer's pictures come from in a running level: the presentations' pictures
// with their frames, the shadows and the placed animations' models, all through the owner's
// images cache, so that objects sharing a file share one picture. A file that cannot be loaded
// is reported and leaves its presentation or shadow undrawn.
#include <functional>
#include <memory>
#include <string>

#include "Gui/scene/ObjDrawer.h"

namespace varok::game::lib {
class ImagesCache;
}

namespace varok::game::logic {
class ObjsDataManager;
}

namespace varok::game::gui {

// The picture of a presentation's file in the objects folder, with its frame rows as the data
// say and the skin's frame layout of it (a regular grid when the skin has none).
PresentationPicture presentation_picture(lib::ImagesCache& cache, const std::string& objects_folder,
                                         const logic::PresentationData& data);
// The same through the skin's own images cache, for pictures made outside a level.
PresentationPicture skin_presentation_picture(const std::string& objects_folder, const logic::PresentationData& data);
// The picture of a shadow the objects data know; empty for any other name.
std::shared_ptr<Gleam::MemoryImage> shadow_picture(lib::ImagesCache& cache, const std::string& objects_folder,
                                                   const logic::ObjsDataManager& objs, const std::string& name);
// The a3d model of a placed-animation presentation: its file name with ".a3d" in the objects
// folder.
std::shared_ptr<gleam::a3d::Animation> presentation_animation(lib::ImagesCache& cache, const std::string& objects_folder,
                                                              const logic::PresentationData& data);

// A drawer host answering from the objects data and the cache; both must outlive the drawers.
ObjDrawer::Host cached_host(lib::ImagesCache& cache, const std::string& objects_folder,
                            const logic::ObjsDataManager& objs, std::function<float()> game_time);

}  // namespace varok::game::gui
