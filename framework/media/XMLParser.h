#pragma once
// The framework's lenient pull reader for XML files. Each NextElement call returns one start
// tag with its attributes, end tag, run of character data or processing instruction; comments
// are consumed. The first error stops it with a fixed text; the caller shows LineNumber.
//
// Files are read through the pak file functions, so a document may come from main.pak. Text is
// 16-bit: files with a UTF-16 byte-order mark are read as UTF-16 (either byte order), files with
// the UTF-8 mark as UTF-8 (characters above U+FFFF as surrogate pairs), and every other file
// one byte per character of the same value.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Gleam {

struct XMLElement {
  enum Kind : int32_t {
    KindNone = 0,
    KindStart = 1,
    KindEnd = 2,
    KindText = 3,
    KindInstruction = 4,
    KindComment = 5,
  };
  Kind kind = KindNone;
  // The parser's path of open elements when the element began: a start tag's parent, an end
  // tag's own path, the enclosing element of character data.
  std::u16string path;
  // The element name, the character data or the instruction's target; entities decoded.
  std::u16string text;
  // An instruction's text after its target up to "?>", as written.
  std::u16string body;
  std::map<std::u16string, std::u16string> attributes;
};

class XMLParser {
 public:
  XMLParser();
  virtual ~XMLParser();
  XMLParser(const XMLParser&) = delete;
  XMLParser& operator=(const XMLParser&) = delete;

  // The most bytes of a document: a reader's memory stays bounded by a size no data file nears.
  static constexpr size_t kMaxDocumentBytes = size_t{64} << 20;
  // The longest path of open elements ("root/group/item"), in characters; a start tag that would
  // make it longer fails with "Element Path Too Long".
  static constexpr size_t kMaxPathLength = 4096;

  // Opens the file (mode "r" of the pak layer) and chooses the decoder from its byte-order mark.
  // On failure the error text is "Unable to open file " and the path, the line number 0; a file
  // larger than kMaxDocumentBytes fails the same way with "File too large " and the path.
  bool OpenFile(const std::string& path);
  // Parses a document held in memory, named `name` in messages; one larger than
  // kMaxDocumentBytes gives no element and fails with "File too large " and the name.
  void OpenMemory(std::string bytes, const std::string& name = std::string());

  // True with the next element in `element`; false at the end of the input or on an error
  // (Failed tells which).
  bool NextElement(XMLElement& element);

  bool Failed() const { return m_failed; }
  // The bytes of the document as read (a reader may bound its own work by them).
  size_t InputSize() const { return m_input.size(); }
  const std::u16string& ErrorText() const { return m_errorText; }
  const std::string& FileName() const { return m_fileName; }
  int32_t LineNumber() const { return m_lineNumber; }

 protected:
  enum class Decoder { Byte, Utf8, Utf16 };
  Decoder CurrentDecoder() const { return m_decoder; }

  void SetError(const std::u16string& text);
  // Inserts the attribute, or replaces the value of one of the same name.
  static void StoreAttribute(XMLElement& element, const std::u16string& name, const std::u16string& value);

 private:
  void ResetState();
  void ChooseDecoder();
  // The next character (pushback first); false at the end, `illegal` for a bad sequence.
  bool NextChar(char32_t& c, bool& illegal);
  bool DecodeByte(char32_t& c);
  bool DecodeUtf8(char32_t& c, bool& illegal);
  bool DecodeUtf16(char32_t& c);

  std::string m_fileName;
  std::u16string m_errorText;
  int32_t m_lineNumber = 0;
  bool m_failed = false;
  std::vector<char32_t> m_pushback;
  std::u16string m_path;
  Decoder m_decoder = Decoder::Byte;
  bool m_bomPending = true;
  bool m_bigEndian = false;

  // Appends the run of plain ASCII characters that follows to the text being read, as the
  // character-by-character path would, and returns whether it took any.
  void TakePlainRun(std::u16string& target, bool inQuotes);
  // The same for the body of a comment or instruction, up to the next ">".
  void TakeBodyRun(std::u16string& body);

  // The whole input, read at open.
  std::string m_input;
  size_t m_pos = 0;
  std::u16string m_attributeName;
  std::u16string m_attributeValue;
  // The last start tag closed itself; its end tag comes next.
  bool m_pendingEnd = false;
};

// Replaces &lt; &amp; &gt; &quot; &apos; &nbsp; (a plain space), &cr; (a line feed) and the
// numeric references &#NN; and &#xHH; in place. Any other "&" stays as it stands.
void DecodeXmlEntitiesInPlace(std::u16string& text);

}  // namespace Gleam
