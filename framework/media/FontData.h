#pragma once
// The parsed form of a font descriptor: layers of glyph images drawn over one another, each with
// the rectangle, width, offset, kerning and drawing order of every character it covers, its
// metrics, colours, draw mode, point-size range and tags. One font data is shared, counted, by
// every image font made from the same descriptor. A legacy strip image with its metrics file
// gives one layer.
#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/SharedImageHandle.h"
#include "framework/media/DescParser.h"

namespace Gleam {

class FontData;
class MediaHost;
class MemoryImage;

class CharData {
 public:
  CharData() = default;
  CharData(const CharData&) = default;
  CharData& operator=(const CharData&) = default;
  virtual ~CharData();

  int32_t imageX = 0;
  int32_t imageY = 0;
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  // Following character -> adjustment between this character and it.
  std::map<char16_t, int8_t> kerning;
  int32_t width = 0;
  int32_t order = 0;
};

using CharBlock = std::array<CharData, 256>;

class FontLayer {
 public:
  explicit FontLayer(FontData* owner);
  // Own copies of the character blocks; the image is shared.
  FontLayer(const FontLayer& other);
  FontLayer& operator=(const FontLayer&) = delete;
  virtual ~FontLayer();

  // The block of c, made when missing.
  CharData& Char(char16_t c);
  // The block of c, or block 0 when that is missing; null when neither exists.
  const CharData* Find(char16_t c) const;
  MemoryImage* Image() const { return image.GetMemoryImage(); }
  int Height() const { return explicitHeight != 0 ? explicitHeight : defaultHeight; }

  FontData* owner;
  std::vector<std::u16string> requiredTags;
  std::vector<std::u16string> excludedTags;
  std::array<std::unique_ptr<CharBlock>, 256> blocks;
  Color colourMult{255, 255, 255, 255};
  Color colourAdd{0, 0, 0, 0};
  SharedImageHandle image;
  // -1 leaves the drawing context's mode as it is; 0 normal, 1 additive.
  int32_t drawMode = -1;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t spacing = 0;
  // -1: no bound.
  int32_t minPointSize = -1;
  int32_t maxPointSize = -1;
  // The size the glyphs were made for; 0 scales them only with the font's scale.
  int32_t pointSize = 0;
  int32_t ascent = 0;
  int32_t ascentPadding = 0;
  // Set only for the converted system font; otherwise the default height counts.
  int32_t explicitHeight = 0;
  int32_t defaultHeight = 0;
  int32_t lineSpacingOffset = 0;
  int32_t baseOrder = 0;
};

class FontData : public DescParserW {
 public:
  FontData();
  ~FontData() override;

  void AddRef();
  // Deletes the font data when the last reference goes.
  void Release();

  // Reads a descriptor; the outcome is `initialised`. False only when it was loaded already.
  bool Load(MediaHost* application, const std::string& path);
  // One layer from a strip image (not owned) and its metrics file.
  bool LoadLegacy(MemoryImage* image, const std::string& path);
  bool FindLayer(const DataElement& value, FontLayer*& layer);

  bool ReportError(const std::u16string& message) override;
  bool ExecuteCommand(ListDataElement& values) override;

  // Appends a layer with default values under the upper-cased name.
  FontLayer& AddLayer(const std::u16string& name);

  bool initialised = false;
  int32_t refCount = 0;
  MediaHost* app = nullptr;
  int32_t defaultPointSize = 0;
  // Characters below 256 pass through it before any lookup.
  std::array<uint8_t, 256> charMap;
  std::map<std::string, SharedImageHandle> imageCache;
  // In creation order; a list keeps the layers in place while more are added.
  std::list<FontLayer> layers;
  std::map<std::u16string, FontLayer*> layerNames;
  std::string sourcePath;
  std::string errorHeader;
  // Every report, as shown; a program without an application has no other record of them.
  std::vector<std::string> reports;

 private:
  bool SetLayerImage(FontLayer& layer, const std::u16string& file);
};

}  // namespace Gleam
