#pragma once
// A page of the player's diary that a dialog hands out: the language document that holds its
// text and the diary chapter it belongs to.
#include <cstdint>
#include <string>

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::gleam::xml {
struct Node;
}

namespace varok::gleam::quests {

struct DiaryRecord {
  // Empty: there is no record.
  std::string lang_xml_path;
  int32_t diary_chapter = 0;

  // Both "lang_xml_path" and "diary_chapter", or no record (one without the other is reported).
  void read_xml(const xml::Node& node);
  bool empty() const { return lang_xml_path.empty(); }

  friend bool operator==(const DiaryRecord&, const DiaryRecord&) = default;
};

// A version byte 0, the path, the chapter.
void write_diary_record(io::OStream& out, const DiaryRecord& record);
// The record is replaced only when the whole of it was read.
void read_diary_record(io::IStream& in, DiaryRecord& record);

// The attribute in the user's code page; false when the node has none of that name.
bool read_attribute_text(const xml::Node& node, const std::string& name, std::string& text);
// The attribute's leading decimal number (0 without digits); false when there is none.
bool read_attribute_int(const xml::Node& node, const std::string& name, int32_t& value);

}  // namespace varok::gleam::quests
