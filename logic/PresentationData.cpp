/*
 * Reads a presentation's description from document attributes and writes it back, with text tables
 * for its enumerated values. read_xml takes the common attributes first and then only the block
 * that belongs to the output type; write_xml mirrors this, so a new field needs a change in both.
 * The junction point is kept scaled in memory together with its accumulated scale, which lets
 * write_xml restore the document's value. ShadowData does the same job for a file name and a
 * junction point, without scaling.
 */
#include "logic/PresentationData.h"

#include <cstdint>
#include <string>

#include "logic/InterpolatorsManager.h"
#include "logic/XmlValues.h"
#include "src/varok/Bounded.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {

namespace presentation_data {

namespace {
// The position in the table is the enum value, so names must stay in the order of the enum. The
// same holds for the two other name tables.
constexpr const char* out_type_names[out_types_count] = {"usual", "cyclic", "rain", "animation_3d", "compound"};
constexpr const char* draw_order_names[draw_orders_count] = {"above_obj", "below_obj"};
}  // namespace

const char* out_type_to_text(int type) {
  return type >= 0 && type < out_types_count ? out_type_names[type] : nullptr;
}

int out_type_from_text(std::string_view text) {
  const int type = string_table_index(out_type_names, out_types_count, text);
  // string_table_index gives the table's size for a text it doesn't find. Here that becomes
  // out_usual, whereas the draw order and taking region parsers pass the out-of-table value on.
  return type == out_types_count ? out_usual : type;
}

const char* draw_order_to_text(int order) {
  return order >= 0 && order < draw_orders_count ? draw_order_names[order] : nullptr;
}

int draw_order_from_text(std::string_view text) {
  return string_table_index(draw_order_names, draw_orders_count, text);
}

}  // namespace presentation_data

namespace {
constexpr const char* taking_region_names[taking_region_types_count] = {"take_by_image", "take_by_image_box",
                                                                        "take_by_box"};

// A value outside its table is written as the empty text, which the reader reports and reads as
// the same out-of-table value.
std::string text_or_empty(const char* text) { return text ? text : ""; }

// Box edges come from data: a sum that leaves int is held at its limit instead of overflowing.
int sum_clamped(int64_t a, int64_t b) {
  const int64_t sum = a + b;
  if (sum > INT32_MAX) return INT32_MAX;
  if (sum < INT32_MIN) return INT32_MIN;
  return static_cast<int>(sum);
}

// The ends of a presentation's numbers. A strip's rows are rows of pixels at most; waits between
// an ambient animation's runs may be long but not endless; rain is a screen's worth of drops.
constexpr Range<unsigned> frame_rows{1, 4096};
constexpr Range<float> idle_seconds{0.0f, 3600.0f};
constexpr Range<float> drop_speeds{0.0f, 20000.0f};
constexpr Range<float> drop_angles{-360.0f, 360.0f};
constexpr Range<float> drops_per_second{0.0f, 1000.0f};
constexpr Range<float> drop_accelerations{-20000.0f, 20000.0f};
constexpr Range<float> darkening_speeds{0.0f, 255000.0f};
// A cyclic output scrolls one cycle per this many seconds; 0 keeps it still. A cycle shorter than
// a hundredth of a second would be wound back more often than a frame can count.
constexpr float shortest_cycle = 0.01f;

// The general range is checked first by attribute_float, then the gap between 0 and the shortest
// cycle is refused: 0 and 0.01 pass, 0.005 throws. The 60 here is used only for the message, so it
// must be kept in step with bounds::effect_seconds.
float cycle_seconds(const gleam::XmlAttributesReader& reader, const std::string& key) {
  const float cycle = attribute_float(reader, key, 0.0f, bounds::effect_seconds);
  if (cycle > 0.0f && cycle < shortest_cycle) {
    throw ValueError("A value neither 0 nor within " + range_text(Range<float>{shortest_cycle, 60.0f}),
                     ValueSource{reader.path(), key}, reader.value(key));
  }
  return cycle;
}
}  // namespace

const char* taking_region_type_to_text(int type) {
  return type >= 0 && type < taking_region_types_count ? taking_region_names[type] : nullptr;
}

int taking_region_type_from_text(std::string_view text) {
  return string_table_index(taking_region_names, taking_region_types_count, text);
}

// Returns false only if the element has neither an id nor a file name. Attributes read with the
// member itself as default, such as num_rows or play_time, keep their present value when absent;
// others, such as takeable, go back to a fixed default.
bool PresentationData::read_xml(const gleam::XmlAttributesReader& reader, const std::string& path) {
  using namespace presentation_data;
  const std::string id_key = path + "/@id";
  const std::string file_key = path + "/@file_name";
  // The id attribute wins, and the file name serves as the id when there is none.
  if (reader.exists(id_key))
    id = StrDup(reader.value(id_key));
  else if (reader.exists(file_key))
    id = StrDup(reader.value(file_key));
  else
    return false;

  // An element known only by its id is reported but still read, and file_name keeps its present
  // value.
  if (reader.exists(file_key))
    file_name = reader.value(file_key);
  else
    report_expect("xml_reader.exists(value_xml_path)");

  if (reader.exists(path + "/@title_key")) title_key = StrDup(reader.value(path + "/@title_key"));
  takeable = attribute_bool(reader, path + "/@takeable", true);

  // Without the attribute the present type stays. An unknown text gives taking_region_types_count,
  // which matches none of the types.
  if (reader.exists(path + "/@taking_region_type"))
    taking_region_type = taking_region_type_from_text(reader.value(path + "/@taking_region_type"));
  // Despite its name, this flag selects take_by_image_box, not take_by_box, and it overrides the
  // type read above. It has to come before the test below, so with the flag set the taking_box
  // element isn't read.
  if (attribute_bool(reader, path + "/@take_by_box", false)) taking_region_type = take_by_image_box;

  if (taking_region_type == take_by_box) {
    const std::string center_shift_key = path + "/taking_box/@center_shift";
    const std::string size_key = path + "/taking_box/@size";
    // The report doesn't stop the reading; a missing attribute leaves its vector at the default.
    if (!reader.exists(center_shift_key) || !reader.exists(size_key))
      report_expect("xml_reader.exists(center_shift_key) && xml_reader.exists(size_key)");
    const Vector2I shift = attribute_vector2i(reader, center_shift_key, {}, bounds::place);
    const Vector2I size = attribute_vector2i(reader, size_key, {}, bounds::size);
    // The shift is used as the left and top edge, and the size is added to it: shift 10;20 and
    // size 30;40 give the edges 10, 20, 40, 60.
    taking_box = math::Rect2<int>(shift.x, shift.y, sum_clamped(shift.x, size.x), sum_clamped(shift.y, size.y));
  }

  // Fractions are kept: a junction point read as whole numbers moves on every save and reload
  // of a scaled presentation.
  junction_point = attribute_vector2f(reader, path + "/@junction_point", {}, bounds::place_f);
  // The point just read is unscaled, so the scale is reset with it. A scale left from before would
  // make write_xml divide a point that was never multiplied.
  junction_scale = 1.0f;

  num_rows = attribute_unsigned(reader, path + "/@num_rows", num_rows, frame_rows);
  animation_looped = attribute_bool(reader, path + "/@animation_looped", true);
  animation_cycles_interval = attribute_vector2f(reader, path + "/@animation_cycles_interval", {}, idle_seconds);
  synchronize_animation_frames_with_obj = reader.value(path + "/@synchronize_animation_frames_with_obj");
  additive = attribute_bool(reader, path + "/@additive", additive);
  tip_progress = attribute_float(reader, path + "/@tip_progress", tip_progress, bounds::unit);
  play_time = attribute_float(reader, path + "/@play_time", play_time, bounds::effect_seconds);

  const std::string light_key = path + "/light_source/@presentation_id";
  if (reader.exists(light_key)) {
    // The light source is built as a new object and replaces the pointer at the end, so another
    // presentation that shares the old one through assign_from isn't changed.
    auto light = std::make_shared<LightSource>();
    light->presentation_id = StrDup(reader.value(light_key));
    const std::string fire_point_key = path + "/light_source/@fire_point";
    if (!reader.exists(fire_point_key)) report_expect("xml_reader.exists(fire_point_key)");
    const Vector2I fire_point = attribute_vector2i(reader, fire_point_key, {}, bounds::place);
    light->fire_point = {static_cast<float>(fire_point.x), static_cast<float>(fire_point.y)};
    // Without the attribute the light is drawn above the object. An unknown text is kept as
    // draw_orders_count.
    light->draw_order = draw_order_from_text(reader.value(path + "/light_source/@draw_order", "above_obj"));
    light->turn_on_obj_key = reader.value(path + "/light_source/@turn_on_obj_key");
    light->turn_off_available = attribute_bool(reader, path + "/light_source/@turn_off_available", false);
    light_source = std::move(light);
  }

  // Keys are replaced, not added to. They are numbered from 0 without gaps, so with key0, key1 and
  // key3 only the first two are read.
  keys.clear();
  for (int i = 0;; ++i) {
    const std::string key = path + "/@key" + std::to_string(i);
    if (!reader.exists(key)) break;
    keys.add(reader.value(key));
  }

  out_type = reader.exists(path + "/@out_type") ? out_type_from_text(reader.value(path + "/@out_type")) : out_usual;
  // Only the block of the chosen type is read; the data of the other types stays as it was.
  switch (out_type) {
    case out_cyclic:
      cyclic_out_data.cycle_time = cycle_seconds(reader, path + "/cyclic_out_data/@cycle_time");
      cyclic_out_data.output_size =
          attribute_vector2i(reader, path + "/cyclic_out_data/@output_size", {}, bounds::size, true);
      break;
    case out_rain: {
      const std::string r = path + "/rain_data";
      rain_data.drop_image_path = reader.value(r + "/@drop_image_path");
      rain_data.drop_landing_image_path = reader.value(r + "/@drop_landing_image_path");
      rain_data.speed_interval = attribute_vector2f(reader, r + "/@speed_interval", {}, drop_speeds);
      rain_data.angle_interval = attribute_vector2f(reader, r + "/@angle_interval", {}, drop_angles);
      rain_data.num_per_sec = attribute_float(reader, r + "/@num_per_sec", 0.0f, drops_per_second);
      rain_data.acceleration = attribute_float(reader, r + "/@acceleration", 0.0f, drop_accelerations);
      rain_data.drop_landing_animation_time =
          attribute_float(reader, r + "/@drop_landing_animation_time", 0.0f, bounds::effect_seconds);
      rain_data.drop_landing_animation_center =
          attribute_vector2i(reader, r + "/@drop_landing_animation_center", {}, bounds::place);
      rain_data.raining_time_interval = attribute_vector2f(reader, r + "/@raining_time_interval", {}, idle_seconds);
      rain_data.between_rainings_time_interval =
          attribute_vector2f(reader, r + "/@between_rainings_time_interval", {}, idle_seconds);
      rain_data.darkening_image_path = reader.value(r + "/@darkening_image_path");
      // The darkening key frames have an element of their own below rain_data, and the same pair
      // of names is used in write_xml.
      g::read_key_frames(rain_data.darkening_animation_data, reader, r + "/darkening_animation_data");
      // This speed falls back to 1 when absent, unlike the other rain numbers, which fall back to
      // 0.
      rain_data.darkening_increasing_decreasing_speed =
          attribute_float(reader, r + "/@darkening_increasing_decreasing_speed", 1.0f, darkening_speeds);
      break;
    }
    case out_compound: {
      const std::string c = path + "/compound_out_data";
      // The old parts are dropped first, because those read below are appended.
      compound_out_data.parts.clear();
      for (int i = 0;; ++i) {
        const std::string part = c + "/part_" + std::to_string(i);
        // A part needs both its file name and its shift. The first number lacking either ends the
        // list, even if later parts exist.
        if (!reader.exists(part + "/@file_name") || !reader.exists(part + "/@shift")) break;
        compound_out_data.parts.push_back(
            {reader.value(part + "/@file_name"), attribute_vector2f(reader, part + "/@shift", {}, bounds::place_f)});
      }
      compound_out_data.install_parts_in_order = attribute_bool(reader, c + "/@install_parts_in_order", false);
      break;
    }
    default:
      break;
  }
  return true;
}

// Writes into the node given by the caller and adds child elements only for what is in use: the
// box for take_by_box, the light source if there is one, and the block of the current output type.
void PresentationData::write_xml(gleam::xml::Node& node) const {
  using namespace presentation_data;
  set_attribute(node, "id", id.str());
  set_attribute(node, "file_name", file_name);
  set_attribute(node, "title_key", title_key.str());
  set_attribute(node, "takeable", bool_to_text(takeable));
  set_attribute(node, "taking_region_type", text_or_empty(taking_region_type_to_text(taking_region_type)));
  if (taking_region_type == take_by_box) {
    gleam::xml::Node& box = node_at(node, "taking_box");
    set_attribute(box, "center_shift", vector2i_to_string({taking_box.left, taking_box.top}));
    // The size is worked out again from the edges, so 10 and 40 give 30. If read_xml held an edge
    // at the int limit, the size written is the shortened one.
    set_attribute(box, "size", vector2i_to_string({sum_clamped(taking_box.right, -static_cast<int64_t>(taking_box.left)),
                                                   sum_clamped(taking_box.bottom, -static_cast<int64_t>(taking_box.top))}));
  }
  // The document keeps the value before scaling; the reader scales it again.
  const Vector2F unscaled = junction_scale != 0.0f ? junction_point / junction_scale : junction_point;
  set_attribute(node, "junction_point", vector2f_to_string(unscaled));
  set_attribute(node, "num_rows", std::to_string(num_rows));
  set_attribute(node, "animation_looped", bool_to_text(animation_looped));
  set_attribute(node, "animation_cycles_interval", vector2f_to_string(animation_cycles_interval));
  set_attribute(node, "synchronize_animation_frames_with_obj", synchronize_animation_frames_with_obj);
  set_attribute(node, "additive", bool_to_text(additive));
  set_attribute(node, "tip_progress", to_string(tip_progress));
  set_attribute(node, "play_time", to_string(play_time));
  if (light_source) {
    gleam::xml::Node& light = node_at(node, "light_source");
    set_attribute(light, "presentation_id", light_source->presentation_id.str());
    set_attribute(light, "fire_point", vector2f_to_string(light_source->fire_point));
    set_attribute(light, "draw_order", text_or_empty(draw_order_to_text(light_source->draw_order)));
    set_attribute(light, "turn_on_obj_key", light_source->turn_on_obj_key);
    set_attribute(light, "turn_off_available", bool_to_text(light_source->turn_off_available));
  }
  int i = 0;
  // The numbers start at 0 and have no gaps, because read_xml stops at the first missing key.
  for (const std::string& key : keys.keys()) set_attribute(node, "key" + std::to_string(i++), key);
  const char* out_text = out_type_to_text(out_type);
  // An output type outside the table is reported and written as an empty text, which reads back as
  // out_usual. The switch below then adds no block.
  if (!out_text) report_expect("Not exists string for OutType = " + std::to_string(out_type));
  set_attribute(node, "out_type", text_or_empty(out_text));
  switch (out_type) {
    case out_cyclic: {
      gleam::xml::Node& cyclic = node_at(node, "cyclic_out_data");
      set_attribute(cyclic, "cycle_time", to_string(cyclic_out_data.cycle_time));
      set_attribute(cyclic, "output_size", vector2i_to_string(cyclic_out_data.output_size));
      break;
    }
    case out_rain: {
      gleam::xml::Node& rain = node_at(node, "rain_data");
      set_attribute(rain, "drop_image_path", rain_data.drop_image_path);
      set_attribute(rain, "drop_landing_image_path", rain_data.drop_landing_image_path);
      set_attribute(rain, "speed_interval", vector2f_to_string(rain_data.speed_interval));
      set_attribute(rain, "angle_interval", vector2f_to_string(rain_data.angle_interval));
      set_attribute(rain, "num_per_sec", to_string(rain_data.num_per_sec));
      set_attribute(rain, "acceleration", to_string(rain_data.acceleration));
      set_attribute(rain, "drop_landing_animation_time", to_string(rain_data.drop_landing_animation_time));
      set_attribute(rain, "drop_landing_animation_center", vector2i_to_string(rain_data.drop_landing_animation_center));
      set_attribute(rain, "raining_time_interval", vector2f_to_string(rain_data.raining_time_interval));
      set_attribute(rain, "between_rainings_time_interval", vector2f_to_string(rain_data.between_rainings_time_interval));
      set_attribute(rain, "darkening_image_path", rain_data.darkening_image_path);
      g::write_key_frames(rain_data.darkening_animation_data, node_at(rain, "darkening_animation_data"));
      set_attribute(rain, "darkening_increasing_decreasing_speed",
                    to_string(rain_data.darkening_increasing_decreasing_speed));
      break;
    }
    case out_compound: {
      gleam::xml::Node& compound = node_at(node, "compound_out_data");
      // Parts are numbered by their position, so their order survives a save and reload.
      for (size_t p = 0; p < compound_out_data.parts.size(); ++p) {
        gleam::xml::Node& part = node_at(compound, "part_" + std::to_string(p));
        set_attribute(part, "file_name", compound_out_data.parts[p].file_name);
        set_attribute(part, "shift", vector2f_to_string(compound_out_data.parts[p].shift));
      }
      set_attribute(compound, "install_parts_in_order", bool_to_text(compound_out_data.install_parts_in_order));
      break;
    }
    default:
      break;
  }
}

void PresentationData::set_id_and_file(StrDup new_id, const std::string& new_file_name) {
  id = new_id;
  file_name = new_file_name;
}

// Point and scale are multiplied together, so their quotient stays the document's value over
// repeated calls: scaling 10 twice by 0.5 gives 2.5 with the scale 0.25.
void PresentationData::apply_scale(float factor) {
  junction_point *= factor;
  junction_scale *= factor;
}

void PresentationData::assign_from(const PresentationData& other) {
  // The id must be saved before the assignment below overwrites it. Everything else comes from the
  // other presentation, including file_name, and the light source is shared with it, not
  // duplicated.
  const StrDup own_id = id;
  *this = other;
  id = own_id;
}

void ShadowData::read_xml(const gleam::XmlAttributesReader& reader, const std::string& path) {
  const std::string name_key = path + "/@file_name";
  // A missing file name is reported but doesn't end the reading; the junction point is still
  // taken, as 0;0 if it is absent too.
  if (!reader.exists(name_key)) report_expect("xml_reader.exists(name_key)");
  name = reader.value(name_key);
  junction_point = string_to_vector2f(reader.value(path + "/@junction_point", "0;0"));
}

// Takes the parent and finds its own child node by path, whereas PresentationData::write_xml is
// handed its own node.
void ShadowData::write_xml(gleam::xml::Node& parent, const std::string& path) const {
  gleam::xml::Node& node = node_at(parent, path);
  set_attribute(node, "file_name", name);
  set_attribute(node, "junction_point", vector2f_to_string(junction_point));
}

}  // namespace varok::game::logic
