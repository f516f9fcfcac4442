#pragma once
// One shared copy of each a3d texture per folder and base name, counted by the materials that
// use it. Files of one base name with another extension (a png and its jpg) share an entry.
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Gleam {
class Image;
}

namespace varok::gleam {
class SkinAccess;
}

namespace varok::gleam::a3d {

class TextureCache {
 public:
  using Handle = std::shared_ptr<Gleam::Image>;
  // How acquire reports a texture that does not load.
  enum Mode : int { report_log = 0, report_box = 1 };

  TextureCache() = default;
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Mode 0 logs a missing texture and stores nothing, mode 1 shows a message box and stores
  // nothing, any other mode stores it as missing, so that it is never reported afterwards.
  Handle acquire(const std::string& name, const std::string& folder, SkinAccess& skin, int mode);
  void release(const std::string& name, const std::string& folder);
  Handle find(const std::string& name, const std::string& folder) const;
  // 0 for a key that is not stored.
  int users(const std::string& name, const std::string& folder) const;

  // The folder followed by the name without its extension.
  static std::string key(const std::string& name, const std::string& folder);

 private:
  struct Entry {
    Handle texture;
    int users = 0;
  };
  // The level-loading worker loads object animations while the main thread loads or frees a
  // screen's: every access takes the lock.
  mutable std::mutex m_mutex;
  std::map<std::string, Entry> m_entries;
};

// The process-wide cache of the materials.
TextureCache& texture_cache();

}  // namespace varok::gleam::a3d
