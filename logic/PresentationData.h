#pragma once
// How one state of an object is drawn and taken (PresentationData), its optional light source,
// the out-type data of special drawings, and the shadow record.
#include <memory>
#include <string>
#include <vector>

#include "logic/ObjKeys.h"
#include "logic/XmlValues.h"
#include "src/varok/g/CurveKeys.h"
#include "src/varok/Strings.h"
#include "src/varok/math/Rect.h"

namespace varok::game::logic {

namespace presentation_data {

enum OutType : int { out_usual = 0, out_cyclic = 1, out_rain = 2, out_animation_3d = 3, out_compound = 4 };
inline constexpr int out_types_count = 5;

enum DrawOrder : int { above_obj = 0, below_obj = 1 };
inline constexpr int draw_orders_count = 2;

struct LightSource {
  StrDup presentation_id;  // the light's own presentation
  Vector2F fire_point;
  int draw_order = above_obj;
  std::string turn_on_obj_key;  // the key an item must carry to switch the light on; empty: a click
  bool turn_off_available = false;
};

struct CyclicOutData {
  Vector2I output_size;
  float cycle_time = 0;
};

struct RainData {
  std::string drop_image_path;
  std::string drop_landing_image_path;
  Vector2F speed_interval;
  Vector2F angle_interval;
  float num_per_sec = 0;
  float acceleration = 0;
  float drop_landing_animation_time = 0;
  Vector2I drop_landing_animation_center;
  Vector2F raining_time_interval;
  Vector2F between_rainings_time_interval;
  std::string darkening_image_path;
  g::ValueKeys darkening_animation_data;
  float darkening_increasing_decreasing_speed = 1.0f;
};

struct CompoundPart {
  std::string file_name;
  Vector2F shift;
};

struct CompoundOutData {
  std::vector<CompoundPart> parts;
  bool install_parts_in_order = false;
};

// The table conversions; texts outside the tables are reported (see PresentationData::read_xml).
const char* out_type_to_text(int type);  // null outside the table
int out_type_from_text(std::string_view text);
const char* draw_order_to_text(int order);
int draw_order_from_text(std::string_view text);

}  // namespace presentation_data

enum TakingRegionType : int { take_by_image = 0, take_by_image_box = 1, take_by_box = 2 };
inline constexpr int taking_region_types_count = 3;
const char* taking_region_type_to_text(int type);  // null outside the table
int taking_region_type_from_text(std::string_view text);

struct PresentationData {
  int out_type = presentation_data::out_usual;
  presentation_data::CyclicOutData cyclic_out_data;
  presentation_data::RainData rain_data;
  presentation_data::CompoundOutData compound_out_data;
  math::Rect2<int> mask_box;  // grown by mask painting; never read from a document
  // The developer's tools show the hit shape of objects in this presentation pixel by pixel
  // (debug/@draw_shapes); never read from or written to a document.
  bool draw_shape = false;
  StrDup id;
  std::string file_name;
  // As drawn: the document's value times the presentation's scale factor.
  Vector2F junction_point;
  // The factor that junction_point carries; the writer divides it out again, so that saving and
  // reading a document never scales twice.
  float junction_scale = 1.0f;
  bool additive = false;
  unsigned num_rows = 1;
  float play_time = 1.0f;
  bool animation_looped = true;
  Vector2F animation_cycles_interval;
  std::string synchronize_animation_frames_with_obj;
  StrDup title_key;
  bool takeable = true;
  float tip_progress = 0;
  int taking_region_type = take_by_image;
  math::Rect2<int> taking_box;
  ObjKeys keys;
  std::shared_ptr<presentation_data::LightSource> light_source;

  // False when the element holds no presentation (neither "/@id" nor "/@file_name").
  bool read_xml(const gleam::XmlAttributesReader& reader, const std::string& path);
  // Attributes and children of the "presentation" node.
  void write_xml(gleam::xml::Node& node) const;
  void set_id_and_file(StrDup new_id, const std::string& new_file_name);
  // Multiplies the junction point by the factor, read once from the document.
  void apply_scale(float factor);
  // Takes over every field but the id (the merge of a record read again under a known name).
  void assign_from(const PresentationData& other);
};

struct ShadowData {
  std::string name;  // the shadow image's file name
  Vector2F junction_point;

  void read_xml(const gleam::XmlAttributesReader& reader, const std::string& path);
  // Sets "file_name" and "junction_point" on the element at the path, creating it.
  void write_xml(gleam::xml::Node& parent, const std::string& path) const;
};

}  // namespace varok::game::logic
