// Arbitrary bytes as an image file through the by-extension loader: the first byte chooses the
// extension and whether an alpha file is looked for, the rest is the file. Every reader (ours and
// the libraries') must give a picture or a reason.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/media/ImageLib.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder;
  static const char* const kExtensions[] = {".tga", ".jpg", ".gif", ".png", ".j2k", ".jp2", ""};
  if (size < 1) return 0;
  ImageLib::LoadJ2kCodec();
  const int choice = data[0] % 7;
  const bool lookForAlpha = (data[0] & 0x80) != 0;
  std::string extension = kExtensions[choice];
  // With no extension, the file is found as a PNG.
  folder.Write(std::string("pic") + (extension.empty() ? ".png" : extension), data + 1, size - 1);
  // The alpha file is the same bytes, so both paths of the combination run.
  if (lookForAlpha) folder.Write(std::string("_pic") + (extension.empty() ? ".png" : extension), data + 1, size - 1);
  std::unique_ptr<ImageLib::Image> image(ImageLib::ReadImageFile(folder.path() + "/pic" + extension, lookForAlpha));
  if (!image && ImageLib::GetLastError().empty()) __builtin_trap();
  if (image) {
    const size_t count = static_cast<size_t>(image->GetWidth()) * static_cast<size_t>(image->GetHeight());
    if (count == 0 || count > static_cast<size_t>(ImageLib::kMaxPixels)) __builtin_trap();
    volatile uint32_t last = image->GetBits()[count - 1];
    (void)last;
  }
  std::remove((folder.path() + "/pic" + (extension.empty() ? ".png" : extension)).c_str());
  std::remove((folder.path() + "/_pic" + (extension.empty() ? ".png" : extension)).c_str());
  return 0;
}
