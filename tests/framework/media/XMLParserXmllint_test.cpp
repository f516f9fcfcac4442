// The parser against libxml2 on well-formed documents of the kinds the parser accepts (double
// quoted attributes, spaced comments outside character data, no document types or CDATA):
// both must see the same elements, attributes and character data. Character data is compared
// with its white-space runs made single spaces, as the parser hands it out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/media/XMLParser.h"
#include "support/RunProgram.h"

namespace {

// Joins texts by appending (GCC 12 warns falsely about "literal" + std::string in optimised builds).
template <class... Parts>
std::string Cat(const Parts&... parts) {
  // The fold below runs from left to right, so the parts are appended in the order of the
  // arguments.
  std::string out;
  (out += ... += parts);
  return out;
}

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A surrogate pair becomes one code point, and the ++i consumes its second half. D83D DE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written below as F0 9F 98 80.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // U+0416, for example, gives 0xC0 | 0x10 and 0x80 | 0x16, the bytes D0 96.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Canonical XML's escaping of character data and attribute values.
std::string EscapeText(const std::string& s) {
  // The parser hands out decoded text while xmllint prints it escaped. Without this step a decoded
  // '<' would also look like the start of a tag to Normalize.
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '\r') out += "&#xD;";
    else out += c;
  }
  return out;
}

// Unlike in character data, the quote is escaped here and '>' is not. Normalize relies on both: a
// bare quote always ends or begins a value, and a '>' inside one must not end the tag.
std::string EscapeAttribute(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '"') out += "&quot;";
    else if (c == '\t') out += "&#x9;";
    else if (c == '\n') out += "&#xA;";
    else if (c == '\r') out += "&#xD;";
    else out += c;
  }
  return out;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Tags one per line, comments dropped, character data with single spaces and no empty runs.
std::vector<std::string> Normalize(const std::string& xml) {
  // Both sides of the comparison pass through here, so differences in comments and spacing
  // disappear while tags are kept letter for letter.
  std::vector<std::string> out;
  size_t i = 0;
  while (i < xml.size()) {
    if (xml[i] == '<') {
      if (xml.compare(i, 4, "<!--") == 0) {
        size_t end = xml.find("-->", i + 4);
        // An unclosed comment swallows the rest of the input, which ends the loop.
        i = end == std::string::npos ? xml.size() : end + 3;
        continue;
      }
      size_t j = i + 1;
      bool quoted = false;
      while (j < xml.size() && (quoted || xml[j] != '>')) {
        if (xml[j] == '"') quoted = !quoted;
        ++j;
      }
      out.push_back(xml.substr(i, j + 1 - i));
      i = j + 1;
      continue;
    }
    size_t j = xml.find('<', i);
    if (j == std::string::npos) j = xml.size();
    std::string text;
    bool space = false;
    for (size_t k = i; k < j; ++k) {
      // Canonical XML writes a carriage return in text as a five-character reference, which counts
      // as white space here. The extra step of 4 and the loop's own ++k pass over all of it.
      if (IsXmlSpace(xml[k]) || xml.compare(k, 5, "&#xD;") == 0) {
        if (xml[k] == '&') k += 4;
        // A space is only remembered and is written before the next visible character. Leading and
        // trailing ones are lost that way: "  x \n y " becomes "x y".
        space = !text.empty();
        continue;
      }
      if (space) text += ' ';
      space = false;
      text += xml[k];
    }
    if (!text.empty()) out.push_back(text);
    i = j;
  }
  return out;
}

// Reads the parser to its end and writes its elements back as canonical XML. Attributes come in
// the order of their container, which has to match xmllint's order because whole tags are compared
// as strings.
std::string Canonical(Gleam::XMLParser& parser) {
  std::string out;
  Gleam::XMLElement e;
  while (parser.NextElement(e)) {
    switch (e.kind) {
      case Gleam::XMLElement::KindStart:
        out += Cat(std::string("<"), Utf8(e.text));
        for (const auto& [name, value] : e.attributes)
          out += Cat(std::string(" "), Utf8(name), std::string("=\""), EscapeAttribute(Utf8(value)), std::string("\""));
        out += ">";
        break;
      case Gleam::XMLElement::KindEnd: out += Cat(std::string("</"), Utf8(e.text), std::string(">")); break;
      case Gleam::XMLElement::KindText: out += EscapeText(Utf8(e.text)); break;
      case Gleam::XMLElement::KindInstruction: {
        // Canonical XML has no XML declaration, so the one the parser reports is left out.
        if (e.text == u"xml") break;
        std::string body = Utf8(e.body);
        // The body still has the white space that followed the target. It is cut off, and one
        // space is put back only if something remains; a body of white space alone becomes empty.
        body.erase(0, body.find_first_not_of(" \t\r\n") == std::string::npos ? body.size() : body.find_first_not_of(" \t\r\n"));
        out += Cat(std::string("<?"), Utf8(e.text), body.empty() ? std::string() : Cat(std::string(" "), body),
                   std::string("?>"));
        break;
      }
      default: break;
    }
  }
  // NextElement returns false at a clean end as well as on an error, so the failure has to be
  // asked for separately.
  EXPECT_FALSE(parser.Failed()) << parser.FileName() << ": " << Utf8(parser.ErrorText()) << " on line "
                                << parser.LineNumber();
  return out;
}

std::vector<std::string> TestDocuments() {
  const char* root = std::getenv("VAROK_TEST_DATA");
  std::vector<std::string> files;
  if (!root) return files;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(root) + "/xml"))
    if (entry.path().extension() == ".xml") files.push_back(entry.path().string());
  // The order of a directory listing is unspecified; sorting makes failures appear in the same
  // order on each run.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(XMLParserAgainstXmllint, SeesTheSameElementsAttributesAndText) {
  std::vector<std::string> files = TestDocuments();
  // An unset variable gives an empty list, which fails here; otherwise the loop would compare
  // nothing and the test would pass.
  ASSERT_GE(files.size(), 10u) << "the test documents (VAROK_TEST_DATA/xml) are missing";
  for (const std::string& file : files) {
    testing_support::ProgramRun lint = testing_support::RunProgram({"xmllint", "--c14n", file});
    ASSERT_NE(lint.exitCode, -1) << "xmllint is missing: install libxml2-utils (scripts/deps.sh)";
    ASSERT_EQ(lint.exitCode, 0) << file << " is not well-formed";
    Gleam::XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(file)) << file;
    EXPECT_EQ(Normalize(Canonical(parser)), Normalize(lint.output)) << file;
  }
}

}  // namespace
