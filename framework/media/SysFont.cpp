#include "framework/media/SysFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/common/Common.h"
#include "framework/graphics/GraphicsHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/FontData.h"
#include "framework/media/ImageFont.h"
#include "framework/media/MediaHost.h"

namespace Gleam {

namespace {

constexpr int kFixedResolution = 96;
// The characters of the converted image font: 31 to 255, then the Cyrillic block.
constexpr int kFirstLatin = 31;
constexpr int kLastLatin = 255;
constexpr int kFirstCyrillic = 0x400;
constexpr int kLastCyrillic = 0x4FF;
constexpr int kBitmapCells = 514;
constexpr int64_t kMaxSheetPixels = int64_t{1} << 26;

// FreeType's library object is not safe to use from two threads; faces are made and dropped
// under this lock.
std::mutex& LibraryLock() {
  static std::mutex lock;
  return lock;
}

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) made = nullptr;
    return made;
  }();
  return library;
}

bool IsMonospaceFace(const std::string& face) {
  static constexpr std::array<std::string_view, 8> kMonospace = {
      "courier new", "courier", "lucida console", "consolas", "fixedsys", "terminal", "lucida sans typewriter",
      "monospace"};
  const std::string lower = ToLower(TrimSpaces(face));
  return std::find(kMonospace.begin(), kMonospace.end(), lower) != kMonospace.end();
}

std::string FontFolder() {
  if (const char* folder = std::getenv("VAROK_FONT_DIR"); folder != nullptr && *folder != 0) return folder;
  return "/usr/share/fonts/truetype/dejavu";
}

}  // namespace

struct SysFont_Impl_ {
  ~SysFont_Impl_() {
    if (face != nullptr) {
      std::lock_guard lock(LibraryLock());
      FT_Done_Face(face);
    }
  }

  std::string faceName;
  int pointSize = 0;
  int charSet = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int resolution = kFixedResolution;
  FT_Face face = nullptr;
  // The face's file, and the pixel size it is set to (0 when setting it failed).
  std::string faceFile;
  int pixels = 0;
  // Glyph loads go through the face's one glyph slot.
  std::mutex faceLock;
  std::unordered_map<char16_t, int> advances;
};

std::string SysFont::FaceFile(const std::string& face, bool bold, bool italic) {
  std::string name = IsMonospaceFace(face) ? "DejaVuSansMono" : "DejaVuSans";
  if (bold && italic)
    name += "-BoldOblique";
  else if (bold)
    name += "-Bold";
  else if (italic)
    name += "-Oblique";
  std::string path = FontFolder() + "/" + name + ".ttf";
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) ? path : std::string();
}

int SysFont::PixelHeight(int pointSize, int resolution) {
  const int64_t product = int64_t{pointSize} * resolution;
  return static_cast<int>(product >= 0 ? (product + 36) / 72 : (product - 36) / 72);
}

namespace {

void OpenFace(SysFont_Impl_& impl, int32_t& ascent, int32_t& height) {
  const std::string file = SysFont::FaceFile(impl.faceName, impl.bold, impl.italic);
  if (file.empty()) return;
  {
    std::lock_guard lock(LibraryLock());
    if (Library() == nullptr || FT_New_Face(Library(), file.c_str(), 0, &impl.face) != 0) {
      impl.face = nullptr;
      return;
    }
  }
  impl.faceFile = file;
  const int pixels = std::clamp(SysFont::PixelHeight(impl.pointSize, impl.resolution), 1, 2048);
  if (FT_Set_Pixel_Sizes(impl.face, 0, static_cast<FT_UInt>(pixels)) != 0) return;
  impl.pixels = pixels;
  const FT_Size_Metrics& metrics = impl.face->size->metrics;
  ascent = static_cast<int32_t>((metrics.ascender + 63) >> 6);
  const auto descent = static_cast<int32_t>((-metrics.descender + 63) >> 6);
  height = ascent + descent;
}

}  // namespace

SysFont::SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline)
    : SysFont(GetMediaHost(), face, pointSize, 204, bold, italic, underline) {}

SysFont::SysFont(MediaHost* application, const std::string& face, int pointSize, int charSet, bool bold, bool italic,
                 bool underline)
    : app(application), impl(std::make_unique<SysFont_Impl_>()) {
  impl->faceName = face;
  impl->pointSize = pointSize;
  impl->charSet = charSet;
  impl->bold = bold;
  impl->italic = italic;
  impl->underline = underline;
  OpenFace(*impl, ascent, height);
}

SysFont::SysFont(const SysFont& other) : Font(other), app(other.app), impl(std::make_unique<SysFont_Impl_>()) {
  impl->faceName = other.impl->faceName;
  impl->pointSize = other.impl->pointSize;
  impl->charSet = other.impl->charSet;
  impl->bold = other.impl->bold;
  impl->italic = other.impl->italic;
  impl->underline = other.impl->underline;
  impl->resolution = other.impl->resolution;
  int32_t ignoredAscent = 0;
  int32_t ignoredHeight = 0;
  OpenFace(*impl, ignoredAscent, ignoredHeight);
}

SysFont::~SysFont() {
  converted.reset();
  convertedImage.reset();
}

Font* SysFont::Duplicate() const { return new SysFont(*this); }

int SysFont::StringWidth(const std::u16string& text) {
  if (text.empty() || impl->face == nullptr) return 0;
  std::lock_guard lock(impl->faceLock);
  // Lines are measured apart and the widest counts, as a measured multi-line box would be.
  int64_t widest = 0;
  int64_t line = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      widest = std::max(widest, line);
      line = 0;
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      continue;
    }
    auto known = impl->advances.find(c);
    if (known == impl->advances.end()) {
      int advance = 0;
      if (FT_Load_Char(impl->face, c, FT_LOAD_DEFAULT) == 0)
        advance = static_cast<int>((impl->face->glyph->advance.x + 32) >> 6);
      known = impl->advances.emplace(c, advance).first;
    }
    line += known->second;
  }
  return static_cast<int>(std::min<int64_t>(std::max(widest, line), INT32_MAX));
}

void SysFont::DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& colour,
                         const Rect& clip) {
  if (!converted) Convert();
  converted->DrawString(g, x, y, text, colour, clip);
}

struct SysFontSheet {
  std::unique_ptr<MemoryImage> image;
  // Where each character of the set lies in the sheet and how it is placed and advanced, in the
  // set's order: what each font's layer takes.
  std::vector<CharData> glyphs;
};

namespace {

// Everything a sheet is made from. The face file and pixel size fix the glyphs and advances; the
// metrics are the font's own; the graphics host is the one the image registers with.
struct SheetKey {
  GraphicsHost* graphics = nullptr;
  std::string faceFile;
  int pixels = 0;
  int32_t ascent = 0;
  int32_t height = 0;
  bool underline = false;

  auto operator<=>(const SheetKey&) const = default;
};

// The sheets in use, by what they are made from. Fonts may be made and drawn on more than one
// thread. No image is made or let go under the lock: an image registers with its host under the
// display lock, and a font may be drawn, and so converted, with that lock held. The table is
// never destroyed: fonts may outlive the end of the program's static objects.
std::mutex& SheetLock() {
  static std::mutex lock;
  return lock;
}

std::map<SheetKey, std::weak_ptr<SysFontSheet>>& Sheets() {
  static auto* sheets = new std::map<SheetKey, std::weak_ptr<SysFontSheet>>();
  return *sheets;
}

std::vector<char16_t> SheetCharacters() {
  std::vector<char16_t> characters;
  for (int c = kFirstLatin; c <= kLastLatin; ++c) characters.push_back(static_cast<char16_t>(c));
  for (int c = kFirstCyrillic; c <= kLastCyrillic; ++c) characters.push_back(static_cast<char16_t>(c));
  return characters;
}

}  // namespace

std::shared_ptr<SysFontSheet> SysFont::RenderSheet() {
  const int w = CharWidth(u'W');
  const int cellWidth = std::max(1, 2 * w);
  const int marginX = 2 * w / 4;
  const int marginY = height / 2;
  int bitmapWidth = kBitmapCells * cellWidth;
  int bitmapHeight = std::max(1, 2 * height);
  // A sheet this large (a font of well over a hundred points) is not made: the font measures
  // but draws nothing, rather than asking for gigabytes.
  if (int64_t{bitmapWidth} * bitmapHeight > kMaxSheetPixels) {
    bitmapWidth = 1;
    bitmapHeight = 1;
  }

  auto sheet = std::make_shared<SysFontSheet>();
  sheet->image = std::make_unique<MemoryImage>();
  MemoryImage& image = *sheet->image;
  image.CreateBlank(bitmapWidth, bitmapHeight);
  uint32_t* bits = image.GetBits();
  std::vector<uint8_t> coverage(static_cast<size_t>(bitmapWidth) * static_cast<size_t>(bitmapHeight), 0);

  const std::vector<char16_t> characters = SheetCharacters();
  if (impl->face != nullptr) {
    std::lock_guard lock(impl->faceLock);
    FT_Face face = impl->face;
    const int baseline = marginY + ascent;
    for (size_t k = 0; k < characters.size(); ++k) {
      const int penX = marginX + static_cast<int>(k) * cellWidth;
      if (FT_Load_Char(face, characters[k], FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap& glyph = slot->bitmap;
      // Anti-aliased coverage becomes the alpha; other bitmap kinds (none for these faces) are skipped.
      if (glyph.pixel_mode == FT_PIXEL_MODE_GRAY) {
        for (unsigned row = 0; row < glyph.rows; ++row) {
          const int py = baseline - slot->bitmap_top + static_cast<int>(row);
          if (py < 0 || py >= bitmapHeight) continue;
          for (unsigned col = 0; col < glyph.width; ++col) {
            const int px = penX + slot->bitmap_left + static_cast<int>(col);
            if (px < 0 || px >= bitmapWidth) continue;
            uint8_t& cell = coverage[static_cast<size_t>(py) * static_cast<size_t>(bitmapWidth) + static_cast<size_t>(px)];
            cell = std::max(cell, glyph.buffer[static_cast<ptrdiff_t>(row) * glyph.pitch + col]);
          }
        }
      }
      if (impl->underline) {
        const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
        const int thickness = std::max(1, static_cast<int>(FT_MulFix(face->underline_thickness,
                                                                     face->size->metrics.y_scale) >> 6));
        const int top = baseline - static_cast<int>(FT_MulFix(face->underline_position, face->size->metrics.y_scale) >> 6);
        for (int py = top; py < top + thickness; ++py) {
          if (py < 0 || py >= bitmapHeight) continue;
          for (int px = std::max(0, penX); px < std::min(bitmapWidth, penX + advance); ++px)
            coverage[static_cast<size_t>(py) * static_cast<size_t>(bitmapWidth) + static_cast<size_t>(px)] = 255;
        }
      }
    }
  }
  for (size_t i = 0; i < coverage.size(); ++i) bits[i] = static_cast<uint32_t>(coverage[i]) << 24 | 0x00FFFFFFu;
  image.MarkBitsChanged();

  sheet->glyphs.resize(characters.size());
  for (size_t k = 0; k < characters.size(); ++k) {
    CharData& data = sheet->glyphs[k];
    const int cellX = static_cast<int>(k) * cellWidth;
    // The cell is cut to its ink, and the offset moved by as much: the same pixels land in the
    // same places, but a glyph no longer blends a cell of mostly empty pixels.
    int left = cellWidth;
    int right = -1;
    int top = bitmapHeight;
    int bottom = -1;
    for (int y = 0; y < bitmapHeight; ++y) {
      const uint8_t* row = coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(bitmapWidth);
      for (int x = 0; x < cellWidth && cellX + x < bitmapWidth; ++x) {
        if (row[cellX + x] == 0) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (right < 0) left = top = 0;
    data.imageX = cellX + left;
    data.imageY = top;
    data.imageWidth = right < 0 ? 0 : right - left + 1;
    data.imageHeight = right < 0 ? 0 : bottom - top + 1;
    data.width = CharWidth(characters[k]);
    data.offsetX = left - marginX;
    data.offsetY = top - marginY;
  }
  return sheet;
}

void SysFont::Convert() {
  SheetKey key;
  key.graphics = GetGraphicsHost();
  if (impl->face != nullptr) key.faceFile = impl->faceFile;
  key.pixels = impl->pixels;
  key.ascent = ascent;
  key.height = height;
  key.underline = impl->underline;
  // A sheet whose image has left its host (the host was torn down) is not handed out again.
  auto usable = [&key](const std::shared_ptr<SysFontSheet>& candidate) {
    return candidate != nullptr && candidate->image->app == key.graphics;
  };

  std::shared_ptr<SysFontSheet> sheet;
  {
    std::lock_guard lock(SheetLock());
    auto found = Sheets().find(key);
    if (found != Sheets().end()) sheet = found->second.lock();
  }
  if (!usable(sheet)) {
    // Declared before the lock, these are let go after it.
    std::shared_ptr<SysFontSheet> stale = std::move(sheet);
    std::shared_ptr<SysFontSheet> rendered = RenderSheet();
    std::shared_ptr<SysFontSheet> current;
    std::lock_guard lock(SheetLock());
    std::weak_ptr<SysFontSheet>& slot = Sheets()[key];
    current = slot.lock();
    if (usable(current)) {
      sheet = current;
    } else {
      slot = rendered;
      std::erase_if(Sheets(), [](const auto& entry) { return entry.second.expired(); });
      sheet = rendered;
    }
  }

  convertedImage = std::shared_ptr<MemoryImage>(sheet, sheet->image.get());
  converted = std::make_unique<ImageFont>(convertedImage.get());
  converted->fontData->app = app;
  FontLayer& layer = converted->fontData->layers.front();
  layer.ascent = ascent;
  layer.explicitHeight = height;
  layer.Char(0);
  layer.Char(0x400);
  const std::vector<char16_t> characters = SheetCharacters();
  for (size_t k = 0; k < characters.size(); ++k) {
    layer.Char(characters[k]) = sheet->glyphs[k];
  }
  converted->PrepareLayout();
  converted->prepared = true;
}

}  // namespace Gleam
