/*
 * Finds the pictures and models of level objects and hands them to object drawers. A
 * presentation's file name becomes a path in the objects folder, the picture comes from the
 * level's cache or the skin's, and a shared step sets its rows and finds its frame layout. The
 * host built at the end wraps these lookups in callbacks, so a drawer needs to know neither the
 * cache nor the folder.
 */
#include "Gui/scene/ObjPictures.h"

#include "Core/ImagesCache.h"
#include "Core/ObjsDataReader.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/ObjsDataManager.h"
#include "logic/PresentationData.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

// Sets the rows on the loaded picture itself, not on a copy, so other holders of that picture see
// the value set last. A null or other kind of image is reported and gives an empty result; a row
// count of 0 is read as one row.
PresentationPicture with_frames(const std::string& path, const std::shared_ptr<Gleam::Image>& loaded,
                                const logic::PresentationData& data) {
  auto image = std::dynamic_pointer_cast<Gleam::MemoryImage>(loaded);
  if (!image) {
    expect_failed(("Could not load image: " + path).c_str());
    return {};
  }
  // The rows decide the skin's layout, which it keeps per file: they are set before it is asked.
  image->rows = data.num_rows > 0 ? static_cast<int>(data.num_rows) : 1;
  // The skin's own layout comes first; a regular grid over the picture stands in when it has none.
  std::shared_ptr<gleam::AnimationData> frames = gleam::skin_access().animation_data(*image);
  if (!frames) frames = std::make_shared<gleam::AnimationRegularData>(*image);
  return {image, frames};
}

}  // namespace

PresentationPicture presentation_picture(lib::ImagesCache& cache, const std::string& objects_folder,
                                         const logic::PresentationData& data) {
  const std::string path = core::object_picture_path(objects_folder, data.file_name);
  return with_frames(path, cache.image(path), data);
}

PresentationPicture skin_presentation_picture(const std::string& objects_folder, const logic::PresentationData& data) {
  const std::string path = core::object_picture_path(objects_folder, data.file_name);
  return with_frames(path, gleam::skin_access().get_image_ptr(path, false), data);
}

std::shared_ptr<Gleam::MemoryImage> shadow_picture(lib::ImagesCache& cache, const std::string& objects_folder,
                                                   const logic::ObjsDataManager& objs, const std::string& name) {
  // An empty or unknown name gives null without a report; only a known shadow whose file gives no
  // picture is reported.
  if (name.empty() || !objs.shadow_exists(StrDup(name))) return nullptr;
  const std::string path = core::object_picture_path(objects_folder, "shadows/" + name);
  auto image = std::dynamic_pointer_cast<Gleam::MemoryImage>(cache.image(path));
  if (!image) expect_failed(("Could not load image: " + path).c_str());
  return image;
}

// The extension is added to the full file name: "lamp" is looked up as "lamp.a3d". A null from the
// cache is passed on unreported.
std::shared_ptr<gleam::a3d::Animation> presentation_animation(lib::ImagesCache& cache, const std::string& objects_folder,
                                                              const logic::PresentationData& data) {
  return cache.animation(core::object_picture_path(objects_folder, data.file_name + ".a3d"));
}

ObjDrawer::Host cached_host(lib::ImagesCache& cache, const std::string& objects_folder,
                            const logic::ObjsDataManager& objs, std::function<float()> game_time) {
  // The callbacks hold the cache and the objects data by reference but their own copy of the
  // folder, so the string passed in may be a temporary.
  ObjDrawer::Host host;
  host.presentation = [&objs](StrDup id) { return objs.presentation(id); };
  host.picture = [&cache, objects_folder](const logic::PresentationData& data) {
    return presentation_picture(cache, objects_folder, data);
  };
  host.animation = [&cache, objects_folder](const logic::PresentationData& data) {
    return presentation_animation(cache, objects_folder, data);
  };
  host.game_time = std::move(game_time);
  host.shadow = [&cache, &objs, objects_folder](const std::string& name) {
    return shadow_picture(cache, objects_folder, objs, name);
  };
  return host;
}

}  // namespace varok::game::gui
