#pragma once
// What board recovery reads under its key in the mini-games document, all in the constructor:
// the pictures' folder, the end markers' name prefix, the brush's diameter and the lines, each
// with the top-left corners of its two end markers and of its indicator. Lines are read while
// both ends of the next numbered element are present. A board that cannot be played raises
// MiniGameSettingsError naming its key: a brush of no size (the paint divides by its radius), no
// line at all (the board would be won before it was seen) or more than 16 lines.
#include <functional>
#include <string>
#include <vector>

#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/math/Vector.h"

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::board_recovery {

struct BoardRecoveryLineRecord {
  math::Point2<int> end0_position;
  math::Point2<int> end1_position;
  math::Point2<int> indicator_pos;
};

class BoardRecoverySettings : public gleam::MiniGameSettingsBase {
 public:
  BoardRecoverySettings(const gleam::XmlAttributesReader& reader, const std::string& key,
                        std::function<math::Point2<int>()> position);
  ~BoardRecoverySettings() override;

  std::string background_path() const { return graphics_dir + "/background"; }
  std::string line_path(size_t index) const { return graphics_dir + "/line" + std::to_string(index); }
  std::string indicator_path(size_t index, bool on) const {
    return graphics_dir + "/indicator_" + std::to_string(index) + (on ? "_on" : "_off");
  }

  std::string key;
  std::string graphics_dir;
  // The game appends "-normal", "-selected", "-active" or "-complete".
  std::string end_graphics_source;
  std::vector<BoardRecoveryLineRecord> lines;
  // Pixels across, above 0.
  float brush_size = 0;
};

}  // namespace varok::board_recovery
