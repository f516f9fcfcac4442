#pragma once
// A chapter of the player's diary and the language document that holds its text. A dialog may
// carry one; the campaign progress keeps those the player has collected.
#include <cstdint>
#include <string>

#include "src/varok/Bounded.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::gleam::xml {
struct Node;
}

namespace varok::gleam::quests {

// The chapters a record may be filed under. The diary screen opens chapter n with its n-th
// chapter button, counted from 0 (its -1 means no chapter open yet, never a record's chapter), so
// a negative chapter could never be shown. A hundred buttons are far more than one screen lays out.
inline constexpr Range<int32_t> diary_chapters{0, 99};

struct DiaryRecord {
  std::string lang_xml_path;  // empty: no record
  int32_t diary_chapter = 0;  // meaningful only with a path; within diary_chapters

  // Both attributes or none; one alone is a mistake in the data, noted and read as no record. The
  // chapter is the text's leading integer ("12ab" is 12, a text without digits 0); one outside
  // diary_chapters throws ValueError naming `where` + "/@diary_chapter" (without a file: the
  // document's reader adds it).
  void read_xml(const xml::Node& node, const std::string& where = "diary_record");
  bool empty() const { return lang_xml_path.empty(); }

  friend bool operator==(const DiaryRecord&, const DiaryRecord&) = default;
};

// The attribute's value in the ANSI code page; false (out untouched) without the attribute.
bool read_attribute_text(const xml::Node& node, const std::string& name, std::string& out);
// The attribute's leading integer (an optional sign and the digits that follow; 0 without any) in
// the range; a value outside throws ValueError naming `where` + "/@" + the name. False (out
// untouched) without the attribute.
bool read_attribute_int(const xml::Node& node, const std::string& name, int32_t& out, Range<int32_t> range,
                        const std::string& where);

// u8 version 0, the path (u32 byte count and bytes), the chapter as u32. A chapter read outside
// diary_chapters fails the stream as damaged data, or, with Outside::clamp (a player's progress),
// is reported and filed under the nearer end.
void write_diary_record(io::OStream& out, const DiaryRecord& record);
void read_diary_record(io::IStream& in, DiaryRecord& record, Outside outside = Outside::refuse);

}  // namespace varok::gleam::quests
