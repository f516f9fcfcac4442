#pragma once
// The picture a level darkens its scene with, over which the lit objects are drawn, and whether
// it is mirrored left to right. Read from the level document when a level starts or is restored.
#include <string>

namespace varok::game::logic {

class LevelDarkening {
 public:
  // A document that cannot be loaded is reported and leaves the record as it was.
  void load(const std::string& xml_file_path);
  // "data/gui/Lightings/" and the file name; empty when the level is not darkened.
  std::string image_path() const;

  std::string file_name;
  bool reflection_hor = false;
};

}  // namespace varok::game::logic
