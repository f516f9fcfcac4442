#include "logic/LevelDarkening.h"

#include <stdexcept>

#include "logic/Report.h"
#include "logic/XmlValues.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::logic {

namespace {
// The reader keys the elements below the root without the root's name.
constexpr const char* kDarkening = "darkening";
}  // namespace

void LevelDarkening::load(const std::string& xml_file_path) {
  gleam::XmlAttributesReader level_reader;
  if (!level_reader.load(xml_file_path)) {
    report("level_reader.load(xml_file_path.c_str())");
    return;
  }
  file_name = level_reader.value(std::string(kDarkening) + "/@file_name");
  const std::string mirror_key = std::string(kDarkening) + "/@reflection_hor";
  try {
    reflection_hor = attribute_bool(level_reader, mirror_key, false);
  } catch (const std::domain_error&) {
    // A damaged level document must not stop the level: it is shown unmirrored.
    report("Wrong value of level/" + mirror_key + " = " + level_reader.value(mirror_key));
    reflection_hor = false;
  }
}

std::string LevelDarkening::image_path() const {
  if (file_name.empty()) return {};
  return "data/gui/Lightings/" + file_name;
}

}  // namespace varok::game::logic
