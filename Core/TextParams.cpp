#include "Core/TextParams.h"

#include <array>

#include "logic/XmlValues.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::gui {

void TextParams::read(const gleam::XmlAttributesReader& reader, const std::string& path) {
  font_id = logic::attribute_string_required(reader, path + "/@font_id");
  const std::array<int, 3> rgb = logic::string_to_ints3(logic::attribute_string_required(reader, path + "/@color"));
  color = Gleam::Color(rgb[0], rgb[1], rgb[2], 255);
  position = logic::string_to_vector2i(logic::attribute_string_required(reader, path + "/@position"), true);
  const math::Point2<int> size =
      logic::string_to_vector2i(logic::attribute_string_required(reader, path + "/@dimensions"), true);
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
