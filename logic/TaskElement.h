#pragma once
// One line of a titles task list: find an object with a given title, or complete a given
// compound object. An element may name elements that must be done before it is shown.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/Stream.h"
#include "src/varok/Strings.h"

namespace varok::gleam::xml {
struct Node;
}

namespace varok::game::logic {

enum TaskElementType : int32_t {
  task_element_obj_by_title = 0,
  task_element_compound_complete = 1,
  task_element_wrong = 2,  // a type text outside the table
};

// Persisted as shared objects by their kinds' type names, so that an element held by the
// generator and by the task list is written once and read back as one.
class TaskElementBase : public io::Object {
 public:
  static constexpr const char* type_name = "class varok::game::logic::TaskElementBase";
  static constexpr uint8_t version = 1;
  explicit TaskElementBase(int32_t element_type) : type(element_type) {}

  // u8 1; type; id; prerequisites (a u32 count and texts).
  void write(io::OStream& out) const override;
  // Versions 0 and 1; version 0 has no id and no prerequisites.
  void read(io::IStream& in) override;
  virtual void write_xml(gleam::xml::Node& node) const;
  virtual void read_xml(const gleam::xml::Node& node);

  StrDup id;
  int32_t type;
  std::vector<StrDup> prerequisites;

 protected:
  // The base body, then the kind's u8 version. A body naming the other kind fails the stream:
  // the lists cast an element by its type.
  bool read_kind(io::IStream& in);
  void write_kind(io::OStream& out) const;
};

class TaskElementObjByTitle : public TaskElementBase {
 public:
  static constexpr const char* type_name = "class varok::game::logic::TaskElementObjByTitle";
  TaskElementObjByTitle() : TaskElementBase(task_element_obj_by_title) {}
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  void write_xml(gleam::xml::Node& node) const override;
  void read_xml(const gleam::xml::Node& node) override;

  std::string title_key;
};

class TaskElementCompoundComplete : public TaskElementBase {
 public:
  static constexpr const char* type_name = "class varok::game::logic::TaskElementCompoundComplete";
  TaskElementCompoundComplete() : TaskElementBase(task_element_compound_complete) {}
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  void write_xml(gleam::xml::Node& node) const override;
  void read_xml(const gleam::xml::Node& node) override;

  StrDup presentation_data_id;
};

using TaskElementPtr = std::shared_ptr<TaskElementBase>;
using TaskElements = std::vector<TaskElementPtr>;

// The element a node describes; none, silently, when the node has no "type", and none with the
// soft check "task_element" for a type outside the table.
TaskElementPtr task_element_from_xml(const gleam::xml::Node& node);
// One title element per key, in order, without id or prerequisites.
TaskElements make_obj_by_title_elements(const std::vector<std::string>& title_keys);
// The elements of a titles list as a node lists them: a title element for each listed title key
// (listed_values, "title_key"), then the "task_element" children.
TaskElements read_title_elements(const gleam::xml::Node& node);

// The elements of a titles list or generator: u32 count, then each element as a shared object
// reference (an element already written in the stream is a back-reference).
void write_task_elements(io::OStream& out, const TaskElements& elements);
// The same list; with `version` 0 a list of title keys, each becoming a title element. An empty
// reference fails the stream.
bool read_task_elements(io::IStream& in, uint8_t version, TaskElements& elements);

}  // namespace varok::game::logic
