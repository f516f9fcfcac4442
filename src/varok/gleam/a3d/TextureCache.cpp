/*
 * Keeps one counted copy of each texture under its folder and base name. acquire() loads on the
 * first request and counts every later one; each stored acquire needs one release(), and the last
 * release drops the entry. find() and users() look without counting.
 */
#include "src/varok/gleam/a3d/TextureCache.h"

#include "platform/MessageBox.h"
#include "src/varok/Log.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::gleam::a3d {

std::string TextureCache::key(const std::string& name, const std::string& folder) {
  // Only the last dot of the name counts: "wall.old.png" in "gfx/" becomes "gfx/wall.old".
  const size_t dot = name.rfind('.');
  return folder + (dot == std::string::npos ? name : name.substr(0, dot));
}

TextureCache::Handle TextureCache::acquire(const std::string& name, const std::string& folder, SkinAccess& skin,
                                           int mode) {
  if (name.empty()) return {};
  const std::string k = key(name, folder);
  // Held through the load, so a second thread asking for the same texture waits and then finds the
  // entry instead of loading it again. The mutex is not recursive: loading must not call back into
  // this cache.
  std::lock_guard<std::mutex> lock(m_mutex);
  auto at = m_entries.find(k);
  if (at != m_entries.end()) {
    ++at->second.users;
    return at->second.texture;
  }
  Handle texture = skin.get_image_ptr(k, true);
  if (!texture && (mode == report_log || mode == report_box)) {
    const std::string text = "File :" + k + " not found!";
    if (mode == report_log) {
      LogLine line = log_unnamed_information().begin_named_line("animationA3d", 0);
      line << text;
      line.end();
    } else {
      platform::message_box(text, "Error", platform::kMbOk);
    }
    // With nothing stored, the next acquire tries to load again, and a release of this name does
    // nothing.
    return {};
  }
  // In the other modes the texture may be null here; the entry is counted all the same.
  m_entries.emplace(k, Entry{texture, 1});
  return texture;
}

void TextureCache::release(const std::string& name, const std::string& folder) {
  if (name.empty()) return;
  Handle dropped;  // let go of outside the lock
  // Locals are destroyed in reverse order, so the lock, declared after the handle, is released
  // before the image can be freed.
  std::lock_guard<std::mutex> lock(m_mutex);
  auto at = m_entries.find(key(name, folder));
  if (at == m_entries.end()) return;
  if (--at->second.users <= 0) {
    dropped = std::move(at->second.texture);
    m_entries.erase(at);
  }
}

TextureCache::Handle TextureCache::find(const std::string& name, const std::string& folder) const {
  if (name.empty()) return {};
  std::lock_guard<std::mutex> lock(m_mutex);
  auto at = m_entries.find(key(name, folder));
  return at == m_entries.end() ? Handle() : at->second.texture;
}

int TextureCache::users(const std::string& name, const std::string& folder) const {
  if (name.empty()) return 0;
  std::lock_guard<std::mutex> lock(m_mutex);
  auto at = m_entries.find(key(name, folder));
  return at == m_entries.end() ? 0 : at->second.users;
}

TextureCache& texture_cache() {
  static TextureCache cache;
  return cache;
}

}  // namespace varok::gleam::a3d
