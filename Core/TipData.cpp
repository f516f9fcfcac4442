/*
 * Builds a new TipData from one of two fixed paths of the common skin, both through tip_data_at().
 */
#include "Core/TipData.h"

#include <string>

#include "Core/TextConversions.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::core {

namespace {

std::shared_ptr<TipData> tip_data_at(const std::string& path) {
  auto data = std::make_shared<TipData>();
  gleam::SkinAccess& skin = gleam::common_skin_access();
  // Checked first so that a missing "type" keeps kind 0 instead of looking up an empty name;
  // "loupe" gives 1.
  if (skin.value_exist(path, "type")) data->type = tip_type_index(skin.string(path, "type", std::string()));
  return data;
}

}  // namespace

std::shared_ptr<TipData> tip_data_0() { return tip_data_at("menu/game/tip/tip_data_0"); }
std::shared_ptr<TipData> tip_data_1() { return tip_data_at("menu/game/tip/tip_data_1"); }

}  // namespace varok::game::core
