#pragma once
// Object data of an object that plays a sequence of animation steps, each shown through a
// presentation and an animation file and each of which may produce a new object.
#include <string>
#include <vector>

#include "logic/ObjData.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::game::logic {

enum Limitation : int { limitation_none = 0, limitation_disable_parent = 1 };

// "none" or "disable_parent", compared exactly; any other text throws std::runtime_error
// "Wrong limitation: " and the text.
Limitation limitation_from_str(const std::string& text);

// One animation step (the animated object's Anim).
struct AnimatedObjAnim {
  StrDup presentation;
  std::string animation_file;
  float animation_time = 0;
  StrDup obj_new_name;  // the object data of the object the step produces
  Vector2F obj_new_position_delta;
  int obj_new_limitation = limitation_none;

  friend bool operator==(const AnimatedObjAnim&, const AnimatedObjAnim&) = default;
};

struct AnimList {
  std::vector<AnimatedObjAnim> steps;
  int current = -1;
  friend bool operator==(const AnimList&, const AnimList&) = default;
};

// current + 1, back to 0 past the last step.
void advance(AnimList& list);
// The stream body: version byte 0, the steps (each with its own version byte 0), the current index.
void write_anim_list(io::OStream& out, const AnimList& list);
// Clears the list first; a failed stream stops the reading.
void read_anim_list(io::IStream& in, AnimList& list);

struct AnimatedObjData : ObjData {
  AnimatedObjData() : ObjData(obj_kind_animated) {}
  VAROK_OBJ_DATA_KIND_COPIES(AnimatedObjData)

  std::vector<StrDup> presentations_names() const override;
  // Writes the base part, then throws varok::Exception "NOT IMPLEMENTED".
  void write_xml(gleam::xml::Node& parent, const std::string& path, const PresentationWriter& writer) const override;
  void read_xml(const gleam::XmlAttributesReader& reader, const std::string& path,
                const PresentationReader& presentation_reader) override;

  AnimList anims;
};

}  // namespace varok::game::logic
