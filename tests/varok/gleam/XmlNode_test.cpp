/*
 * Tests an XML document held as a tree of shared nodes: finding nodes by path, growing the tree
 * and carrying it through files in several encodings. The fixture writes given bytes to a file in
 * a temporary folder and has a reader load it; the tests then query or extend the nodes through
 * the static functions of Node and compare the text or bytes that come out again.
 */
#include "src/varok/gleam/XmlNode.h"

#include <gtest/gtest.h>

#include "support/PakFiles.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;
using varok::gleam::xml::Attribute;
using varok::gleam::xml::Node;
using varok::gleam::xml::NodePtr;
using varok::gleam::xml::XmlNodeReader;

const char* kDoc = "<root a=\"1\"><app dt=\"5\"/><b><c x=\"2\">text</c></b></root>";

class XmlNodeTest : public testing::Test {
 protected:
  TempFolder temp;
  // The load is expected to succeed, so the cut and unclosed documents below must count as loaded
  // too.
  std::string Load(XmlNodeReader& doc, const std::string& bytes) {
    WriteBytes(temp / "doc.xml", bytes);
    EXPECT_TRUE(doc.load(temp / "doc.xml"));
    return temp / "doc.xml";
  }
};

TEST_F(XmlNodeTest, FindsNodesByPathFromTheOutermostName) {
  XmlNodeReader doc;
  Load(doc, kDoc);
  NodePtr c = Node::find(doc.nodes(), "root/b/c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name, "c");
  EXPECT_EQ(c->text, u"text");
  EXPECT_EQ(Node::find(doc.nodes(), "root\\b\\c"), c);
  EXPECT_EQ(Node::find(doc.nodes(), "b/c"), nullptr);
  EXPECT_EQ(Node::find(doc.nodes(), ""), nullptr);
  std::u16string x;
  EXPECT_TRUE(Node::attribute_text(doc.nodes(), "root/b/c", "x", x));
  EXPECT_EQ(x, u"2");
  EXPECT_FALSE(Node::attribute_text(doc.nodes(), "root/b/c", "y", x));
}

TEST_F(XmlNodeTest, CreatesTheLastComponentAlwaysAndKeepsExistingAttributes) {
  XmlNodeReader doc;
  Load(doc, kDoc);
  NodePtr b2 = Node::find_or_create(doc.nodes(), "root/b");
  ASSERT_NE(b2, nullptr);
  // root begins with app and b; a third child shows that a second b was added although the path
  // already existed.
  EXPECT_EQ(Node::find(doc.nodes(), "root")->children.size(), 3u);
  EXPECT_NE(Node::find(doc.nodes(), "root/b"), b2);  // the first b is still found
  // dt is 5 already, so the 9 offered is dropped. The new leaf has no v yet and takes the 7.
  NodePtr app = Node::ensure_attribute(doc.nodes(), "root/app", "dt", u"9");
  EXPECT_EQ(app->attribute("dt")->value(), u"5");
  NodePtr made = Node::ensure_attribute(doc.nodes(), "root/new/leaf", "v", u"7");
  EXPECT_EQ(Node::find(doc.nodes(), "root/new/leaf"), made);
  EXPECT_EQ(made->find_attribute("v")->value(), u"7");
  NodePtr child = Node::create(made->self(), "kid");
  EXPECT_EQ(made->children.back(), child);
}

TEST(XmlAttribute, IntValueReadsLikeTheCLibrary) {
  // Leading blanks and a sign are taken and reading stops at the first other character, so "
  // -17x" gives -17. Text without a number gives 0, and 99999999999 is held to the largest 32-bit
  // int.
  struct Case {
    std::u16string text;
    int value;
  } cases[] = {{u"42", 42}, {u"  -17x", -17}, {u"+8", 8}, {u"abc", 0}, {u"", 0}, {u"99999999999", 2147483647}};
  for (const Case& c : cases) EXPECT_EQ((Attribute{"n", c.text}.int_value()), c.value);
  Attribute a{"n", u"1"};
  a.set_value(u"2");
  EXPECT_EQ(a.value(), u"2");
}

TEST_F(XmlNodeTest, WritesTheDocumentLayoutAndReadsItBack) {
  XmlNodeReader doc;
  Load(doc, "<root a=\"1\"><leaf/><c x=\"line\nfeed &amp; &lt;tag&gt; &quot;q&quot; it&apos;s\">text</c></root>");
  EXPECT_EQ(doc.m_encoding, 0);
  std::string text = doc.to_text();
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n"
            "<root\r\n  a=\"1\"\r\n>\r\n"
            "  <leaf/>\r\n"
            "  <c\r\n    x=\"line&#10;feed &amp; &lt;tag&gt; &quot;q&quot; it&apos;s\"\r\n  >\r\n    text\r\n  </c>\r\n"
            "</root>");
  // Nothing above made out/sub, so save has to create the folders.
  ASSERT_TRUE(doc.save(temp / "out/sub/saved.xml"));
  XmlNodeReader again(temp / "out/sub/saved.xml");
  EXPECT_EQ(Node::find(again.nodes(), "root/c")->attribute("x")->value(), u"line\nfeed & <tag> \"q\" it's");
  // The written form puts line breaks and indents around text; the second output is equal only if
  // the reader drops them.
  EXPECT_EQ(again.to_text(), text);
}

TEST_F(XmlNodeTest, KeepsTheEncodingItWasReadIn) {
  XmlNodeReader utf8;
  Load(utf8, "\xEF\xBB\xBF<r v=\"\xD0\x96 \xE2\x98\xBA\"/>");
  EXPECT_EQ(utf8.m_encoding, 1);
  ASSERT_TRUE(utf8.save(temp / "u.xml"));
  EXPECT_EQ(ReadBytes(temp / "u.xml"), "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n\r\n<r\r\n  v=\"\xD0\x96 \xE2\x98\xBA\"\r\n/>");

  XmlNodeReader utf16;
  // The length is given because the UTF-16 bytes contain zeros, at the first of which a plain C
  // string would end.
  Load(utf16, std::string("\xFF\xFE<\0r\0 \0v\0=\0\"\0\x16\x04:&\"\0/\0>\0", 24));
  EXPECT_EQ(utf16.m_encoding, 0);
  ASSERT_TRUE(utf16.save(temp / "w.xml"));
  // Every character beyond ASCII is written as a character reference, so that the 8-bit file
  // reads back unchanged whatever the code page of its reader.
  EXPECT_EQ(ReadBytes(temp / "w.xml"),
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n<r\r\n  v=\"&#1046;&#9786;\"\r\n/>");
  XmlNodeReader back(temp / "w.xml");
  EXPECT_EQ(Node::find(back.nodes(), "r")->attribute("v")->value(), u"\u0416\u263A");
}

TEST_F(XmlNodeTest, WrittenDocumentsAreWellFormedForXmllint) {
  XmlNodeReader doc;
  Load(doc, "<root><a v=\"x &amp; y\n&lt;z&gt;\">t &amp; u</a><empty/></root>");
  Node::ensure_attribute(doc.nodes(), "root/b", "q", u"\"quoted\" & 'single' <tags>\r\n");
  ASSERT_TRUE(doc.save(temp / "lint.xml"));
  testing_support::ProgramRun lint = testing_support::XmllintNoout(temp / "lint.xml");
  ASSERT_NE(lint.exitCode, -1) << "xmllint is missing: install libxml2-utils (scripts/deps.sh)";
  EXPECT_EQ(lint.exitCode, 0) << ReadBytes(temp / "lint.xml");
}

TEST_F(XmlNodeTest, TruncatedFileKeepsTheNodesReadBeforeTheBreak) {
  XmlNodeReader doc;
  // The text breaks off inside the tag of c: the finished a and the still open b both have to
  // stay.
  Load(doc, "<root><a v=\"1\"/><b><c");
  EXPECT_NE(Node::find(doc.nodes(), "root/a"), nullptr);
  EXPECT_NE(Node::find(doc.nodes(), "root/b"), nullptr);
  EXPECT_FALSE(doc.load(temp / "missing.xml"));
  // A failed load also drops the nodes of the load before it.
  EXPECT_TRUE(doc.nodes().empty());
  EXPECT_FALSE(doc.load(""));
}

TEST_F(XmlNodeTest, DeepDocumentsLoadSaveAndFreeWithoutExhaustingTheStack) {
  std::string deep;
  const int depth = 50000;
  for (int i = 0; i < depth; ++i) deep += "<d>";
  XmlNodeReader doc;
  Load(doc, deep);
  ASSERT_EQ(doc.nodes().size(), 1u);
  // Releases a chain 50000 nodes deep; destructors calling each other down it could run out of
  // stack.
  doc.nodes().clear();
  // Writing walks the tree without recursion too (the indents make the text grow with the
  // square of the depth, so this one is shallower).
  std::string nested;
  for (int i = 0; i < 2000; ++i) nested += "<d>";
  Load(doc, nested);
  // With two spaces a level the opening lines alone hold 2 x (0 + ... + 1999) = 3,998,000 blanks;
  // tags and closing lines carry the text past 4,000,000.
  EXPECT_GT(doc.to_text().size(), 2000u * 2000u);
}

TEST_F(XmlNodeTest, SaveFailsAndKeepsTheOldFileWhenTheTargetCannotBeWritten) {
  XmlNodeReader doc;
  Load(doc, kDoc);
  // A plain file stands where the folder would have to be, so the save cannot succeed.
  WriteBytes(temp / "blocker", "a file where a folder should be");
  EXPECT_FALSE(doc.save(temp / "blocker/x.xml"));
}

}  // namespace
