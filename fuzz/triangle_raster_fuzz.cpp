// Draws arbitrary triangle strips (raw floats with their NaNs and infinities, points on a fine
// grid, degenerate and sliver triangles) through the software rasteriser into a destination with
// a padded pitch, then checks that no pixel outside the clip rectangle changed. The destination
// and the texture are heap blocks of their exact size, so the address sanitizer catches any read
// or write beyond them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TriangleVertex.h"
#include "framework/raster/TriangleDispatch.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "framework/raster/TriangleRecords.h"
#include "framework/raster16/SpanWalkers16.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Word() { return Byte() | Byte() << 8 | Byte() << 16 | static_cast<uint32_t>(Byte()) << 24; }
  float Float() {
    const uint32_t w = Word();
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
  }
  bool Empty() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

constexpr uint32_t kCanary = 0x5A5A5A5Au;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool filled = (Gleam::FillTriangleRasteriserTable(), Gleam::FillTriangleRasteriserTable16(), true);
  (void)filled;
  Bytes in(data, size);
  const uint8_t setup = in.Byte();
  const int formats[] = {Gleam::kRasterFormat8888, Gleam::kRasterFormat888, Gleam::kRasterFormat565,
                         Gleam::kRasterFormat555};
  const int format = formats[setup & 3];
  const bool linear = (setup & 4) != 0;
  const bool vertexColours = (setup & 8) != 0;
  const int pixelBytes = format == Gleam::kRasterFormat565 || format == Gleam::kRasterFormat555 ? 2 : 4;
  const int width = 1 + in.Byte() % 48;
  const int height = 1 + in.Byte() % 48;
  const int padding = in.Byte() % 4;
  const int pitch = (width + padding) * pixelBytes;
  const Gleam::Rect clip(in.Byte() % width, in.Byte() % height, in.Byte() % (width + 1), in.Byte() % (height + 1));
  const Gleam::Rect inside = clip.Intersection(Gleam::Rect(0, 0, width, height));
  if (inside.width != clip.width || inside.height != clip.height) return 0;  // the caller's clip lies inside
  const Gleam::Color colour(in.Word());

  std::unique_ptr<Gleam::MemoryImage> texture;
  const uint8_t textureSize = in.Byte();
  if ((textureSize & 0x80) == 0) {
    texture = std::make_unique<Gleam::MemoryImage>();
    const int tw = 1 + (textureSize & 7);
    const int th = 1 + ((textureSize >> 3) & 7);
    texture->CreateBlank(tw, th);
    for (int i = 0; i < tw * th; ++i) texture->GetBits()[i] = in.Word();
    texture->MarkBitsChanged();
  }

  const uint8_t mode = in.Byte();
  std::vector<Gleam::TriangleVertex> strip;
  while (!in.Empty() && strip.size() < 64) {
    Gleam::TriangleVertex v;
    switch (mode % 3) {
      case 0:  // raw floats
        v = {in.Float(), in.Float(), in.Float(), in.Float(), in.Word()};
        break;
      case 1: {  // a grid of 1/256 pixel around the destination
        auto grid = [&](int span) {
          const int raw = static_cast<int16_t>(in.Byte() | in.Byte() << 8);
          return static_cast<float>(raw % (span * 256 * 2)) / 256.0f;
        };
        v = {grid(width), grid(height), static_cast<float>(in.Byte()) / 128.0f - 0.5f,
             static_cast<float>(in.Byte()) / 128.0f - 0.5f, in.Word()};
        break;
      }
      default: {  // slivers: the next corner a hair's breadth away in y, far away in x
        const float x = static_cast<float>(in.Byte() % (width * 4)) - width;
        const float y = static_cast<float>(in.Byte() % height) + static_cast<float>(in.Byte()) / 65536.0f;
        v = {x * static_cast<float>(1 + in.Byte() % 8), y, static_cast<float>(in.Byte()) / 255.0f,
             static_cast<float>(in.Byte()) / 255.0f, in.Word()};
        break;
      }
    }
    strip.push_back(v);
  }

  const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(height);
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[bytes]);
  for (size_t i = 0; i < bytes; i += 4) std::memcpy(&pixels[i], &kCanary, std::min<size_t>(4, bytes - i));
  Gleam::RasteriseTriangleStrip(strip.data(), static_cast<int>(strip.size()), texture.get(), colour, 0, clip,
                                reinterpret_cast<uint32_t*>(pixels.get()), pitch, format, linear, vertexColours);
  // Nothing outside the clip rectangle (the pitch's padding included) may change.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width + padding; ++x) {
      if (x >= clip.x && x < clip.x + clip.width && y >= clip.y && y < clip.y + clip.height) continue;
      const uint8_t* p = &pixels[static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(x * pixelBytes)];
      for (int b = 0; b < pixelBytes; ++b) {
        if (p[b] != 0x5A) __builtin_trap();
      }
    }
  }
  return 0;
}
