/*
 * Checks the two ways a diary record comes in, XML attributes and the binary stream, both of which
 * hold the chapter to [0, 99]. The XML tests build a node by hand and call read_xml, which fills
 * the record or throws a ValueError that names the attribute. The stream tests write to a memory
 * buffer, move its read position to the start and read the same bytes back, where a chapter out of
 * range ends in io::Failure. The writer is expected to accept such a chapter, so the damaged input
 * is made with it.
 */
#include "src/varok/gleam/quests/DiaryRecord.h"

#include <gtest/gtest.h>

#include "logic/LogCapture.h"
#include "src/varok/Bounded.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::gleam::quests {
namespace {

// A chapter is the index of a chapter button of the diary screen, counted from 0, read as the
// text's leading integer ("12ab" is 12, a text without digits 0): one outside [0, 99] (-2 once read
// as a chapter no button opens) refuses the document, naming the key.
TEST(DiaryRecord, ReadFromAttributes) {
  struct Case {
    std::vector<std::pair<std::string, std::u16string>> attributes;
    DiaryRecord record;
    // True where the log must hold the EXPECT line once: when just one of the two attributes is
    // present. With both or with neither, nothing is logged.
    bool expectation;
  };
  const Case cases[] = {
      {{{"lang_xml_path", u"data/diary.xml"}, {"diary_chapter", u"3"}}, {"data/diary.xml", 3}, false},
      {{{"lang_xml_path", u"d.xml"}, {"diary_chapter", u"0"}}, {"d.xml", 0}, false},
      {{{"lang_xml_path", u"d.xml"}, {"diary_chapter", u"99"}}, {"d.xml", 99}, false},
      {{{"lang_xml_path", u"d.xml"}, {"diary_chapter", u" 12 "}}, {"d.xml", 12}, false},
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
    // Emptiness hangs on the path alone, so a record with chapter 3 and no path still counts as
    // empty.
    EXPECT_EQ(record.empty(), c.record.lang_xml_path.empty());
    EXPECT_EQ(log.count("EXPECT: !lang_xml_path_loaded && !diary_chapter_loaded"), c.expectation ? 1 : 0);
  }
}

TEST(DiaryRecord, AChapterIsItsLeadingIntegerAndOneOutsideItsRangeIsRefusedWithItsKey) {
  // Digits are read as decimal up to the first other character, so "0x3" gives the 0 before the x.
  const std::pair<std::u16string, int32_t> read[] = {{u"12ab", 12}, {u"ab", 0},    {u"", 0},
                                                     {u"0x3", 0},   {u"nan", 0},   {u"99 chapters", 99}};
  for (const auto& [chapter, number] : read) {
    SCOPED_TRACE(std::string(chapter.begin(), chapter.end()));
    xml::Node node("diary_record");
    node.attributes.insert({"lang_xml_path", u"d.xml"});
    node.attributes.insert({"diary_chapter", chapter});
    DiaryRecord record;
    record.read_xml(node, "quests/q/sub_quests/a/dialog/diary_record");
    EXPECT_EQ(record.diary_chapter, number);
  }
  // "100ab" shows that the check applies to the parsed number, and the last two exceed int32_t:
  // 2147483648 must be refused, not wrapped to a negative value.
  const std::u16string chapters[] = {u"-2", u"-1", u"100", u"100ab", u"2147483648", u"99999999999999999999"};
  for (const std::u16string& chapter : chapters) {
    SCOPED_TRACE(std::string(chapter.begin(), chapter.end()));
    xml::Node node("diary_record");
    node.attributes.insert({"lang_xml_path", u"d.xml"});
    node.attributes.insert({"diary_chapter", chapter});
    DiaryRecord record;
    try {
      record.read_xml(node, "quests/q/sub_quests/a/dialog/diary_record");
      ADD_FAILURE() << "read as chapter " << record.diary_chapter;
    } catch (const ValueError& e) {
      EXPECT_EQ(e.key(), "quests/q/sub_quests/a/dialog/diary_record/@diary_chapter");
      // The error carries the attribute's whole text, "100ab" for instance, not the number read
      // from it.
      EXPECT_EQ(e.text(), std::string(chapter.begin(), chapter.end()));
    }
  }
}

TEST(DiaryRecord, StreamForm) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  write_diary_record(out, {"ab", 2});
  const std::string bytes(reinterpret_cast<const char*>(buffer.data()), buffer.size());
  // A zero byte, the length 2 in four bytes with the low one first, "ab" and the chapter in four
  // bytes make 11. The length is passed because the literal holds zero bytes.
  EXPECT_EQ(bytes, std::string("\0\2\0\0\0ab\x02\0\0\0", 11));
  io::IStream in(&buffer);
  buffer.pubseekpos(0, std::ios_base::in);
  DiaryRecord back;
  read_diary_record(in, back);
  EXPECT_EQ(back, (DiaryRecord{"ab", 2}));
}

// A saved chapter outside [0, 99] is damage: the read fails (the save is not taken as it stands).
TEST(DiaryRecord, ASavedChapterOutsideItsRangeFailsTheRead) {
  // Stored values are given as bit patterns: 0xfffffffe is -2 as an int32_t, and 0x80000000 is its
  // lowest value.
  const struct {
    uint32_t stored;
    bool read;
  } cases[] = {{0, true}, {99, true}, {100, false}, {0xfffffffe, false}, {0xffffffff, false}, {0x80000000, false},
               {0x7fffffff, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    io::MemBuf buffer;
    io::OStream out(&buffer);
    write_diary_record(out, {"ab", static_cast<int32_t>(c.stored)});
    io::IStream in(&buffer);
    buffer.pubseekpos(0, std::ios_base::in);
    DiaryRecord back;
    if (c.read) {
      read_diary_record(in, back);
      EXPECT_EQ(back.diary_chapter, static_cast<int32_t>(c.stored));
    } else {
      EXPECT_THROW(read_diary_record(in, back), io::Failure);
    }
  }
}

}  // namespace
}  // namespace varok::gleam::quests
