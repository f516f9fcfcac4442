/*
 * Reads a diary record from XML attributes or from a binary stream, and writes the binary form.
 * Both readers check the chapter against diary_chapters. The stream's writer and reader must keep
 * the same order of fields.
 */
#include "src/varok/gleam/quests/DiaryRecord.h"

#include <cstdlib>

#include "src/varok/Error.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/XmlNode.h"
#include "src/varok/gleam/XmlText.h"

namespace varok::gleam::quests {

bool read_attribute_text(const xml::Node& node, const std::string& name, std::string& out) {
  const xml::Attribute* attribute = node.attribute(name);
  if (!attribute) return false;
  out = detail::narrow_xml(attribute->value());
  return true;
}

bool read_attribute_int(const xml::Node& node, const std::string& name, int32_t& out, Range<int32_t> range,
                        const std::string& where) {
  const xml::Attribute* attribute = node.attribute(name);
  if (!attribute) return false;
  const std::string text = detail::narrow_xml(attribute->value());
  const std::string key = where + "/@" + name;
  // The leading integer, as the documents were always read ("12ab" is 12, no digits 0), held to
  // its range (a number past long long's ends is at one of them, outside any range).
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  // Checked before narrowing: 4294967297 would become 1 as an int32_t and pass for a chapter.
  if (value < range.low || value > range.high) throw ValueError("A value outside " + range_text(range), ValueSource{{}, key}, text);
  out = static_cast<int32_t>(value);
  return true;
}

void DiaryRecord::read_xml(const xml::Node& node, const std::string& where) {
  const bool lang_xml_path_loaded = read_attribute_text(node, "lang_xml_path", lang_xml_path);
  // Both attributes are read before either result is tested, so a chapter out of range throws even
  // without a path.
  const bool diary_chapter_loaded = read_attribute_int(node, "diary_chapter", diary_chapter, diary_chapters, where);
  if (lang_xml_path_loaded && diary_chapter_loaded) return;
  if (lang_xml_path_loaded || diary_chapter_loaded) expect_failed("!lang_xml_path_loaded && !diary_chapter_loaded");
  // The path may have just been read or be left from earlier use of the record; emptying it is
  // what marks no record.
  lang_xml_path.clear();
}

void write_diary_record(io::OStream& out, const DiaryRecord& record) {
  out.write_u8(0);
  out.write_string(record.lang_xml_path);
  out.write_i32(record.diary_chapter);
}

void read_diary_record(io::IStream& in, DiaryRecord& record, Outside outside) {
  // Takes the version byte off the stream, so that the path is read from its own start.
  in.read_u8();
  in.read_string(record.lang_xml_path);
  record.diary_chapter = in.read_i32_in(diary_chapters, "diary chapter", outside);
}

}  // namespace varok::gleam::quests
