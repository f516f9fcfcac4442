#include "minigames/restore_places/RestorePlacesSettings.h"

#include <cmath>

#include "Core/MiniGamesXml.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::restore_places {

namespace {

using game::gui::MiniGameSettingsError;

// The items' box: on the screen.
math::Vector2<float> point(const gleam::XmlAttributesReader& reader, const std::string& key) {
  return game::gui::attr_point_f(reader, key, game::gui::mini_game_bounds::screen_place_f);
}

// Good rounds a player plays to win: none would be won by the first round, however it went, and a
// count past this is a chore no one finishes.
constexpr Range<uint32_t> kRoundsNeeded{1, 20};
// Distances between places on the screen; negative or NaN ones are refused below with their
// own words.
constexpr Range<float> kDistance{-1e9f, 1e9f};

// A NaN distance pairs nothing and a negative one reads as its square: neither is meant.
void require_distance(const gleam::XmlAttributesReader& reader, const std::string& key, float value) {
  if (!(value >= 0) || !bounds::size_f.contains(value))
    throw MiniGameSettingsError("A distance below 0 or no number", key, reader.value(key));
}

}  // namespace

void RestorePlacesSettings::read(const gleam::XmlAttributesReader& reader, const std::string& game_key) {
  using namespace game::gui;
  key = game_key;
  graphics_dir = attr_string(reader, key + "/@graphics_dir");
  background_file_path = attr_string(reader, key + "/@background_file_path");
  lang_xml_path = attr_string(reader, key + "/@lang_xml_path");
  iterations_success_need = attr_uint(reader, key + "/@iterations_success_need", kRoundsNeeded);
  items_num = attr_uint(reader, key + "/@items_num", {0, 4096});
  items_box = {};
  if (reader.exists(key + "/items_box/@position")) {
    const math::Vector2<float> at = point(reader, key + "/items_box/@position");
    const std::string dimensions_key = key + "/items_box/@dimensions";
    const math::Vector2<float> size = reader.exists(dimensions_key) ? point(reader, dimensions_key) : math::Vector2<float>{};
    items_box = {at.x, at.y, at.x + size.x, at.y + size.y};
  }
  items_positions_mask = attr_string(reader, key + "/@items_positions_mask");
  items_dist_min = attr_float(reader, key + "/@items_dist_min", kDistance);
  permissible_error = attr_float(reader, key + "/@permissible_error", kDistance);
  tries_text_params.read(reader, key + "/tries_text_params");

  const std::string items_key = key + "/@items_num";
  // Without items no round ends: the game would wait for ever.
  if (items_num == 0) throw MiniGameSettingsError("No items to remember", items_key, reader.value(items_key));
  if (items_num > kItemsMax)
    throw MiniGameSettingsError("More items than a round can show (" + std::to_string(kItemsMax) + ")", items_key,
                                reader.value(items_key));
  require_distance(reader, key + "/@items_dist_min", items_dist_min);
  require_distance(reader, key + "/@permissible_error", permissible_error);
}

}  // namespace varok::restore_places
