#include "framework/media/ImageLinkCache.h"

namespace Gleam {

// Links are read with the image codecs, which come with the media layer; until then no name has
// a usable link and every image is decoded from its own file.
MemoryImage* ImageLinkCache::GetLinkedImage(const std::string& /*imageName*/, bool /*analyse*/) { return nullptr; }

void ImageLinkCache::ReleaseAtlasImage(Image* atlas) {
  auto it = uses.find(atlas);
  if (it == uses.end()) return;
  if (--it->second.count <= 0) uses.erase(it);
}

ImageLinkCache& GetImageLinkCache() {
  static ImageLinkCache cache;
  return cache;
}

}  // namespace Gleam
