#pragma once
// A screen's store of the images its scene draws: object images by name and shadow images by
// name, each loaded on first use and kept until the cache is cleared or goes with its screen.
#include <map>
#include <memory>
#include <string>

namespace Gleam {
class Image;
}

namespace varok::game::core {
class ObjsDataReader;
}

namespace varok::game::lib {

class ImagesCache {
 public:
  ImagesCache() = default;
  ~ImagesCache();
  ImagesCache(const ImagesCache&) = delete;
  ImagesCache& operator=(const ImagesCache&) = delete;

  // The reader that names the object images and loads the shadow images; set by the owner.
  void set_reader(core::ObjsDataReader* reader) { m_reader = reader; }
  // The object's image at the reader's objects images folder; empty without a reader or file.
  std::shared_ptr<Gleam::Image> obj_image(const std::string& name);
  // The shadow image of that name; empty without a reader or file.
  std::shared_ptr<Gleam::Image> image(const std::string& name);
  void clear();

 private:
  // The screen resource store's image look-up: from the store, loaded through the language
  // skin on a miss. A failed load is kept too, so a missing file is asked for once.
  std::shared_ptr<Gleam::Image> resource_image(const std::string& path);

  core::ObjsDataReader* m_reader = nullptr;
  std::map<std::string, std::shared_ptr<Gleam::Image>> m_resource_images;
  std::map<std::string, std::shared_ptr<Gleam::Image>> m_shadow_images;
};

}  // namespace varok::game::lib
