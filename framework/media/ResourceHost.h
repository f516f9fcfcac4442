#pragma once
// What the resource manager needs of the program it loads for: the shared images by path, the
// image loader of fonts drawn from a strip image, whether drawing goes through 3D, and the sound
// manager that sounds are loaded into. The application object implements it; tests give a small
// host of their own.
#include <string>

#include "framework/media/MediaHost.h"

namespace Gleam {

class MemoryImage;
class DSoundManager;

class ResourceHost : public MediaHost {
 public:
  // A new image of the file, owned by the caller; null when it cannot be read.
  virtual MemoryImage* LoadImageFromFile(const std::string& path, bool analyse) = 0;
  virtual bool Is3DAccelerated() const = 0;
  // Null while the program has no sound manager.
  virtual DSoundManager* GetSoundManager() const = 0;

 protected:
  ~ResourceHost() = default;
};

}  // namespace Gleam
