#pragma once
// A chapter of the player's diary and the language document that holds its text. A dialog may
// carry one; the campaign progress keeps those the player has collected.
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
  std::string lang_xml_path;  // empty: no record
  int32_t diary_chapter = 0;  // meaningful only with a path

  // Both attributes or none; one alone is a mistake in the data, noted and read as no record.
  void read_xml(const xml::Node& node);
  bool empty() const { return lang_xml_path.empty(); }

  friend bool operator==(const DiaryRecord&, const DiaryRecord&) = default;
};

// The attribute's value in the ANSI code page; false (out untouched) without the attribute.
bool read_attribute_text(const xml::Node& node, const std::string& name, std::string& out);
// The attribute's value as a decimal number (sign and leading digits, 0 without digits).
bool read_attribute_int(const xml::Node& node, const std::string& name, int32_t& out);

// u8 version 0, the path (u32 byte count and bytes), the chapter as u32.
void write_diary_record(io::OStream& out, const DiaryRecord& record);
void read_diary_record(io::IStream& in, DiaryRecord& record);

}  // namespace varok::gleam::quests
