#include "logic/BrushParams.h"

#include <cmath>
#include <cstdint>
#include <exception>

#include "logic/XmlValues.h"
#include "src/varok/Bounded.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::lib {

namespace {

// A mask's alpha is a byte; the soft edge lies within the brush's greatest size.
constexpr Range<float> alpha_range{0.0f, 255.0f};
constexpr Range<float> size_range{0.0f, BrushParams::kMaxSize};
constexpr Range<float> smooth_range{0.0f, BrushParams::kMaxSize};
// A skin's brush paints: a pixel at least.
constexpr Range<float> skin_size_range{1.0f, BrushParams::kMaxSize};

bool refuse_size(float size) {
  if (BrushParams::size_usable(size)) return false;
  expect_failed(("brush size out of range: " + std::to_string(size)).c_str());
  return true;
}

}  // namespace

float BrushParams::alpha_at(float d) const {
  const float half = size / 2;
  if (d > half) return 0;
  const float solid = half - smooth_len;
  if (d <= solid) return alpha_max;
  const float t = (d - solid) / smooth_len;
  return alpha_max * (1 - t * t);
}

bool BrushParams::size_usable(float size) { return std::isfinite(size) && size >= 0 && size <= kMaxSize; }

bool BrushParams::read_skin(const std::string& path) { return read_skin(gleam::common_skin_access(), path); }

bool BrushParams::read_skin(gleam::SkinAccess& skin, const std::string& path) {
  if (!skin.value_exist(path, "size")) return false;
  // Read as every bounded number of a skin is: NaN, an infinity or a text that is no number is
  // reported with the file and the key and clamped to a brush that paints.
  const float s = skin.float_value_in(path, "size", 1, skin_size_range);
  size = s;
  alpha_max = skin.float_value_in(path, "alpha_max", 255, alpha_range);
  smooth_len = skin.float_value_in(path, "smooth_len", s * 0.5f, smooth_range);
  return true;
}

bool BrushParams::read_xml(const std::string& file, const std::string& node_path) {
  gleam::XmlAttributesReader reader;
  if (!reader.load(file)) return false;
  if (!reader.exists(node_path + "/@size")) return false;
  // A document's value outside its ends refuses the brush, which keeps what it had.
  float s = 0, alpha = 0, smooth = 0;
  try {
    s = logic::attribute_float(reader, node_path + "/@size", 0, size_range);
    alpha = logic::attribute_float(reader, node_path + "/@alpha_max", 255, alpha_range);
    smooth = logic::attribute_float(reader, node_path + "/@smooth_len", s * 0.5f, smooth_range);
  } catch (const std::exception& error) {
    // Outside its ends (ValueError) or no number at all: either names the key and the file.
    expect_failed(error.what());
    return false;
  }
  size = s;
  alpha_max = alpha;
  smooth_len = smooth;
  return true;
}

void BrushParams::scale(float factor) {
  size *= factor;
  smooth_len *= factor;
}

void BrushParams::write(io::OStream& out) const {
  out.write_u8(2);
  out.write_f32(size);
  out.write_f32(alpha_max);
  out.write_f32(smooth_len);
}

void BrushParams::read(io::IStream& in) {
  const int version = in.read_u8();
  // A damaged stroke fails the stream as damaged instead of sizing a brush past its greatest size.
  const float s = in.read_f32_in(size_range, "brush size");
  const float a = version >= 1 ? in.read_f32_in(alpha_range, "brush alpha") : 255.0f;
  const float smooth = version >= 2 ? in.read_f32_in(smooth_range, "brush soft edge") : s * 0.5f;
  if (!in.ok()) return;
  size = s;
  alpha_max = a;
  smooth_len = smooth;
}

std::shared_ptr<const BrushMask> BrushMask::create(const BrushParams& params) {
  auto mask = std::make_shared<BrushMask>();
  if (refuse_size(params.size)) return mask;
  const int r = static_cast<int>(params.size * 0.5f) + 1;
  mask->m_entries.reserve(static_cast<size_t>(2 * r + 1) * static_cast<size_t>(2 * r + 1));
  for (int x = -r; x <= r; ++x) {
    for (int y = -r; y <= r; ++y) {
      const float alpha = params.alpha_at(std::sqrt(static_cast<float>(x * x + y * y)));
      // (Also false for a NaN from a rim of length 0.) An opacity is at most 255, which also
      // keeps a damaged alpha_max from overflowing the conversion.
      if (!(alpha >= 1)) continue;
      mask->m_entries.push_back({x, y, static_cast<int>(std::fmin(alpha, 255.0f))});
    }
  }
  return mask;
}

}  // namespace varok::game::lib
