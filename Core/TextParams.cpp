#include "Core/TextParams.h"

#include <array>

#include "Core/MiniGamesXml.h"
#include "logic/XmlValues.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::gui {

namespace {

// A colour channel; the box's size within the window, where a text beyond it shows nothing.
constexpr Range<int> kChannel{0, 255};
constexpr Range<int> kBoxSize{0, mini_game_bounds::screen_width};

// Reported when missing, as every key here is; a present value's numbers within the range.
math::Point2<int> point_required(const gleam::XmlAttributesReader& reader, const std::string& key, Range<int> range) {
  const std::string text = attr_string_required(reader, key);
  if (!text.empty()) logic::string_to_vector2i(text, true);  // the report of a point without its ";"
  return attr_point(reader, key, range);
}

}  // namespace

void TextParams::read(const gleam::XmlAttributesReader& reader, const std::string& path) {
  font_id = attr_string_required(reader, path + "/@font_id");
  const std::string color_key = path + "/@color";
  const std::string color_text = attr_string_required(reader, color_key);
  const std::array<int, 3> rgb = logic::string_to_ints3(color_text);
  for (int channel : rgb) {
    if (!kChannel.contains(channel))
      throw MiniGameSettingsError("Each number of the colour lies in " + range_text(kChannel), color_key, color_text);
  }
  color = Gleam::Color(rgb[0], rgb[1], rgb[2], 255);
  position = point_required(reader, path + "/@position", mini_game_bounds::screen_place);
  const math::Point2<int> size = point_required(reader, path + "/@dimensions", kBoxSize);
  dimensions = {size.x, size.y};
}

void TextParams::apply_to_spot(gleam::TextSpot& spot, const TextParams& params) {
  spot.set_position(params.position);
  spot.set_dimensions(params.dimensions);
  spot.set_color(params.color);
  spot.set_font(gleam::skin_access().font(params.font_id));
  spot.set_align(1);
}

}  // namespace varok::game::gui
