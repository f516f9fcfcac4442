// Arbitrary bytes as an image link file, resolved against a small atlas: a window that lies on
// its texture, or nothing; the texture is freed again when the window goes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "framework/media/ImageLib.h"
#include "framework/media/ImageLinkCache.h"
#include "fuzz/FuzzFolder.h"
#include "tests/support/GraphicsTestHost.h"

namespace {

class LinkHost : public testing_support::GraphicsTestHost {
 public:
  void ForgetCachedImage(Gleam::Image* atlas) override { Gleam::GetImageLinkCache().ReleaseAtlasImage(atlas); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static LinkHost host;
  static const FuzzFolder folder;
  static bool atlasWritten = false;
  static uint64_t serial = 0;
  if (!atlasWritten) {
    std::unique_ptr<ImageLib::Image> atlas(ImageLib::NewImage(16, 8));
    if (!ImageLib::WritePngFile(folder.path() + "/atlas.png", atlas.get())) __builtin_trap();
    atlasWritten = true;
  }

  Gleam::ImageLinkCache::LinkRecord record;
  const std::string text(reinterpret_cast<const char*>(data), size < 1024 ? size : 1024);
  Gleam::ImageLinkCache::ParseLinkText(text, record);

  // Only texture names inside the scratch folder are followed: a name may be any path, and this
  // target reads what it names.
  if (record.textureName.find("..") != std::string::npos || record.textureName.find('/') != std::string::npos ||
      record.textureName.find('\\') != std::string::npos) {
    return 0;
  }
  // Records are kept for the life of the program, so each input has a link file of its own.
  const std::string name = folder.path() + "/p" + std::to_string(serial++);
  folder.Write(name.substr(folder.path().size() + 1) + ".ilnk", data, size);
  std::unique_ptr<Gleam::MemoryImage> window(Gleam::GetImageLinkCache().GetLinkedImage(name + ".png", false));
  std::remove((name + ".ilnk").c_str());
  if (!window) return 0;
  auto* texture = static_cast<Gleam::MemoryImage*>(window->atlasParent);
  if (texture == nullptr) __builtin_trap();
  const Gleam::Rect& r = window->atlasRect;
  if (r.x < 0 || r.y < 0 || r.width < 0 || r.height < 0 || r.x + r.width > texture->Width() ||
      r.y + r.height > texture->Height()) {
    __builtin_trap();
  }
  window.reset();
  if (Gleam::GetImageLinkCache().GetTextureUseCount(folder.path() + "/" + record.textureName) != 0) __builtin_trap();
  return 0;
}
