#pragma once
// Object data records: one kind of object that can appear in a level, with its name, group, item
// and randomable flags and its states (each naming its presentation and its reactions). The
// static and dynamic kinds live here; animated and compound kinds in their own headers.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logic/ObjAction.h"
#include "src/varok/Strings.h"

namespace varok::game::logic {

// Reads the presentation at an element path, keeps it as the caller needs and returns its id
// (empty when the element holds none).
using PresentationReader = std::function<StrDup(const gleam::XmlAttributesReader&, const std::string&)>;
// Writes the record of a presentation id into the node.
using PresentationWriter = std::function<void(gleam::xml::Node&, StrDup)>;

enum ObjDataKind : int { obj_kind_static = 0, obj_kind_dynamic = 1, obj_kind_animated = 2, obj_kind_compound = 3 };

struct ObjState {
  StrDup presentation_name;
  std::vector<ObjReaction> reactions;
};

struct ObjData {
  explicit ObjData(int obj_kind) : kind(obj_kind) {}
  virtual ~ObjData() = default;
  ObjData(const ObjData&) = default;
  ObjData& operator=(const ObjData&) = default;

  // Every presentation the record refers to, each once, empty names skipped.
  virtual std::vector<StrDup> presentations_names() const;
  // Writes the record under the element path of the parent node.
  virtual void write_xml(gleam::xml::Node& parent, const std::string& path, const PresentationWriter& writer) const;
  virtual void read_xml(const gleam::XmlAttributesReader& reader, const std::string& path,
                        const PresentationReader& presentation_reader);

  // The merge of a record read again under a known name: the common fields (states included)
  // are taken over, the fields of the kind stay.
  void assign_common(const ObjData& other);
  // An empty record of this record's own kind, and the copy of every field from a record of the
  // same kind (readers fill a new record and copy it in only when the whole reading succeeded).
  virtual std::shared_ptr<ObjData> new_of_same_kind() const = 0;
  virtual void assign_all(const ObjData& other) = 0;

  int kind;
  StrDup name;
  std::string group;
  bool item = false;
  bool randomable = false;
  std::vector<ObjState> states;

 protected:
  void write_base(gleam::xml::Node& parent, const std::string& path, const PresentationWriter& writer) const;
  void read_base(const gleam::XmlAttributesReader& reader, const std::string& path,
                 const PresentationReader& presentation_reader);
  static void add_unique(std::vector<StrDup>& names, StrDup name);
};

// The two virtual copies for a kind K.
#define VAROK_OBJ_DATA_KIND_COPIES(K)                                                   \
  std::shared_ptr<ObjData> new_of_same_kind() const override { return std::make_shared<K>(); } \
  void assign_all(const ObjData& other) override {                                    \
    if (const K* same = dynamic_cast<const K*>(&other)) {                             \
      if (same != this) *this = *same;                                                \
    } else {                                                                          \
      assign_common(other);                                                           \
    }                                                                                 \
  }

struct StaticObjData : ObjData {
  StaticObjData() : ObjData(obj_kind_static) {}
  VAROK_OBJ_DATA_KIND_COPIES(StaticObjData)
  // Also the single-presentation form: a "presentation" element without numbered states.
  void read_xml(const gleam::XmlAttributesReader& reader, const std::string& path,
                const PresentationReader& presentation_reader) override;
  // Makes a one-state object (editors, masks); reported and ignored when there are states.
  void add_state(StrDup obj_name, StrDup presentation_id);
};

struct DynamicObjData : ObjData {
  DynamicObjData() : ObjData(obj_kind_dynamic) {}
  VAROK_OBJ_DATA_KIND_COPIES(DynamicObjData)
  std::vector<StrDup> presentations_names() const override;
  // Writes the base part, then throws varok::Exception "NOT IMPLEMENTED".
  void write_xml(gleam::xml::Node& parent, const std::string& path, const PresentationWriter& writer) const override;
  void read_xml(const gleam::XmlAttributesReader& reader, const std::string& path,
                const PresentationReader& presentation_reader) override;
  void add_presentation(StrDup id) { presentations.push_back(id); }

  std::vector<StrDup> presentations;
  std::string change_state_sound;
  bool states_cyclic = true;
  bool change_state_only_if_no_child = false;
};

}  // namespace varok::game::logic
