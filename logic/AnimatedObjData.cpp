/*
 * Carries a list of animation steps between memory, the binary stream and XML attributes, and
 * moves its current index round in a circle. The stream reader takes the fields in the order the
 * writer puts them, so the two must change together. The XML reader fills the base data first and
 * then builds a new list from numbered elements, while XML writing ends in an exception after the
 * base part.
 */
#include "logic/AnimatedObjData.h"

#include "logic/StreamHelpers.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::logic {

Limitation limitation_from_str(const std::string& text) {
  if (text == "none") return limitation_none;
  if (text == "disable_parent") return limitation_disable_parent;
  throw_runtime_error(SourcePlace{"logic/AnimatedObjData.cpp", __LINE__, "limitation_from_str"},
                      "Wrong limitation: " + text);
}

// An index of -1 becomes 0, the first step. With three steps, 2 becomes 3 and wraps to 0. An empty
// list also ends at 0, so steps must be known to exist before the index is used.
void advance(AnimList& list) {
  ++list.current;
  if (list.current >= static_cast<int>(list.steps.size())) list.current = 0;
}

void write_anim_list(io::OStream& out, const AnimList& list) {
  out.write_u8(0);
  out.write_u32(static_cast<uint32_t>(list.steps.size()));
  for (const AnimatedObjAnim& step : list.steps) {
    out.write_u8(0);
    out.write_string(step.presentation);
    out.write_string(step.animation_file);
    out.write_f32(step.animation_time);
    out.write_string(step.obj_new_name);
    out.write_f32(step.obj_new_position_delta.x);
    out.write_f32(step.obj_new_position_delta.y);
    out.write_i32(step.obj_new_limitation);
  }
  out.write_i32(list.current);
}

void read_anim_list(io::IStream& in, AnimList& list) {
  list.steps.clear();
  in.read_u8();
  uint32_t count = 0;
  // A step takes at least 1 + 4 + 4 + 4 + 4 + 8 + 4 bytes.
  if (!in.read_count(count, 29)) return;
  for (uint32_t i = 0; i < count; ++i) {
    AnimatedObjAnim step;
    in.read_u8();
    in.read_string(step.presentation);
    in.read_string(step.animation_file);
    // The step's animation holds the object until it ends; its new object lands at the delta.
    step.animation_time = in.read_f32_in(bounds::effect_seconds, "animation step time");
    in.read_string(step.obj_new_name);
    step.obj_new_position_delta = read_vector_in(in, bounds::place_f, "animation step shift");
    step.obj_new_limitation = in.read_i32();
    // Checked before the push, so a step cut short is dropped while the steps before it stay in
    // the list; current then keeps its value from before the call.
    if (!in.ok()) return;
    list.steps.push_back(std::move(step));
  }
  const int32_t current = in.read_i32();
  if (in.ok()) list.current = current;
}

std::vector<StrDup> AnimatedObjData::presentations_names() const {
  std::vector<StrDup> names = ObjData::presentations_names();
  for (const AnimatedObjAnim& step : anims.steps) add_unique(names, step.presentation);
  return names;
}

void AnimatedObjData::write_xml(gleam::xml::Node& parent, const std::string& path,
                                const PresentationWriter& writer) const {
  write_base(parent, path, writer);
  throw_exception("NOT IMPLEMENTED");
}

void AnimatedObjData::read_xml(const gleam::XmlAttributesReader& reader, const std::string& path,
                               const PresentationReader& presentation_reader) {
  read_base(reader, path, presentation_reader);
  // Filled aside and moved in at the end, so an exception from a wrong limitation leaves the old
  // steps in place, although the base part has been read by then.
  AnimList list;
  list.current = 0;
  // The first number without a presentation file name ends the list: state0, state1 and state3
  // give two steps.
  for (int i = 0;; ++i) {
    const std::string step_path = path + "/AnimatedObj/state" + std::to_string(i);
    const std::string presentation_key = step_path + "/presentation/@file_name";
    if (!reader.exists(presentation_key)) break;
    AnimatedObjAnim step;
    step.presentation = StrDup(reader.value(presentation_key));
    step.animation_file = reader.value(step_path + "/animation/@file_name");
    step.animation_time = attribute_float(reader, step_path + "/@animation_time", 0.0f, bounds::effect_seconds);
    if (reader.exists(step_path + "/@obj_new_name")) step.obj_new_name = StrDup(reader.value(step_path + "/@obj_new_name"));
    step.obj_new_position_delta =
        attribute_vector2f(reader, step_path + "/@obj_new_position_delta", {}, bounds::place_f);
    if (reader.exists(step_path + "/@obj_new_limitation"))
      step.obj_new_limitation = limitation_from_str(reader.value(step_path + "/@obj_new_limitation"));
    list.steps.push_back(std::move(step));
  }
  anims = std::move(list);
}

}  // namespace varok::game::logic
