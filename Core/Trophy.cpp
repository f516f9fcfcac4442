#include "Core/Trophy.h"

#include "logic/XmlValues.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::core {

bool read_trophy_item(Trophy& item, const std::string& path, gleam::SkinAccess& skin) {
  if (!skin.value_exist(path, "fname") || !skin.value_exist(path, "price") || !skin.value_exist(path, "pos")) return false;
  item.fname = skin.string(path, "fname", "");
  item.price = skin.int_value_or(path, "price", 0);
  const logic::Vector2I pos = logic::string_to_vector2i(skin.string(path, "pos", ""), true);
  item.x = pos.x;
  item.y = pos.y;
  item.depth = skin.int_value_or(path, "depth", 0);
  item.group = skin.string(path, "group", "");
  return true;
}

bool read_trophy_item(Trophy& item, const std::string& path) { return read_trophy_item(item, path, gleam::common_skin_access()); }

}  // namespace varok::game::core
