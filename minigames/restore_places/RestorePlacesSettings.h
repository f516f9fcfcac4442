#pragma once
// What the restore-places game reads from the mini-games document under its key: its pictures
// and texts, how many items each round shows and where, how near a mark must come, and how many
// good rounds win. A value the game cannot be played with raises the settings' error
// (Core/MiniGamesXml.h), which names the key and the text.
#include <cstdint>
#include <string>

#include "Core/TextParams.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/math/Rect.h"

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::restore_places {

class RestorePlacesSettings : public gleam::MiniGameSettingsBase {
 public:
  // Refused: no items (no round could ever end), more than kItemsMax, and a distance that is
  // negative or no number.
  void read(const gleam::XmlAttributesReader& reader, const std::string& key);

  static constexpr uint32_t kItemsMax = 64;

  // The game's key, which the errors of its files name.
  std::string key;
  // The folder of the item and mark animations.
  std::string graphics_dir;
  std::string background_file_path;
  // The language key under which "/tries" holds the tries text.
  std::string lang_xml_path;
  uint32_t iterations_success_need = 0;
  uint32_t items_num = 0;
  // Empty: the items stand in `items_box`.
  std::string items_positions_mask;
  RectF items_box;
  float items_dist_min = 0;
  // Inclusive.
  float permissible_error = 0;
  game::gui::TextParams tries_text_params;
};

}  // namespace varok::restore_places
