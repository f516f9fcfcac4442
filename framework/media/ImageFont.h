#pragma once
// The bitmap font: glyphs from the layers of a font data. For a point size, a scale and a set of
// tags it picks the layers that apply, prepares a glyph image per layer (a scaled copy when the
// size differs from the layer's own), measures with kerning and spacing, and draws by collecting
// one glyph command per character and layer and drawing them sorted by their drawing order.
// Each text operation exists for wide and for 8-bit text.
#include <array>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Font.h"
#include "framework/graphics/Rect.h"

namespace Gleam {

class FontData;
class FontLayer;
class MediaHost;
class MemoryImage;

using RectBlock = std::array<Rect, 256>;

class ActiveFontLayer {
 public:
  explicit ActiveFontLayer(const FontLayer* source) : layer(source) {}
  // Own copies of the rectangles, and of the image when this layer owns it.
  ActiveFontLayer(const ActiveFontLayer& other);
  ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
  virtual ~ActiveFontLayer();

  // The rectangle of c in `image`, from its block or block 0; null when neither exists.
  const Rect* FindRect(char16_t c) const;

  const FontLayer* layer;
  MemoryImage* image = nullptr;
  bool ownsImage = false;
  std::array<std::unique_ptr<RectBlock>, 256> rectBlocks;
};

class ImageFont : public Font {
 public:
  // A font from a descriptor file, prepared for the descriptor's default point size. A failed
  // load leaves a font with no layers; the font data's `initialised` tells.
  ImageFont(MediaHost* application, const std::string& descriptorPath);
  // One layer from a strip image (not owned, it must outlive the font) and its metrics file.
  ImageFont(MemoryImage* image, const std::string& metricsPath);
  // One empty layer over the image (not owned), for the caller to fill; not prepared.
  explicit ImageFont(MemoryImage* image);
  ImageFont(const ImageFont& other);
  ~ImageFont() override;

  int StringWidth(const std::u16string& text) override;
  int CharWidth(char16_t c) override;
  int CharWidthKerned(char16_t c, char16_t previous) override;
  void DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& colour,
                  const Rect& clip) override;
  Font* Duplicate() const override;

  virtual void PrepareLayout();
  // The clip rectangle is not used. `rects` (emptied first) receives each glyph's destination;
  // `widthOut` the distance the pen moved.
  virtual void DrawStringWide(Graphics* g, int x, int y, const std::u16string& text, const Color& colour,
                              const Rect& clip, std::vector<Rect>* rects = nullptr, int* widthOut = nullptr);
  virtual void DrawStringNarrow(Graphics* g, int x, int y, const std::string& text, const Color& colour,
                                const Rect& clip, std::vector<Rect>* rects = nullptr, int* widthOut = nullptr);
  virtual int CharWidthNarrow(char c);
  virtual int CharWidthKernedNarrow(char c, char previous);
  virtual int StringWidthNarrow(const std::string& text);
  virtual void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& colour,
                          const Rect& clip);
  virtual void SetPointSize(int size);
  virtual int GetPointSize() const;
  virtual void SetScale(double value);
  virtual int GetDefaultPointSize() const;
  virtual bool AddTag(const std::string& tag);
  virtual bool RemoveTag(const std::string& tag);
  virtual bool HasTag(const std::string& tag) const;
  // The define's value as written in a descriptor; empty when there is none.
  virtual std::u16string GetDefine(const std::string& name);
  virtual void EnsurePrepared();

  // Widening makes the name hidden otherwise: the Font's wide DrawString stays callable.
  using Font::DrawString;

  FontData* fontData;
  int32_t pointSize = 0;
  std::vector<std::u16string> tags;
  bool prepared = false;
  std::list<ActiveFontLayer> activeLayers;
  double scale = 1.0;
  // Scaled glyph images are made white, alpha kept.
  bool whiteGlyphs = false;

  // Glyph commands one string may use; a longer string is drawn up to this.
  static constexpr int kGlyphCommandLimit = 4096;
  // A scaled glyph image larger than this is not made: its layer measures but draws nothing.
  static constexpr int64_t kMaxScaledPixels = int64_t{1} << 24;

 private:
  // Both characters as they stand; 0 for no previous one.
  int KernedWidth(char16_t c, char16_t previous);
  template <typename Text>
  void DrawText(Graphics* g, int x, int y, const Text& text, const Color& colour, std::vector<Rect>* rects,
                int* widthOut);
};

}  // namespace Gleam
