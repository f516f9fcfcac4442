#pragma once
// An owner's store of pictures and a3d animations by path: the first request loads (pictures
// through the language skin, animations through the a3d loader), later ones share the same
// object. A failed load is remembered as an empty entry, so a missing file is asked for once.
// The level model's object and shadow images go through the same store.
#include <map>
#include <memory>
#include <string>

namespace Gleam {
class Image;
}

namespace varok::gleam::a3d {
class Animation;
}

namespace varok::game::core {
class ObjsDataReader;
}

namespace varok::game::lib {

class ImagesCache {
 public:
  // (path, flags): the loaded animation, or empty.
  using AnimationLoader = std::shared_ptr<gleam::a3d::Animation> (*)(const std::string& path, int flags);

  ImagesCache() = default;
  ~ImagesCache();
  ImagesCache(const ImagesCache&) = delete;
  ImagesCache& operator=(const ImagesCache&) = delete;

  // The stored image, or the skin's image loaded now and stored (also when empty) unless
  // `keep_uncached`. With `report_missing` 1 a failed load is reported with the current folder
  // and whether the file exists, and asked for once more.
  std::shared_ptr<Gleam::Image> image(const std::string& path, bool keep_uncached = false, int report_missing = 0);
  // The stored animation, or the one loaded now, stored whatever it is. With `report_missing` 1 a
  // failed load is reported.
  std::shared_ptr<gleam::a3d::Animation> animation(const std::string& path, int report_missing = 0);
  // True also for a remembered failure.
  bool has_image(const std::string& path) const { return m_images.count(path) != 0; }
  // Stored under the image's own file path, replacing an entry of that name.
  void add_image(const std::shared_ptr<Gleam::Image>& image);
  void remove_image(const std::string& path);
  // Copies the other cache's entries whose keys are not here yet; nothing here is replaced.
  void merge(const ImagesCache& other);
  void clear();

  // The reader that names the object images and loads the shadow images; set by the owner.
  void set_reader(core::ObjsDataReader* reader) { m_reader = reader; }
  // The object's image at the reader's objects images folder; empty without a reader or file.
  std::shared_ptr<Gleam::Image> obj_image(const std::string& name);
  // The shadow image of that name; empty without a reader or file.
  std::shared_ptr<Gleam::Image> shadow_image(const std::string& name);

  // The .a3d file loader unless replaced (tests); with none, every animation fails to load.
  static void set_animation_loader(AnimationLoader loader);

 private:
  // Destroyed images first, then animations.
  std::map<std::string, std::shared_ptr<gleam::a3d::Animation>> m_animations;
  std::map<std::string, std::shared_ptr<Gleam::Image>> m_images;
  core::ObjsDataReader* m_reader = nullptr;
  std::map<std::string, std::shared_ptr<Gleam::Image>> m_shadow_images;
};

}  // namespace varok::game::lib
