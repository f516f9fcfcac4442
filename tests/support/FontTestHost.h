#pragma once
// A media host made of fields, in place of the application: images by path from a table it is
// given, error boxes noted instead of shown. It is the program's media host while it lives.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SharedImageHandle.h"
#include "framework/media/MediaHost.h"

namespace testing_support {

class FontTestHost : public Gleam::MediaHost {
 public:
  FontTestHost() : previous(Gleam::GetMediaHost()) { Gleam::SetMediaHost(this); }
  virtual ~FontTestHost() { Gleam::SetMediaHost(previous); }

  void ShowFatalErrorA(const std::string& text) override { errors.push_back(text); }

  Gleam::SharedImageHandle GetImageByPath(const std::string& path, const std::string& /*variant*/,
                                          bool* created) override {
    requests.push_back(path);
    auto [it, added] = shared.try_emplace(path);
    if (added) {
      it->second = std::make_unique<Gleam::SharedImage>();
      auto image = images.find(path);
      if (image != images.end()) it->second->image = image->second.get();
    }
    if (created != nullptr) *created = added;
    return Gleam::SharedImageHandle(it->second.get());
  }

  Gleam::MemoryImage* CopyMediaImage(Gleam::MemoryImage* image) override { return new Gleam::MemoryImage(*image); }

  // The picture served for the path.
  void AddImage(const std::string& path, std::unique_ptr<Gleam::MemoryImage> image) {
    images[path] = std::move(image);
  }

  std::vector<std::string> errors;
  std::vector<std::string> requests;
  std::map<std::string, std::unique_ptr<Gleam::MemoryImage>> images;
  std::map<std::string, std::unique_ptr<Gleam::SharedImage>> shared;

 private:
  Gleam::MediaHost* previous;
};

}  // namespace testing_support
