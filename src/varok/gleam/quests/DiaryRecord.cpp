#include "src/varok/gleam/quests/DiaryRecord.h"

#include <cstdlib>

#include "src/varok/Error.h"
#include "src/varok/Stream.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::gleam::quests {

bool read_attribute_text(const xml::Node& node, const std::string& name, std::string& text) {
  const xml::Attribute* attribute = node.attribute(name);
  if (!attribute) return false;
  text = to_narrow(attribute->value());
  return true;
}

bool read_attribute_int(const xml::Node& node, const std::string& name, int32_t& value) {
  std::string text;
  if (!read_attribute_text(node, name, text)) return false;
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > 2147483647LL) v = 2147483647LL;
  if (v < -2147483648LL) v = -2147483648LL;
  value = static_cast<int32_t>(v);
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
  out.write_u32(static_cast<uint32_t>(record.diary_chapter));
}

void read_diary_record(io::IStream& in, DiaryRecord& record) {
  DiaryRecord read;
  in.read_u8();
  in.read_string(read.lang_xml_path);
  read.diary_chapter = static_cast<int32_t>(in.read_u32());
  if (in.ok()) record = std::move(read);
}

}  // namespace varok::gleam::quests
