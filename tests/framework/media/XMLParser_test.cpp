/*
 * These tests feed documents to the XML parser from memory and from files and compare what it
 * hands out. Parse runs a whole document and turns each element into a short string through
 * Describe, keeping the final error and line, so most tests are tables of input and expected
 * strings. The tests of files and size limits drive the parser directly, because there the result
 * of opening matters too. They also show that one parser can be opened again after a success or a
 * failure.
 */
#include "framework/media/XMLParser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/PakFiles.h"
#include "support/TempFolder.h"

namespace {

// Joins texts by appending (GCC 12 warns falsely about "literal" + std::string in optimised builds).
template <class... Parts>
std::string Joined(const Parts&... parts) {
  std::string out;
  (out += ... += parts);
  return out;
}

using Gleam::XMLElement;
using Gleam::XMLParser;

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      char hex[12];
      std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
      out += hex;
    }
  }
  return out;
}

// Each kind has its own notation, so a mix-up of kinds shows in the comparison. The brackets
// around text make white space at its edges visible, and the bar separates an instruction's target
// from its body.
std::string Describe(const XMLElement& e) {
  switch (e.kind) {
    case XMLElement::KindStart: {
      std::string s = Joined(std::string("<"), Narrow(e.text));
      for (const auto& [k, v] : e.attributes) s += Joined(std::string(" "), Narrow(k), std::string("="), Narrow(v));
      return Joined(s, std::string(">"));
    }
    case XMLElement::KindEnd: return Joined(std::string("</"), Narrow(e.text), std::string(">"));
    case XMLElement::KindText: return Joined(std::string("["), Narrow(e.text), std::string("]"));
    case XMLElement::KindInstruction:
      return Joined(std::string("<?"), Narrow(e.text), std::string("|"), Narrow(e.body), std::string("?>"));
    default: return "?";
  }
}

struct Parsed {
  std::vector<std::string> items;
  std::string error;  // "" when the input ended cleanly
  // Where the parser stood when it stopped, which is the line of the error if there was one.
  int line = 0;
};

Parsed Parse(const std::string& bytes) {
  XMLParser parser;
  parser.OpenMemory(bytes);
  Parsed p;
  XMLElement e;
  while (parser.NextElement(e)) p.items.push_back(Describe(e));
  // The loop above ends in the same way for a finished document and for an error; only Failed
  // tells them apart.
  if (parser.Failed()) p.error = Narrow(parser.ErrorText());
  p.line = parser.LineNumber();
  return p;
}

using Items = std::vector<std::string>;

TEST(XMLParser, EmptyInputEndsWithoutFailure) {
  Parsed p = Parse("");
  EXPECT_TRUE(p.items.empty());
  EXPECT_EQ(p.error, "");
}

TEST(XMLParser, ReadsTheElementsOfTheDocument) {
  // The table fixes the lenient readings: values without quotes, a name without a value, the last
  // of two equal attributes winning, and a slash at the end of a quoted value closing the element.
  // Entities are decoded once, so &amp;lt; gives &lt;, and unknown ones stay as written. Spaces
  // are joined before decoding, which is why the space from &nbsp; survives beside a plain one.
  struct Case {
    const char* xml;
    Items items;
  } cases[] = {
      {"<a x=\"1\" y=2 z>", {"<a x=1 y=2 z=>"}},
      {"<t/>", {"<t>", "</t>"}},
      {"<t />", {"<t>", "</t>"}},
      {"<t x=\"c\"/>", {"<t x=c>", "</t>"}},
      {"<t x=\"c/\">", {"<t x=c>", "</t>"}},
      {"<t>  x \n  y  </t>", {"<t>", "[x y]", "</t>"}},
      {"<t> \n <u/> \t </t>", {"<t>", "<u>", "</u>", "</t>"}},
      {"<t>say \"<b>\"</t>", {"<t>", "[say \"<b>\"]", "</t>"}},
      {"<r><!-- note --><a/></r>", {"<r>", "<a>", "</a>", "</r>"}},
      {"<?xml version=\"1.0\"?><r/>", {"<?xml| version=\"1.0\"?>", "<r>", "</r>"}},
      {"<t>a&lt;b &quot;x&quot; &nbsp;&cr;&foo; &#65;&#x42;</t>", {"<t>", "[a<b \"x\"  \n&foo; AB]", "</t>"}},
      {"<t a=\"&amp;lt;\" b=\"x&gt;\"/>", {"<t a=&lt; b=x>>", "</t>"}},
      {"<t a=\"1\" a=\"2\">", {"<t a=2>"}},
      {"<a x = \"1\" >", {"<a x=1>"}},
      {"<t v=\" two  spaces \">", {"<t v= two  spaces >"}},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.xml);
    EXPECT_EQ(p.items, c.items) << c.xml;
    EXPECT_EQ(p.error, "") << c.xml;
  }
}

TEST(XMLParser, PathsNameTheOpenElements) {
  XMLParser parser;
  parser.OpenMemory("<r><a><b>t</b></a></r>");
  XMLElement e;
  std::vector<std::string> paths;
  while (parser.NextElement(e)) paths.push_back(Narrow(e.path));
  // A start element carries the path of its parents, without itself, while text and end elements
  // carry the path including the element they belong to. That is why r/a/b appears twice and the
  // first path is empty.
  EXPECT_EQ(paths, (Items{"", "r", "r/a", "r/a/b", "r/a/b", "r/a", "r"}));
}

TEST(XMLParser, CommentWithoutSpaceAfterItsOpeningIsReadAsATag) {
  Parsed p = Parse("<r><!--x--></r>");
  // The name of the tag is everything between the angle brackets, "!--x--". It is then an open
  // element, so the end of r does not match it.
  EXPECT_EQ(p.items, (Items{"<r>", "<!--x-->"}));
  EXPECT_EQ(p.error, "End 'r' Doesn't Match Start '!--x--'");
}

TEST(XMLParser, ReportsEachErrorWithItsTextAndLine) {
  struct Case {
    const char* xml;
    const char* error;
    int line;
  } cases[] = {
      {"<a>\n</b>", "End 'b' Doesn't Match Start 'a'", 2},
      {"\n\n</a>", "Unexpected End", 3},
      {"<a>x></a>", "Unexpected '>'", 1},
      {"<a\n<b>", "Unexpected '<'", 2},
      {"<a>\x01</a>", "Illegal Character", 1},
      {"<a", "Unexpected End of File", 1},
      {"<a>\n<!-- open", "Unexpected End of File", 2},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.xml);
    EXPECT_EQ(p.error, c.error) << c.xml;
    EXPECT_EQ(p.line, c.line) << c.xml;
  }
}

// Each element hands out the path of its open elements: a path without bound would make a file
// of nested tags cost its size squared.
TEST(XMLParser, APathOfOpenElementsBeyondTheLimitIsAnError) {
  std::string nested;
  // Each level adds two characters to the path, so the limit is met after kMaxPathLength / 2
  // elements, well before the input ends.
  for (int i = 0; i < 120000; ++i) nested += "<a>\n";
  Parsed deep = Parse(nested);
  EXPECT_EQ(deep.error, "Element Path Too Long");
  EXPECT_EQ(deep.items.size(), XMLParser::kMaxPathLength / 2) << "one letter and a slash a level";
  // Each accepted tag is followed by one line break, so the refused tag stands one line further
  // than their number.
  EXPECT_EQ(deep.line, static_cast<int>(XMLParser::kMaxPathLength / 2) + 1);

  // The path "r/" takes two characters, so a name of kMaxPathLength - 2 fills the limit exactly
  // and one more letter goes beyond it.
  const std::string longest(XMLParser::kMaxPathLength - 2, 'n');
  Parsed fits = Parse("<r><" + longest + "/></r>");
  EXPECT_EQ(fits.error, "");
  // Start and end of both elements: the self-closed one also gives two items.
  EXPECT_EQ(fits.items.size(), 4u);
  Parsed beyond = Parse("<r><" + longest + "n/></r>");
  EXPECT_EQ(beyond.error, "Element Path Too Long");
  EXPECT_EQ(beyond.items, (Items{"<r>"}));
}

// The UTF-16 inputs are built with an explicit length because they contain zero bytes, where a
// plain literal would be cut short. Two bytes of mark, six for the opening tag, two for the letter
// and eight for the closing tag make 18; a surrogate pair makes 20.
TEST(XMLParser, ReadsTheByteOrderMarkedEncodings) {
  struct Case {
    std::string bytes;
    Items items;
  } cases[] = {
      {"\xEF\xBB\xBF<a>\xD0\x96\xF0\x9F\x98\x80</a>", {"<a>", "[\\u0416\\uD83D\\uDE00]", "</a>"}},
      {std::string("\xFF\xFE<\0a\0>\0\x16\x04<\0/\0a\0>\0", 18), {"<a>", "[\\u0416]", "</a>"}},
      {std::string("\xFE\xFF\0<\0a\0>\x04\x16\0<\0/\0a\0>", 18), {"<a>", "[\\u0416]", "</a>"}},
      {std::string("\xFF\xFE<\0a\0>\0\x3D\xD8\x00\xDE<\0/\0a\0>\0", 20), {"<a>", "[\\uD83D\\uDE00]", "</a>"}},
      {"<a>\xC6\xE9</a>", {"<a>", "[\\u00C6\\u00E9]", "</a>"}},  // 8-bit: one byte per character
      {"<a>x\r\ny</a>", {"<a>", "[x y]", "</a>"}},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.bytes);
    EXPECT_EQ(p.items, c.items);
    EXPECT_EQ(p.error, "");
  }
}

TEST(XMLParser, IllegalUtf8IsAnErrorBetweenElementsAndAnEndInsideOne) {
  // The position decides the error. After <a/> no text has begun, so the bad bytes are reported as
  // such, while after the x they end the text as if the input were over, with the element still
  // open.
  struct Case {
    std::string bytes;
    const char* error;
  } cases[] = {
      {"\xEF\xBB\xBF<a/>\xC0\x80", "Illegal Character"},
      {"\xEF\xBB\xBF<a>x\xC0\x80</a>", "Unexpected End of File"},
      {"\xEF\xBB\xBF<a/>\xED\xA0\x80", "Illegal Character"},  // a surrogate
      {"\xEF\xBB\xBF<a/>\xEF\xBF\xBF", "Illegal Character"},  // U+FFFF
      {"\xEF\xBB\xBF<a/>\xE0\x80\x80", "Illegal Character"},  // over-long
      {"\xEF\xBB\xBF<a/>\xF8\x88\x80\x80\x80", "Illegal Character"},  // beyond U+10FFFF
      {"\xEF\xBB\xBF<a/>\xE2\x82", "Illegal Character"},  // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.bytes).error, c.error);
  // A second mark after the first character is an ordinary character.
  EXPECT_EQ(Parse("\xEF\xBB\xBF<a>\xEF\xBB\xBF</a>").items, (Items{"<a>", "[\\uFEFF]", "</a>"}));
}

// The 8-bit reading takes runs of plain characters at once; the UTF-16 reading goes character by
// character. Both must see the same elements, errors and lines.
TEST(XMLParser, FastRunsAgreeWithCharacterByCharacterReading) {
  const char* documents[] = {
      ("<?xml version=\"1.0\"?>\n<root a=\"1\" b=2 c>\n  <x  y = \"v w\"  z=\"q/\">text  with   runs</x>\n"
       "  <self/><self2 /><s3 k=\"v\"/>\n  <!-- comment -->\n  <t>say \"<b>\" &amp; more</t>\n</root>\n"),
      "<a>\n\n<b>\t</b>\n</c>",
      "<a x=\"1\"\ny=\"2\"\n/>\n<b",
      "<p>\"open quote\n< > = / ?</p>",
      "<n.><m. v=\"&lt;&#65;\"/></n.>",
      "  \r\n <r>\r\n x \r\n </r> \r\n",
      // Attributes read at once beside the ones that are not, and self-closed end tags that are
      // or are not read back from the name.
      "<r a=\"1\" b=\"\" c= \"2\" d =\"3\" e=\"4\"f=\"5\" g=\"x&amp;y\" h=\"6\"/>\n<s x=\"1\" y=\"v/\"/>",
      "<r x= y=\"1\"/><a&amp;b/><x\"y z\"/><q k=\"v\" />",
      "<?pi some body ? > text ?>\r\n<!-- a -- b -> -->\r\n<r/>",
  };
  for (const char* doc : documents) {
    // The same document is built again as little-endian UTF-16 with its mark, which sends it
    // through the other way of reading.
    std::string utf16("\xFF\xFE", 2);
    // The documents are plain ASCII, so a zero after each byte is the whole conversion: '<'
    // becomes 3C 00.
    for (const char* p = doc; *p; ++p) {
      utf16 += *p;
      utf16 += '\0';
    }
    Parsed bytes = Parse(doc);
    Parsed units = Parse(utf16);
    EXPECT_EQ(bytes.items, units.items) << doc;
    // Some of the documents are broken on purpose; both readings must then stop with the same
    // error on the same line.
    EXPECT_EQ(bytes.error, units.error) << doc;
    EXPECT_EQ(bytes.line, units.line) << doc;
  }
}

TEST(XMLParser, OpensFilesThroughThePakLayer) {
  // The folder is declared first so that it is destroyed last, after the current folder has been
  // restored and the pak interface is gone.
  testing_support::TempFolder temp;
  testing_support::FreshPakInterface pak;
  testing_support::WritePak(temp / "main.pak", {{"data\\doc.xml", "<in_pak/>"}});
  ASSERT_TRUE(pak->AddPakFile(temp / "main.pak"));
  testing_support::WriteBytes(temp / "Data/Disk.xml", "<on_disk/>");
  testing_support::ScopedCurrentFolder cwd(temp.path());

  XMLParser parser;
  XMLElement e;
  // The name differs from the stored one in letter case and slash, and is still found in the pak.
  // The later open does the same with a file on disk.
  ASSERT_TRUE(parser.OpenFile("Data/Doc.xml"));
  ASSERT_TRUE(parser.NextElement(e));
  EXPECT_EQ(e.text, u"in_pak");
  ASSERT_TRUE(parser.OpenFile("data\\disk.XML"));
  EXPECT_EQ(parser.LineNumber(), 1);
  ASSERT_TRUE(parser.NextElement(e));
  EXPECT_EQ(e.text, u"on_disk");

  EXPECT_FALSE(parser.OpenFile("data/none.xml"));
  EXPECT_TRUE(parser.Failed());
  EXPECT_EQ(parser.ErrorText(), u"Unable to open file data/none.xml");
  EXPECT_EQ(parser.LineNumber(), 0);
  EXPECT_FALSE(parser.NextElement(e));
}

TEST(XMLParser, OpensOnlyRegularFiles) {
  testing_support::TempFolder temp;
  const std::string fifo = temp / "config.xml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO would block the open for ever, /dev/zero would be read without end.
  for (const std::string& path : {fifo, std::string("/dev/zero"), temp.path()}) {
    XMLParser parser;
    EXPECT_FALSE(parser.OpenFile(path)) << path;
    EXPECT_EQ(Narrow(parser.ErrorText()), "Unable to open file " + path);
    EXPECT_EQ(parser.LineNumber(), 0);
  }
}

TEST(XMLParser, ADocumentBeyondTheLimitIsRefusedBeforeItIsRead) {
  testing_support::TempFolder temp;
  testing_support::ScopedCurrentFolder cwd(temp.path());
  // The file begins with a complete tag, so a parser that read it in spite of its size would hand
  // out an element below.
  testing_support::WriteBytes(temp / "huge.xml", "<a>");
  // Sparse: it costs neither disk nor time to make.
  std::filesystem::resize_file(temp / "huge.xml", XMLParser::kMaxDocumentBytes + 1);
  XMLParser parser;
  XMLElement e;
  EXPECT_FALSE(parser.OpenFile("huge.xml"));
  EXPECT_TRUE(parser.Failed());
  EXPECT_EQ(parser.ErrorText(), u"File too large huge.xml");
  EXPECT_FALSE(parser.NextElement(e));

  std::string bytes = "<a/>";
  // The document is well-formed and only padded with spaces, so its size is the sole reason to
  // refuse it.
  bytes.resize(XMLParser::kMaxDocumentBytes + 1, ' ');
  // The second argument is the name that stands in the error text in place of a file name.
  parser.OpenMemory(std::move(bytes), "memory");
  EXPECT_FALSE(parser.NextElement(e));
  EXPECT_EQ(parser.ErrorText(), u"File too large memory");

  parser.OpenMemory("<a/>", "small");
  EXPECT_TRUE(parser.NextElement(e)) << "the limit does not stay with the parser";
}

}  // namespace
