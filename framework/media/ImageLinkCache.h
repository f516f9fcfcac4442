#pragma once
// Resolves image names through image links (".ilnk" files that name an atlas texture and the
// picture's rectangle in it). Each atlas texture is loaded once, counted once per picture made
// from it, and forgotten when its last picture goes.
#include <map>
#include <string>

namespace Gleam {

class Image;
class MemoryImage;

class ImageLinkCache {
 public:
  // A new image that is a window into the linked atlas texture (owned by the caller), or null
  // when the name has no usable link. The flag is passed on to the texture's pixel upload.
  MemoryImage* GetLinkedImage(const std::string& imageName, bool analyse);
  // One picture made from the atlas texture is gone. A texture the cache does not know is ignored.
  void ReleaseAtlasImage(Image* atlas);

 private:
  struct Use {
    std::string texturePath;
    int count = 0;
  };
  std::map<const Image*, Use> uses;
};

// The one cache of the program.
ImageLinkCache& GetImageLinkCache();

}  // namespace Gleam
