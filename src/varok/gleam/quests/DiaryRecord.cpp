#include "src/varok/gleam/quests/DiaryRecord.h"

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

bool read_attribute_int(const xml::Node& node, const std::string& name, int32_t& out) {
  const xml::Attribute* attribute = node.attribute(name);
  if (!attribute) return false;
  out = attribute->int_value();
  return true;
}

void DiaryRecord::read_xml(const xml::Node& node) {
  const bool lang_xml_path_loaded = read_attribute_text(node, "lang_xml_path", lang_xml_path);
  const bool diary_chapter_loaded = read_attribute_int(node, "diary_chapter", diary_chapter);
  if (lang_xml_path_loaded && diary_chapter_loaded) return;
  if (lang_xml_path_loaded || diary_chapter_loaded) expect_failed("!lang_xml_path_loaded && !diary_chapter_loaded");
  lang_xml_path.clear();
}

void write_diary_record(io::OStream& out, const DiaryRecord& record) {
  out.write_u8(0);
  out.write_string(record.lang_xml_path);
  out.write_i32(record.diary_chapter);
}

void read_diary_record(io::IStream& in, DiaryRecord& record) {
  in.read_u8();
  in.read_string(record.lang_xml_path);
  record.diary_chapter = in.read_i32();
}

}  // namespace varok::gleam::quests
