#include "framework/media/XMLParser.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/common/Common.h"
#include "framework/media/PakInterface.h"

namespace Gleam {

namespace {

// White space as the C library's wide classification has it (the Unicode space separators
// other than the no-break ones, and the ASCII controls 9 to 13).
inline bool IsXmlSpace(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x1680) return false;
  return c == 0x1680 || (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x205F || c == 0x3000;
}

inline void Append(std::u16string& text, char32_t c) {
  if (c < 0x10000) {
    text += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    text += static_cast<char16_t>(0xD800 + (c >> 10));
    text += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

inline bool EndsWith(const std::u16string& text, char16_t c) { return !text.empty() && text.back() == c; }

// Bytes read one per character.
inline void AppendWidened(std::u16string& text, const char* begin, const char* end) {
  const size_t old = text.size();
  text.resize(old + static_cast<size_t>(end - begin));
  char16_t* out = text.data() + old;
  while (begin != end) *out++ = static_cast<unsigned char>(*begin++);
}

inline void AssignWidened(std::u16string& text, const char* begin, const char* end) {
  text.clear();
  AppendWidened(text, begin, end);
}

// Byte classes for the runs of plain characters: inside quotes only the closing quote, line ends
// and controls (and any byte that may start a longer character) stop a run; outside them white
// space and the markup characters do too.
constexpr uint8_t kPlainInQuotes = 1;
constexpr uint8_t kPlainOutside = 2;
constexpr auto kPlainBytes = [] {
  std::array<uint8_t, 256> classes{};
  for (int b = 0x20; b < 0x80; ++b) {
    // An entity reference goes the slow way, which notes that the element needs decoding.
    if (b == '"' || b == '&') continue;
    classes[b] = kPlainInQuotes;
    if (b != ' ' && b != '<' && b != '>' && b != '=' && b != '/' && b != '?') classes[b] |= kPlainOutside;
  }
  return classes;
}();

// An element name that reads back unchanged as the name of an end tag: no white space, quotes,
// markup or controls, which the end tag's reading would treat otherwise, and not empty (an
// empty end tag at the top is an error).
bool ReadsBackAsEndTag(const std::u16string& name) {
  if (name.empty()) return false;
  for (char16_t c : name)
    if (c <= 0x20 || c == u'"' || c == u'<' || c == u'>' || c == u'/' || IsXmlSpace(c)) return false;
  return true;
}

// Attribute nodes of earlier elements, kept so that documents (each read by a parser of its own)
// are read without an allocation per attribute. A parser belongs to one thread at a time.
using AttributeNode = std::map<std::u16string, std::u16string>::node_type;
constexpr size_t kMaxSpareAttributes = 256;
thread_local std::vector<AttributeNode> tSpareAttributes;

void KeepSpare(AttributeNode node) {
  if (tSpareAttributes.size() < kMaxSpareAttributes) tSpareAttributes.push_back(std::move(node));
}

// A message followed by a narrow text, byte for byte.
std::u16string WidenBytes(const std::u16string& lead, const std::string& bytes) {
  std::u16string text = lead;
  for (unsigned char c : bytes) text += static_cast<char16_t>(c);
  return text;
}

}  // namespace

void DecodeXmlEntitiesInPlace(std::u16string& text) {
  if (text.find(u'&') == std::u16string::npos) return;
  text = DecodeXmlEntities(text, XmlCharacterReferences::Decode);
}

XMLParser::XMLParser() = default;
XMLParser::~XMLParser() = default;

void XMLParser::ResetState() {
  m_errorText.clear();
  m_path.clear();
  m_lineNumber = 1;
  m_failed = false;
  m_bomPending = true;
  m_bigEndian = false;
  m_pushback.clear();
  m_pendingEnd = false;
}

bool XMLParser::OpenFile(const std::string& path) {
  m_input.clear();
  m_pos = 0;
  // Only regular files open (never a FIFO or a device); the whole document is read at once, one
  // copy out of the pak's mapping or the disk.
  auto refuse = [&](const char16_t* why) {
    m_fileName.clear();
    m_path.clear();
    m_pushback.clear();
    m_pendingEnd = false;
    m_lineNumber = 0;
    m_failed = true;
    m_errorText = WidenBytes(why, path);
    return false;
  };
  PakFile* file = p_fopen(path.c_str(), "r");
  if (!file) return refuse(u"Unable to open file ");
  p_fseek(file, 0, SEEK_END);
  long size = p_ftell(file);
  p_fseek(file, 0, SEEK_SET);
  if (size > 0 && static_cast<unsigned long>(size) > kMaxDocumentBytes) {
    p_fclose(file);
    return refuse(u"File too large ");
  }
  if (size > 0) {
    m_input.resize(static_cast<size_t>(size));
    m_input.resize(p_fread(m_input.data(), 1, m_input.size(), file));
  }
  // What the size did not tell (a file that grows, a size that cannot be asked) is read on, up
  // to the same limit.
  char chunk[4096];
  for (size_t n; m_input.size() <= kMaxDocumentBytes && (n = p_fread(chunk, 1, sizeof chunk, file)) > 0;)
    m_input.append(chunk, n);
  p_fclose(file);
  if (m_input.size() > kMaxDocumentBytes) {
    m_input.clear();
    return refuse(u"File too large ");
  }
  m_fileName = path;
  ResetState();
  ChooseDecoder();
  return true;
}

void XMLParser::OpenMemory(std::string bytes, const std::string& name) {
  m_input = std::move(bytes);
  m_pos = 0;
  m_fileName = name;
  ResetState();
  ChooseDecoder();
  if (m_input.size() > kMaxDocumentBytes) {
    m_input.clear();
    SetError(WidenBytes(u"File too large ", name));
  }
}

void XMLParser::ChooseDecoder() {
  m_decoder = Decoder::Byte;
  auto at = [&](size_t i) { return static_cast<unsigned char>(m_input[i]); };
  if (m_input.size() > 1 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF)))
    m_decoder = Decoder::Utf16;
  else if (m_input.size() > 2 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
    m_decoder = Decoder::Utf8;
}

void XMLParser::SetError(const std::u16string& text) {
  m_errorText = text;
  m_failed = true;
}

void XMLParser::StoreAttribute(XMLElement& element, const std::u16string& name, const std::u16string& value) {
  element.attributes[name] = value;
}

void XMLParser::TakeBodyRun(std::u16string& body) {
  if (!m_pushback.empty() || m_decoder == Decoder::Utf16) return;
  const char* data = m_input.data();
  const size_t size = m_input.size();
  size_t end = m_pos;
  // Up to the next ">", which may end it, or a line end or any byte that is not plain ASCII.
  while (end < size && static_cast<unsigned char>(data[end]) >= 0x20 && static_cast<unsigned char>(data[end]) < 0x80 &&
         data[end] != '>')
    ++end;
  if (end == m_pos) return;
  AppendWidened(body, data + m_pos, data + end);
  m_pos = end;
  m_bomPending = false;
}

void XMLParser::TakePlainRun(std::u16string& target, bool inQuotes) {
  const uint8_t wanted = inQuotes ? kPlainInQuotes : kPlainOutside;
  auto plain = [wanted](char32_t c) { return c < 0x80 && (kPlainBytes[c] & wanted) != 0; };
  if (!m_pushback.empty()) {
    // The end tag of a self-closed element, read again.
    while (!m_pushback.empty() && plain(m_pushback.back())) {
      target += static_cast<char16_t>(m_pushback.back());
      m_pushback.pop_back();
    }
    return;
  }
  if (m_decoder == Decoder::Utf16) return;
  const char* data = m_input.data();
  size_t end = m_pos;
  const size_t size = m_input.size();
  // Line ends and the rest go the slow way.
  while (end < size && (kPlainBytes[static_cast<unsigned char>(data[end])] & wanted) != 0) ++end;
  if (end == m_pos) return;
  AppendWidened(target, data + m_pos, data + end);
  m_pos = end;
  m_bomPending = false;
}

bool XMLParser::DecodeByte(char32_t& c) {
  if (m_pos >= m_input.size()) return false;
  unsigned char b = static_cast<unsigned char>(m_input[m_pos++]);
  // Text-mode reading: a carriage return before a line feed is dropped.
  if (b == '\r' && m_pos < m_input.size() && m_input[m_pos] == '\n') b = static_cast<unsigned char>(m_input[m_pos++]);
  c = b;
  m_bomPending = false;
  return true;
}

bool XMLParser::DecodeUtf8(char32_t& c, bool& illegal) {
  for (;;) {
    if (m_pos >= m_input.size()) return false;
    unsigned char lead = static_cast<unsigned char>(m_input[m_pos++]);
    if (lead < 0x80) {
      if (lead == '\r' && m_pos < m_input.size() && m_input[m_pos] == '\n') lead = static_cast<unsigned char>(m_input[m_pos++]);
      c = lead;
      m_bomPending = false;
      return true;
    }
    int length;
    char32_t value;
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      value = lead & 0x07;
    } else if ((lead & 0xFC) == 0xF8) {
      length = 5;
      value = lead & 0x03;
    } else {
      illegal = true;
      return false;
    }
    unsigned char second = 0;
    for (int i = 1; i < length; ++i) {
      if (m_pos >= m_input.size()) {
        illegal = true;
        return false;
      }
      unsigned char b = static_cast<unsigned char>(m_input[m_pos++]);
      if ((b & 0xC0) != 0x80) {
        illegal = true;
        return false;
      }
      if (i == 1) second = b;
      value = value << 6 | (b & 0x3F);
    }
    bool overlong = (length == 2 && (lead & 0x3E) == 0) ||
                    (length == 3 && (lead & 0x1F) == 0 && (second & 0x20) == 0) ||
                    (length == 4 && (lead & 0x0F) == 0 && (second & 0x30) == 0) ||
                    (length == 5 && (lead & 0x07) == 0 && (second & 0x38) == 0);
    // Values beyond U+10FFFF have no 16-bit form.
    if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF || value > 0x10FFFF) {
      illegal = true;
      return false;
    }
    bool skip = value == 0xFEFF && m_bomPending;
    m_bomPending = false;
    if (skip) continue;
    c = value;
    return true;
  }
}

bool XMLParser::DecodeUtf16(char32_t& c) {
  auto unit = [&](char32_t& u) {
    if (m_input.size() - m_pos < 2) {
      m_pos = m_input.size();
      return false;
    }
    unsigned char a = static_cast<unsigned char>(m_input[m_pos]);
    unsigned char b = static_cast<unsigned char>(m_input[m_pos + 1]);
    m_pos += 2;
    u = m_bigEndian ? char32_t(a) << 8 | b : char32_t(b) << 8 | a;
    return true;
  };
  char32_t u;
  if (!unit(u)) return false;
  if (m_bomPending) {
    m_bomPending = false;
    if (u == 0xFEFF || u == 0xFFFE) {
      m_bigEndian = u == 0xFFFE;
      if (!unit(u)) return false;
    }
  }
  if (u >= 0xD800 && u <= 0xDFFF) {
    char32_t low;
    // A lone or reversed surrogate ends the input, as the end of the file would.
    if (u > 0xDBFF || !unit(low) || low < 0xDC00 || low > 0xDFFF) {
      m_pos = m_input.size();
      return false;
    }
    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
  } else if (u == '\r' && m_input.size() - m_pos >= 2) {
    size_t at = m_pos + (m_bigEndian ? 1 : 0);
    if (m_input[at] == '\n' && m_input[m_pos + (m_bigEndian ? 0 : 1)] == 0) {
      m_pos += 2;
      u = '\n';
    }
  }
  c = u;
  return true;
}

bool XMLParser::NextChar(char32_t& c, bool& illegal) {
  if (!m_pushback.empty()) {
    c = m_pushback.back();
    m_pushback.pop_back();
    return true;
  }
  bool got;
  switch (m_decoder) {
    case Decoder::Byte: got = DecodeByte(c); break;
    case Decoder::Utf8: got = DecodeUtf8(c, illegal); break;
    default: got = DecodeUtf16(c); break;
  }
  // Characters read again from the pushback were counted when they were first read.
  if (got && c == '\n') ++m_lineNumber;
  return got;
}

bool XMLParser::NextElement(XMLElement& element) {
  using Kind = XMLElement::Kind;
  if (m_failed) return false;
  for (;;) {
    element.kind = XMLElement::KindNone;
    element.path = m_path;
    element.text.clear();
    element.body.clear();
    while (!element.attributes.empty()) KeepSpare(element.attributes.extract(element.attributes.begin()));
    if (m_pendingEnd) {
      // The end tag of the self-closed element before, as reading "</name>" again would give it.
      m_pendingEnd = false;
      element.kind = XMLElement::KindEnd;
      const size_t slash = m_path.rfind(u'/');
      element.text.assign(m_path, slash == std::u16string::npos ? 0 : slash + 1);
      m_path.resize(slash == std::u16string::npos ? 0 : slash);
      DecodeXmlEntitiesInPlace(element.text);
      return true;
    }
    Kind& kind = element.kind;
    std::u16string& text = element.text;
    bool inQuotes = false, pendingSpace = false, quoteClosed = false, inAttributes = false, inValue = false;
    // Names, values and text are decoded only when an "&" came in the element.
    bool sawAmpersand = false;
    // Kept from call to call for their capacity.
    std::u16string& name = m_attributeName;
    std::u16string& value = m_attributeValue;
    name.clear();
    value.clear();

    // Stores the attribute being read (name and value are left empty) and gives its stored value.
    auto storePending = [&]() -> std::u16string& {
      if (sawAmpersand) {
        DecodeXmlEntitiesInPlace(name);
        DecodeXmlEntitiesInPlace(value);
      }
      std::u16string* stored;
      if (tSpareAttributes.empty()) {
        stored = &(element.attributes[std::move(name)] = std::move(value));
      } else {
        AttributeNode node = std::move(tSpareAttributes.back());
        tSpareAttributes.pop_back();
        node.key().swap(name);
        node.mapped().swap(value);
        auto result = element.attributes.insert(std::move(node));
        if (!result.inserted) {
          result.position->second.swap(result.node.mapped());
          KeepSpare(std::move(result.node));
        }
        stored = &result.position->second;
      }
      name.clear();
      value.clear();
      return *stored;
    };
    auto content = [&](char32_t c) {
      if (c == '&') sawAmpersand = true;
      if (kind == XMLElement::KindNone) kind = XMLElement::KindText;
      if (kind == XMLElement::KindStart) {
        if (pendingSpace) {
          if (!inAttributes || (!inValue && c != '=') || (inValue && (!value.empty() || quoteClosed))) {
            if (inAttributes) {
              storePending();
            } else {
              inAttributes = true;
            }
            inValue = false;
          }
          pendingSpace = false;
        }
        if (inAttributes) {
          if (c == '=' && !inQuotes) {
            inValue = true;
            quoteClosed = false;
          } else if (inValue) {
            Append(value, c);
            TakePlainRun(value, inQuotes);
          } else {
            Append(name, c);
            TakePlainRun(name, inQuotes);
          }
        } else {
          Append(text, c);
          TakePlainRun(text, inQuotes);
        }
      } else {
        if (pendingSpace) {
          text += u' ';
          pendingSpace = false;
        }
        Append(text, c);
        TakePlainRun(text, inQuotes);
      }
    };

    bool finished = false;
    while (!finished) {
      char32_t c = 0;
      bool illegal = false;
      if (!NextChar(c, illegal)) {
        if (illegal) SetError(u"Illegal Character");
        if (kind != XMLElement::KindNone) SetError(u"Unexpected End of File");
        return false;
      }
      if (kind == XMLElement::KindComment) {
        std::u16string& body = element.body;
        Append(body, c);
        size_t n = body.size();
        if (c == '>' && n >= 3 && body[n - 2] == u'-' && body[n - 3] == u'-') {
          body.erase(n - 3);
          finished = true;
        } else {
          TakeBodyRun(body);
        }
        continue;
      }
      if (kind == XMLElement::KindInstruction) {
        if (c == '&') sawAmpersand = true;
        std::u16string& target = (!element.body.empty() || IsXmlSpace(c)) ? element.body : text;
        Append(target, c);
        size_t n = target.size();
        if (c == '>' && n >= 2 && target[n - 2] == u'?') {
          target.erase(n - 2);
          finished = true;
        } else if (&target == &element.body) {
          TakeBodyRun(target);
        }
        continue;
      }
      if (c == '"') {
        inQuotes = !inQuotes;
        if (!inQuotes) quoteClosed = true;
        if (kind == XMLElement::KindNone || kind == XMLElement::KindText) content(c);
        continue;
      }
      if (inQuotes) {
        content(c);
        continue;
      }
      if (c == '<') {
        if (kind == XMLElement::KindText) {
          m_pushback.push_back(c);
          finished = true;
        } else if (kind == XMLElement::KindStart || kind == XMLElement::KindEnd) {
          SetError(u"Unexpected '<'");
          return false;
        } else {
          kind = XMLElement::KindStart;
        }
        continue;
      }
      if (c == '>') {
        if (kind == XMLElement::KindStart) {
          bool selfClosing = false;
          if (name == u"/") {
            selfClosing = true;
          } else if (!name.empty()) {
            // The attribute stored last is the one just read (a blank before another stores the
            // one before without looking at it).
            std::u16string& stored = storePending();
            if (EndsWith(stored, u'/')) {
              stored.pop_back();
              DecodeXmlEntitiesInPlace(stored);
              selfClosing = true;
            }
          } else if (EndsWith(text, u'/')) {
            text.pop_back();
            selfClosing = true;
          }
          // Every element hands out the path of its open elements, so its length bounds the
          // cost of each element; deeper nesting is refused.
          if (m_path.size() + 1 + text.size() > kMaxPathLength) {
            SetError(u"Element Path Too Long");
            return false;
          }
          if (selfClosing) {
            // The following call returns the matching end tag, as reading "</name>" next would.
            if (ReadsBackAsEndTag(text)) {
              m_pendingEnd = true;
            } else {
              m_pushback.push_back('>');
              for (size_t i = text.size(); i-- > 0;) m_pushback.push_back(text[i]);
              m_pushback.push_back('/');
              m_pushback.push_back('<');
            }
            name.clear();
          }
          if (!m_path.empty()) m_path += u'/';
          m_path += text;
        } else if (kind == XMLElement::KindEnd) {
          size_t slash = m_path.rfind(u'/');
          if (slash == std::u16string::npos && m_path.empty()) {
            SetError(u"Unexpected End");
            return false;
          }
          const std::u16string_view open =
              std::u16string_view(m_path).substr(slash == std::u16string::npos ? 0 : slash + 1);
          if (open != text) {
            SetError(u"End '" + text + u"' Doesn't Match Start '" + std::u16string(open) + u"'");
            return false;
          }
          m_path.resize(slash == std::u16string::npos ? 0 : slash);
        } else {
          SetError(u"Unexpected '>'");
          return false;
        }
        finished = true;
        continue;
      }
      if (c == '/' && kind == XMLElement::KindStart && text.empty()) {
        kind = XMLElement::KindEnd;
        continue;
      }
      if (c == '?' && kind == XMLElement::KindStart && text.empty()) {
        kind = XMLElement::KindInstruction;
        continue;
      }
      if (IsXmlSpace(c)) {
        if (!text.empty()) pendingSpace = true;
        if (kind == XMLElement::KindStart && text == u"!--") {
          kind = XMLElement::KindComment;
          continue;
        }
        // Further ASCII white space changes nothing more; take the run at once.
        if (m_pushback.empty() && m_decoder != Decoder::Utf16) {
          while (m_pos < m_input.size()) {
            char b = m_input[m_pos];
            if (b == '\n')
              ++m_lineNumber;
            else if (b != ' ' && b != '\t' && b != '\r' && b != '\v' && b != '\f')
              break;
            ++m_pos;
          }
          // The usual attribute, a plain name, "=" and a quoted plain value, taken at once when
          // reading it character by character would store the one before and start a new one.
          if (kind == XMLElement::KindStart && pendingSpace &&
              (!inAttributes || !inValue || !value.empty() || quoteClosed)) {
            const char* data = m_input.data();
            const size_t size = m_input.size();
            auto run = [&](size_t at, uint8_t wanted) {
              while (at < size && (kPlainBytes[static_cast<unsigned char>(data[at])] & wanted) != 0) ++at;
              return at;
            };
            const size_t nameEnd = run(m_pos, kPlainOutside);
            if (nameEnd > m_pos && size - nameEnd > 2 && data[nameEnd] == '=' && data[nameEnd + 1] == '"') {
              const size_t valueEnd = run(nameEnd + 2, kPlainInQuotes);
              if (valueEnd < size && data[valueEnd] == '"') {
                if (inAttributes) storePending();
                inAttributes = true;
                pendingSpace = false;
                AssignWidened(name, data + m_pos, data + nameEnd);
                AssignWidened(value, data + nameEnd + 2, data + valueEnd);
                inValue = true;
                quoteClosed = true;
                m_pos = valueEnd + 1;
                m_bomPending = false;
              }
            }
          }
        }
        continue;
      }
      if (c < 0x21) {
        SetError(u"Illegal Character");
        return false;
      }
      content(c);
    }
    if (sawAmpersand) DecodeXmlEntitiesInPlace(text);
    if (kind != XMLElement::KindComment) return true;
  }
}

}  // namespace Gleam
