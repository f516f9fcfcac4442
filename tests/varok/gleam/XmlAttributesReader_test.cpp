#include "src/varok/gleam/XmlAttributesReader.h"

#include <gtest/gtest.h>

#include "support/PakFiles.h"
#include "support/TempFolder.h"

namespace {

using testing_support::TempFolder;
using testing_support::WriteBytes;
using varok::gleam::XmlAttributesReader;

std::map<std::string, std::string> Keys(const std::string& xml) {
  TempFolder temp;
  WriteBytes(temp / "doc.xml", xml);
  XmlAttributesReader reader;
  EXPECT_TRUE(reader.load(temp / "doc.xml"));
  return reader.values();
}

using Map = std::map<std::string, std::string>;

TEST(XmlAttributesReader, KeysStartBelowTheOutermostElement) {
  Map keys = Keys("<root a=\"1\"><app dt=\"5\"/><b><c x=\"2\"/></b></root>");
  EXPECT_EQ(keys, (Map{{"root/@a", "1"}, {"app/@dt", "5"}, {"b/c/@x", "2"}}));
}

TEST(XmlAttributesReader, NumbersElementsEndingInAFullStopPerParent) {
  Map keys = Keys(
      "<root><p><item. v=\"a\"/><item. v=\"b\"><sub. w=\"x\"/></item.></p>"
      "<p><item. v=\"c\"/></p><plain v=\"1\"/><plain v=\"2\"/></root>");
  EXPECT_EQ(keys, (Map{{"p/item.00001/@v", "c"},
                       {"p/item.00002/@v", "b"},
                       {"p/item.00002/sub.00001/@w", "x"},
                       {"plain/@v", "2"}}));
}

TEST(XmlAttributesReader, ElementsWithoutAttributesAreNeitherKeyedNorCounted) {
  Map keys = Keys("<root><n./><n. v=\"1\"/></root>");
  EXPECT_EQ(keys, (Map{{"n.00001/@v", "1"}}));
}

TEST(XmlAttributesReader, DamagedFileKeepsWhatWasReadAndMissingFileFails) {
  TempFolder temp;
  WriteBytes(temp / "cut.xml", "<root><a v=\"1\"/><b v=\"2\"></c>");
  XmlAttributesReader reader;
  EXPECT_TRUE(reader.load(temp / "cut.xml"));
  EXPECT_TRUE(reader.exists("a/@v"));
  EXPECT_EQ(reader.value("b/@v"), "2");
  EXPECT_FALSE(reader.exists("b"));
  EXPECT_EQ(reader.value("none/@v", "dflt"), "dflt");
  EXPECT_EQ(reader.value("none/@v"), "");
  EXPECT_FALSE(reader.load(temp / "missing.xml"));
  EXPECT_TRUE(reader.values().empty());
}

TEST(XmlAttributesReader, DamageIsReportedWithTheFileAndTheLine) {
  struct Case {
    const char* text;
    const char* error;  // after the file's name; empty for a whole document
  };
  const Case cases[] = {
      {"<root>\n<a v=\"1\"/>\n<b v=\"2\"></c>\n</root>", " is damaged at line 3: End 'c' Doesn't Match Start 'b'"},
      {"<root>\n<a v=\"1\"/>\n<b v=\"2\"/>\n", " is damaged at line 4: Unexpected End of File"},
      {"<root>\n<a v=\"1\"/>\n<b v=\"2", " is damaged at line 3: Unexpected End of File"},
      {"<root>\n<a v=\"1\"/>\n<b v=\"2\">text</b><c/></root>\n", ""},
      {"<?xml version=\"1.0\"?><!-- a note --><root><a v=\"1\"/></root>", ""},
  };
  TempFolder temp;
  for (const Case& c : cases) {
    WriteBytes(temp / "doc.xml", c.text);
    XmlAttributesReader reader;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(reader.load(temp / "doc.xml"));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(reader.value("a/@v"), "1") << c.text;
    if (*c.error == 0) {
      EXPECT_EQ(reader.error(), "") << c.text;
      EXPECT_EQ(printed, "") << c.text;
    } else {
      EXPECT_EQ(reader.error(), temp / "doc.xml" + c.error) << c.text;
      EXPECT_NE(printed.find(reader.error()), std::string::npos) << printed;
    }
  }
}

TEST(XmlAttributesReader, NarrowsTextToWindows1251) {
  Map keys = Keys("\xEF\xBB\xBF<root name=\"\xD0\x96\xD0\xB8\"/>");
  EXPECT_EQ(keys["root/@name"], "\xC6\xE8");
  // An 8-bit document's bytes are windows-1251 text already; references are converted.
  keys = Keys("<?xml version=\"1.0\" encoding=\"windows-1251\"?><root name=\"\xC6\xE8 &#1046;\"/>");
  EXPECT_EQ(keys["root/@name"], "\xC6\xE8 \xC6");
}

}  // namespace
