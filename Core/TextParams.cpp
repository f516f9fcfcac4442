#include "Core/TextParams.h"

#include "Core/MiniGamesXml.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::gui {

namespace {

// The box's size within the window, where a text beyond it shows nothing.
constexpr Range<int> kBoxSize{0, mini_game_bounds::screen_width};

// Reported when missing, as every key here is; a present value's numbers within the range.
math::Point2<int> point_required(const gleam::XmlAttributesReader& reader, const std::string& key, Range<int> range) {
  attr_string_required(reader, key);
  return attr_point(reader, key, range);
}

}  // namespace

void TextParams::read(const gleam::XmlAttributesReader& reader, const std::string& path) {
  font_key = path + "/@font_id";
  font_id = attr_string_required(reader, font_key);
  const std::string color_key = path + "/@color";
  attr_string_required(reader, color_key);
  color = attr_color(reader, color_key);
  position = point_required(reader, path + "/@position", mini_game_bounds::screen_place);
  const math::Point2<int> size = point_required(reader, path + "/@dimensions", kBoxSize);
  dimensions = {size.x, size.y};
  // The player must read it: the box lies in the window whole.
  require_in_window({static_cast<float>(position.x), static_cast<float>(position.y),
                     static_cast<float>(position.x + size.x), static_cast<float>(position.y + size.y)},
                    "A text's box", path + "/@position", reader.value(path + "/@position"));
}

void TextParams::apply_to_spot(gleam::TextSpot& spot, const TextParams& params) {
  spot.set_position(params.position);
  spot.set_dimensions(params.dimensions);
  spot.set_color(params.color);
  spot.set_font(require_font(params.font_id, params.font_key));
  spot.set_align(1);
}

}  // namespace varok::game::gui
