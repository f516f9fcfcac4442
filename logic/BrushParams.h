#pragma once
// The round soft brush of the brush effects and the blots: a diameter, the opacity at the centre
// and a rim, measured inward from the edge, over which the opacity falls to 0. A mask holds the
// brush rasterised once as pixel offsets with their opacities.
#include <memory>
#include <string>
#include <vector>

#include "src/varok/Stream.h"

namespace varok::gleam {
class SkinAccess;
}

namespace varok::game::lib {

struct BrushParams {
  // Sizes beyond this come only from damaged data; their masks would need gigabytes.
  static constexpr float kMaxSize = 4096;

  float size = 0;
  float alpha_max = 255;
  float smooth_len = 0;

  // The opacity at a distance from the centre.
  float alpha_at(float d) const;
  // The skin's "size", "alpha_max" (255) and "smooth_len" (half the size) at the path; false,
  // changing nothing, without a "size" there or with a size that is refused.
  bool read_skin(const std::string& path);
  bool read_skin(gleam::SkinAccess& skin, const std::string& path);
  // The same attributes of the node in an XML file; false when the file cannot be loaded, the
  // size is missing or it is refused.
  bool read_xml(const std::string& file, const std::string& node_path);
  void scale(float factor);
  // Finite, not negative and at most kMaxSize.
  static bool size_usable(float size);

  // u8 2, size, alpha_max, smooth_len (13 bytes). Version 0 has only the size, version 1 adds
  // alpha_max; what a version lacks takes its default.
  void write(io::OStream& out) const;
  void read(io::IStream& in);
  friend bool operator==(const BrushParams&, const BrushParams&) = default;
};

struct BrushMaskEntry {
  int x = 0;
  int y = 0;
  int alpha = 0;  // 1 and above
  friend bool operator==(const BrushMaskEntry&, const BrushMaskEntry&) = default;
};

class BrushMask {
 public:
  // Ordered by x, then by y; an unusable size is reported and gives an empty mask.
  static std::shared_ptr<const BrushMask> create(const BrushParams& params);
  const std::vector<BrushMaskEntry>& entries() const { return m_entries; }

 private:
  std::vector<BrushMaskEntry> m_entries;
};

}  // namespace varok::game::lib
