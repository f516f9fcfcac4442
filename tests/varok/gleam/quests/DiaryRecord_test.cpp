#include "src/varok/gleam/quests/DiaryRecord.h"

#include <gtest/gtest.h>

#include "logic/LogCapture.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::gleam::quests {
namespace {

using game::logic::test::LogCapture;

using Attributes = std::vector<std::pair<const char*, const char16_t*>>;

std::shared_ptr<xml::Node> node_with(const Attributes& attributes) {
  auto node = std::make_shared<xml::Node>("diary_record");
  for (const auto& [name, value] : attributes) node->attributes.insert(xml::Attribute{name, value});
  return node;
}

TEST(DiaryRecordTest, ARecordNeedsBothAttributes) {
  const struct {
    Attributes attributes;
    const char* path;
    int32_t chapter;
    bool reported;
  } cases[] = {
      {{{"lang_xml_path", u"data/diary_en.xml"}, {"diary_chapter", u"3"}}, "data/diary_en.xml", 3, false},
      {{{"lang_xml_path", u"d.xml"}, {"diary_chapter", u"12th"}}, "d.xml", 12, false},
      {{{"lang_xml_path", u"d.xml"}, {"diary_chapter", u"chapter"}}, "d.xml", 0, false},
      {{{"diary_chapter", u"3"}}, "", 3, true},
      {{{"lang_xml_path", u"d.xml"}}, "", 0, true},
      {{}, "", 0, false},
  };
  for (const auto& c : cases) {
    LogCapture log;
    DiaryRecord record;
    record.read_xml(*node_with(c.attributes));
    EXPECT_EQ(record.lang_xml_path, c.path);
    if (!record.empty()) EXPECT_EQ(record.diary_chapter, c.chapter);
    EXPECT_EQ(log.count("EXPECT: !lang_xml_path_loaded && !diary_chapter_loaded"), c.reported ? 1 : 0) << log.text();
  }
}

TEST(DiaryRecordTest, TheStreamFormIsVersionPathChapter) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  write_diary_record(out, DiaryRecord{"p.xml", -2});
  const std::string bytes(buffer.data(), buffer.size());
  EXPECT_EQ(bytes, std::string("\0\x05\0\0\0p.xml\xfe\xff\xff\xff", 14));
  io::IStream in(&buffer);
  DiaryRecord back;
  read_diary_record(in, back);
  EXPECT_EQ(back, (DiaryRecord{"p.xml", -2}));
}

}  // namespace
}  // namespace varok::gleam::quests
