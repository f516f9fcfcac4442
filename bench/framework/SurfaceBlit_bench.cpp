// The surface image's loops writing straight into a 5-6-5 and a 32-bit surface, beside pixman
// doing the nearest composite into the same format: the normal blit of a sprite as games draw
// them against OVER of its premultiplied pixels, the additive and multiply blits against ADD and
// MULTIPLY, the mirrored blit against OVER through a flipping transform, and the fills against
// pixman_fill (opaque) and OVER of a solid colour (blended), and the nearest-pixel stretch of
// two thirds of the sprite over the whole frame against OVER through pixman's nearest scaling
// transform. At the end the ratios are printed: above 1 means ours is faster.
//
// The sprite is the blit benchmark's: 1024 x 768, a quarter of its pixels fully transparent, a
// quarter opaque and half of partial alpha, in runs along each row.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "SurfaceBench.h"

namespace {

// Compares our surface drawing with pixman, one whole frame per run in 5-6-5 and in 32 bits. Our
// side draws through a Setup, a surface image on the fake display; pixman's side composites
// between images wrapped around plain vectors. Both go through Measure, which stores a rate under
// "operation/ours" or "operation/pixman" in one global table, and that table prints the ratios
// when it is destroyed at program exit. The BM functions near the end only choose format, mode,
// colour and name.
constexpr int kSurfaceWidth = 1024;
constexpr int kSurfaceHeight = 768;
// A double, because the rates multiply it by the iteration count.
constexpr double kSurfacePixels = double{kSurfaceWidth} * kSurfaceHeight;

using bench_support::GameSprite;
using bench_support::Premultiplied;

// The shared setup with the frame and the sprite both fixed at 1024 x 768; only the surface depth
// varies.
struct Setup : bench_support::SurfaceSetup {
  explicit Setup(bool sixteen)
      : SurfaceSetup(sixteen, kSurfaceWidth, kSurfaceHeight, GameSprite(kSurfaceWidth, kSurfaceHeight), kSurfaceWidth,
                     kSurfaceHeight) {}
};

// Rows print in this order. A row needs both "/ours" and "/pixman" under exactly this name, so a
// misspelt name, or a filter that runs only one side, leaves it out.
bench_support::RateTable gSurfaceResults("Mpix/s",
                                         {"NormalBlit565", "NormalBlit8888", "AdditiveBlit565", "AdditiveBlit8888",
                                          "MultiplyBlit565", "MultiplyBlit8888", "MirroredBlit565", "MirroredBlit8888",
                                          "StretchBlit565", "StretchBlit8888", "FillOpaque565", "FillOpaque8888",
                                          "FillBlend565", "FillBlend8888"});

// Counts every run as one full frame, so the body must cover all 786432 pixels for the rate to be
// right: 2 ms per run comes to about 393 Mpix/s. The library may call a benchmark several times
// while it settles the iteration count; each call overwrites the stored rate, so the last one
// stands.
template <typename Body>
void Measure(benchmark::State& state, const std::string& name, Body body) {
  gSurfaceResults.Measure(state, name, kSurfacePixels, 1e6, body);
}

// The callers pass mode 0 for the normal blit, 1 for additive and 2 for multiply. White is passed
// as the colour throughout.
void BlitOurs(benchmark::State& state, bool sixteen, int mode, bool mirrored, const char* name) {
  Setup setup(sixteen);
  const Gleam::Rect all(0, 0, kSurfaceWidth, kSurfaceHeight);
  // One lambda serves both the warm-up and the measured draws, so the two cannot drift apart.
  auto draw = [&] {
    if (mirrored)
      setup.target->DrawImageMirrored(setup.sprite.get(), 0, 0, all, Gleam::Color::White, mode);
    else
      setup.target->DrawImage(setup.sprite.get(), 0, 0, all, Gleam::Color::White, mode);
  };
  // The display words and run lengths are built once per sprite, as in the game.
  draw();
  Measure(state, name, [&] {
    // The fake display's call list is emptied before each draw so that it does not grow over the
    // run.
    setup.script.calls.clear();
    draw();
  });
}

void NormalBlitOurs(benchmark::State& state, bool sixteen, const char* name) { BlitOurs(state, sixteen, 0, false, name); }

// pixman's side of a blit: the game's sprite, premultiplied, over a frame of `format`.
struct PixmanBlit {
  // The pixman images use the vectors' storage directly and do not copy it. The vectors must
  // therefore be initialised first, which the member order ensures, and must not be resized later.
  // dest counts 32-bit words: 393217 for two bytes a pixel, 786433 for four, each with one word to
  // spare.
  PixmanBlit(pixman_format_code_t format, int bytes)
      : premultiplied(Premultiplied(GameSprite(kSurfaceWidth, kSurfaceHeight))),
        dest(static_cast<size_t>(kSurfaceWidth) * kSurfaceHeight * static_cast<size_t>(bytes) / 4 + 1, 0x40608040),
        src(pixman_image_create_bits(PIXMAN_a8r8g8b8, kSurfaceWidth, kSurfaceHeight, premultiplied.data(),
                                     kSurfaceWidth * 4)),
        dst(pixman_image_create_bits(format, kSurfaceWidth, kSurfaceHeight, dest.data(), kSurfaceWidth * bytes)) {}
  // Releases only pixman's image objects. The pixels belong to the vectors, which are destroyed
  // after this body has run.
  ~PixmanBlit() {
    pixman_image_unref(src);
    pixman_image_unref(dst);
  }
  // A copy would release the same two images a second time and would point at the other object's
  // pixels.
  PixmanBlit(const PixmanBlit&) = delete;
  PixmanBlit& operator=(const PixmanBlit&) = delete;
  // Composites the whole frame without a mask. The frame is not reset between runs, so each run
  // after the first works on the previous result.
  void Composite(pixman_op_t op) {
    pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSurfaceWidth, kSurfaceHeight);
  }

  std::vector<uint32_t> premultiplied;
  std::vector<uint32_t> dest;
  pixman_image_t* src;
  pixman_image_t* dst;
};

// Despite its name it also serves the additive, multiply and mirrored blits, through the operator
// and the flag.
void NormalBlitPixman(benchmark::State& state, pixman_format_code_t format, int bytes, const char* name,
                      pixman_op_t op = PIXMAN_OP_OVER, bool mirrored = false) {
  PixmanBlit blit(format, bytes);
  if (mirrored) {
    // pixman's nearest equivalent of a flipped blit: a transform of scale -1 across the width.
    pixman_transform_t flip;
    pixman_transform_init_identity(&flip);
    flip.matrix[0][0] = pixman_int_to_fixed(-1);
    flip.matrix[0][2] = pixman_int_to_fixed(kSurfaceWidth - 1);
    pixman_image_set_transform(blit.src, &flip);
  }
  Measure(state, name, [&] { blit.Composite(op); });
}

// Two thirds of the sprite across the whole frame: each source pixel lands one and a half times.
constexpr int kStretchWidth = kSurfaceWidth * 2 / 3;
// Integer division gives 682 x 512, the width losing its fraction.
constexpr int kStretchHeight = kSurfaceHeight * 2 / 3;

// Draws the 682 x 512 top left part of the sprite over the full frame, clipped to the frame.
void StretchOurs(benchmark::State& state, bool sixteen, const char* name) {
  Setup setup(sixteen);
  const Gleam::Rect all(0, 0, kSurfaceWidth, kSurfaceHeight);
  auto draw = [&] {
    setup.target->DrawImageStretched(setup.sprite.get(), all, Gleam::Rect(0, 0, kStretchWidth, kStretchHeight), all,
                                     Gleam::Color::White, 0, true);
  };
  // An untimed first draw, so that work done once per sprite stays out of the measurement.
  draw();
  Measure(state, name, [&] {
    setup.script.calls.clear();
    draw();
  });
}

void StretchPixman(benchmark::State& state, pixman_format_code_t format, int bytes, const char* name) {
  PixmanBlit blit(format, bytes);
  pixman_transform_t scale;
  // pixman maps destination positions back to the source, so enlarging needs a factor below 1. In
  // 16.16 fixed point, 682 * 65536 / 1024 is 43648, about 0.666. The centre of the last column,
  // 1023.5, then lands at about 681.7, inside source column 681, the last one used.
  pixman_transform_init_scale(&scale, kStretchWidth * 65536 / kSurfaceWidth, kStretchHeight * 65536 / kSurfaceHeight);
  pixman_image_set_transform(blit.src, &scale);
  // Nearest filtering takes no parameters, hence the null and the 0.
  pixman_image_set_filter(blit.src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  Measure(state, name, [&] { blit.Composite(PIXMAN_OP_OVER); });
}

// The colour's alpha decides which fill is measured: callers give no alpha for the opaque one and
// 128 for the blended one. There is no warm-up draw, since no sprite is involved.
void FillOurs(benchmark::State& state, bool sixteen, const Gleam::Color& colour, const char* name) {
  Setup setup(sixteen);
  Measure(state, name, [&] {
    setup.script.calls.clear();
    setup.target->FillRect(Gleam::Rect(0, 0, kSurfaceWidth, kSurfaceHeight), colour, 0);
  });
}

// bpp is in bits, unlike the byte counts the other pixman helpers take. The buffer is sized in
// 32-bit words, 393217 of them at 16 bits.
void FillOpaquePixman(benchmark::State& state, int bpp, const char* name) {
  std::vector<uint32_t> dest(static_cast<size_t>(kSurfaceWidth) * kSurfaceHeight * static_cast<size_t>(bpp) / 32 + 1);
  Measure(state, name, [&] {
    // The stride is in 32-bit words, not bytes: 512 at 16 bits a pixel, 1024 at 32. The fill value
    // must already be packed in the destination's format.
    pixman_fill(dest.data(), kSurfaceWidth * bpp / 32, bpp, 0, 0, kSurfaceWidth, kSurfaceHeight,
                bpp == 16 ? 0x2A54u : 0x2850A0u);
  });
}

void FillBlendPixman(benchmark::State& state, pixman_format_code_t format, int bytes, const char* name) {
  std::vector<uint32_t> dest(static_cast<size_t>(kSurfaceWidth) * kSurfaceHeight * static_cast<size_t>(bytes) / 4 + 1);
  // Wraps dest without copying, so the vector must outlive this image; its stride, unlike
  // pixman_fill's, is in bytes.
  pixman_image_t* dst =
      pixman_image_create_bits(format, kSurfaceWidth, kSurfaceHeight, dest.data(), kSurfaceWidth * bytes);
  // pixman colours are premultiplied with 16 bits a channel. Multiplying by 257 widens 8 bits to
  // 16, as 255 * 257 = 65535. Red 40 at alpha 128 becomes 40 * 128 * 257 / 255 = 5160, and alpha
  // becomes 32896; 5160 / 32896 is again about 40 / 255.
  const pixman_color_t colour{static_cast<uint16_t>(40 * 128 * 257 / 255), static_cast<uint16_t>(80 * 128 * 257 / 255),
                              static_cast<uint16_t>(160 * 128 * 257 / 255), 128 * 257};
  // Created once outside the loop, so only the compositing is timed.
  pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
  Measure(state, name, [&] {
    pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, dst, 0, 0, 0, 0, 0, 0, kSurfaceWidth, kSurfaceHeight);
  });
  pixman_image_unref(solid);
  pixman_image_unref(dst);
}

void BM_NormalBlit565_Ours(benchmark::State& state) { NormalBlitOurs(state, true, "NormalBlit565/ours"); }
// The byte count must fit the format, since the buffer size and stride come from it: 2 for r5g6b5,
// 4 for x8r8g8b8.
void BM_NormalBlit565_Pixman(benchmark::State& state) {
  NormalBlitPixman(state, PIXMAN_r5g6b5, 2, "NormalBlit565/pixman");
}
void BM_NormalBlit8888_Ours(benchmark::State& state) { NormalBlitOurs(state, false, "NormalBlit8888/ours"); }
// x8r8g8b8 has no alpha channel; pixman ignores the top byte of each destination pixel.
void BM_NormalBlit8888_Pixman(benchmark::State& state) {
  NormalBlitPixman(state, PIXMAN_x8r8g8b8, 4, "NormalBlit8888/pixman");
}
void BM_AdditiveBlit565_Ours(benchmark::State& state) { BlitOurs(state, true, 1, false, "AdditiveBlit565/ours"); }
void BM_AdditiveBlit565_Pixman(benchmark::State& state) {
  NormalBlitPixman(state, PIXMAN_r5g6b5, 2, "AdditiveBlit565/pixman", PIXMAN_OP_ADD);
}
void BM_AdditiveBlit8888_Ours(benchmark::State& state) { BlitOurs(state, false, 1, false, "AdditiveBlit8888/ours"); }
void BM_AdditiveBlit8888_Pixman(benchmark::State& state) {
  NormalBlitPixman(state, PIXMAN_x8r8g8b8, 4, "AdditiveBlit8888/pixman", PIXMAN_OP_ADD);
}
void BM_MultiplyBlit565_Ours(benchmark::State& state) { BlitOurs(state, true, 2, false, "MultiplyBlit565/ours"); }
void BM_MultiplyBlit565_Pixman(benchmark::State& state) {
  NormalBlitPixman(state, PIXMAN_r5g6b5, 2, "MultiplyBlit565/pixman", PIXMAN_OP_MULTIPLY);
}
void BM_MultiplyBlit8888_Ours(benchmark::State& state) { BlitOurs(state, false, 2, false, "MultiplyBlit8888/ours"); }
void BM_MultiplyBlit8888_Pixman(benchmark::State& state) {
  NormalBlitPixman(state, PIXMAN_x8r8g8b8, 4, "MultiplyBlit8888/pixman", PIXMAN_OP_MULTIPLY);
}
void BM_MirroredBlit565_Ours(benchmark::State& state) { BlitOurs(state, true, 0, true, "MirroredBlit565/ours"); }
void BM_MirroredBlit565_Pixman(benchmark::State& state) {
  NormalBlitPixman(state, PIXMAN_r5g6b5, 2, "MirroredBlit565/pixman", PIXMAN_OP_OVER, true);
}
void BM_MirroredBlit8888_Ours(benchmark::State& state) { BlitOurs(state, false, 0, true, "MirroredBlit8888/ours"); }
// The final true asks for the flipping transform, the counterpart of the mirrored flag on our
// side.
void BM_MirroredBlit8888_Pixman(benchmark::State& state) {
  NormalBlitPixman(state, PIXMAN_x8r8g8b8, 4, "MirroredBlit8888/pixman", PIXMAN_OP_OVER, true);
}
void BM_StretchBlit565_Ours(benchmark::State& state) { StretchOurs(state, true, "StretchBlit565/ours"); }
void BM_StretchBlit565_Pixman(benchmark::State& state) {
  StretchPixman(state, PIXMAN_r5g6b5, 2, "StretchBlit565/pixman");
}
void BM_StretchBlit8888_Ours(benchmark::State& state) { StretchOurs(state, false, "StretchBlit8888/ours"); }
void BM_StretchBlit8888_Pixman(benchmark::State& state) {
  StretchPixman(state, PIXMAN_x8r8g8b8, 4, "StretchBlit8888/pixman");
}
void BM_FillOpaque565_Ours(benchmark::State& state) {
  FillOurs(state, true, Gleam::Color(40, 80, 160), "FillOpaque565/ours");
}
void BM_FillOpaque565_Pixman(benchmark::State& state) { FillOpaquePixman(state, 16, "FillOpaque565/pixman"); }
void BM_FillOpaque8888_Ours(benchmark::State& state) {
  FillOurs(state, false, Gleam::Color(40, 80, 160), "FillOpaque8888/ours");
}
void BM_FillOpaque8888_Pixman(benchmark::State& state) { FillOpaquePixman(state, 32, "FillOpaque8888/pixman"); }
// Alpha 128 makes this the blended fill; FillBlendPixman builds the same colour and alpha into its
// solid source.
void BM_FillBlend565_Ours(benchmark::State& state) {
  FillOurs(state, true, Gleam::Color(40, 80, 160, 128), "FillBlend565/ours");
}
void BM_FillBlend565_Pixman(benchmark::State& state) { FillBlendPixman(state, PIXMAN_r5g6b5, 2, "FillBlend565/pixman"); }
void BM_FillBlend8888_Ours(benchmark::State& state) {
  FillOurs(state, false, Gleam::Color(40, 80, 160, 128), "FillBlend8888/ours");
}
void BM_FillBlend8888_Pixman(benchmark::State& state) {
  FillBlendPixman(state, PIXMAN_x8r8g8b8, 4, "FillBlend8888/pixman");
}

// Benchmarks run in the order they are registered, so each of ours is followed directly by its
// pixman counterpart.
BENCHMARK(BM_NormalBlit565_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalBlit565_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalBlit8888_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalBlit8888_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdditiveBlit565_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdditiveBlit565_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdditiveBlit8888_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdditiveBlit8888_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiplyBlit565_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiplyBlit565_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiplyBlit8888_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiplyBlit8888_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirroredBlit565_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirroredBlit565_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirroredBlit8888_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirroredBlit8888_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchBlit565_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchBlit565_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchBlit8888_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchBlit8888_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillOpaque565_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillOpaque565_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillOpaque8888_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillOpaque8888_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillBlend565_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillBlend565_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillBlend8888_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillBlend8888_Pixman)->Unit(benchmark::kMillisecond);

}  // namespace
