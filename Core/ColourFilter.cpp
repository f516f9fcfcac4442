/*
 * Recolours a rectangle of one picture into another, pixel by pixel. The settings become weights,
 * factors and offsets once before the loop, together with the mean grey for contrast, which has to
 * be measured before the destination is overwritten. A pixel then passes through tint or hue,
 * brightness, contrast, saturation and alpha in that order; the order matters because the steps
 * clamp and so cannot be swapped freely. Results go straight into the destination's pixels, and
 * the image is told of the change at the end.
 */
#include "Core/ColourFilter.h"

#include <algorithm>
#include <cstdint>

#include "framework/graphics/MemoryImage.h"
#include "logic/ObjDrawingParams.h"

namespace varok::game::gui {
namespace {

// The three output channels as weighted sums of the inputs: out[i] = Σ w[i][j] · in[j].
struct HueWeights {
  // The weights of a row sum to 1, so a hue turn leaves grey pixels as they are.
  float w[3][3] = {};
};

// Single precision on purpose: hue 2/3 must land exactly on the channel swap (t = 2), which it
// does in floats and misses by a hair in doubles.
HueWeights hue_weights(float hue) {
  // Negative hues wrap by a full turn of 2, so -2/3 acts as 4/3. Hue 0 gives t = 3 and hue 2 gives
  // t = 0, both the identity; hue 4/3 gives t = 1, where red takes green, green takes blue and
  // blue takes red.
  const float h = hue < 0.0f ? hue + 2.0f : hue;
  const float t = 3.0f - 1.5f * h;
  HueWeights r;
  enum { R, G, B };
  if (t <= 1.0f) {
    const float d = 1.0f - t;
    r.w[R][R] = d, r.w[R][G] = t;
    r.w[G][G] = d, r.w[G][B] = t;
    r.w[B][R] = t, r.w[B][B] = d;
  } else if (t <= 2.0f) {
    const float d = t - 1.0f;
    const float e = 1.0f - d;
    r.w[R][G] = e, r.w[R][B] = d;
    r.w[G][R] = d, r.w[G][B] = e;
    r.w[B][R] = e, r.w[B][G] = d;
  } else {
    const float d = t - 2.0f;
    const float e = 1.0f - d;
    r.w[R][R] = d, r.w[R][B] = e;
    r.w[G][G] = d, r.w[G][R] = e;
    r.w[B][G] = e, r.w[B][B] = d;
  }
  return r;
}

// The mean grey of the picture: the average of its red, green and blue means.
float mean_grey(Gleam::MemoryImage& image) {
  const int count = image.Width() * image.Height();
  if (count <= 0) return 0.0f;
  const uint32_t* bits = image.GetBits();
  // Scaling before adding keeps the running sums near 0..255 however large the picture is.
  const float share = 1.0f / static_cast<float>(count);
  float mean[3] = {};
  for (int i = 0; i < count; ++i) {
    mean[0] += static_cast<float>(bits[i] >> 16 & 0xFF) * share;
    mean[1] += static_cast<float>(bits[i] >> 8 & 0xFF) * share;
    mean[2] += static_cast<float>(bits[i] & 0xFF) * share;
  }
  return (mean[0] + mean[1] + mean[2]) / 3.0f;
}

}  // namespace

void apply_colour_filter(std::shared_ptr<Gleam::MemoryImage>& destination, int x0, int y0, int x1, int y1,
                         Gleam::MemoryImage& source, const logic::ObjDrawingParams& params, bool mirror) {
  if (!destination) destination = std::make_shared<Gleam::MemoryImage>(source);
  Gleam::MemoryImage& dst = *destination;
  const int width = dst.Width();
  const int height = dst.Height();
  if (x1 - x0 < 1 || y1 - y0 < 1) x0 = 0, y0 = 0, x1 = width, y1 = height;
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, width), y1 = std::min(y1, height);

  const float grey = params.contrast() != 0.0f ? mean_grey(dst) : 0.0f;
  const HueWeights hue = hue_weights(params.hue());
  const bool flip_x = mirror && params.mirror_x;
  const bool flip_y = mirror && params.mirror_y;
  const float tint[3] = {static_cast<float>(params.colorize_color(0)), static_cast<float>(params.colorize_color(1)),
                         static_cast<float>(params.colorize_color(2))};
  const float brightness = 255.0f * params.brightness();
  const float saturation = params.saturation() + 1.0f;

  const int src_width = source.Width();
  const int src_height = source.Height();
  const uint32_t* in = source.GetBits();
  uint32_t* out = dst.GetBits();
  if (in == nullptr || out == nullptr) return;
  // Rows outside, so that both pictures are walked in memory order.
  for (int y = y0; y < y1; ++y) {
    // Reflection is across the destination's full height, not the rectangle: at height 100, row 0
    // reads source row 99 even when a small part is filled.
    const int sy = flip_y ? height - 1 - y : y;
    if (sy < 0 || sy >= src_height) continue;
    for (int x = x0; x < x1; ++x) {
      const int sx = flip_x ? width - 1 - x : x;
      if (sx < 0 || sx >= src_width) continue;
      const uint32_t pixel = in[static_cast<size_t>(sy) * static_cast<size_t>(src_width) + static_cast<size_t>(sx)];
      const float a = static_cast<float>(pixel >> 24);
      const float rgb[3] = {static_cast<float>(pixel >> 16 & 0xFF), static_cast<float>(pixel >> 8 & 0xFF),
                            static_cast<float>(pixel & 0xFF)};
      float c[3];
      // A tint replaces the hue turn. Grey 127.5 gives the tint itself, darker greys run to black
      // and lighter ones to white: with a tint channel of 100, grey 51 gives 40 and grey 204 gives
      // 193.
      if (params.colorize()) {
        const float g = (rgb[0] + rgb[1] + rgb[2]) / 3.0f;
        if (g < 127.5f) {
          const float k = g / 127.5f;
          for (int i = 0; i < 3; ++i) c[i] = tint[i] * k;
        } else {
          const float k = (g - 127.5f) / 127.5f;
          for (int i = 0; i < 3; ++i) c[i] = 255.0f * k + (1.0f - k) * tint[i];
        }
      } else {
        for (int i = 0; i < 3; ++i) c[i] = hue.w[i][0] * rgb[0] + hue.w[i][1] * rgb[1] + hue.w[i][2] * rgb[2];
      }
      // Brightness has no lower bound of its own: the saturation step below limits both ends.
      for (float& v : c) v = std::min(v + brightness, 255.0f);
      if (params.contrast() != 0.0f) {
        // With grey 100 and contrast 0.5, 150 moves to 175 and 50 to 25; contrast -1 flattens the
        // picture to the grey.
        for (float& v : c) v = std::clamp(v + (v - grey) * params.contrast(), 0.0f, 255.0f);
      }
      const float g = (c[0] + c[1] + c[2]) / 3.0f;
      // Factor 0 leaves the pixel's own grey, 1 changes nothing. The clamp also keeps the channels
      // within a byte for the packing below.
      for (float& v : c) v = std::clamp(g + (v - g) * saturation, 0.0f, 255.0f);
      // filter_alpha() is an offset from 1: 0 keeps the alpha, -0.5 turns 200 into 100.
      const float alpha = std::clamp(a * (params.filter_alpha() + 1.0f), 0.0f, 255.0f);
      out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(c[0]) << 16 |
          static_cast<uint32_t>(c[1]) << 8 | static_cast<uint32_t>(c[2]);
    }
  }
  dst.MarkBitsChanged();
}

}  // namespace varok::game::gui
