#include "src/varok/gleam/quests/DiaryRecord.h"

#include <gtest/gtest.h>

#include "logic/LogCapture.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::gleam::quests {
namespace {

TEST(DiaryRecord, ReadFromAttributes) {
  struct Case {
    std::vector<std::pair<std::string, std::u16string>> attributes;
    DiaryRecord record;
    bool expectation;
  };
  const Case cases[] = {
      {{{"lang_xml_path", u"data/diary.xml"}, {"diary_chapter", u"3"}}, {"data/diary.xml", 3}, false},
      {{{"lang_xml_path", u"d.xml"}, {"diary_chapter", u"12ab"}}, {"d.xml", 12}, false},
      {{{"lang_xml_path", u"d.xml"}, {"diary_chapter", u"ab"}}, {"d.xml", 0}, false},
      {{{"lang_xml_path", u"d.xml"}, {"diary_chapter", u"-2"}}, {"d.xml", -2}, false},
      {{{"diary_chapter", u"3"}}, {"", 3}, true},
      {{{"lang_xml_path", u"d.xml"}}, {"", 0}, true},
      {{}, {"", 0}, false},
  };
  for (const Case& c : cases) {
    game::logic::test::LogCapture log;
    xml::Node node("diary_record");
    for (const auto& [name, value] : c.attributes) node.attributes.insert({name, value});
    DiaryRecord record;
    record.read_xml(node);
    EXPECT_EQ(record, c.record) << c.attributes.size();
    EXPECT_EQ(record.empty(), c.record.lang_xml_path.empty());
    EXPECT_EQ(log.count("EXPECT: !lang_xml_path_loaded && !diary_chapter_loaded"), c.expectation ? 1 : 0);
  }
}

TEST(DiaryRecord, StreamForm) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  write_diary_record(out, {"ab", -2});
  const std::string bytes(reinterpret_cast<const char*>(buffer.data()), buffer.size());
  EXPECT_EQ(bytes, std::string("\0\2\0\0\0ab\xfe\xff\xff\xff", 11));
  io::IStream in(&buffer);
  buffer.pubseekpos(0, std::ios_base::in);
  DiaryRecord back;
  read_diary_record(in, back);
  EXPECT_EQ(back, (DiaryRecord{"ab", -2}));
}

}  // namespace
}  // namespace varok::gleam::quests
