// Decodes arbitrary bytes as a TGA file: a picture or a reason, never a crash or a huge request.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/media/ImageLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<ImageLib::Image> image(ImageLib::DecodeTga(data, size));
  if (!image) {
    if (ImageLib::GetLastError().empty()) __builtin_trap();
    return 0;
  }
  // Every pixel was written from the file, and the file held them all.
  const size_t count = static_cast<size_t>(image->GetWidth()) * static_cast<size_t>(image->GetHeight());
  if (count * 4 > size) __builtin_trap();
  // Reading every pixel lets the sanitizer see one that was never allocated.
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += image->GetBits()[i];
  volatile uint32_t sink = sum;
  (void)sink;
  return 0;
}
