#include "framework/graphics/MemoryImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/GraphicsHost.h"
#include "framework/graphics/NativeDisplay.h"
#include "framework/graphics/TextureGrid.h"

namespace Gleam {

namespace {

struct Channel {
  uint32_t mask;
  uint32_t bits;
  uint32_t shift;
};

// A channel never holds more than the byte it comes from; the clamps keep a malformed format
// from shifting out of range.
std::array<Channel, 3> ChannelsOf(const NativeDisplay& format) {
  auto channel = [](uint32_t mask, uint32_t bits, uint32_t shift) {
    return Channel{mask, std::min(bits, 8u), std::min(shift, 31u)};
  };
  return {channel(format.redMask, format.redBits, format.redShift),
          channel(format.greenMask, format.greenBits, format.greenShift),
          channel(format.blueMask, format.blueBits, format.blueShift)};
}

// The blitters blend the display form without a multiply for alpha, so the colour is stored
// premultiplied by (alpha + 1) / 256; alpha stays in the top byte.
[[gnu::always_inline]] inline uint32_t ToNative(uint32_t v, const std::array<Channel, 3>& c) {
  const uint32_t k = (v >> 24) + 1;
  const uint32_t red = (((v & 0xFF0000) * k >> 8 >> (24 - c[0].bits)) << c[0].shift) & c[0].mask;
  const uint32_t green = (((v & 0xFF00) * k >> 8 >> (16 - c[1].bits)) << c[1].shift) & c[1].mask;
  const uint32_t blue = (((v & 0xFF) * k >> 8 >> (8 - c[2].bits)) << c[2].shift) & c[2].mask;
  return red | green | blue | (v & 0xFF000000);
}

bool IsStandard888(const std::array<Channel, 3>& c) {
  return c[0].mask == 0xFF0000 && c[0].bits == 8 && c[0].shift == 16 && c[1].mask == 0xFF00 && c[1].bits == 8 &&
         c[1].shift == 8 && c[2].mask == 0xFF && c[2].bits == 8 && c[2].shift == 0;
}

// The vectors never cross a call that is not inlined; the warning about their passing convention
// does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
// ToNative for the layout above, lane by lane. Red and blue share one multiplication: their
// products (at most 255 * 256 each) cannot reach each other's bits.
template <typename U>
[[gnu::always_inline]] inline U PremultiplyStandard(U v) {
  const U k = (v >> 24) + 1;
  return (((v & 0xFF00FF) * k >> 8) & 0xFF00FF) | (((v & 0xFF00) * k >> 8) & 0xFF00) | (v & 0xFF000000);
}

// Eight pixels at a time in explicit vectors: the sanitizer build checks every indexed access of
// a plain loop, which keeps the compiler from vectorising it, and this conversion runs over every
// picture the first time it is drawn.
typedef uint32_t U32x8 __attribute__((vector_size(32)));
void PremultiplyStandardRow(const uint32_t* from, uint32_t* to, size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    U32x8 v;
    std::memcpy(&v, from + i, sizeof v);
    v = PremultiplyStandard(v);
    std::memcpy(to + i, &v, sizeof v);
  }
  for (; i < count; ++i) to[i] = PremultiplyStandard(from[i]);
}
#pragma GCC diagnostic pop

// Undoes the premultiplication as far as the cut channels allow.
uint32_t FromNative(uint32_t v, const std::array<Channel, 3>& c) {
  const uint64_t a = v >> 24;
  uint32_t result = static_cast<uint32_t>(a) << 24;
  for (int i = 0; i < 3; ++i) {
    const uint64_t m = c[i].mask;
    const uint64_t value = ((m & ((m & v) * 256 / (a + 1))) * 256) >> (c[i].shift + c[i].bits);
    result |= static_cast<uint32_t>(value & 0xFF) << (16 - 8 * i);
  }
  return result;
}

int AlphaClass(uint32_t v) {
  const uint32_t a = v >> 24;
  return a == 0 ? 0 : a == 255 ? 1 : 2;
}

// Within each row, a pixel's byte counts the pixels from it to the end of its run of equal
// class, itself included, capped at 255; runs never cross a row end.
template <typename ClassOf>
void BuildRuns(uint8_t* out, int width, int height, ClassOf classOf) {
  for (int y = 0; y < height; ++y) {
    const size_t rowStart = static_cast<size_t>(y) * static_cast<size_t>(width);
    int remaining = 0;
    int previous = -1;
    for (int x = width - 1; x >= 0; --x) {
      const size_t i = rowStart + static_cast<size_t>(x);
      const int cls = classOf(i);
      remaining = cls == previous ? remaining + 1 : 1;
      previous = cls;
      out[i] = static_cast<uint8_t>(std::min(remaining, 255));
    }
  }
}

template <typename T>
std::unique_ptr<T[]> CopyArray(const std::unique_ptr<T[]>& source, size_t count) {
  if (!source) {
    return nullptr;
  }
  auto copy = std::make_unique_for_overwrite<T[]>(count);
  std::copy_n(source.get(), count, copy.get());
  return copy;
}

}  // namespace

MemoryImage::MemoryImage() : MemoryImage(GetGraphicsHost()) {}

MemoryImage::MemoryImage(GraphicsHost* application) : app(application) {
  if (app != nullptr) {
    app->RegisterMemoryImage(this);
  }
}

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other),
      changeCount(other.changeCount),
      flags(other.flags),
      alphaFlagsForced(other.alphaFlagsForced),
      hasTransparency(other.hasTransparency),
      hasAlpha(other.hasAlpha),
      surfaceBlitFlag(other.surfaceBlitFlag),
      wantsBitsDropped(other.wantsBitsDropped),
      wantsPalette(other.wantsPalette),
      bitsChanged(other.bitsChanged),
      app(other.app) {
  // A source held only as a display copy or a texture makes its pixels for the copy and drops
  // them again: its picture is unchanged, so the source stays logically const.
  auto& source = const_cast<MemoryImage&>(other);
  const bool madePixels = !source.bits && !source.colourTable;
  if (madePixels) {
    source.GetBits();
  }
  const size_t count = PixelCount();
  if (source.bits) {
    bits = CopyPooledArray(source.bits, count + 1);
  }
  colourTable = CopyArray(source.colourTable, 256);
  colourIndices = CopyPooledArray(source.colourIndices, count);
  nativeData = CopyPooledArray(source.nativeData, source.colourTable ? 256 : count);
  if (source.nativeFormat) {
    nativeFormat = std::make_unique<NativeDisplay>(*source.nativeFormat);
  }
  alphaRuns = CopyPooledArray(source.alphaRuns, count);
  additiveRuns = CopyPooledArray(source.additiveRuns, count);
  if (madePixels) {
    source.bits.reset();
  }
  if (app != nullptr) {
    app->RegisterMemoryImage(this);
  }
}

MemoryImage::~MemoryImage() {
  if (app != nullptr) {
    app->UnregisterMemoryImage(this);
  }
  // An image outside any application still has to leave the device that holds its textures.
  if (textureData != nullptr) {
    ForgetImageTextures(this);
  }
}

size_t MemoryImage::PixelCount() const {
  return width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
}

void MemoryImage::AllocateBits() {
  const size_t count = PixelCount();
  bits = NewPooledArray<uint32_t>(count + 1);
  bits[count] = kSentinel;
}

const NativeDisplay* MemoryImage::DisplayFormat() const {
  return app != nullptr ? app->GetDisplayDevice() : nullptr;
}

void MemoryImage::LockBits(LockedRect& record, const Rect& rect, int /*mode*/) {
  uint32_t* pixels = GetBits();
  record.rect = rect;
  record.bits = pixels + static_cast<ptrdiff_t>(rect.y) * width + rect.x;
  record.pitch = width * 4;
}

void MemoryImage::UnlockBits(LockedRect& record) {
  // A write through the lock is a change like any other: the display copy, the run lengths and
  // the texture were made from the old pixels and must go.
  if (record.Writes()) {
    MarkBitsChanged();
    AnalyseBits();
  }
}

Color MemoryImage::GetPixel(int x, int y) {
  return Color(bits[static_cast<ptrdiff_t>(y) * width + x]);
}

void MemoryImage::ClearRect(const Rect& rect) {
  // Callers pass areas that reach past the edge (a widget partly off-screen): only what lies on
  // the image is cleared.
  const Rect clipped = rect.Intersection(Rect(0, 0, width, height));
  uint32_t* pixels = GetBits();
  for (int row = 0; row < clipped.height; ++row) {
    std::fill_n(pixels + static_cast<ptrdiff_t>(clipped.y + row) * width + clipped.x, clipped.width, 0u);
  }
  MarkBitsChanged();
}

uint32_t* MemoryImage::BuildNativeFormatBits(const NativeDisplay& format) {
  if (nativeData) {
    return nativeData.get();
  }
  AnalyseBits();
  const auto channels = ChannelsOf(format);
  if (colourTable) {
    nativeData = NewPooledArray<uint32_t>(256);
    for (size_t i = 0; i < 256; ++i) {
      nativeData[i] = ToNative(colourTable[i], channels);
    }
  } else {
    const uint32_t* pixels = GetBits();
    const size_t count = PixelCount();
    nativeData = NewPooledArray<uint32_t>(count);
    // Plain pointers and the channels as locals: through unique_ptr's operator[] and a called
    // ToNative the sanitizer build spent several calls on each pixel of every picture drawn.
    uint32_t* native = nativeData.get();
    const std::array<Channel, 3> c = channels;
    if (IsStandard888(c)) {
      // The usual display: the same conversion with constant shifts, eight pixels at a time.
      PremultiplyStandardRow(pixels, native, count);
    } else {
      for (size_t i = 0; i < count; ++i) {
        native[i] = ToNative(pixels[i], c);
      }
    }
  }
  nativeFormat = std::make_unique<NativeDisplay>(format);
  return nativeData.get();
}

uint8_t* MemoryImage::BuildAlphaRunLengths() {
  if (alphaRuns) {
    return alphaRuns.get();
  }
  AnalyseBits();
  auto runs = NewPooledArray<uint8_t>(PixelCount());
  if (colourTable) {
    BuildRuns(runs.get(), width, height, [&](size_t i) { return AlphaClass(colourTable[colourIndices[i]]); });
  } else {
    const uint32_t* values = nativeData ? nativeData.get() : GetBits();
    BuildRuns(runs.get(), width, height, [&](size_t i) { return AlphaClass(values[i]); });
  }
  alphaRuns = std::move(runs);
  return alphaRuns.get();
}

uint8_t* MemoryImage::BuildAdditiveRunLengths(const NativeDisplay& format) {
  if (additiveRuns) {
    return additiveRuns.get();
  }
  const uint32_t* native = BuildNativeFormatBits(format);
  auto runs = NewPooledArray<uint8_t>(PixelCount());
  // Black adds nothing, so the additive blitter skips those runs.
  if (colourTable) {
    BuildRuns(runs.get(), width, height, [&](size_t i) { return (native[colourIndices[i]] & 0xFFFFFF) == 0 ? 0 : 1; });
  } else {
    BuildRuns(runs.get(), width, height, [&](size_t i) { return (native[i] & 0xFFFFFF) == 0 ? 0 : 1; });
  }
  additiveRuns = std::move(runs);
  return additiveRuns.get();
}

void MemoryImage::DropBitsIfCopied() {
  wantsBitsDropped = true;
  if (app != nullptr && app->Is3DAccelerated()) {
    if (textureData == nullptr) {
      return;
    }
  } else {
    if (!bits && !colourIndices) {
      return;
    }
    if (!nativeData) {
      // Without a display there is no display form to hold the picture, so the pixels stay.
      const NativeDisplay* format = DisplayFormat();
      if (format == nullptr) {
        return;
      }
      BuildNativeFormatBits(*format);
    }
  }
  bits.reset();
  if (textureData != nullptr) {
    colourIndices.reset();
    colourTable.reset();
  }
}

void MemoryImage::FreeDerivedBuffers() {
  // The display copy may be the only holder of the picture.
  if (!bits && !colourIndices) {
    GetBits();
  }
  nativeData.reset();
  nativeFormat.reset();
  additiveRuns.reset();
  alphaRuns.reset();
}

void MemoryImage::FreeTextureData() {
  if (app != nullptr) {
    app->DropImageTexture(this);
  }
}

void MemoryImage::FreeDerivedAndTextureData() {
  FreeDerivedBuffers();
  FreeTextureData();
}

void MemoryImage::RestoreAfterModeChange() {
  if (wantsPalette) {
    ReduceToPalette();
  }
  if (wantsBitsDropped) {
    DropBitsIfCopied();
  }
}

void MemoryImage::MarkBitsChanged() {
  bitsChanged = true;
  ++changeCount;
  nativeData.reset();
  nativeFormat.reset();
  alphaRuns.reset();
  additiveRuns.reset();
}

void MemoryImage::AnalyseBits() {
  if (!bitsChanged || alphaFlagsForced) {
    return;
  }
  auto scan = [this](const uint32_t* values, size_t count) {
    hasTransparency = false;
    hasAlpha = false;
    for (size_t i = 0; i < count && !(hasTransparency && hasAlpha); ++i) {
      if (values[i] < 0x01000000) {
        hasTransparency = true;
      } else if (values[i] < 0xFF000000) {
        hasAlpha = true;
      }
    }
  };
  if (bits) {
    scan(bits.get(), PixelCount());
  } else if (colourTable) {
    scan(colourTable.get(), 256);
  } else {
    hasTransparency = true;
    hasAlpha = false;
  }
  bitsChanged = false;
}

void MemoryImage::FreeNativeData() {
  if (!bits && !colourIndices) {
    GetBits();
  }
  nativeData.reset();
  nativeFormat.reset();
  additiveRuns.reset();
}

void MemoryImage::ClearAll() {
  std::fill_n(GetBits(), PixelCount(), 0u);
  MarkBitsChanged();
}

void MemoryImage::SetBits(const uint32_t* pixels, int newWidth, int newHeight, bool analyse) {
  // Null has nothing to copy.
  if (pixels == bits.get() || pixels == nullptr) {
    return;
  }
  colourIndices.reset();
  colourTable.reset();
  if (newWidth != width || newHeight != height || !bits) {
    width = newWidth;
    height = newHeight;
    AllocateBits();
  }
  const size_t count = PixelCount();
  // memcpy where the two cannot overlap: the sanitizers' memmove copies byte by byte.
  const auto* from = reinterpret_cast<const char*>(pixels);
  const auto* to = reinterpret_cast<const char*>(bits.get());
  const size_t bytes = count * sizeof(uint32_t);
  if (std::less<const char*>()(from + bytes, to + 1) || std::less<const char*>()(to + bytes, from + 1)) {
    std::memcpy(bits.get(), pixels, bytes);
  } else {
    std::memmove(bits.get(), pixels, bytes);
  }
  bits[count] = kSentinel;
  MarkBitsChanged();
  if (analyse) {
    AnalyseBits();
  }
}

void MemoryImage::TakeBits(PixelArray pixels, int newWidth, int newHeight, bool analyse) {
  if (!pixels) return;
  colourIndices.reset();
  colourTable.reset();
  width = newWidth;
  height = newHeight;
  bits = std::move(pixels);
  bits[PixelCount()] = kSentinel;
  MarkBitsChanged();
  if (analyse) {
    AnalyseBits();
  }
}

void MemoryImage::CreateBlank(int newWidth, int newHeight) {
  bits.reset();
  // A palette of the old picture would come back through GetBits, and its indices would not
  // even fit the new size: the blank picture must be all zero.
  colourIndices.reset();
  colourTable.reset();
  width = newWidth;
  height = newHeight;
  hasTransparency = true;
  hasAlpha = true;
  MarkBitsChanged();
}

uint32_t* MemoryImage::GetBits() {
  if (bits) {
    return bits.get();
  }
  AllocateBits();
  const size_t count = PixelCount();
  uint32_t* pixels = bits.get();
  if (colourTable) {
    for (size_t i = 0; i < count; ++i) {
      pixels[i] = colourTable[colourIndices[i]];
    }
    colourIndices.reset();
    colourTable.reset();
    nativeData.reset();
    nativeFormat.reset();
  } else if (nativeData && nativeFormat) {
    const auto channels = ChannelsOf(*nativeFormat);
    for (size_t i = 0; i < count; ++i) {
      pixels[i] = FromNative(nativeData[i], channels);
    }
  } else if (textureData == nullptr || !textureData->ReadBack(this)) {
    // Textures made from an older changeCount no longer hold this picture.
    std::fill_n(pixels, count, 0u);
  }
  return pixels;
}

void MemoryImage::ForceAlphaFlags(bool transparency, bool alpha) {
  alphaFlagsForced = true;
  hasTransparency = transparency;
  hasAlpha = alpha;
}

void MemoryImage::SetLockedFlag(bool value) { surfaceBlitFlag = value; }

bool MemoryImage::ReduceToPalette() {
  AnalyseBits();
  if (colourTable) {
    return true;
  }
  const uint32_t* pixels = GetBits();
  if (pixels == nullptr || PixelCount() == 0) {
    return false;
  }
  auto indices = NewPooledArray<uint8_t>(PixelCount());
  auto table = std::make_unique_for_overwrite<uint32_t[]>(256);
  if (!BuildExactPalette(pixels, width, height, indices.get(), table.get())) {
    wantsPalette = false;
    return false;
  }
  colourIndices = std::move(indices);
  colourTable = std::move(table);
  bits.reset();
  nativeData.reset();
  nativeFormat.reset();
  wantsPalette = true;
  return true;
}

bool BuildExactPalette(const uint32_t* pixels, int width, int height, uint8_t* indices, uint32_t* table) {
  const size_t count = width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
  if (count == 0) {
    std::fill_n(table, 256, 0u);
    return true;
  }
  // The known colours sorted by value for the binary search, each with its palette index.
  struct Known {
    uint32_t colour;
    uint8_t index;
  };
  std::array<Known, 256> known;
  int knownCount = 1;
  known[0] = {pixels[0], 0};
  table[0] = pixels[0];
  indices[0] = 0;
  for (size_t i = 1; i < count; ++i) {
    const uint32_t colour = pixels[i];
    // Neighbours mostly share a colour.
    if (colour == pixels[i - 1]) {
      indices[i] = indices[i - 1];
      continue;
    }
    Known* end = known.data() + knownCount;
    Known* place = std::lower_bound(known.data(), end, colour,
                                    [](const Known& k, uint32_t c) { return k.colour < c; });
    if (place != end && place->colour == colour) {
      indices[i] = place->index;
      continue;
    }
    if (knownCount == 256) {
      return false;
    }
    std::move_backward(place, end, end + 1);
    const auto index = static_cast<uint8_t>(knownCount);
    *place = {colour, index};
    table[knownCount] = colour;
    indices[i] = index;
    ++knownCount;
  }
  std::fill(table + knownCount, table + 256, table[0]);
  return true;
}

}  // namespace Gleam
