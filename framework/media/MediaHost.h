#pragma once
// What the fonts need of the program they run in: a place to show a descriptor's errors, the
// program's shared images by path, and copies of images. The application object implements it;
// tests give a small host of their own.
#include <string>

#include "framework/graphics/SharedImageHandle.h"

namespace Gleam {

class MemoryImage;

class MediaHost {
 public:
  MediaHost() = default;
  MediaHost(const MediaHost&) = delete;
  MediaHost& operator=(const MediaHost&) = delete;

  // An error box; the program goes on after it.
  virtual void ShowFatalErrorA(const std::string& text) = 0;
  // The shared image of the path and variant, loaded on first request; `created` tells whether
  // this request loaded it. The handle holds no image when the file cannot be loaded.
  virtual SharedImageHandle GetImageByPath(const std::string& path, const std::string& variant,
                                           bool* created = nullptr) = 0;
  // A new image equal to the given one, owned by the caller.
  virtual MemoryImage* CopyMediaImage(MemoryImage* image) = 0;

 protected:
  ~MediaHost() = default;
};

// The program's host from the start of its construction to the end of its destruction; system
// fonts made without an application of their own use it.
MediaHost* GetMediaHost();
void SetMediaHost(MediaHost* host);

}  // namespace Gleam
