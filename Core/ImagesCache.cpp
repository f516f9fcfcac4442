/*
 * Looks pictures, animations and shadow images up by key in three maps and loads what is not there
 * yet. Object images are turned into a path by the reader and then take the ordinary image route,
 * while shadow images are loaded by the reader itself. The reader is a plain pointer that the
 * cache does not own, so it must outlive its use here.
 */
#include "Core/ImagesCache.h"

#include "Core/ObjsDataReader.h"
#include "framework/graphics/Image.h"
#include "framework/media/PakInterface.h"
#include "src/varok/Error.h"
#include "src/varok/Folder.h"
#include "src/varok/Log.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/a3d/AnimationIo.h"

namespace varok::game::lib {

namespace {

// One pointer for the whole process: replacing it affects later loads in every cache, but not
// entries already stored.
ImagesCache::AnimationLoader g_animation_loader = &gleam::a3d::load_animation;

void log_information(const std::string& text) {
  LogLine line = log_unnamed_information().begin_line();
  if (line.active()) {
    line << text;
    line.end();
  }
}

}  // namespace

void ImagesCache::set_animation_loader(AnimationLoader loader) { g_animation_loader = loader; }

ImagesCache::~ImagesCache() {
  ProfileBlock profile("ImagesCache::~ImagesCache()");
  // Done by hand inside the profiled block; left to member order, the shadow images would go
  // first.
  m_images.clear();
}

std::shared_ptr<Gleam::Image> ImagesCache::image(const std::string& path, bool keep_uncached, int report_missing) {
  auto it = m_images.find(path);
  // A remembered failure returns here too, as an empty pointer and without a new report.
  if (it != m_images.end()) return it->second;
  std::shared_ptr<Gleam::Image> loaded = gleam::skin_access().get_image_ptr(path, true);
  if (!keep_uncached) m_images.emplace(path, loaded);
  if (report_missing == 1 && !loaded) {
    FixedPath folder;
    current_directory(folder);
    log_information("current_directory = \"" + std::string(folder.view()) + "\")");
    // The process's own pak layer answers, never an interface pointer found in shared memory.
    const std::string png = path + ".png";
    log_information("p_FileExists(" + png + ") = " + (p_FileExists(png.c_str()) ? "1" : "0"));
    expect_failed(("Could not load image: " + path).c_str());
    gleam::skin_access().get_image_ptr(path, true);
  }
  return loaded;
}

std::shared_ptr<gleam::a3d::Animation> ImagesCache::animation(const std::string& path, int report_missing) {
  auto it = m_animations.find(path);
  if (it != m_animations.end()) return it->second;
  // With no loader set the result is empty, and that is stored like any other failure.
  std::shared_ptr<gleam::a3d::Animation> loaded = g_animation_loader ? g_animation_loader(path, 1) : nullptr;
  m_animations.emplace(path, loaded);
  if (report_missing == 1 && !loaded) expect_failed(("Could not load animation: " + path).c_str());
  return loaded;
}

void ImagesCache::add_image(const std::shared_ptr<Gleam::Image>& image) {
  if (!VAROK_EXPECT(image)) return;
  // Assignment replaces an existing entry, including a remembered failure, where emplace would
  // keep the old one.
  m_images[image->filePath] = image;
}

void ImagesCache::remove_image(const std::string& path) {
  const size_t n = m_images.erase(path);
  VAROK_EXPECT(n == 1);
}

void ImagesCache::merge(const ImagesCache& other) {
  // A failure remembered here also counts as present and blocks the other cache's loaded image.
  // Shadow images and the reader are not taken over.
  m_images.insert(other.m_images.begin(), other.m_images.end());
  m_animations.insert(other.m_animations.begin(), other.m_animations.end());
}

void ImagesCache::clear() {
  m_images.clear();
  m_animations.clear();
  m_shadow_images.clear();
}

std::shared_ptr<Gleam::Image> ImagesCache::obj_image(const std::string& name) {
  if (m_reader == nullptr) return {};
  return image(m_reader->obj_image_path(name));
}

std::shared_ptr<Gleam::Image> ImagesCache::shadow_image(const std::string& name) {
  auto it = m_shadow_images.find(name);
  if (it != m_shadow_images.end()) return it->second;
  // Returns before storing anything, so the name can still be loaded once a reader is set.
  if (m_reader == nullptr) return {};
  std::shared_ptr<Gleam::Image> loaded = m_reader->shadow_image(name, true);
  m_shadow_images.emplace(name, loaded);
  return loaded;
}

}  // namespace varok::game::lib
