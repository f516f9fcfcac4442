#pragma once
// What an object state does on an event: the action records (set a state, ask for a cursor, show
// a tooltip, set a part into a compound object, play a sound) with their XML attributes, the
// holders of an event and an action inside a reaction, and the reaction itself.
#include <memory>
#include <optional>
#include <string>

#include "logic/CursorType.h"
#include "logic/XmlValues.h"
#include "src/varok/Strings.h"

namespace varok::game::logic {

enum ObjActionId : int {
  obj_action_set_state = 0,
  obj_action_set_cursor_type = 1,
  obj_action_tooltip = 2,
  obj_action_compound_set_part = 3,
  obj_action_play_sound = 4,
};
inline constexpr int obj_actions_count = 5;

enum ObjEventId : int {
  obj_event_click = 0,
  obj_event_animation_has_played = 1,
  obj_event_cursor_pointing = 2,
  obj_event_take = 3,
  obj_event_state_is_set = 4,
};
inline constexpr int obj_events_count = 5;

// The texts of the documents; -1 (reported as "Wrong obj_event_type: " / "Wrong obj_action_type: "
// and the text) for any other text.
int obj_event_id_from_text(std::string_view text);
int obj_action_id_from_text(std::string_view text);
// The table text, or empty for a value outside the table.
std::string obj_event_id_to_text(int id);
std::string obj_action_id_to_text(int id);

struct ObjActionData {
  virtual ~ObjActionData() = default;
  // Writes the record's attributes into the action's node.
  virtual void write_properties(gleam::xml::Node& /*node*/) const {}
  // Reads the record's attributes below the action's element path.
  virtual void read_xml(const gleam::XmlAttributesReader& /*reader*/, const std::string& /*path*/) {}
};

struct ObjActionSetState : ObjActionData {
  StrDup obj_name;  // empty: the reacting object itself
  int state_index = -1;
  StrDup item_required_obj_name;  // an item spent to allow the change; empty for none
  void write_properties(gleam::xml::Node& node) const override;
  void read_xml(const gleam::XmlAttributesReader& reader, const std::string& path) override;
};

struct ObjActionData_CursorType : ObjActionData {
  int cursor_type = usual;
  void write_properties(gleam::xml::Node& node) const override;
  void read_xml(const gleam::XmlAttributesReader& reader, const std::string& path) override;
};

struct ObjActionTooltip : ObjActionData {
  std::string lang_xml_path;
  Vector2I position;
  bool no_position = true;
  int times_num = -1;  // -1: no limit
  float dtime = 0;     // seconds between two showings
  void write_properties(gleam::xml::Node& node) const override;
  void read_xml(const gleam::XmlAttributesReader& reader, const std::string& path) override;
};

struct ObjActionDataCompoundSetPart : ObjActionData {
  StrDup compound_obj_name;
  int part_index = -1;
  bool need_appear_compound_part_and_disappear_obj = false;
  std::optional<Vector2F> pos_shift_dst;
  void write_properties(gleam::xml::Node& node) const override;
  void read_xml(const gleam::XmlAttributesReader& reader, const std::string& path) override;
};

struct ObjActionData_PlaySound : ObjActionData {
  std::string file_path_relative;  // below the object sounds folder
  void write_properties(gleam::xml::Node& node) const override;
  void read_xml(const gleam::XmlAttributesReader& reader, const std::string& path) override;
};

// A new record of the action id, or null outside 0..4.
std::shared_ptr<ObjActionData> make_obj_action_data(int id);

// The object sounds folder followed by the relative path: "data/sound/game/Objects/" + path.
std::string sound_path_of(const std::string& relative);
// The sound path of a relative path from the data, or empty (reported) when the path is absolute
// or climbs out of the sounds folder with "..".
std::string safe_sound_path_of(const std::string& relative);
// Plays the record's sound once. Nothing is ever written: a missing sound plays nothing.
// Returns the playing handle, or 0.
int play_obj_sound(const ObjActionData_PlaySound& data);

// Data of a fired or expected event; the reader never makes one.
struct ObjEventData {
  virtual ~ObjEventData() = default;
  // Whether this (a reaction's) event data accepts the fired event's data.
  virtual bool accepts(const ObjEventData& /*fired*/) const { return true; }
  virtual void write_properties(gleam::xml::Node& /*node*/) const {}
};

// A shared data object and a type, -1 when unset.
template <class Data>
class ObjHolder {
 public:
  ObjHolder() = default;
  ObjHolder(int type, std::shared_ptr<Data> data) : m_data(std::move(data)), m_type(type) {}

  int type() const { return m_type; }
  const std::shared_ptr<Data>& data() const { return m_data; }
  bool has_data() const { return static_cast<bool>(m_data); }
  void set(int type, std::shared_ptr<Data> data) {
    m_type = type;
    m_data = std::move(data);
  }
  // The data as T; empty (reported) when missing or of another class.
  template <class T>
  std::shared_ptr<T> data_as() const {
    std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(m_data);
    if (!typed) report_expect("dynamic_cast<T*>(m_data.get())");
    return typed;
  }

 private:
  std::shared_ptr<Data> m_data;
  int m_type = -1;
};

class ObjEvent : public ObjHolder<ObjEventData> {
 public:
  using ObjHolder::ObjHolder;
  // Same type, and either side without data, or the reaction's data accepting the fired one.
  bool matches(const ObjEvent& fired) const;
};

using ObjAction = ObjHolder<ObjActionData>;

struct ObjReaction {
  ObjEvent event;
  ObjAction action;

  // False when the element lacks "/event/@type" or "/action/@type". Unknown type texts are
  // reported and kept as -1 (an unknown action without data).
  bool read_xml(const gleam::XmlAttributesReader& reader, const std::string& path);
  // Children "event" and "action" with their "type" and the data's attributes. A type outside
  // its table is written as the empty text, which reads back as an unknown type.
  void write_xml(gleam::xml::Node& node) const;
};

}  // namespace varok::game::logic
