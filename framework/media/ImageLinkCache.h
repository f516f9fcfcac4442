#pragma once
// Resolves image names through image links (".ilnk" files that name an atlas texture and the
// picture's rectangle in it). Each atlas texture is loaded once, counted once per picture made
// from it, and forgotten when its last picture goes.
//
// A link file: lines "texture=<name relative to the link's folder>" and "rect=x,y,w,h"; only
// its first 1024 bytes count. Loader threads ask for images too, so the maps take a lock; no
// image is made or destroyed while it is held, as that takes the display lock.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "framework/graphics/Rect.h"

namespace Gleam {

class Image;
class MemoryImage;

class ImageLinkCache {
 public:
  struct LinkRecord {
    Rect rect;
    std::string textureName;
  };

  // A new image that is a window into the linked atlas texture (owned by the caller), or null
  // when the name has no usable link. The flag is passed on to the texture's pixel upload.
  MemoryImage* GetLinkedImage(const std::string& imageName, bool analyse);
  // One picture made from the atlas texture is gone. A texture the cache does not know is ignored.
  void ReleaseAtlasImage(Image* atlas);

  // The link file of an image name: its extension replaced by ".ilnk".
  static std::string LinkFilePath(const std::string& imageName);
  // Reads the lines of a link file's text into the record; lines it does not know are skipped.
  static void ParseLinkText(const std::string& text, LinkRecord& record);
  // The numbers of a "rect=" line after the "=": each is followed by one separator character.
  // The rectangle changes only when exactly four were read.
  static void ParseRect(const std::string& text, Rect& rect);

  // For tests: how many pictures use the texture of that path (0 when it is not loaded).
  int GetTextureUseCount(const std::string& texturePath);

 private:
  struct Use {
    std::string texturePath;
    int count = 0;
  };
  std::mutex mutex;
  std::map<std::string, LinkRecord> links;
  std::map<std::string, std::shared_ptr<MemoryImage>> textures;
  std::map<const Image*, Use> uses;
};

// The one cache of the program.
ImageLinkCache& GetImageLinkCache();

}  // namespace Gleam
