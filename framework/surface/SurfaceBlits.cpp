/*
 * Draws a rectangle of a memory image onto a 16- or 32-bit surface by a normal, additive or
 * multiply rule, straight or mirrored left to right. A blit resolves the source, locks the target,
 * asks the source for packed words and, for the run-based rules, for run lengths, then hands them
 * to a loop templated on the pixel type. The one exception is an opaque surface-to-surface copy,
 * which needs no lock here. The loops do not clip, so both rectangles are checked first. A blit
 * that fails those checks after a successful lock still returns true, having drawn nothing.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/surface/SurfacePixels.h"
#include "framework/surface/SurfaceRuns.h"
#include "framework/surface/SurfaceSoftware.h"

namespace Gleam {

namespace {

using surface::Fold;
using surface::Spread;

// Where the source's words come from: one per pixel, or a palette's 256 native words looked up
// through the pixel's index byte.
struct SourceWords {
  // One word per source pixel, or the palette when indices is set. The memory stays the source
  // image's.
  const uint32_t* words = nullptr;
  // Null for a source without a palette; the loops test it before they treat words as a row of
  // pixels.
  const uint8_t* indices = nullptr;
  // Pixels from one source row to the next: the width of the whole image, not of the rectangle
  // drawn.
  int stride = 0;

  // Inlined into every pixel loop: called, it cost the sanitizer build a tenth of its frames.
  [[gnu::always_inline]] uint32_t At(size_t i) const { return indices != nullptr ? words[indices[i]] : words[i]; }
};

// The blend kernels of the run-length path. The spread kernels weigh a 5-6-5 or 5-5-5 pixel with
// one multiplication, the pair kernel a 32-bit pixel with two; the mask kernel takes each
// channel by its own mask.
enum class Kernel { Spread, Masks, Pair };

// Pixel has to match the depth of the locked surface, which callers settle through Wide(). No
// bounds are checked here.
template <typename Pixel>
Pixel* DestRow(const surface::LockedSurface& s, int x, int y) {
  // Decided at compile time, because the two rows have different pointer types and only one of
  // them converts to Pixel*.
  if constexpr (sizeof(Pixel) == 2)
    return s.Row16(y) + x;
  else
    return s.Row32(y) + x;
}

// Path C: every visible pixel becomes its native word.
template <typename Pixel>
void Copy(const surface::LockedSurface& s, int x, int y, const SourceWords& src, size_t first, int w, int h,
          bool skipTransparent) {
  for (int r = 0; r < h; ++r) {
    Pixel* out = DestRow<Pixel>(s, x, y + r);
    // With first at 205 and a stride of 100, row 2 starts at word 405, however narrow the
    // rectangle is.
    const size_t start = first + static_cast<size_t>(r) * static_cast<size_t>(src.stride);
    // A 32-bit pixel has the size of a source word, so a row without palette or transparency can
    // be copied as one block. 16-bit rows always need the loop below to narrow each word.
    if constexpr (sizeof(Pixel) == 4) {
      if (src.indices != nullptr)
        surface::PaletteCopyRun(out, src.indices + start, src.words, w, skipTransparent);
      else if (skipTransparent)
        surface::KeyedCopyRun(out, src.words + start, w);
      else
        std::memcpy(out, src.words + start, static_cast<size_t>(w) * 4);
      continue;
    }
    for (int i = 0; i < w; ++i) {
      const uint32_t v = src.At(start + static_cast<size_t>(i));
      // The top byte of a word is its alpha. Only 0 is left out; any other value is written in
      // full, since this path mixes nothing.
      if (skipTransparent && (v >> 24) == 0) continue;
      // Narrowing to 16 bits also drops the alpha byte.
      out[i] = static_cast<Pixel>(v);
    }
  }
}

// Path A: runs of equal alpha class, each handled by one rule. Mirrored, the destination is
// walked from the rectangle's right edge to the left.
template <typename Pixel, bool Mirror = false>
void RunBlend(const surface::LockedSurface& s, int x, int y, const SourceWords& src, const uint8_t* runs,
              size_t first, int w, int h, const Color& colour) {
  const uint32_t R = s.red;
  const uint32_t G = s.green;
  const uint32_t B = s.blue;
  const bool wide = sizeof(Pixel) == 4;
  const bool white = colour == Color::White;
  const auto alpha = static_cast<uint32_t>(colour.alpha);
  // Tint and colour alpha become one factor per channel: red 255 at alpha 128 gives 128. The
  // factor weighs the source only; the destination's share comes from the alphas, further down.
  const auto kr = static_cast<uint32_t>(colour.red * colour.alpha / 255);
  const auto kg = static_cast<uint32_t>(colour.green * colour.alpha / 255);
  const auto kb = static_cast<uint32_t>(colour.blue * colour.alpha / 255);
  // Equal factors let one multiplication serve several channels at once, which the Spread and Pair
  // kernels depend on. A coloured tint needs a multiplication per channel, hence Masks.
  const bool grey = kr == kg && kg == kb;
  const uint32_t k = kr;
  // Any other green mask also gets the 5-5-5 value here, but the kernel is then never Spread and
  // the value goes unread.
  const uint32_t spreadMask = G == 0x7E0 ? surface::kSpread565 : surface::kSpread555;
  Kernel kernel;
  if (wide)
    kernel = white || grey ? Kernel::Pair : Kernel::Masks;
  else
    kernel = (white || grey) && (G == 0x7E0 || G == 0x3E0) ? Kernel::Spread : Kernel::Masks;
  // Spread fields have little spare room above them, so the factor is cut to thirty-seconds: 128
  // becomes 16.
  const uint32_t k5 = k >> 3;

  for (int r = 0; r < h; ++r) {
    Pixel* out = DestRow<Pixel>(s, x, y + r);
    const size_t start = first + static_cast<size_t>(r) * static_cast<size_t>(src.stride);
    int i = 0;
    while (i < w) {
      const size_t at = start + static_cast<size_t>(i);
      // An entry counts the pixels left in the run from its own position, so a rectangle may begin
      // inside a run. With 10 left in the run and 4 columns to go, n is 4. An entry reached here
      // must be at least 1, or the loop would not advance.
      const int n = std::min<int>(runs[at], w - i);
      // The first pixel decides for the whole run whether it is transparent, opaque or in between.
      // In-between runs still read the alpha of each pixel.
      const uint32_t a0 = src.At(at) >> 24;
      // Mirrored, source column 0 of a rectangle 4 wide lands on column 3, and D walks down from
      // there.
      Pixel* const runStart = Mirror ? out + (w - 1 - i) : out + i;
      auto D = [runStart](int j) -> Pixel& { return Mirror ? runStart[-j] : runStart[j]; };
      // Advanced before the branches, because several of them leave through continue.
      i += n;
      if (a0 == 0) continue;
      if (white) {
        if (a0 == 255) {
          // A block copy needs words in pixel order, of pixel size and in walking order; palette,
          // 16-bit and mirrored runs fail one of these.
          if (!Mirror && wide && src.indices == nullptr)
            std::memcpy(runStart, src.words + at, static_cast<size_t>(n) * sizeof(Pixel));
          else
            for (int j = 0; j < n; ++j) D(j) = static_cast<Pixel>(src.At(at + static_cast<size_t>(j)));
          continue;
        }
        // Compile-time, as the helper is handed 32-bit pixels and walks forward only.
        if constexpr (sizeof(Pixel) == 4 && !Mirror) {
          if (src.indices == nullptr) {
            surface::BlendPairRun(runStart, src.words + at, n);
            continue;
          }
        }
        for (int j = 0; j < n; ++j) {
          const uint32_t sw = src.At(at + static_cast<size_t>(j));
          // An alpha of 128 keeps 128 of 256, so a destination channel of 200 drops to 100. The
          // source word is added unscaled, which means its channels must already be weighed by
          // their own alpha, or the sum would spill into the next channel.
          const uint32_t keep = 256 - (sw >> 24);
          const uint32_t dv = D(j);
          uint32_t v;
          if (kernel == Kernel::Spread)
            v = static_cast<uint32_t>(Fold(((Spread(dv, spreadMask) * (keep >> 3)) >> 5) & spreadMask)) + sw;
          else if (kernel == Kernel::Pair)
            v = (((dv & 0xFF00FF) * keep >> 8) & 0xFF00FF) + (((dv & 0xFF00) * keep >> 8) & 0xFF00) + sw;
          else
            v = (((dv & R) * keep >> 8) & R) + (((dv & G) * keep >> 8) & G) + (((dv & B) * keep >> 8) & B) + sw;
          D(j) = static_cast<Pixel>(v);
        }
        continue;
      }
      // An opaque run under an opaque tint hides what was there, so the destination is not read: a
      // channel of 200 with a factor of 128 is simply written as 100.
      if (a0 == 255 && alpha == 255) {
        for (int j = 0; j < n; ++j) {
          const uint32_t sw = src.At(at + static_cast<size_t>(j));
          uint32_t v;
          if (kernel == Kernel::Spread)
            v = Fold(((Spread(sw, spreadMask) * k5) >> 5) & spreadMask);
          else if (kernel == Kernel::Pair)
            v = (((sw & 0xFF00FF) * k >> 8) & 0xFF00FF) + (((sw & 0xFF00) * k >> 8) & 0xFF00);
          else
            v = (((sw & R) * kr >> 8) & R) + (((sw & G) * kg >> 8) & G) + (((sw & B) * kb >> 8) & B);
          D(j) = static_cast<Pixel>(v);
        }
        continue;
      }
      for (int j = 0; j < n; ++j) {
        const uint32_t sw = src.At(at + static_cast<size_t>(j));
        // The two alphas multiply: 128 and 128 give 64, so the destination keeps 192 of 256. The
        // source is scaled by the tint factor alone, as its words already carry the pixel's alpha.
        const uint32_t a2 = (sw >> 24) * alpha / 255;
        const uint32_t keep = 256 - a2;
        const uint32_t dv = D(j);
        uint32_t v;
        if (kernel == Kernel::Spread) {
          // Both products are summed before the shift, so their fractions add up instead of being
          // cut off separately.
          v = Fold(((Spread(dv, spreadMask) * (keep >> 3) + Spread(sw, spreadMask) * k5) >> 5) & spreadMask);
        } else if (kernel == Kernel::Pair) {
          v = ((((dv & 0xFF00FF) * keep + (sw & 0xFF00FF) * k) >> 8) & 0xFF00FF) +
              ((((dv & 0xFF00) * keep + (sw & 0xFF00) * k) >> 8) & 0xFF00);
        } else {
          v = ((((dv & R) * keep + (sw & R) * kr) >> 8) & R) + ((((dv & G) * keep + (sw & G) * kg) >> 8) & G) +
              ((((dv & B) * keep + (sw & B) * kb) >> 8) & B);
        }
        D(j) = static_cast<Pixel>(v);
      }
    }
  }
}

// Path D: every pixel blended straight from its ARGB value, whatever its alpha.
template <typename Pixel>
void DirectBlend(const surface::LockedSurface& s, int x, int y, const SourceWords& src, size_t first, int w, int h,
                 bool rgbOrdered) {
  const uint32_t R = s.red;
  const uint32_t G = s.green;
  const uint32_t B = s.blue;
  const bool wide = sizeof(Pixel) == 4;
  for (int r = 0; r < h; ++r) {
    Pixel* out = DestRow<Pixel>(s, x, y + r);
    const size_t start = first + static_cast<size_t>(r) * static_cast<size_t>(src.stride);
    for (int i = 0; i < w; ++i) {
      const uint32_t sw = src.At(start + static_cast<size_t>(i));
      const uint32_t dv = out[i];
      const uint32_t a = sw >> 24;
      uint32_t v;
      // The short forms need ordered channels, and at 16 bits a known green mask as well; other
      // layouts go through the masks in the last branch.
      if (!wide && rgbOrdered && G == 0x7E0) {
        const uint32_t a5 = sw >> 27;
        // Builds the spread form straight from the 8-bit channels: the top six bits of green at
        // bit 21, the top five of red at bit 11 and of blue at bit 0.
        const uint32_t S = ((sw & 0xFC00) << 11) + ((sw >> 8) & 0xF800) + ((sw >> 3) & 0x1F);
        const uint32_t D = Spread(dv, surface::kSpread565);
        // S - D may go below zero and wrap; adding D back cancels the borrow, and the mask removes
        // the fraction bits. Alpha 255 gives a weight of 31, so blue 31 over 0 comes to 961 >> 5 =
        // 30.
        v = Fold(((((S - D) * a5) >> 5) + D) & surface::kSpread565);
      } else if (!wide && rgbOrdered && G == 0x3E0) {
        const uint32_t a5 = sw >> 27;
        // As above, but green has only five bits and red starts at bit 10.
        const uint32_t S = ((sw & 0xF800) << 10) + ((sw >> 9) & 0x7C00) + ((sw >> 3) & 0x1F);
        const uint32_t D = Spread(dv, surface::kSpread555);
        v = Fold(((((S - D) * a5) >> 5) + D) & surface::kSpread555);
      } else if (wide && rgbOrdered) {
        // Red and blue share one multiplication, with the same wrap-around. Going from 200 to 0 at
        // alpha 128 adds -100 and gives 100.
        const uint32_t rb = (((((sw & 0xFF00FF) - (dv & 0xFF00FF)) * a) >> 8) + (dv & 0xFF00FF)) & 0xFF00FF;
        const uint32_t g = (((((sw & 0xFF00) - (dv & 0xFF00)) * a) >> 8) + (dv & 0xFF00)) & 0xFF00;
        v = rb | g;
      } else {
        // An alpha of 0 keeps all 256 parts, so transparent pixels need no test of their own.
        const uint32_t keep = 256 - a;
        const uint32_t c[3] = {(sw >> 16) & 0xFF, (sw >> 8) & 0xFF, sw & 0xFF};
        const uint32_t m[3] = {R, G, B};
        v = 0;
        for (int ch = 0; ch < 3; ++ch) {
          // The order keeps the product within 32 bits: 255 * 255 * 0xF800 still fits, but with a
          // mask like 0xFF0000 it would not, so the wide case shifts before it multiplies.
          const uint32_t term = wide ? ((c[ch] * a) >> 8) * m[ch] : (c[ch] * a * m[ch]) >> 8;
          v += ((term + (dv & m[ch]) * keep + (m[ch] >> 1)) >> 8) & m[ch];
        }
      }
      out[i] = static_cast<Pixel>(v);
    }
  }
}

// Additive and multiply rules over runs of black and coloured source words; black runs add and
// scale nothing and are skipped. Channels come from the locked masks, widths, shifts and
// saturation tables from the display.
struct ChannelRules {
  // Index 0 is red, 1 green and 2 blue, here and in the arrays below.
  uint32_t mask[3];
  uint32_t shift[3];
  uint32_t width[3];
  // Borrowed from the display and never empty: CombineBlit turns away a display without tables,
  // and the size() - 1 in CombineRuns relies on that.
  const std::vector<uint32_t>* table[3];
  // The source's share in 256ths, read by the additive rule only.
  uint32_t factor[3];
  // Scaling by 255 in 256 would turn a field of 31 into 30, so white adds the source field
  // unscaled.
  bool white;
  // White on 8-bit channels at their usual places: the additive rule is a saturating add of
  // bytes.
  bool bytes;
  // White on a 5-6-5 or 5-5-5 surface: the spread mask under which all three fields add at once;
  // 0 otherwise.
  uint32_t spread;
};

// Walks runs as RunBlend does, but they are classed by black rather than by alpha. Mirror and
// Multiply are template arguments, so their tests cost nothing per pixel.
template <typename Pixel, bool Mirror, bool Multiply>
void CombineRuns(const surface::LockedSurface& s, int x, int y, const SourceWords& src, const uint8_t* runs,
                 size_t first, int w, int h, const ChannelRules& c) {
  // The general rule for one pixel, and the one the faster branches below must agree with. Bits
  // outside the masks come out as 0.
  auto combine = [&c](uint32_t d, uint32_t sw) {
    uint32_t out = 0;
    for (int ch = 0; ch < 3; ++ch) {
      const uint32_t m = c.mask[ch];
      const uint32_t sh = c.shift[ch];
      const uint32_t dc = (d & m) >> sh;
      const uint32_t sc = (sw & m) >> sh;
      if (Multiply) {
        // Fields of 20 and 16 at width 5 give 320 >> 5 = 10. The product stays inside the field,
        // so nothing has to saturate; a source of 31 turns 31 into 30.
        out |= ((dc * sc) >> c.width[ch]) << sh;
        continue;
      }
      // The sum itself is the index: 20 and 15 look up entry 35, beyond the field maximum of 31,
      // where the table holds the saturated value.
      const std::vector<uint32_t>& table = *c.table[ch];
      // The sum of two fields stays within the table's 2 x max + 1 entries; a layout whose masks
      // disagree with the display's widths is held at its last entry instead of read past it.
      const size_t index = c.white ? ((d & m) + (sw & m)) >> sh : dc + ((sc * c.factor[ch]) >> 8);
      out |= table[std::min(index, table.size() - 1)] << sh;
    }
    return out;
  };
  for (int r = 0; r < h; ++r) {
    Pixel* out = DestRow<Pixel>(s, x, y + r);
    const size_t start = first + static_cast<size_t>(r) * static_cast<size_t>(src.stride);
    int i = 0;
    while (i < w) {
      const size_t at = start + static_cast<size_t>(i);
      const int n = std::min<int>(runs[at], w - i);
      Pixel* const runStart = Mirror ? out + (w - 1 - i) : out + i;
      // The alpha byte is masked off, so a black pixel counts as black whatever its alpha, and the
      // first pixel answers for the run.
      const bool black = (src.At(at) & 0xFFFFFF) == 0;
      i += n;
      if (black) continue;
      if constexpr (sizeof(Pixel) == 4 && !Mirror && !Multiply) {
        // Palette words are not in pixel order, so those sources stay with the per-pixel loop.
        if (c.bytes && src.indices == nullptr) {
          surface::AddBytesRun(runStart, src.words + at, n);
          continue;
        }
      }
      if constexpr (sizeof(Pixel) == 2 && !Multiply) {
        if (c.spread != 0) {
          // In spread form every field has room above it for the carry of a sum; a field that
          // carried is set to its maximum, as the saturation table would.
          const uint32_t M = c.spread;
          // The bit directly above each field: 5, 16 and 27 for 5-6-5, and 5, 15 and 26 for 5-5-5.
          const uint32_t carryMask = M == surface::kSpread565 ? 0x08010020u : 0x04008020u;
          for (int j = 0; j < n; ++j) {
            Pixel& d = Mirror ? runStart[-j] : runStart[j];
            const uint32_t sum = Spread(d, M) + Spread(src.At(at + static_cast<size_t>(j)), M);
            const uint32_t carries = sum & carryMask;
            // Blue 20 + 15 = 35 sets bit 5 and leaves 3 in the field. The carry moved down to the
            // field's lowest bit and multiplied by 31 fills it, and the OR below gives 31. Green
            // in 5-6-5 has six bits, hence its own shift and 63.
            const uint32_t full = M == surface::kSpread565
                                      ? ((carries & 0x10020u) >> 5) * 31 | ((carries & 0x8000000u) >> 6) * 63
                                      : (carries >> 5) * 31;
            d = Fold((sum & M) | full);
          }
          continue;
        }
      }
      for (int j = 0; j < n; ++j) {
        Pixel& d = Mirror ? runStart[-j] : runStart[j];
        d = static_cast<Pixel>(combine(d, src.At(at + static_cast<size_t>(j))));
      }
    }
  }
}

// What every surface blit starts with: the atlas parent followed, the source marked drawn, and
// the source as a memory image whose rectangle lies inside it (null otherwise).
MemoryImage* ResolveSource(Image* sourceImage, const Rect& sourceRect, Rect& from) {
  if (sourceImage == nullptr) return nullptr;
  from = sourceRect;
  Image* image = sourceImage;
  if (image->atlasParent != nullptr) {
    // The caller's rectangle is relative to the part: (4, 4) in a part placed at (64, 32) becomes
    // (68, 36) in the atlas.
    from.x += image->atlasRect.x;
    from.y += image->atlasRect.y;
    image->drawn = true;
    image = image->atlasParent;
  }
  // Marked before the checks below, so an image counts as drawn even if the blit is then refused.
  image->drawn = true;
  auto* source = dynamic_cast<MemoryImage*>(image);
  if (source == nullptr) return nullptr;
  // The loops do not clip: a rectangle outside the source is refused as a whole.
  if (from.x < 0 || from.y < 0 || from.width < 0 || from.height < 0 || from.x > source->width - from.width ||
      from.y > source->height - from.height)
    return nullptr;
  return source;
}

// Shared body of the four additive and multiply blits. It picks the fastest rule the layout
// allows, then the loop for the pixel size.
bool CombineBlit(DDImage& target, Image* sourceImage, int x, int y, const Rect& sourceRect, const Color& colour,
                 bool multiply, bool mirror) {
  Rect from;
  MemoryImage* source = ResolveSource(sourceImage, sourceRect, from);
  if (target.hardwareOnly || source == nullptr || target.ddInterface == nullptr) return false;
  const DDInterface& display = *target.ddInterface;
  // The multiply rule does not read the tables, but it is refused without them too.
  if (display.redAddTable.empty() || display.greenAddTable.empty() || display.blueAddTable.empty()) return false;
  surface::LockedSurface s(target);
  if (!s.Drawable()) return false;
  // Reported as handled although nothing is drawn: a destination that does not fit is dropped
  // whole, not clipped.
  if (!s.Contains(x, y, from.width, from.height)) return true;
  SourceWords words;
  words.stride = source->width;
  words.words = source->BuildNativeFormatBits(display);
  source->AnalyseBits();
  const uint8_t* runs = source->BuildAdditiveRunLengths(display);
  if (words.words == nullptr || runs == nullptr) return true;
  // With a palette the words are its entries, and each pixel has to go through its index byte.
  if (source->colourTable && source->colourIndices) words.indices = source->colourIndices.get();

  // Filled in field order. Shifts and widths are held at 31, because shifting a 32-bit value by 32
  // or more is undefined. The two fast forms start switched off and are enabled below.
  ChannelRules c{{s.red, s.green, s.blue},
                 {std::min(display.redShift, 31u), std::min(display.greenShift, 31u), std::min(display.blueShift, 31u)},
                 {std::min(display.redBits, 31u), std::min(display.greenBits, 31u), std::min(display.blueBits, 31u)},
                 {&display.redAddTable, &display.greenAddTable, &display.blueAddTable},
                 {static_cast<uint32_t>(colour.red * colour.alpha / 255),
                  static_cast<uint32_t>(colour.green * colour.alpha / 255),
                  static_cast<uint32_t>(colour.blue * colour.alpha / 255)},
                 colour == Color::White,
                 false,
                 0};
  const bool widths565 = c.width[0] == 5 && c.width[1] == 6 && c.width[2] == 5;
  const bool widths555 = c.width[0] == 5 && c.width[1] == 5 && c.width[2] == 5;
  // The fast form relies on fixed field positions, so the surface's masks and the display's shifts
  // and widths must all agree; otherwise spread stays 0 and the tables are used.
  if (c.white && !s.Wide() && c.shift[2] == 0 && c.mask[2] == 0x1F) {
    if (c.mask[0] == 0xF800 && c.mask[1] == 0x7E0 && c.shift[0] == 11 && c.shift[1] == 5 && widths565)
      c.spread = surface::kSpread565;
    else if (c.mask[0] == 0x7C00 && c.mask[1] == 0x3E0 && c.shift[0] == 10 && c.shift[1] == 5 && widths555)
      c.spread = surface::kSpread555;
  }
  // The byte-wise add has the same need for masks, shifts and widths to agree, with eight bits per
  // channel.
  c.bytes = c.white && s.Wide() && c.mask[0] == 0xFF0000 && c.mask[1] == 0xFF00 && c.mask[2] == 0xFF &&
            c.shift[0] == 16 && c.shift[1] == 8 && c.shift[2] == 0 && c.width[0] == 8 && c.width[1] == 8 &&
            c.width[2] == 8;
  // Index of the rectangle's top left pixel: (5, 2) in an image 100 wide is 205. Widened before
  // the product, so a large image cannot overflow an int.
  const size_t first = static_cast<size_t>(from.y) * static_cast<size_t>(source->width) + static_cast<size_t>(from.x);
  const int w = from.width;
  const int h = from.height;
  if (s.Wide()) {
    if (multiply)
      mirror ? CombineRuns<uint32_t, true, true>(s, x, y, words, runs, first, w, h, c)
             : CombineRuns<uint32_t, false, true>(s, x, y, words, runs, first, w, h, c);
    else
      mirror ? CombineRuns<uint32_t, true, false>(s, x, y, words, runs, first, w, h, c)
             : CombineRuns<uint32_t, false, false>(s, x, y, words, runs, first, w, h, c);
  } else {
    if (multiply)
      mirror ? CombineRuns<uint16_t, true, true>(s, x, y, words, runs, first, w, h, c)
             : CombineRuns<uint16_t, false, true>(s, x, y, words, runs, first, w, h, c);
    else
      mirror ? CombineRuns<uint16_t, true, false>(s, x, y, words, runs, first, w, h, c)
             : CombineRuns<uint16_t, false, false>(s, x, y, words, runs, first, w, h, c);
  }
  return true;
}

}  // namespace

bool SurfaceBlitAdditive(DDImage& target, Image* source, int x, int y, const Rect& sourceRect, const Color& colour) {
  return CombineBlit(target, source, x, y, sourceRect, colour, false, false);
}

// The colour has no effect here: the multiply rule reads neither the factors nor the white flag.
bool SurfaceBlitMultiply(DDImage& target, Image* source, int x, int y, const Rect& sourceRect, const Color& colour) {
  return CombineBlit(target, source, x, y, sourceRect, colour, true, false);
}

bool SurfaceBlitMirroredAdditive(DDImage& target, Image* source, int x, int y, const Rect& sourceRect,
                                 const Color& colour) {
  return CombineBlit(target, source, x, y, sourceRect, colour, false, true);
}

bool SurfaceBlitMirroredMultiply(DDImage& target, Image* source, int x, int y, const Rect& sourceRect,
                                 const Color& colour) {
  return CombineBlit(target, source, x, y, sourceRect, colour, true, true);
}

// Mirrored, the normal blit always takes the run-length path: no block transfer, copy or
// direct blend.
bool SurfaceBlitMirroredNormal(DDImage& target, Image* sourceImage, int x, int y, const Rect& sourceRect,
                               const Color& colour) {
  Rect from;
  MemoryImage* source = ResolveSource(sourceImage, sourceRect, from);
  if (source == nullptr || target.ddInterface == nullptr) return false;
  // Runs before the hardwareOnly test, so the source is analysed even if the target is then
  // refused.
  source->AnalyseBits();
  if (target.hardwareOnly) return false;
  surface::LockedSurface s(target);
  if (!s.Drawable()) return false;
  if (!s.Contains(x, y, from.width, from.height)) return true;
  SourceWords words;
  words.stride = source->width;
  words.words = source->BuildNativeFormatBits(*target.ddInterface);
  const uint8_t* runs = source->BuildAlphaRunLengths();
  if (words.words == nullptr || runs == nullptr) return true;
  if (source->colourTable && source->colourIndices) words.indices = source->colourIndices.get();
  const size_t first = static_cast<size_t>(from.y) * static_cast<size_t>(source->width) + static_cast<size_t>(from.x);
  if (s.Wide())
    RunBlend<uint32_t, true>(s, x, y, words, runs, first, from.width, from.height, colour);
  else
    RunBlend<uint16_t, true>(s, x, y, words, runs, first, from.width, from.height, colour);
  return true;
}

// Chooses one of four ways by source and colour: direct ARGB blend, surface transfer, plain copy,
// or run-length blend for alpha or a tint.
bool SurfaceBlitNormal(DDImage& target, Image* sourceImage, int x, int y, const Rect& sourceRect,
                       const Color& colour) {
  Rect from;
  MemoryImage* source = ResolveSource(sourceImage, sourceRect, from);
  if (source == nullptr || target.ddInterface == nullptr) return false;
  auto* sourceSurface = dynamic_cast<DDImage*>(source);
  const bool sourceHasSurface = sourceSurface != nullptr && sourceSurface->surface != nullptr;
  // Comes before hasAlpha, hasTransparency and surfaceBlitFlag are read below.
  source->AnalyseBits();
  const bool white = colour == Color::White;

  enum class Path { A, C, D };
  Path path;
  if (source->surfaceBlitFlag && !sourceHasSurface && !target.hardwareOnly && white) {
    path = Path::D;
  } else if (!source->hasAlpha && white) {
    // A source in video memory is transferred only to a target that wants video memory as well;
    // otherwise the pixels are copied in software. This is the one way to draw on a hardwareOnly
    // target.
    if (sourceHasSurface && (target.wantVideoMemory || !sourceSurface->wantVideoMemory)) {
      // Unlike the software paths, a destination that does not fit returns false here. Subtracting
      // from the target's size avoids overflow in x + width.
      if (x < 0 || y < 0 || x > target.width - from.width || y > target.height - from.height) return false;
      return target.BlitFromSurface(*sourceSurface, x, y, from);
    }
    if (target.hardwareOnly) return false;
    path = Path::C;
  } else {
    if (target.hardwareOnly) return false;
    path = Path::A;
  }

  surface::LockedSurface s(target);
  if (!s.Drawable()) return false;
  if (!s.Contains(x, y, from.width, from.height)) return true;
  const size_t first = static_cast<size_t>(from.y) * static_cast<size_t>(source->width) + static_cast<size_t>(from.x);
  const bool wide = s.Wide();

  SourceWords words;
  words.stride = source->width;
  if (path == Path::D) {
    // Palette entries directly; otherwise the 32-bit pixels (asking for them would free a
    // palette).
    if (source->colourTable && source->colourIndices) {
      // The palette's own ARGB entries, not native words, since DirectBlend takes 8-bit channels
      // apart itself.
      words.words = source->colourTable.get();
      words.indices = source->colourIndices.get();
    } else {
      words.words = source->GetBits();
    }
    if (words.words == nullptr) return true;
    // Read once, so that the whole blit uses one channel order.
    const bool ordered = gRgbOrderedDisplay.load();
    if (wide)
      DirectBlend<uint32_t>(s, x, y, words, first, from.width, from.height, ordered);
    else
      DirectBlend<uint16_t>(s, x, y, words, first, from.width, from.height, ordered);
    return true;
  }

  words.words = source->BuildNativeFormatBits(*target.ddInterface);
  if (words.words == nullptr) return true;
  if (source->colourTable && source->colourIndices) words.indices = source->colourIndices.get();
  // Reached only with white and no partial alpha, so pixels are either copied or, if the source
  // has transparent ones, skipped.
  if (path == Path::C) {
    if (wide)
      Copy<uint32_t>(s, x, y, words, first, from.width, from.height, source->hasTransparency);
    else
      Copy<uint16_t>(s, x, y, words, first, from.width, from.height, source->hasTransparency);
    return true;
  }
  const uint8_t* runs = source->BuildAlphaRunLengths();
  if (runs == nullptr) return true;
  if (wide)
    RunBlend<uint32_t>(s, x, y, words, runs, first, from.width, from.height, colour);
  else
    RunBlend<uint16_t>(s, x, y, words, runs, first, from.width, from.height, colour);
  return true;
}

}  // namespace Gleam
