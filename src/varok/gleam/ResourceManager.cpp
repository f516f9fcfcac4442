/*
 * Points each resource record at its language copy just before the framework loads it, and steps
 * through a resource group one item per call. The image, font and sound overrides share the path
 * step and leave the loading itself to the base class. start_loading and load_next both hold
 * groupLock while they touch the group and the two progress counters.
 */
#include "src/varok/gleam/ResourceManager.h"

#include <mutex>

#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/utils.h"

namespace varok::gleam {

ResourceManager::ResourceManager(Gleam::ResourceHost* application) : Gleam::ResourceManager(application) {}

void ResourceManager::prefer_local_copy(BaseRes& record) {
  // A special path ("!sys:", "!ref:") and a system font's face name name no file.
  if (record.path.empty() || record.path[0] == '!') return;
  if (record.kind == KindFont && static_cast<FontRes&>(record).sysFont) return;
  const std::string local = resource_local_path(record.path);
  if (local.empty()) return;
  // A path without an extension counts as present when a file of that name has any extension; the
  // record then still gets the path without one.
  if (matching_file_exists(local) || file_exists(local)) record.path = local;
}

bool ResourceManager::LoadImageResource(ImageRes& record) {
  prefer_local_copy(record);
  return Gleam::ResourceManager::LoadImageResource(record);
}

bool ResourceManager::LoadFontResource(FontRes& record) {
  prefer_local_copy(record);
  return Gleam::ResourceManager::LoadFontResource(record);
}

bool ResourceManager::LoadSoundResource(SoundRes& record) {
  prefer_local_copy(record);
  return Gleam::ResourceManager::LoadSoundResource(record);
}

unsigned ResourceManager::start_loading(const std::string& group) {
  std::lock_guard lock(groupLock);
  BeginGroupLoading(group);
  m_loaded_count = 0;
  m_total_count = static_cast<unsigned>(GetNumResources(group));
  return m_total_count;
}

bool ResourceManager::load_next() {
  ProfileBlock profile("ResourceManager::load_next()");
  std::lock_guard lock(groupLock);
  if (LoadNextResource()) {
    ++m_loaded_count;
    return true;
  }
  // LoadNextResource answers false both at the end and on failure, so the error is checked before
  // the group is marked loaded.
  if (HadError()) {
    throw_runtime_error(SourcePlace{"src/varok/gleam/ResourceManager", 75, "varok::gleam::ResourceManager::load_next"},
                        "Can't load resources" + GetErrorText());
  }
  MarkGroupLoaded(GetCurrentGroup());
  return false;
}

}  // namespace varok::gleam
