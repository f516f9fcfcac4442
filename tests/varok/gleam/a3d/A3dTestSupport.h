#pragma once
// A skin that hands out images by path, counting the loads, for the a3d tests.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::gleam::a3d::test {

class ImageSkin : public SkinAccess {
 public:
  // Each of the paths loads (one image per path, the same on every load).
  explicit ImageSkin(std::set<std::string> paths) {
    for (const std::string& path : paths) m_images[path] = std::make_shared<Gleam::MemoryImage>();
  }
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool no_cache) override {
    loads.push_back(file);
    kept_in_skin_cache = kept_in_skin_cache || !no_cache;
    auto at = m_images.find(file);
    return at == m_images.end() ? nullptr : at->second;
  }
  std::shared_ptr<Gleam::Image> image(const std::string& path) const { return m_images.at(path); }

  std::vector<std::string> loads;
  bool kept_in_skin_cache = false;

 private:
  std::map<std::string, std::shared_ptr<Gleam::Image>> m_images;
};

}  // namespace varok::gleam::a3d::test
