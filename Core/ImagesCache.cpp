#include "Core/ImagesCache.h"

#include "Core/ObjsDataReader.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::lib {

ImagesCache::~ImagesCache() { ProfileBlock profile("ImagesCache::~ImagesCache()"); }

std::shared_ptr<Gleam::Image> ImagesCache::resource_image(const std::string& path) {
  auto it = m_resource_images.find(path);
  if (it != m_resource_images.end()) return it->second;
  std::shared_ptr<Gleam::Image> loaded = gleam::skin_access().get_image_ptr(path, false);
  m_resource_images.emplace(path, loaded);
  return loaded;
}

std::shared_ptr<Gleam::Image> ImagesCache::obj_image(const std::string& name) {
  if (m_reader == nullptr) return {};
  return resource_image(m_reader->obj_image_path(name));
}

std::shared_ptr<Gleam::Image> ImagesCache::image(const std::string& name) {
  auto it = m_shadow_images.find(name);
  if (it != m_shadow_images.end()) return it->second;
  if (m_reader == nullptr) return {};
  std::shared_ptr<Gleam::Image> loaded = m_reader->shadow_image(name, true);
  m_shadow_images.emplace(name, loaded);
  return loaded;
}

void ImagesCache::clear() {
  m_resource_images.clear();
  m_shadow_images.clear();
}

}  // namespace varok::game::lib
