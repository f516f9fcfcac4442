// The exactness sweep: every drawing loop of the memory image, at every vector level this
// processor runs, against the formulas written out once per pixel. The pictures are small but
// their widths take every remainder of the sixteen-pixel blocks, their rows start at every
// alignment, and the grounds mix opaque and translucent pixels so that blocks fall back to the
// per-pixel path part way along a row.
#include "framework/graphics/SoftwareBlend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "support/AdditiveBlend.h"
#include "support/Pictures.h"
#include "support/VectorLevels.h"

using Gleam::Color;
using Gleam::MemoryImage;
using Gleam::Rect;
using Gleam::RectD;
using Gleam::blend::VectorLevel;
using testing_support::MakePicture;
using testing_support::PixelsOf;
using testing_support::ReferenceAdditive;

namespace {

std::vector<VectorLevel> Levels() { return testing_support::VectorLevels(); }
using AtLevel = testing_support::AtVectorLevel;
using testing_support::NameOf;

std::string Describe(const Color& tint) {
  return std::to_string(tint.red) + "," + std::to_string(tint.green) + "," + std::to_string(tint.blue) + "," +
         std::to_string(tint.alpha);
}

// A sprite as games have them: runs of transparent, opaque and soft pixels of every length.
std::vector<uint32_t> RandomSprite(std::mt19937& random, size_t count) {
  std::vector<uint32_t> pixels(count);
  uint32_t alpha = 0;
  for (auto& p : pixels) {
    if (random() % 6 == 0) {
      const uint32_t kind = random() % 4;
      alpha = kind == 0 ? 0 : kind == 1 ? 255 : 1 + random() % 254;
    }
    const uint32_t a = alpha == 0 || alpha == 255 ? alpha : 1 + random() % 254;
    p = a << 24 | (random() & 0xFFFFFF);
  }
  return pixels;
}

// Runs longer than the loops' blocks (transparent, opaque, soft), starting at a different place
// in each row.
std::vector<uint32_t> LongRunSprite(std::mt19937& random, int width, int height) {
  const int lengths[] = {37, 20, 45, 17, 26, 33};
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    int run = y;
    int left = 3 + 7 * y;
    for (int x = 0; x < width; ++x, --left) {
      if (left == 0) {
        ++run;
        left = lengths[run % 6];
      }
      const uint32_t kind = static_cast<uint32_t>(run % 3);
      const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : 1 + random() % 254;
      pixels.push_back(a << 24 | (random() & 0xFFFFFF));
    }
  }
  return pixels;
}

std::vector<uint32_t> Opaque(std::vector<uint32_t> pixels) {
  for (auto& p : pixels) p |= 0xFF000000;
  return pixels;
}

// Opaque ground with a few translucent and transparent pixels scattered in it, or none.
std::vector<uint32_t> RandomGround(std::mt19937& random, size_t count, bool withHoles) {
  std::vector<uint32_t> pixels(count);
  for (auto& p : pixels) {
    p = 0xFF000000 | (random() & 0xFFFFFF);
    if (withHoles && random() % 23 == 0) {
      p = random() % 3 == 0 ? random() & 0xFFFFFF : random();
    }
  }
  return pixels;
}

// The normal blit of one pixel; `fast` is the run walk over a destination flagged opaque.
uint32_t ReferenceNormal(uint32_t d, uint32_t s, const Color& tint, bool fast) {
  const uint32_t sa = s >> 24;
  if (fast) {
    if (sa == 255) return s;
    if (sa == 0) return d;
    const uint32_t a = sa;
    return 0xFF000000 | ((((d & 0xFF00FF) * (256 - a) >> 8) + (s & 0xFF00FF) * a / 256) & 0xFF00FF) |
           ((((d & 0xFF00) * (256 - a) >> 8) + ((s & 0xFF00) * a >> 8)) & 0xFF00);
  }
  const auto ca = static_cast<uint32_t>(tint.alpha);
  const auto cr = static_cast<uint32_t>(tint.red);
  const auto cg = static_cast<uint32_t>(tint.green);
  const auto cb = static_cast<uint32_t>(tint.blue);
  const uint32_t e = tint == Color::White ? sa : sa * ca / 255;
  if (e == 0) return d;
  const uint32_t da = d >> 24;
  const uint32_t na = (255 - da) * e / 255 + da;
  const uint32_t w = e * 255 / na;
  const uint32_t v = 256 - w;
  uint32_t colour;
  if (tint == Color::White) {
    colour = ((((d & 0xFF00FF) * v >> 8) + (s & 0xFF00FF) * w / 256) & 0xFF00FF) |
             ((((w * ((s >> 8) & 0xFF) + v * ((d >> 8) & 0xFF)) >> 8) & 0xFF) << 8);
  } else if (cr == cg && cg == cb) {
    colour = ((((d & 0xFF00FF) * v >> 8) + (((((s & 0xFF00FF) * cr) >> 8) & 0xFF00FF) * w >> 8)) & 0xFF00FF) |
             ((((d & 0xFF00) * v >> 8) + ((s & 0xFF00) * cr * w >> 16)) & 0xFF00);
  } else {
    colour = ((((d & 0xFF0000) * v >> 8) + (((s & 0xFF0000) * w >> 8) * cr >> 8)) & 0xFF0000) |
             (((d & 0xFF) * v >> 8) + (s & 0xFF) * w * cb / 65536) |
             ((((d & 0xFF00) * v >> 8) + ((s & 0xFF00) * w * cg >> 16)) & 0xFF00);
  }
  return na << 24 | colour;
}

uint32_t ReferenceFill(uint32_t d, uint32_t c) {
  const uint32_t ca = c >> 24;
  if (ca == 255) return c;
  const uint32_t da = d >> 24;
  const uint32_t na = da + (255 - da) * ca / 255;
  if (na == 0) return 0;
  const uint32_t w = ca * 255 / na;
  const uint32_t v = 256 - w;
  return na << 24 | ((v * (d & 0xFF00FF) + w * (c & 0xFF00FF)) >> 8 & 0xFF00FF) |
         (((d & 0xFF00) * v + (c & 0xFF00) * w) >> 8 & 0xFF00);
}

const Color kTints[] = {Color::White, Color(77, 77, 77, 255), Color(128, 128, 128, 140), Color(255, 200, 120, 255),
                        Color(200, 10, 99, 180), Color(255, 255, 255, 100)};

TEST(SoftwareBlend, LevelsAreHeldToTheProcessor) {
  const VectorLevel best = Gleam::blend::BestVectorLevel();
  {
    AtLevel plain(VectorLevel::Plain);
    EXPECT_EQ(Gleam::blend::ActiveVectorLevel(), VectorLevel::Plain);
    Gleam::blend::SetVectorLevel(VectorLevel::Avx512);
    EXPECT_EQ(Gleam::blend::ActiveVectorLevel(), best);
  }
  EXPECT_EQ(Gleam::blend::ActiveVectorLevel(), best);
}

#if defined(__x86_64__)
// Whether this processor runs a level, asked of the processor itself rather than of the drawing,
// so that a build that left the vector levels out does not pass as a processor without them.
bool ProcessorRuns(VectorLevel level) {
  __builtin_cpu_init();
  switch (level) {
    case VectorLevel::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx2") &&
             __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("fma");
    case VectorLevel::Avx2:
      return __builtin_cpu_supports("avx2");
    case VectorLevel::Sse2:
    case VectorLevel::Plain:
      break;
  }
  return true;
}

class SoftwareBlendLevel : public testing::TestWithParam<VectorLevel> {};

// Every build for x86-64, the sanitizer one too, carries each vector level, and the sweeps below
// run each one the processor has; one it lacks is skipped by name.
TEST_P(SoftwareBlendLevel, IsBuiltAndChosenWhereTheProcessorRunsIt) {
  const VectorLevel level = GetParam();
  if (!ProcessorRuns(level)) {
    GTEST_SKIP() << NameOf(level) << " is not run by this processor; its drawing loops go untested here";
  }
  EXPECT_GE(static_cast<int>(Gleam::blend::BestVectorLevel()), static_cast<int>(level)) << NameOf(level);
  AtLevel at(level);
  EXPECT_EQ(Gleam::blend::ActiveVectorLevel(), level) << NameOf(level);
  const std::vector<VectorLevel> swept = Levels();
  EXPECT_NE(std::find(swept.begin(), swept.end(), level), swept.end()) << NameOf(level);
}

INSTANTIATE_TEST_SUITE_P(EveryVectorLevel, SoftwareBlendLevel,
                         testing::Values(VectorLevel::Sse2, VectorLevel::Avx2, VectorLevel::Avx512),
                         [](const testing::TestParamInfo<VectorLevel>& info) {
                           const std::string name = NameOf(info.param);
                           return name == "AVX-512" ? std::string("AVX512") : name;
                         });
#endif

TEST(SoftwareBlend, FillsMatchTheFormulaAtEveryLevelAndWidth) {
  std::mt19937 random(11);
  const int w = 56;
  const int h = 2;
  for (const bool holes : {false, true}) {
    const auto ground = RandomGround(random, static_cast<size_t>(w * h), holes);
    for (const uint32_t c : {0xFF2850A0u, 0x80C81E63u, 0x01FFFFFFu, 0xFE000000u, 0x00123456u}) {
      for (VectorLevel level : Levels()) {
        AtLevel at(level);
        // Parts of a row of every width, then whole rows (which lie end to end).
        for (int width = 1; width <= 41; ++width) {
          const Rect area = width <= 40 ? Rect(width % 5, 1, width, 1) : Rect(0, 0, w, h);
          auto image = MakePicture(w, h, ground);
          image->FillRect(area, Color(c), 0);
          const auto result = PixelsOf(*image);
          for (int i = 0; i < w * h; ++i) {
            const int x = i % w;
            const int y = i / w;
            const bool inside = y >= area.y && y < area.y + area.height && x >= area.x && x < area.x + area.width;
            const uint32_t d = ground[static_cast<size_t>(i)];
            ASSERT_EQ(result[static_cast<size_t>(i)], inside ? ReferenceFill(d, c) : d)
                << NameOf(level) << " colour " << std::hex << c << std::dec << " width " << width << " x " << x;
          }
        }
      }
    }
  }
}

// An opaque fill of whole rows is one run; past a megabyte it is stored in pieces of another
// kind, so the run here ends part way into a piece and starts off a cache line.
TEST(SoftwareBlend, LongOpaqueRunsFillExactlyTheirRows) {
  const int w = 1031;
  const int h = 256;
  const std::vector<uint32_t> ground(static_cast<size_t>(w * h), 0x80112233u);
  for (VectorLevel level : Levels()) {
    AtLevel at(level);
    auto image = MakePicture(w, h, ground);
    image->FillRect(Rect(0, 1, w, h - 1), Color(0xFF2850A0u), 0);
    const auto result = PixelsOf(*image);
    for (int i = 0; i < w * h; ++i) {
      ASSERT_EQ(result[static_cast<size_t>(i)], i < w ? 0x80112233u : 0xFF2850A0u) << NameOf(level) << " pixel " << i;
    }
  }
}

// Every tint, mode and direction of the blits, over ground flagged opaque (the run walk and the
// opaque-ground loops) and over ground with holes (the per-pixel fallback inside blocks).
TEST(SoftwareBlend, BlitsMatchTheFormulasAtEveryLevelAndWidth) {
  std::mt19937 random(1234);
  const int w = 140;
  const int h = 3;
  const auto sprite = RandomSprite(random, static_cast<size_t>(w * h));
  auto src = MakePicture(w, h, sprite);
  // An opaque source too, whose long runs are copied whole, and one whose runs are longer than
  // the loops' blocks, so that whole blocks are copied or passed over.
  const auto opaqueSprite = Opaque(sprite);
  auto opaqueSrc = MakePicture(w, h, opaqueSprite);
  const auto longSprite = LongRunSprite(random, w, h);
  auto longSrc = MakePicture(w, h, longSprite);
  const auto opaqueGround = RandomGround(random, static_cast<size_t>(w * h), false);
  const auto holedGround = RandomGround(random, static_cast<size_t>(w * h), true);
  for (VectorLevel level : Levels()) {
    AtLevel at(level);
    // Every remainder after whole lines, and after none.
    std::vector<int> partWidths;
    for (int width = 1; width <= 33; ++width) partWidths.push_back(width);
    for (const int width : {47, 48, 49, 63, 97, 131}) partWidths.push_back(width);
    for (const int partWidth : partWidths) {
      for (const int x0 : {0, 3, 8}) {
        for (const auto* ground : {&opaqueGround, &holedGround}) {
          for (MemoryImage* source : {src.get(), opaqueSrc.get(), longSrc.get()}) {
            const auto& pixels = source == src.get() ? sprite : source == opaqueSrc.get() ? opaqueSprite : longSprite;
            for (const Color& tint : kTints) {
              for (int mode : {0, 1}) {
                for (bool mirrored : {false, true}) {
                  auto dest = MakePicture(w, h, *ground);
                  const bool fast = !dest->hasAlpha && !dest->hasTransparency && tint == Color::White;
                  // Drawn from (5, 1) of the source, so that runs start in their middle.
                  const Rect part(5, 1, partWidth, h - 1);
                  if (mirrored) {
                    dest->DrawImageMirrored(source, x0, 0, part, tint, mode);
                  } else {
                    dest->DrawImage(source, x0, 0, part, tint, mode);
                  }
                  const auto result = PixelsOf(*dest);
                  for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                      const size_t i = static_cast<size_t>(y * w + x);
                      const uint32_t d = (*ground)[i];
                      uint32_t expected = d;
                      if (x >= x0 && x < x0 + part.width && y < part.height) {
                        const int column = mirrored ? part.width - 1 - (x - x0) : x - x0;
                        const uint32_t s = pixels[static_cast<size_t>((part.y + y) * w + part.x + column)];
                        expected = mode == 0 ? ReferenceNormal(d, s, tint, fast)
                                             : ReferenceAdditive(d, s, tint, source->hasAlpha);
                      }
                      ASSERT_EQ(result[i], expected)
                          << NameOf(level) << " (" << x << ", " << y << ") width " << partWidth << " at " << x0
                          << " mode " << mode << " mirrored " << mirrored << " tint " << Describe(tint)
                          << (source == src.get() ? " sprite" : source == opaqueSrc.get() ? " opaque" : " long runs");
                    }
                  }
                }
              }
            }
          }
        }
      }
    }
  }
}

// Runs longer than a run byte counts (255), so that a copy or a pass goes on from one byte to
// the next, between short runs of every kind; each row starts at another place in the pattern.
std::vector<uint32_t> WideRunSprite(std::mt19937& random, int width, int height) {
  struct Run {
    int length;
    uint32_t kind;  // 0 transparent, 1 opaque, 2 partial alpha
  };
  const Run runs[] = {{300, 1}, {20, 2}, {270, 0}, {5, 2}, {400, 1}, {3, 0}, {102, 2}, {17, 1}, {600, 0}};
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    int run = y;
    int left = 11 + 97 * y;
    for (int x = 0; x < width; ++x, --left) {
      if (left <= 0) {
        run = (run + 1) % 9;
        left = runs[run].length;
      }
      const uint32_t kind = runs[run].kind;
      const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : 1 + random() % 254;
      pixels.push_back(a << 24 | (random() & 0xFFFFFF));
    }
  }
  return pixels;
}

// Whole pictures drawn as games draw backgrounds and large sprites: rows of a thousand pixels and
// more, odd widths, parts cut off on every side of the destination. Over ground flagged opaque
// this is the run walk, which copies opaque runs and passes transparent ones whole.
TEST(SoftwareBlend, WideOpaqueAndLongRunPicturesCopyExactlyWhenClipped) {
  std::mt19937 random(4321);
  const int sw = 1100;
  const int sh = 4;
  const int w = 1031;
  const int h = 5;
  const auto opaqueSprite = Opaque(RandomSprite(random, static_cast<size_t>(sw * sh)));
  const auto wideSprite = WideRunSprite(random, sw, sh);
  auto opaqueSrc = MakePicture(sw, sh, opaqueSprite);
  auto wideSrc = MakePicture(sw, sh, wideSprite);
  const auto ground = RandomGround(random, static_cast<size_t>(w * h), false);
  for (VectorLevel level : Levels()) {
    AtLevel at(level);
    for (const int x0 : {-37, -1, 0, 3, 13, 700}) {
      for (const int y0 : {-1, 1}) {
        for (const int partWidth : {17, 31, 255, 256, 257, 511, 1024, 1099}) {
          for (const int sx : {0, 1}) {
            for (MemoryImage* source : {opaqueSrc.get(), wideSrc.get()}) {
              const auto& pixels = source == opaqueSrc.get() ? opaqueSprite : wideSprite;
              auto dest = MakePicture(w, h, ground);
              const Rect part(sx, 0, partWidth, sh);
              dest->DrawImage(source, x0, y0, part, Color::White, 0);
              const auto result = PixelsOf(*dest);
              for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                  const size_t i = static_cast<size_t>(y * w + x);
                  uint32_t expected = ground[i];
                  const int column = x - x0;
                  const int line = y - y0;
                  if (column >= 0 && column < partWidth && line >= 0 && line < sh) {
                    const uint32_t s = pixels[static_cast<size_t>(line * sw + sx + column)];
                    expected = ReferenceNormal(ground[i], s, Color::White, true);
                  }
                  ASSERT_EQ(result[i], expected)
                      << NameOf(level) << " (" << x << ", " << y << ") width " << partWidth << " at " << x0 << ","
                      << y0 << " from " << sx << (source == opaqueSrc.get() ? " opaque" : " wide runs");
                }
              }
            }
          }
        }
      }
    }
  }
}

// A picture without alpha over opaque ground is copied as it stands: as one block where it is as
// wide as the ground and drawn whole from its left edge (cut at the top or bottom or not), row by
// row where it is narrower, moved, cut at a side or held as a palette. Its run bytes are not made.
TEST(SoftwareBlend, OpaquePicturesCopyAsTheyStandAtEveryLevel) {
  std::mt19937 random(2468);
  const int w = 67;
  const int h = 6;
  const auto pixels = Opaque(RandomSprite(random, static_cast<size_t>(w * h)));
  const std::vector<uint32_t> fewColours = [&] {
    std::vector<uint32_t> colours(static_cast<size_t>(w * h));
    for (auto& p : colours) p = 0xFF000000 | (random() % 7) * 0x250913;
    return colours;
  }();
  const auto ground = RandomGround(random, static_cast<size_t>(w * h), false);
  struct Draw {
    int x;
    int y;
    Rect part;
  };
  const Draw draws[] = {{0, 0, Rect(0, 0, w, h)},  {0, 2, Rect(0, 0, w, h)},  {0, -2, Rect(0, 0, w, h)},
                        {0, 1, Rect(0, 2, w, 3)},  {-5, 0, Rect(0, 0, w, h)}, {9, 1, Rect(3, 2, 40, 3)},
                        {30, -1, Rect(0, 0, w, h)}, {1, 0, Rect(0, 0, w, 1)}};
  for (VectorLevel level : Levels()) {
    AtLevel at(level);
    for (const auto* colours : {&pixels, &fewColours}) {
      for (const Draw& draw : draws) {
        auto source = MakePicture(w, h, *colours);
        const bool palette = colours == &fewColours;
        if (palette) ASSERT_TRUE(source->ReduceToPalette());
        auto dest = MakePicture(w, h, ground);
        dest->DrawImage(source.get(), draw.x, draw.y, draw.part, Color::White, 0);
        const auto result = PixelsOf(*dest);
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y * w + x);
            const int column = x - draw.x;
            const int line = y - draw.y;
            const bool covered = column >= 0 && column < draw.part.width && line >= 0 && line < draw.part.height &&
                                 draw.part.y + line < h;
            const uint32_t expected =
                covered ? (*colours)[static_cast<size_t>((draw.part.y + line) * w + draw.part.x + column)] : ground[i];
            ASSERT_EQ(result[i], expected) << NameOf(level) << " (" << x << ", " << y << ") drawn at " << draw.x << ","
                                           << draw.y << (palette ? " from a palette" : "");
          }
        }
        EXPECT_EQ(source->alphaRuns, nullptr) << NameOf(level);
      }
    }
  }
}

// Rotated and sub-pixel drawing, written out from the formulas: the row's span narrowed so that
// every 2 x 2 neighbourhood lies in the source, the alpha-weighted taps, and the blend by mode.
std::vector<uint32_t> ReferenceRotated(const std::vector<uint32_t>& ground, int destWidth, int destHeight,
                                       const std::vector<uint32_t>& source, int sourceWidth, float x, float y,
                                       const Rect& s, const Rect& clip, const Color& tint, int mode, double angle,
                                       float cx, float cy) {
  std::vector<uint32_t> out = ground;
  RectD box;
  if (!MemoryImage::ClipBltRectF(x, y, s, clip, angle, box, cx, cy)) return out;
  const float a = static_cast<float>(angle);
  const float cosA = std::cos(a);
  const float sinA = std::sin(a);
  const int C = static_cast<int>(cosA * 65536.0f);
  const int D = static_cast<int>(sinA * 65536.0f);
  const int W = s.width;
  const int H = s.height;
  const bool white = tint == Color::White;
  const auto ca = static_cast<uint32_t>(tint.alpha);
  const uint32_t tints[3] = {static_cast<uint32_t>(tint.red), static_cast<uint32_t>(tint.green),
                             static_cast<uint32_t>(tint.blue)};
  for (int i = 0; i < box.height; ++i) {
    const int row = static_cast<int>(box.y) + i;
    const float dy = static_cast<float>(row) - cy - y;
    const float dx = static_cast<float>(static_cast<int>(box.x)) - cx - x;
    int sy = static_cast<int>((cy + cosA * dy + sinA * dx) * 65536.0f);
    int sx = static_cast<int>((cx + cosA * dx - sinA * dy) * 65536.0f);
    int first = 0;
    int last = static_cast<int>(box.width - 1);
    if (C > 0) {
      if ((sx >> 16) >= W - 1) continue;
      first = std::max(0, (65536 - sx) / C);
      last = std::min(last, (W * 65536 - sx - 98303) / C);
    } else if (C < 0) {
      if (sx < 0) continue;
      first = std::max(0, (W * 65536 - sx - 163839) / C);
      last = std::min(last, (32767 - sx) / C);
    } else if (sx < 0 || sx >= (W - 1) * 65536) {
      continue;
    }
    if (D > 0) {
      if ((sy >> 16) >= H - 1) continue;
      first = std::max(first, (65536 - sy) / D);
      last = std::min(last, (H * 65536 - sy - 98303) / D);
    } else if (D < 0) {
      if (sy < 0) continue;
      first = std::max(first, (H * 65536 - sy - 163839) / D);
      last = std::min(last, -sy / D);
    } else if (sy < 0 || sy >= (H - 1) * 65536) {
      continue;
    }
    sx += first * C;
    sy += first * D;
    for (int col = first; col <= last; ++col, sx += C, sy += D) {
      auto at = [&](int px, int py) {
        return source[static_cast<size_t>((s.y + py) * sourceWidth + s.x + px)];
      };
      const uint32_t p[4] = {at(sx >> 16, sy >> 16), at((sx >> 16) + 1, sy >> 16), at(sx >> 16, (sy >> 16) + 1),
                             at((sx >> 16) + 1, (sy >> 16) + 1)};
      const uint32_t fx = (static_cast<uint32_t>(sx) & 0xFFFE) | 1;
      const uint32_t fy = (static_cast<uint32_t>(sy) & 0xFFFE) | 1;
      uint32_t hw[4] = {((65536 - fx) * (65536 - fy) / 65536 * (p[0] >> 24)) >> 16,
                        (p[1] >> 24) * ((65536 - fy) * fx >> 16) >> 16,
                        (p[2] >> 24) * ((65536 - fx) * fy >> 16) >> 16, (fx * fy / 65536 * (p[3] >> 24)) >> 16};
      if (mode == 0 && !white) {
        for (auto& weight : hw) weight = ca * weight >> 8;
      }
      const uint32_t q = hw[0] + hw[1] + hw[2] + hw[3];
      if (q == 0) continue;
      uint32_t P[3];
      for (int ch = 0; ch < 3; ++ch) {
        uint32_t sum = 0;
        for (int t = 0; t < 4; ++t) sum += ((p[t] >> (16 - 8 * ch)) & 0xFF) * hw[t];
        P[ch] = sum >> 8;
      }
      uint32_t& d = out[static_cast<size_t>(row * destWidth + static_cast<int>(box.x) + col)];
      if (mode != 0) {
        uint32_t result = d & 0xFF000000;
        for (int ch = 0; ch < 3; ++ch) {
          const uint32_t add = white ? P[ch] : (ca * tints[ch] / 255) * P[ch] >> 8;
          result |= std::min<uint32_t>(((d >> (16 - 8 * ch)) & 0xFF) + add, 255) << (16 - 8 * ch);
        }
        d = result;
        continue;
      }
      if (!white) {
        for (int ch = 0; ch < 3; ++ch) P[ch] = P[ch] * (tints[ch] + 1) >> 8;
      }
      if (q >= 251) {
        d = 0xFF000000 | P[0] << 16 | P[1] << 8 | P[2];
        continue;
      }
      const uint32_t da = d >> 24;
      const uint32_t v = 256 - q;
      const uint32_t z = 256 - v * (256 - da) / 256;
      uint32_t result = (z - 1) << 24;
      for (int ch = 0; ch < 3; ++ch) {
        const int shift = 16 - 8 * ch;
        result |= ((P[ch] * 256 + v * ((((d >> shift) & 0xFF) * da) >> 8)) / z & 0xFF) << shift;
      }
      d = result;
    }
  }
  (void)destHeight;
  return out;
}

TEST(SoftwareBlend, RotatedDrawingMatchesTheFormulasAtEveryLevel) {
  std::mt19937 random(77);
  const int sw = 37;
  const int sh = 23;
  const int dw = 64;
  const int dh = 48;
  const auto sprite = RandomSprite(random, static_cast<size_t>(sw * sh));
  const auto opaqueSprite = Opaque(sprite);
  const auto opaqueGround = RandomGround(random, static_cast<size_t>(dw * dh), false);
  const auto holedGround = RandomGround(random, static_cast<size_t>(dw * dh), true);
  const double kHalfTurn = 3.14159265358979323846;
  struct Placement {
    float x, y;
    double angle;
    float cx, cy;
  };
  // Turned each way (the row's x step positive, negative and zero), and at fractional places.
  const Placement placements[] = {{10.5f, 12.25f, 0.0, 0, 0},       {14, 10, kHalfTurn / 6, 18, 11},
                                  {20, 12, -kHalfTurn / 4, 18, 11}, {22, 14, kHalfTurn / 2, 18, 11},
                                  {25, 15, 2.5, 18, 11},            {18, 13, kHalfTurn + 0.3, 10, 5},
                                  {-8.75f, 30.5f, 0.1, 0, 0}};
  const Rect clip(2, 1, 59, 45);
  for (VectorLevel level : Levels()) {
    AtLevel at(level);
    for (const auto* pixels : {&sprite, &opaqueSprite}) {
      auto src = MakePicture(sw, sh, *pixels);
      for (const auto* ground : {&opaqueGround, &holedGround}) {
        for (const Placement& place : placements) {
          for (const Color& tint : kTints) {
            for (int mode : {0, 1}) {
              const Rect part(2, 1, sw - 3, sh - 2);
              auto dest = MakePicture(dw, dh, *ground);
              dest->DrawImageRotated(src.get(), place.x, place.y, part, clip, tint, mode, place.angle, place.cx,
                                     place.cy);
              const auto expected = ReferenceRotated(*ground, dw, dh, *pixels, sw, place.x, place.y, part, clip,
                                                     tint, mode, place.angle, place.cx, place.cy);
              const auto result = PixelsOf(*dest);
              for (size_t i = 0; i < result.size(); ++i) {
                ASSERT_EQ(result[i], expected[i])
                    << NameOf(level) << " pixel (" << i % dw << ", " << i / dw << ") angle " << place.angle
                    << " mode " << mode << " tint " << Describe(tint);
              }
            }
          }
        }
      }
    }
  }
}

// Sub-pixel drawing of sources of every width, so that the rows end at every remainder.
TEST(SoftwareBlend, SubpixelRowsOfEveryWidthMatchTheFormulas) {
  std::mt19937 random(5);
  const int dw = 56;
  const auto ground = RandomGround(random, static_cast<size_t>(dw * 4), true);
  std::vector<std::vector<uint32_t>> sprites;
  for (int sw = 2; sw <= 42; ++sw) {
    sprites.push_back(RandomSprite(random, static_cast<size_t>(sw * 3)));
  }
  for (VectorLevel level : Levels()) {
    AtLevel at(level);
    for (int sw = 2; sw <= 42; ++sw) {
      const auto& sprite = sprites[static_cast<size_t>(sw - 2)];
      auto src = MakePicture(sw, 3, sprite);
      auto dest = MakePicture(dw, 4, ground);
      const Rect whole(0, 0, sw, 3);
      const Rect clip(0, 0, dw, 4);
      dest->DrawImageSubpixel(src.get(), 3.375f, 0.5f, whole, clip, Color::White, 0);
      const auto expected = ReferenceRotated(ground, dw, 4, sprite, sw, 3.375f, 0.5f, whole, clip, Color::White, 0,
                                             0.0, 0, 0);
      ASSERT_EQ(PixelsOf(*dest), expected) << NameOf(level) << " width " << sw;
    }
  }
}

// Nearest-pixel stretching: positions grow by the clipped source size over the clipped
// destination size, each source pixel blended like the untinted normal blit.
std::vector<uint32_t> ReferenceNearest(const std::vector<uint32_t>& ground, int destWidth, bool fast,
                                       const std::vector<uint32_t>& source, int sourceWidth, int sourceHeight,
                                       const Rect& to, const RectD& from, bool mirrored) {
  std::vector<uint32_t> out = ground;
  double sy = from.y;
  for (int r = 0; r < to.height; ++r, sy += from.height / to.height) {
    double sx = from.x;
    for (int c = 0; c < to.width; ++c, sx += from.width / to.width) {
      // Positions that reach the edge by rounding read the last pixel.
      const int px = std::clamp(static_cast<int>(sx), 0, sourceWidth - 1);
      const int py = std::clamp(static_cast<int>(sy), 0, sourceHeight - 1);
      const uint32_t s = source[static_cast<size_t>(py * sourceWidth + px)];
      const int column = mirrored ? to.width - 1 - c : c;
      uint32_t& d = out[static_cast<size_t>((to.y + r) * destWidth + to.x + column)];
      d = ReferenceNormal(d, s, Color::White, fast);
    }
  }
  return out;
}

// The filtered stretch: a horizontal pass into rows of cells with weights summing to 257 a
// pixel, a vertical pass with weights summing to 256, then the blend.
std::vector<uint32_t> ReferenceFiltered(const std::vector<uint32_t>& ground, int destWidth,
                                        const std::vector<uint32_t>& source, int sourceWidth, int sourceHeight,
                                        const Rect& to, const RectD& from, bool mirrored) {
  std::vector<uint32_t> out = ground;
  const int x0 = static_cast<int>(std::floor(from.x));
  const int y0 = static_cast<int>(std::floor(from.y));
  const int columns = std::min(static_cast<int>(std::ceil(from.width + (from.x - x0))), sourceWidth - x0);
  const int rows = std::min(static_cast<int>(std::ceil(from.height + (from.y - y0))), sourceHeight - y0);
  if (columns <= 0 || rows <= 0) return out;
  struct Tap {
    int cell, index;
    uint32_t weight;
  };
  auto taps = [](double start, double size, int origin, int count, int cells, uint32_t full) {
    std::vector<Tap> list;
    if (cells <= size) {
      const double k = cells / size;
      for (int i = 0; i < count; ++i) {
        const double a = (origin + i - start) * k + 1;
        const double b = a + k;
        const int cell = static_cast<int>(std::floor(a));
        if (b <= cell + 1) {
          list.push_back({cell, i, static_cast<uint32_t>(k * full)});
        } else {
          list.push_back({cell, i, static_cast<uint32_t>((cell + 1 - a) * full)});
          list.push_back({cell + 1, i, static_cast<uint32_t>((b - (cell + 1)) * full)});
        }
      }
    } else {
      const double u = cells == 1 ? size : (size - 1) / (cells - 1);
      for (int cell = 1; cell <= cells + 2; ++cell) {
        const double p = start + (cell - 1) * u;
        const int whole = static_cast<int>(p);
        const auto near = static_cast<uint32_t>((1 - (p - whole)) * full);
        const int index = std::clamp(whole - origin, 0, count - 1);
        list.push_back({cell, index, near});
        list.push_back({cell, std::min(index + 1, count - 1), full - near});
      }
    }
    return list;
  };
  const size_t cells = static_cast<size_t>(to.width) + 4;
  std::vector<uint32_t> across(static_cast<size_t>(rows) * cells * 4, 0);
  for (int r = 0; r < rows; ++r) {
    for (const Tap& t : taps(from.x, from.width, x0, columns, to.width, 257)) {
      const uint32_t s = source[static_cast<size_t>((y0 + r) * sourceWidth + x0 + t.index)];
      for (int ch = 0; ch < 4; ++ch) {
        across[(static_cast<size_t>(r) * cells + static_cast<size_t>(t.cell)) * 4 + static_cast<size_t>(ch)] +=
            ((s >> (8 * ch)) & 0xFF) * t.weight;
      }
    }
  }
  std::vector<uint32_t> down((static_cast<size_t>(to.height) + 4) * cells * 4, 0);
  for (const Tap& t : taps(from.y, from.height, y0, rows, to.height, 256)) {
    for (size_t i = 4; i < (static_cast<size_t>(to.width) + 1) * 4; ++i) {
      down[static_cast<size_t>(t.cell) * cells * 4 + i] +=
          across[static_cast<size_t>(t.index) * cells * 4 + i] * t.weight;
    }
  }
  for (int r = 0; r < to.height; ++r) {
    for (int c = 0; c < to.width; ++c) {
      const uint32_t* sums = &down[((static_cast<size_t>(r) + 1) * cells + static_cast<size_t>(c) + 1) * 4];
      const uint32_t a = sums[3] >> 16;
      if (a == 0) continue;
      const int column = mirrored ? to.width - 1 - c : c;
      uint32_t& d = out[static_cast<size_t>((to.y + r) * destWidth + to.x + column)];
      const uint32_t da = d >> 24;
      uint32_t result = (da + (255 - da) * a / 255) << 24;
      for (int ch = 0; ch < 3; ++ch) {
        result |= (((((d >> (8 * ch)) & 0xFF) * (256 - a)) >> 8) + (((sums[ch] >> 16) * a) >> 8)) << (8 * ch);
      }
      d = result;
    }
  }
  return out;
}

TEST(SoftwareBlend, StretchedDrawingMatchesTheFormulasAtEveryLevelAndWidth) {
  std::mt19937 random(99);
  const int sw = 29;
  const int sh = 17;
  const int dw = 80;
  const int dh = 40;
  // Short runs of every kind of pixel, and runs long enough that whole vectors of an enlarged
  // row have no alpha.
  const std::vector<uint32_t> sprites[] = {RandomSprite(random, static_cast<size_t>(sw * sh)),
                                           LongRunSprite(random, sw, sh)};
  const auto opaqueGround = RandomGround(random, static_cast<size_t>(dw * dh), false);
  const auto holedGround = RandomGround(random, static_cast<size_t>(dw * dh), true);
  const Rect sourcePart(3, 2, 23, 13);
  // Enlarged and shrunk each way, clipped on each side, at widths of every remainder; at the same
  // size, and doubled, whole and clipped by an odd number of columns.
  const Rect targets[] = {Rect(1, 1, 70, 35), Rect(4, 3, 11, 6),  Rect(-9, -5, 61, 30), Rect(20, 10, 33, 13),
                          Rect(2, 2, 17, 37), Rect(30, 4, 64, 9), Rect(5, 5, 23, 13),   Rect(7, 1, 1, 1),
                          Rect(3, 2, 46, 26), Rect(-3, 1, 46, 26)};
  const Rect clip(0, 0, 75, 38);
  for (VectorLevel level : Levels()) {
    AtLevel at(level);
    for (const auto& sprite : sprites) {
      auto src = MakePicture(sw, sh, sprite);
      for (const auto* ground : {&opaqueGround, &holedGround}) {
        for (const Rect& target : targets) {
          for (bool fast : {true, false}) {
            for (bool mirrored : {false, true}) {
              auto dest = MakePicture(dw, dh, *ground);
              const bool overOpaque = !dest->hasAlpha && !dest->hasTransparency;
              RectD from;
              Rect to;
              bool drawn;
              if (mirrored) {
                drawn = MemoryImage::ClipStretchRectsMirrored(sourcePart, clip, target, from, to);
                dest->DrawImageStretchedMirrored(src.get(), target, sourcePart, clip, Color::White, 0, fast);
              } else {
                drawn = MemoryImage::ClipStretchRects(sourcePart, clip, target, from, to);
                dest->DrawImageStretched(src.get(), target, sourcePart, clip, Color::White, 0, fast);
              }
              std::vector<uint32_t> expected = *ground;
              if (drawn) {
                expected = fast ? ReferenceNearest(*ground, dw, overOpaque, sprite, sw, sh, to, from, mirrored)
                                : ReferenceFiltered(*ground, dw, sprite, sw, sh, to, from, mirrored);
              }
              const auto result = PixelsOf(*dest);
              for (size_t i = 0; i < result.size(); ++i) {
                ASSERT_EQ(result[i], expected[i])
                    << NameOf(level) << " pixel (" << i % dw << ", " << i / dw << ") target " << target.x << ","
                    << target.y << " " << target.width << "x" << target.height << (fast ? " nearest" : " filtered")
                    << (mirrored ? " mirrored" : "") << " sprite " << (&sprite - sprites);
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace
