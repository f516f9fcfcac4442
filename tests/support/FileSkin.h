#pragma once
// Pictures by file, decoded as the skin's loader decodes them, for drivers that run a game's
// cutting without an application.
#include <memory>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "framework/media/ImageLib.h"
#include "src/varok/gleam/SkinAccess.h"

namespace testing_support {

class FileSkin : public varok::gleam::SkinAccess {
 public:
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::ReadImageFile(file, true));
    if (!decoded) return nullptr;
    const int width = decoded->GetWidth(), height = decoded->GetHeight();
    auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
    image->TakeBits(decoded->ReleasePixels(), width, height, true);
    return image;
  }
};

}  // namespace testing_support
