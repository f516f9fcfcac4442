// Decodes arbitrary bytes as a GIF file: a picture (its rest transparent black where the codes
// stop) or a reason, never a crash, a hang or a huge request.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/media/ImageLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<ImageLib::Image> image(ImageLib::DecodeGif(data, size));
  if (!image) {
    if (ImageLib::GetLastError().empty()) __builtin_trap();
    return 0;
  }
  // No picture larger than its data could fill is made.
  const size_t count = static_cast<size_t>(image->GetWidth()) * static_cast<size_t>(image->GetHeight());
  if (count / 16384 > size) __builtin_trap();
  // Reading every pixel lets the sanitizer see one that was never allocated.
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += image->GetBits()[i];
  volatile uint32_t sink = sum;
  (void)sink;
  return 0;
}
