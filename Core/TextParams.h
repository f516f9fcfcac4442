#pragma once
// Where and how a mini-game shows a text: position, box, font and colour read from its settings
// file, given to a text spot with centred lines. The text itself is filled by the owner.
#include <string>

#include "framework/graphics/Color.h"
#include "src/varok/math/Rect.h"

namespace varok::gleam {
class TextSpot;
class XmlAttributesReader;
}  // namespace varok::gleam

namespace varok::game::gui {

struct TextParams {
  std::u16string text;
  math::Point2<int> position;
  math::Dimensions2 dimensions;
  std::string font_id;
  // The key the font's id was read from, which a missing font is refused under.
  std::string font_key;
  Gleam::Color color{0, 0, 0, 255};

  // "@font_id", "@color" ("r;g;b", opaque, or "r;g;b;a"), "@position" and "@dimensions" ("x;y")
  // of the path; each missing key is reported and reads empty.
  void read(const gleam::XmlAttributesReader& reader, const std::string& path);
  // The language skin's font of the id; a font the skin lacks refuses the settings
  // (MiniGameSettingsError under the font's key).
  static void apply_to_spot(gleam::TextSpot& spot, const TextParams& params);
};

}  // namespace varok::game::gui
