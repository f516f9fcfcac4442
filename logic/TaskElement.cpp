/*
 * Saves and loads task elements in two forms, a binary stream and XML attributes. In the stream, a
 * derived body is the base body, one extra byte and then the element's own field, so write_kind
 * and read_kind must stay in step. In XML, the "type" text picks the class to create, and the new
 * element then reads its own attributes. Lists may also come as bare title keys, which are turned
 * into title elements.
 */
#include "logic/Report.h"
#include "logic/TaskElement.h"

#include "logic/StreamHelpers.h"
#include "logic/XmlValues.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {

namespace {

TypeNameRegistration<TaskElementBase> task_element_base_type_name(TaskElementBase::type_name);
Factory<TaskElementObjByTitle> obj_by_title_factory(TaskElementObjByTitle::type_name);
Factory<TaskElementCompoundComplete> compound_complete_factory(TaskElementCompoundComplete::type_name);

// A text's index is the type value that the switch in task_element_from_xml compares, so the order
// must match the enumerators, and the 2 passed along with the table must grow with it.
const char* const type_texts[] = {"obj_by_title", "compound_complete"};

// A required attribute: a missing one is reported and reads as the empty text.
std::string required(const gleam::xml::Node& node, const std::string& name) {
  if (!node.attribute(name)) {
    report("У xml_node нет атрибута " + name);
    return {};
  }
  return attribute_text(node, name);
}

}  // namespace

void TaskElementBase::write_kind(io::OStream& out) const {
  // The qualified call pins the base body; dispatched to a derived write, it would enter
  // write_kind again without end.
  TaskElementBase::write(out);
  out.write_u8(0);
}

bool TaskElementBase::read_kind(io::IStream& in) {
  // Kept before the base read overwrites type with the stream's value.
  const int32_t own = type;
  TaskElementBase::read(in);
  if (!in.ok()) return false;
  // Naming the other known kind fails the stream here, before the derived class reads a field laid
  // out for a different body.
  const bool other_kind = type != own && (type == task_element_obj_by_title || type == task_element_compound_complete);
  if (other_kind) {
    fail_stream(in, "TaskElementBase: the body names another kind");
    return false;
  }
  // The value is ignored, but the byte must be consumed or the derived field would be read one
  // byte early.
  in.read_u8();
  return in.ok();
}

void TaskElementBase::write(io::OStream& out) const {
  out.write_u8(version);
  out.write_i32(type);
  out.write_string(id);
  out.write_u32(static_cast<uint32_t>(prerequisites.size()));
  for (const StrDup& p : prerequisites) out.write_string(p);
}

void TaskElementBase::read(io::IStream& in) {
  uint8_t v = 0;
  if (!read_version(in, version, v, "TaskElementBase: unknown version")) return;
  type = in.read_i32();
  id = StrDup();
  prerequisites.clear();
  // A version 0 body ends after the version byte and the four-byte type, so id and prerequisites
  // stay empty.
  if (v < 1 || !in.ok()) return;
  in.read_string(id);
  uint32_t n = 0;
  // Each string is taken as at least 4 bytes, so a count of 1000 needs 4000 bytes left before the
  // loop starts.
  if (!in.read_count(n, 4)) return;
  for (uint32_t i = 0; i < n && in.ok(); ++i) {
    StrDup p;
    if (in.read_string(p)) prerequisites.push_back(p);
  }
}

void TaskElementBase::write_xml(gleam::xml::Node& node) const {
  const char* name = enum_name_by_index(type_texts, 2, type);
  set_attribute(node, "type", name ? name : "");
  set_attribute(node, "id", id.str());
  for (size_t i = 0; i < prerequisites.size(); ++i) {
    set_attribute(node, "avail_after_completing_" + std::to_string(i), prerequisites[i].str());
  }
}

void TaskElementBase::read_xml(const gleam::xml::Node& node) {
  type = string_table_index(type_texts, 2, required(node, "type"));
  id = node.attribute("id") ? StrDup(attribute_text(node, "id")) : StrDup();
  prerequisites.clear();
  // Reading stops at the first missing number: with suffixes 0, 1 and 3 present, only two are
  // taken. The writer numbers from 0 without gaps.
  for (int i = 0;; ++i) {
    const std::string name = "avail_after_completing_" + std::to_string(i);
    if (!node.attribute(name)) break;
    prerequisites.push_back(StrDup(attribute_text(node, name)));
  }
}

void TaskElementObjByTitle::write(io::OStream& out) const {
  write_kind(out);
  out.write_string(title_key);
}

void TaskElementObjByTitle::read(io::IStream& in) {
  // After a failed base body the title key keeps its earlier value.
  if (read_kind(in)) in.read_string(title_key);
}

void TaskElementObjByTitle::write_xml(gleam::xml::Node& node) const {
  TaskElementBase::write_xml(node);
  set_attribute(node, "title_key", title_key);
}

void TaskElementObjByTitle::read_xml(const gleam::xml::Node& node) {
  TaskElementBase::read_xml(node);
  title_key = required(node, "title_key");
}

void TaskElementCompoundComplete::write(io::OStream& out) const {
  write_kind(out);
  out.write_string(presentation_data_id.str());
}

void TaskElementCompoundComplete::read(io::IStream& in) {
  if (read_kind(in)) in.read_string(presentation_data_id);
}

void TaskElementCompoundComplete::write_xml(gleam::xml::Node& node) const {
  TaskElementBase::write_xml(node);
  set_attribute(node, "presentation_data_id", presentation_data_id.str());
}

void TaskElementCompoundComplete::read_xml(const gleam::xml::Node& node) {
  TaskElementBase::read_xml(node);
  presentation_data_id = StrDup(required(node, "presentation_data_id"));
}

TaskElementPtr task_element_from_xml(const gleam::xml::Node& node) {
  // A missing type gives null without a report, unlike an unknown one.
  if (!node.attribute("type")) return nullptr;
  TaskElementPtr element;
  switch (string_table_index(type_texts, 2, attribute_text(node, "type"))) {
    case task_element_obj_by_title:
      element = std::make_shared<TaskElementObjByTitle>();
      break;
    case task_element_compound_complete:
      element = std::make_shared<TaskElementCompoundComplete>();
      break;
    default:
      report("task_element");
      return nullptr;
  }
  element->read_xml(node);
  return element;
}

TaskElements make_obj_by_title_elements(const std::vector<std::string>& title_keys) {
  TaskElements elements;
  for (const std::string& key : title_keys) {
    auto element = std::make_shared<TaskElementObjByTitle>();
    element->title_key = key;
    elements.push_back(element);
  }
  return elements;
}

TaskElements read_title_elements(const gleam::xml::Node& node) {
  // Title keys listed on the node come first, then the child elements in document order.
  TaskElements elements = make_obj_by_title_elements(listed_values(node, "title_key"));
  for (const gleam::xml::NodePtr& child : node.children) {
    if (!child || child->name != "task_element") continue;
    if (TaskElementPtr e = task_element_from_xml(*child)) {
      elements.push_back(e);
    } else {
      report("task_element");
    }
  }
  return elements;
}

void write_task_elements(io::OStream& out, const TaskElements& elements) {
  write_list(out, elements, [](io::OStream& o, const TaskElementPtr& e) { io::write_value(o, e); });
}

bool read_task_elements(io::IStream& in, uint8_t version, TaskElements& elements) {
  if (version == 0) {
    std::vector<std::string> keys;
    // The keys go to a local list, so a failure leaves the caller's elements untouched; the newer
    // form below fills them in place and keeps those read before the failure.
    if (!read_list(in, keys, 4, [](io::IStream& s, std::string& key) { s.read_string(key); })) return false;
    elements = make_obj_by_title_elements(keys);
    return true;
  }
  // Each reference takes at least its two keys.
  return read_list(in, elements, 8, [](io::IStream& s, TaskElementPtr& e) {
    io::read_value(s, e);
    // An empty reference fails the stream, which makes read_list drop the entry, so the list read
    // here holds no null pointers.
    if (s.ok() && !e) fail_stream(s, "task elements: an empty element");
  });
}

}  // namespace varok::game::logic
