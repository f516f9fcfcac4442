/*
 * Turns the layers of a font data into measured widths and drawn glyphs. Layout picks the layers
 * that fit the point size and tags and gives each a glyph image with its rectangles; changing
 * size, scale or tags only clears a flag, and the next measure or draw lays out again. Measuring
 * takes the widest layer for each character. Drawing queues a command per character and layer in a
 * process-wide pool, sorted into 256 order buckets, then plays the buckets back, through the
 * direct blend where it applies and the drawing context otherwise.
 */
#include "framework/media/ImageFont.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <optional>

#include "framework/common/Common.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/FontData.h"
#include "framework/media/GlyphBlit.h"
#include "framework/media/MediaHost.h"

namespace Gleam {

namespace {

// Positions and widths come from data files; sums and products are taken wide and held to int.
int ToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max()));
}

// Rounds toward zero, so -2.7 gives -2. NaN is the one value unequal to itself and becomes 0; the
// clamp comes before the cast because converting a double outside int's range is undefined.
int Trunc(double value) {
  if (!(value == value)) return 0;
  return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                     static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// Goes through unsigned char so that a byte such as 0xE9 becomes 0x00E9 even where char is signed,
// and not 0xFFE9, which would miss the character map.
char16_t Unit(char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); }
char16_t Unit(char16_t c) { return c; }

// Kerning is stored with the left glyph of a pair, keyed by the character that follows it. A
// missing glyph or pair counts as 0.
int KerningOf(const CharData* data, char16_t next) {
  if (data == nullptr) return 0;
  auto it = data->kerning.find(next);
  return it != data->kerning.end() ? it->second : 0;
}

// One glyph waiting to be drawn. `next` links commands of the same bucket inside the pool, so
// nothing here is owned; a draw mode of -1 keeps the context's own mode.
struct GlyphCommand {
  MemoryImage* image = nullptr;
  int x = 0;
  int y = 0;
  Rect source;
  int drawMode = -1;
  Color colour;
  GlyphCommand* next = nullptr;
};

// One per process: the fixed pool and buckets that let drawing allocate nothing. The lock makes
// text drawn from two threads take turns, one whole string at a time.
struct GlyphDrawing {
  std::mutex lock;
  std::array<GlyphCommand, ImageFont::kGlyphCommandLimit> pool;
  // Head and tail of a linked list for each drawing order. The tail lets a command be appended
  // without walking the list, which keeps text order within a bucket.
  std::array<GlyphCommand*, 256> heads{};
  std::array<GlyphCommand*, 256> tails{};
};

GlyphDrawing& Drawing() {
  static GlyphDrawing drawing;
  return drawing;
}

// Scales a colour channel and shifts it: colour 200, mult 128, add 10 gives 25600 / 255 = 100,
// then 110. The product is taken in 64 bits so that it cannot overflow.
int Channel(int32_t colour, int32_t mult, int32_t add) {
  const int64_t value = int64_t{colour} * mult / 255 + add;
  return value >= 255 ? 255 : ToInt(value);
}

}  // namespace

// The layer pointer is shared, so the font data must outlive the copy too. An owned image starts
// as the other's pointer and is replaced by a copy below; without that, both destructors would
// delete the same image.
ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : layer(other.layer), image(other.image), ownsImage(other.ownsImage) {
  for (size_t i = 0; i < rectBlocks.size(); ++i) {
    if (other.rectBlocks[i]) rectBlocks[i] = std::make_unique<RectBlock>(*other.rectBlocks[i]);
  }
  if (ownsImage && image != nullptr) {
    MediaHost* host = layer->owner != nullptr ? layer->owner->app : nullptr;
    image = host != nullptr ? host->CopyMediaImage(other.image) : new MemoryImage(*other.image);
  }
}

ActiveFontLayer::~ActiveFontLayer() {
  if (ownsImage) delete image;
}

// The high byte picks the block and the low byte the entry. Without a block 1, 0x0141 falls back
// to entry 0x41 of block 0.
const Rect* ActiveFontLayer::FindRect(char16_t c) const {
  const auto& block = rectBlocks[c >> 8] ? rectBlocks[c >> 8] : rectBlocks[0];
  return block ? &(*block)[c & 0xFF] : nullptr;
}

// The reference taken here is given back in the destructor. PrepareLayout is virtual, but called
// from a constructor it runs this class's version, not a derived override.
ImageFont::ImageFont(MediaHost* application, const std::string& descriptorPath) : fontData(new FontData()) {
  fontData->AddRef();
  fontData->Load(application, descriptorPath);
  pointSize = fontData->defaultPointSize;
  PrepareLayout();
  prepared = true;
}

ImageFont::ImageFont(MemoryImage* image, const std::string& metricsPath) : fontData(new FontData()) {
  fontData->AddRef();
  fontData->LoadLegacy(image, metricsPath);
  pointSize = fontData->defaultPointSize;
  PrepareLayout();
  prepared = true;
}

// Nothing is loaded, so the font data is marked initialised by hand. `prepared` stays false so
// that the first measure or draw lays out whatever the caller has filled in by then.
ImageFont::ImageFont(MemoryImage* image) : fontData(new FontData()) {
  fontData->AddRef();
  fontData->initialised = true;
  pointSize = fontData->defaultPointSize;
  FontLayer& layer = fontData->AddLayer(u"");
  layer.image.ownImage = image;
  layer.image.ownsImage = false;
  layer.defaultHeight = image != nullptr ? image->Height() : 0;
  layer.ascent = layer.defaultHeight;
}

// Both fonts share one font data, each with its own reference. Active layers are copied only when
// they are current; otherwise the copy builds its own on first use.
ImageFont::ImageFont(const ImageFont& other)
    : Font(other),
      fontData(other.fontData),
      pointSize(other.pointSize),
      tags(other.tags),
      prepared(other.prepared),
      scale(other.scale),
      whiteGlyphs(other.whiteGlyphs) {
  fontData->AddRef();
  if (prepared) {
    for (const ActiveFontLayer& active : other.activeLayers) activeLayers.emplace_back(active);
  }
}

ImageFont::~ImageFont() {
  // Active layers point into the font data, so they go before the reference that keeps it alive.
  activeLayers.clear();
  fontData->Release();
}

Font* ImageFont::Duplicate() const { return new ImageFont(*this); }

// Rebuilds the active layers and the font's overall metrics from scratch. Font data that is not
// initialised leaves everything as it was.
void ImageFont::PrepareLayout() {
  if (!fontData->initialised) return;
  activeLayers.clear();
  ascent = 0;
  ascentPadding = 0;
  height = 0;
  lineSpacingOffset = 0;
  bool first = true;
  for (const FontLayer& layer : fontData->layers) {
    // Both size limits are inclusive, and a maximum of -1 means none.
    if (pointSize < layer.minPointSize) continue;
    if (layer.maxPointSize != -1 && layer.maxPointSize < pointSize) continue;
    auto has = [](const std::vector<std::u16string>& list, const std::u16string& tag) {
      return std::find(list.begin(), list.end(), tag) != list.end();
    };
    // A layer needs all its required tags set on the font and none of its excluded ones; one with
    // empty lists fits any set of tags.
    if (!std::all_of(layer.requiredTags.begin(), layer.requiredTags.end(),
                     [&](const std::u16string& tag) { return has(tags, tag); }))
      continue;
    if (std::any_of(tags.begin(), tags.end(), [&](const std::u16string& tag) { return has(layer.excludedTags, tag); }))
      continue;

    ActiveFontLayer& active = activeLayers.emplace_back(&layer);
    // Sizes below are multiplied by to / from. A layer made for size 12, used at size 18 and scale
    // 2, gets 36 / 12 = 3; a layer with point size 0 has no size of its own and follows the scale
    // alone.
    double from = 1.0;
    double to = scale;
    const bool scaled = scale != 1.0 || (layer.pointSize != 0 && layer.pointSize != pointSize);
    if (scaled && layer.pointSize != 0) {
      from = layer.pointSize;
      to = static_cast<double>(pointSize) * scale;
    }

    if (scaled) {
      // The first pass only places the scaled glyphs side by side in one row, since the image can
      // be created only once its full width and tallest glyph are known.
      int64_t x = 0;
      int tallest = 0;
      for (size_t b = 0; b < layer.blocks.size(); ++b) {
        if (!layer.blocks[b]) continue;
        auto& rects = active.rectBlocks[b] = std::make_unique<RectBlock>();
        for (size_t i = 0; i < 256; ++i) {
          const CharData& data = (*layer.blocks[b])[i];
          // A negative size would make a glyph image of negative width; it gets none.
          const int scaledHeight = std::max(0, Trunc(data.imageHeight * to / from));
          const int scaledWidth = std::max(0, Trunc(to * data.imageWidth / from));
          (*rects)[i] = Rect(ToInt(x), 0, scaledWidth, scaledHeight);
          x += scaledWidth;
          tallest = std::max(tallest, scaledHeight);
        }
      }
      // Dividing the limit tests the area without multiplying: a width of 2^20 allows a height of
      // 16, so 17 is refused. The image then stays null while the rectangles remain, and drawing
      // skips null images.
      if (x > 0 && tallest > 0 && x <= kMaxScaledPixels && tallest <= kMaxScaledPixels / x) {
        auto image = std::make_unique<MemoryImage>();
        image->CreateBlank(static_cast<int>(x), tallest);
        if (MemoryImage* source = layer.Image()) {
          Graphics g(image.get());
          for (size_t b = 0; b < layer.blocks.size(); ++b) {
            if (!layer.blocks[b]) continue;
            for (size_t i = 0; i < 256; ++i) {
              const CharData& data = (*layer.blocks[b])[i];
              const Rect& dest = (*active.rectBlocks[b])[i];
              // A small glyph can shrink to nothing: 3 pixels wide at a factor of 0.25 truncates
              // to 0.
              if (dest.width <= 0 || dest.height <= 0 || data.imageWidth <= 0 || data.imageHeight <= 0) continue;
              g.DrawImageStretched(source, dest, Rect(data.imageX, data.imageY, data.imageWidth, data.imageHeight));
            }
          }
        }
        // The OR sets the three colour bytes and leaves the top one, alpha, alone, so the glyph's
        // colour comes from the tint. It works on 32-bit pixels and so must precede the palette
        // reduction.
        if (whiteGlyphs) {
          uint32_t* bits = image->GetBits();
          for (int64_t p = 0; p < x * tallest; ++p) bits[p] |= 0x00FFFFFFu;
          image->MarkBitsChanged();
        }
        image->ReduceToPalette();
        active.image = image.release();
        active.ownsImage = true;
      }
    } else {
      // At its own size a layer's image is borrowed, not copied; `ownsImage` stays false so that
      // the destructor leaves it alone.
      active.image = layer.Image();
      for (size_t b = 0; b < layer.blocks.size(); ++b) {
        if (!layer.blocks[b]) continue;
        auto& rects = active.rectBlocks[b] = std::make_unique<RectBlock>();
        for (size_t i = 0; i < 256; ++i) {
          const CharData& data = (*layer.blocks[b])[i];
          (*rects)[i] = Rect(data.imageX, data.imageY, data.imageWidth, data.imageHeight);
        }
      }
    }

    // The tallest layer decides ascent and height.
    ascent = std::max(ascent, Trunc(layer.ascent * to / from));
    height = std::max(height, Trunc(to * layer.Height() / from));
    const int padding = Trunc(layer.ascentPadding * to / from);
    // The first layer has to set the value: starting from 0, the minimum of paddings 3 and 2 would
    // be 0 instead of 2. Likewise, the maximum of spacing offsets -2 and -1 would be 0 instead of
    // -1.
    ascentPadding = first ? padding : std::min(ascentPadding, padding);
    const int spacingOffset = Trunc(layer.lineSpacingOffset * to / from);
    lineSpacingOffset = first ? spacingOffset : std::max(lineSpacingOffset, spacingOffset);
    first = false;
  }
}

void ImageFont::EnsurePrepared() {
  if (prepared) return;
  PrepareLayout();
  prepared = true;
}

// Returns the widest result among the layers that have the glyph. With layer size 12 at point size
// 18, width 7 and kerning -1 without spacing give 10 - 1 = 9, each part truncated separately.
int ImageFont::KernedWidth(char16_t c, char16_t previous) {
  EnsurePrepared();
  // The character map covers only the first 256 codes; higher ones are looked up unchanged. Both
  // characters are mapped first because kerning is looked up by mapped codes.
  if (c < 256) c = fontData->charMap[c];
  if (previous != 0 && previous < 256) previous = fontData->charMap[previous];
  // Kept optional so that a negative width from the only matching layer survives, where a start of
  // 0 would hide it. No match at all gives 0.
  std::optional<int64_t> widest;
  for (const ActiveFontLayer& active : activeLayers) {
    const FontLayer& layer = *active.layer;
    const double factor =
        layer.pointSize != 0 ? static_cast<double>(pointSize) * scale / layer.pointSize : scale;
    const CharData* data = layer.Find(c);
    if (data == nullptr) continue;
    const int64_t width = Trunc(data->width * factor);
    int64_t kern = 0;
    // Spacing belongs to the gap between two characters, so the first one gets neither kerning nor
    // spacing.
    if (previous != 0)
      kern = Trunc((static_cast<double>(KerningOf(layer.Find(previous), c)) + layer.spacing) * factor);
    if (!widest || width + kern > *widest) widest = width + kern;
  }
  return ToInt(widest.value_or(0));
}

int ImageFont::CharWidthKerned(char16_t c, char16_t previous) { return KernedWidth(c, previous); }

int ImageFont::CharWidth(char16_t c) { return CharWidthKerned(c, 0); }

// Each gap is counted with the character after it. The sum goes through the virtual
// CharWidthKerned, so an override there changes string widths too.
int ImageFont::StringWidth(const std::u16string& text) {
  int64_t width = 0;
  char16_t previous = 0;
  for (char16_t c : text) {
    width += CharWidthKerned(c, previous);
    previous = c;
  }
  return ToInt(width);
}

int ImageFont::CharWidthKernedNarrow(char c, char previous) {
  return KernedWidth(Unit(c), Unit(previous));
}

int ImageFont::CharWidthNarrow(char c) { return CharWidthKernedNarrow(c, 0); }

int ImageFont::StringWidthNarrow(const std::string& text) {
  int64_t width = 0;
  char previous = 0;
  for (char c : text) {
    width += CharWidthKernedNarrow(c, previous);
    previous = c;
  }
  return ToInt(width);
}

// Works in two passes: the first lays out the whole string into commands, the second draws them by
// order. Sorting is needed because layers overlap across characters, not just within one.
template <typename Text>
void ImageFont::DrawText(Graphics* g, int x, int y, const Text& text, const Color& colour, std::vector<Rect>* rects,
                         int* widthOut) {
  GlyphDrawing& drawing = Drawing();
  // Held until return, as the pool and buckets are shared by all fonts. The buckets are emptied
  // for each string; pool entries need no clearing because every field is overwritten when one is
  // taken.
  std::lock_guard lock(drawing.lock);
  drawing.heads.fill(nullptr);
  drawing.tails.fill(nullptr);
  if (rects != nullptr) rects->clear();
  if (!fontData->initialised) {
    if (widthOut != nullptr) *widthOut = 0;
    return;
  }
  EnsurePrepared();
  // Glyphs take their colour from the context's tint, so tinting is switched on for the string and
  // put back at the end.
  const bool tinted = g->GetTintImages();
  g->SetTintImages(true);
  auto map = [this](char16_t c) { return c < 256 ? static_cast<char16_t>(fontData->charMap[c]) : c; };

  int64_t pen = x;
  int used = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = map(Unit(text[i]));
    const char16_t next = i + 1 < text.size() ? map(Unit(text[i + 1])) : 0;
    // Every layer of a character starts at the same pen position, and the pen moves on to the
    // furthest end. Starting from `pen` means that negative kerning never moves it backwards past
    // where the character began.
    int64_t end = pen;
    for (const ActiveFontLayer& active : activeLayers) {
      const FontLayer& layer = *active.layer;
      const double s = layer.pointSize != 0 ? scale * pointSize / layer.pointSize : scale;
      const CharData* data = layer.Find(c);
      if (data == nullptr) continue;
      const int k = next != 0 ? KerningOf(data, next) : 0;
      int64_t dx = 0;
      int64_t dy = 0;
      int64_t advance = 0;
      int64_t kern = 0;
      // At exactly 1 the sums stay in whole numbers and skip the rounding of the scaled branch.
      if (s == 1.0) {
        dx = pen + int64_t{layer.offsetX} + data->offsetX;
        dy = int64_t{y} + layer.offsetY + data->offsetY - layer.ascent;
        advance = data->width;
        if (next != 0) kern = int64_t{k} + layer.spacing;
      } else {
        dx = pen + Trunc(s * (static_cast<double>(layer.offsetX) + data->offsetX));
        // `y` is the baseline. With y 100, ascent 10, layer offset 1, glyph offset 2 and a factor
        // of 1.5, 1.5 * 7 = 10.5 truncates to 10 and the glyph's top lands at 90.
        dy = int64_t{y} -
             Trunc(s * (static_cast<double>(layer.ascent) - layer.offsetY - static_cast<double>(data->offsetY)));
        advance = Trunc(s * data->width);
        if (next != 0) kern = Trunc(s * (static_cast<double>(k) + layer.spacing));
      }
      const Color tint(Channel(colour.red, layer.colourMult.red, layer.colourAdd.red),
                       Channel(colour.green, layer.colourMult.green, layer.colourAdd.green),
                       Channel(colour.blue, layer.colourMult.blue, layer.colourAdd.blue),
                       Channel(colour.alpha, layer.colourMult.alpha, layer.colourAdd.alpha));
      // Orders from -128 to 127 map to buckets 0 to 255, with 0 in bucket 128; a sum beyond either
      // end shares the end bucket.
      const int bucket = static_cast<int>(std::clamp<int64_t>(int64_t{layer.baseOrder} + data->order + 128, 0, 255));
      // The pool is spent: the rest of the string neither draws nor moves the pen.
      if (used >= kGlyphCommandLimit) break;
      GlyphCommand& command = drawing.pool[static_cast<size_t>(used++)];
      const Rect* source = active.FindRect(c);
      command.image = active.image;
      command.x = ToInt(dx);
      command.y = ToInt(dy);
      command.source = source != nullptr ? *source : Rect();
      command.drawMode = layer.drawMode;
      command.colour = tint;
      command.next = nullptr;
      if (drawing.tails[static_cast<size_t>(bucket)] != nullptr)
        drawing.tails[static_cast<size_t>(bucket)]->next = &command;
      else
        drawing.heads[static_cast<size_t>(bucket)] = &command;
      drawing.tails[static_cast<size_t>(bucket)] = &command;
      // One rectangle per command, so a character found in two layers adds two.
      if (rects != nullptr) rects->emplace_back(command.x, command.y, command.source.width, command.source.height);
      int64_t layerPen = pen + advance + kern;
      end = std::max(end, layerPen);
    }
    pen = end;
  }
  if (widthOut != nullptr) *widthOut = ToInt(pen - x);

  const Color remembered = g->GetColor();
  MemoryImage* target = GlyphTarget(*g);
  // Lower buckets are finished for the whole string before higher ones start, so a layer with a
  // low order lies beneath every character of a higher one.
  for (GlyphCommand* head : drawing.heads) {
    for (GlyphCommand* command = head; command != nullptr; command = command->next) {
      // Saved for each command, so that one layer's draw mode does not carry over to a later
      // command whose mode is -1.
      const int mode = g->GetDrawMode();
      if (command->drawMode != -1) g->SetDrawMode(command->drawMode);
      g->SetColor(command->colour);
      if (command->image != nullptr) {
        // The direct route serves draw mode 0 only and takes the colour back from the context, the
        // same one DrawImage would use. When it returns false it has drawn nothing, so no glyph is
        // blended twice.
        const bool direct = target != nullptr && g->GetDrawMode() == 0 &&
                            DrawGlyphDirect(*g, *target, command->image, command->x, command->y, command->source,
                                            g->GetColor());
        if (!direct) g->DrawImage(command->image, command->x, command->y, command->source);
      }
      g->SetDrawMode(mode);
    }
  }
  g->SetColor(remembered);
  g->SetTintImages(tinted);
}

void ImageFont::DrawStringWide(Graphics* g, int x, int y, const std::u16string& text, const Color& colour,
                               const Rect&, std::vector<Rect>* rects, int* widthOut) {
  DrawText(g, x, y, text, colour, rects, widthOut);
}

void ImageFont::DrawStringNarrow(Graphics* g, int x, int y, const std::string& text, const Color& colour,
                                 const Rect&, std::vector<Rect>* rects, int* widthOut) {
  DrawText(g, x, y, text, colour, rects, widthOut);
}

void ImageFont::DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& colour,
                           const Rect& clip) {
  DrawStringWide(g, x, y, text, colour, clip);
}

void ImageFont::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& colour,
                           const Rect& clip) {
  DrawStringNarrow(g, x, y, text, colour, clip);
}

// Only marks the layout stale. Ascent, height and the active layers keep their earlier values
// until EnsurePrepared runs.
void ImageFont::SetPointSize(int size) {
  pointSize = size;
  prepared = false;
}

int ImageFont::GetPointSize() const { return pointSize; }

void ImageFont::SetScale(double value) {
  scale = value;
  prepared = false;
}

int ImageFont::GetDefaultPointSize() const { return fontData->defaultPointSize; }

// Tags are kept in upper case and looked up the same way, so case makes no difference to callers.
// Adding one that is already set returns false and keeps the current layout.
bool ImageFont::AddTag(const std::string& tag) {
  if (HasTag(tag)) return false;
  tags.push_back(ToUpper(StringToWide(tag)));
  prepared = false;
  return true;
}

bool ImageFont::RemoveTag(const std::string& tag) {
  auto it = std::find(tags.begin(), tags.end(), ToUpper(StringToWide(tag)));
  if (it == tags.end()) return false;
  // Removing one entry is enough, because AddTag refuses duplicates.
  tags.erase(it);
  prepared = false;
  return true;
}

bool ImageFont::HasTag(const std::string& tag) const {
  return std::find(tags.begin(), tags.end(), ToUpper(StringToWide(tag))) != tags.end();
}

std::u16string ImageFont::GetDefine(const std::string& name) {
  // Unlike tags, the name is passed on without a change of case.
  DataElement* value = fontData->FindDefine(StringToWide(name));
  return value != nullptr ? DescParserW::FormatElement(*value) : std::u16string();
}

}  // namespace Gleam
