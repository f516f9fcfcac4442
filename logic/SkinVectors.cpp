/*
 * Reads number pairs from the common skin, checking first that a value is there, so that a missing
 * one leaves a report naming its kind, path and attribute.
 */
#include "logic/SkinVectors.h"

#include "logic/Report.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::lib {

namespace {

// The callers return (0, 0) for a missing value, which a stored pair may equal too; only this
// report tells the two apart.
bool skin_has(const std::string& kind, const std::string& skin_path, const std::string& attr_name) {
  if (gleam::common_skin_access().value_exist(skin_path, attr_name)) return true;
  logic::report("Empty value for " + kind + " in skin_common. skin_path = " + skin_path + " attr_name = " + attr_name);
  return false;
}

}  // namespace

logic::Vector2I skin_vector2i(const std::string& skin_path, const std::string& attr_name, Range<int> range) {
  if (!skin_has("Vector2I", skin_path, attr_name)) return {0, 0};
  return gleam::common_skin_access().int_pair_in(skin_path, attr_name, {0, 0}, range);
}

logic::Vector2F skin_vector2f(const std::string& skin_path, const std::string& attr_name, Range<float> range) {
  if (!skin_has("Vector2F", skin_path, attr_name)) return {0.0f, 0.0f};
  return gleam::common_skin_access().float_pair_in(skin_path, attr_name, {0.0f, 0.0f}, range);
}

}  // namespace varok::game::lib
