#include "Core/Trophy.h"

#include "logic/XmlValues.h"
#include "src/varok/Bounded.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::core {

namespace {
// A price the purse can hold many times over: the largest demo price is in the thousands, and a
// price is a count of points, never a fraction.
constexpr Range<int32_t> price_range{0, 1000000000};
// The order of drawing in the room, above and below its pictures.
constexpr Range<int32_t> depth_range{-65536, 65536};
}  // namespace

bool read_trophy_item(Trophy& item, const std::string& path, gleam::SkinAccess& skin) {
  if (!skin.value_exist(path, "fname") || !skin.value_exist(path, "price") || !skin.value_exist(path, "pos")) return false;
  item.fname = skin.string(path, "fname", "");
  item.price = skin.int_value_in(path, "price", 0, price_range);
  const math::Point2<int> pos = skin.int_pair_in(path, "pos", {0, 0}, bounds::place);
  item.x = pos.x;
  item.y = pos.y;
  item.depth = skin.int_value_in(path, "depth", 0, depth_range);
  item.group = skin.string(path, "group", "");
  return true;
}

bool read_trophy_item(Trophy& item, const std::string& path) { return read_trophy_item(item, path, gleam::common_skin_access()); }

}  // namespace varok::game::core
