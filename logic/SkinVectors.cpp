#include "logic/SkinVectors.h"

#include "logic/Report.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::lib {

namespace {

std::string skin_text(const std::string& kind, const std::string& skin_path, const std::string& attr_name) {
  std::string text = gleam::common_skin_access().string(skin_path, attr_name, "");
  if (text.empty())
    logic::report("Empty value for " + kind + " in skin_common. skin_path = " + skin_path + " attr_name = " + attr_name);
  return text;
}

}  // namespace

logic::Vector2I skin_vector2i(const std::string& skin_path, const std::string& attr_name) {
  return logic::string_to_vector2i(skin_text("Vector2I", skin_path, attr_name), true);
}

logic::Vector2F skin_vector2f(const std::string& skin_path, const std::string& attr_name) {
  return logic::string_to_vector2f(skin_text("Vector2F", skin_path, attr_name));
}

}  // namespace varok::game::lib
