#pragma once
// A resource host in place of the application: shared images by path and variant decoded with
// the image library into surface images without a display (counted per request), a sound
// manager on a mixer of its own with its cache in a scratch folder, and a switch for 3D drawing.
// It is the program's media host while it lives.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/SharedImageHandle.h"
#include "framework/media/DSoundManager.h"
#include "framework/media/ImageLib.h"
#include "framework/media/ResourceHost.h"
#include "platform/Audio.h"

namespace testing_support {

class ResourceTestHost : public Gleam::ResourceHost {
 public:
  explicit ResourceTestHost(const std::string& soundCache = std::string()) : previous(Gleam::GetMediaHost()) {
    Gleam::SetMediaHost(this);
    if (!soundCache.empty()) sounds.SetCacheFolder(soundCache);
  }
  virtual ~ResourceTestHost() {
    Gleam::SetMediaHost(previous);
    for (auto& [key, entry] : shared) delete entry->image;
  }

  void ShowFatalErrorA(const std::string& text) override { errors.push_back(text); }

  Gleam::SharedImageHandle GetImageByPath(const std::string& path, const std::string& variant,
                                          bool* created) override {
    requests.push_back(path);
    auto [it, added] = shared.try_emplace(std::make_pair(path, variant));
    if (added) {
      it->second = std::make_unique<Gleam::SharedImage>();
      if (!path.empty() && path[0] == '!') {
        it->second->image = new Gleam::DDImage(nullptr);
      } else {
        it->second->image = LoadImageFromFile(path, false);
      }
    }
    if (created != nullptr) *created = added;
    return Gleam::SharedImageHandle(it->second.get());
  }

  Gleam::MemoryImage* CopyMediaImage(Gleam::MemoryImage* image) override { return new Gleam::MemoryImage(*image); }

  Gleam::MemoryImage* LoadImageFromFile(const std::string& path, bool analyse) override {
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::ReadImageFile(path, true));
    if (!decoded) return nullptr;
    auto* image = new Gleam::DDImage(nullptr);
    image->filePath = path;
    image->SetBits(decoded->GetBits(), decoded->GetWidth(), decoded->GetHeight(), analyse);
    return image;
  }

  bool Is3DAccelerated() const override { return accelerated; }
  Gleam::DSoundManager* GetSoundManager() const override { return soundsOn ? &sounds : nullptr; }

  // The application's purge: shared images that no handle holds any more are deleted.
  void Purge() {
    for (auto it = shared.begin(); it != shared.end();) {
      if (it->second->useCount.load() == 0) {
        delete it->second->image;
        it = shared.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Handles held on the shared image of the path and variant; -1 when never asked for.
  int UseCount(const std::string& path, const std::string& variant = std::string()) const {
    auto it = shared.find(std::make_pair(path, variant));
    return it != shared.end() ? it->second->useCount.load() : -1;
  }

  bool accelerated = false;
  bool soundsOn = true;
  std::vector<std::string> errors;
  std::vector<std::string> requests;
  std::map<std::pair<std::string, std::string>, std::unique_ptr<Gleam::SharedImage>> shared;
  platform::Mixer mixer;
  mutable Gleam::DSoundManager sounds{Gleam::kNoWindow, false, &mixer};

 private:
  Gleam::MediaHost* previous;
};

}  // namespace testing_support
