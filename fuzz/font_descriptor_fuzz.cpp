// Loads arbitrary bytes as a font descriptor (or, when the first byte is odd, as the metrics file
// of a legacy strip font), then prepares, measures and draws with the font. Every input must end
// in a loaded font or a reported error, without a crash, a leak, a hang or a huge allocation.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/FontData.h"
#include "framework/media/ImageFont.h"
#include "framework/media/MediaHost.h"

namespace {

// Serves one 64 x 32 picture under every name that ends in "glyphs.png".
class FuzzHost final : public Gleam::MediaHost {
 public:
  FuzzHost() {
    picture.CreateBlank(64, 32);
    uint32_t* bits = picture.GetBits();
    for (int i = 0; i < 64 * 32; ++i) bits[i] = (i * 2654435761u) | 0xFF000000u;
    picture.MarkBitsChanged();
  }
  void ShowFatalErrorA(const std::string& text) override {
    if (text.empty()) __builtin_trap();
  }
  Gleam::SharedImageHandle GetImageByPath(const std::string& path, const std::string&, bool* created) override {
    auto [it, added] = entries.try_emplace(path);
    if (added && path.size() >= 10 && path.compare(path.size() - 10, 10, "glyphs.png") == 0) it->second.image = &picture;
    if (created != nullptr) *created = added;
    return Gleam::SharedImageHandle(&it->second);
  }
  Gleam::MemoryImage* CopyMediaImage(Gleam::MemoryImage* image) override { return new Gleam::MemoryImage(*image); }

  Gleam::MemoryImage picture{nullptr};
  std::map<std::string, Gleam::SharedImage> entries;
};

std::string ScratchFile() {
  static const std::string path = "/tmp/font_descriptor_fuzz." + std::to_string(getpid()) + ".txt";
  return path;
}

void Exercise(Gleam::ImageFont& font) {
  Gleam::MemoryImage canvas(nullptr);
  canvas.CreateBlank(64, 32);
  Gleam::Graphics g(&canvas);
  const std::u16string text = u"AVa b\u0410\u0141;'";
  for (int size : {font.GetPointSize(), 12}) {
    font.SetPointSize(size);
    (void)font.StringWidth(text);
    (void)font.StringWidthNarrow("Hello");
    int width = 0;
    std::vector<Gleam::Rect> rects;
    font.DrawStringWide(&g, 1, 20, text, Gleam::Color(200, 100, 50), g.clipRect, &rects, &width);
    font.DrawStringNarrow(&g, 1, 20, "AV", Gleam::Color::White, g.clipRect);
  }
  std::unique_ptr<Gleam::Font> copy(font.Duplicate());
  (void)copy->StringWidth(text);
  (void)font.GetDefine("a");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static FuzzHost* host = new FuzzHost();
  const bool legacy = (data[0] & 1) != 0;
  if (FILE* file = std::fopen(ScratchFile().c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
  } else {
    return 0;
  }
  if (legacy) {
    Gleam::ImageFont font(&host->picture, ScratchFile());
    Exercise(font);
  } else {
    Gleam::ImageFont font(host, ScratchFile());
    // The file exists, so a descriptor that fails says why.
    if (!font.fontData->initialised && font.fontData->errorText.empty()) __builtin_trap();
    Exercise(font);
  }
  host->entries.clear();
  return 0;
}
