// Reads arbitrary bytes as a resource manifest, then loads and frees every group it declared.
// Every input must end in records or a recorded error (a false answer always has its text),
// without a crash, a leak or a hang. The host serves no files, so loads fail with their errors.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "framework/media/ResourceHost.h"
#include "framework/media/ResourceManager.h"
#include "fuzz/FuzzFolder.h"

namespace {

class FuzzHost final : public Gleam::ResourceHost {
 public:
  void ShowFatalErrorA(const std::string&) override {}
  Gleam::SharedImageHandle GetImageByPath(const std::string& path, const std::string& variant, bool* created) override {
    auto [it, added] = entries.try_emplace(std::make_pair(path, variant));
    if (created != nullptr) *created = added;
    return Gleam::SharedImageHandle(&it->second);
  }
  Gleam::MemoryImage* CopyMediaImage(Gleam::MemoryImage*) override { return nullptr; }
  Gleam::MemoryImage* LoadImageFromFile(const std::string&, bool) override { return nullptr; }
  bool Is3DAccelerated() const override { return false; }
  Gleam::DSoundManager* GetSoundManager() const override { return nullptr; }

  std::map<std::pair<std::string, std::string>, Gleam::SharedImage> entries;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFolder* folder = new FuzzFolder();
  static FuzzHost* host = new FuzzHost();
  const std::string path = folder->Write("resources.xml", data, size);
  {
    Gleam::ResourceManager manager(host);
    const bool read = manager.ReadManifestFile(path);
    if (read == manager.HadError()) __builtin_trap();
    if (!read && manager.GetErrorText().empty()) __builtin_trap();
    std::map<std::string, int> groups;
    for (const auto* map : {&manager.Images(), &manager.Sounds(), &manager.Fonts()})
      for (const auto& [id, record] : *map) ++groups[record->group];
    for (const auto& [group, count] : groups) {
      if (manager.GetNumResources(group) > count) __builtin_trap();
      if (!manager.LoadResources(group) && manager.GetErrorText().empty()) __builtin_trap();
      manager.ReleaseGroup(group);
    }
  }
  host->entries.clear();
  return 0;
}
