/*
 * Turns descriptor text into commands and command arguments into usable values. ReadDescriptorFile
 * gathers characters up to a closing semicolon, ParseCommandText has Tokenize build a tree of
 * texts and lists, and ExecuteCommand receives that tree. A subclass then turns arguments into
 * strings, lists or numbers with the Resolve methods, which replace names by entries of the shared
 * define table. The amount copied out of defines is limited by a running total that is weighed
 * against the text parsed so far, so the order of parsing and resolving affects what still fits.
 * Values are held through owning raw pointers: whoever holds a list element deletes it.
 */
#include "framework/media/DescParser.h"

#include <array>
#include <cstdint>

#include "framework/common/Common.h"
#include "framework/media/PakInterface.h"

namespace Gleam {

DataElement::~DataElement() = default;

// The caller owns the returned object; in this file it goes straight into an owning elements
// vector.
DataElement* SingleDataElementW::Clone() const { return new SingleDataElementW(*this); }

// Copies deeply, since each list deletes its elements: sharing the pointers would delete them
// twice. Nested lists come back here through the virtual Clone.
ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true) {
  elements.reserve(other.elements.size());
  for (const DataElement* element : other.elements) elements.push_back(element->Clone());
}

ListDataElement::~ListDataElement() { Clear(); }

DataElement* ListDataElement::Clone() const { return new ListDataElement(*this); }

void ListDataElement::CopyFrom(const ListDataElement& other) {
  // Without this test, Clear would delete the very elements about to be cloned. For the same
  // reason other must not be nested inside this list.
  if (&other == this) return;
  Clear();
  for (const DataElement* element : other.elements) elements.push_back(element->Clone());
}

void ListDataElement::Clear() {
  // Deleting a nested list runs its destructor, which calls Clear again, so the whole subtree
  // goes. The emptied list can be filled again.
  for (DataElement* element : elements) delete element;
  elements.clear();
}

DescParserW::~DescParserW() = default;

// Always answering false lets callers write "return ReportError(...)". A later message replaces an
// earlier one.
bool DescParserW::ReportError(const std::u16string& message) {
  errorText = message;
  return false;
}

DataElement* DescParserW::FindDefine(const std::u16string& name) {
  // Names are upper-cased here and in SetDefine and RemoveDefine alike, so lookups ignore case; a
  // key stored in any other form would not be found.
  auto it = defines.find(ToUpper(name));
  return it != defines.end() ? it->second.get() : nullptr;
}

void DescParserW::SetDefine(const std::u16string& name, std::unique_ptr<DataElement> value) {
  // Assigning destroys the previous value of that name, so pointers from FindDefine and views from
  // ResolveListView into it must not be used afterwards.
  defines[ToUpper(name)] = std::move(value);
}

// An unknown name is simply ignored. Removing a known one destroys its value and invalidates
// pointers to it.
void DescParserW::RemoveDefine(const std::u16string& name) { defines.erase(ToUpper(name)); }

namespace {

// How the file's bytes form characters; chosen once per file from its first two bytes.
enum class Encoding { Bytes, Utf16LE, Utf16BE };

// One character of the file; false when the read fails (end of file or a cut code unit).
bool ReadChar(PakFile* file, Encoding encoding, char16_t& out) {
  if (encoding == Encoding::Bytes) {
    // The result stays an int until after the EOF test, so that a byte 0xFF is not taken for the
    // end. Each byte becomes one code unit of the same value, with no multi-byte decoding.
    int c = p_fgetc(file);
    if (c == EOF) return false;
    out = static_cast<char16_t>(c & 0xFF);
    return true;
  }
  uint16_t unit = p_fgetwc(file);
  // 0xFFFF marks a failed read. It reads the same with its bytes swapped, so testing before the
  // swap serves both byte orders.
  if (unit == 0xFFFF) return false;
  // Swaps the two bytes: the file bytes 00 41 arrive as 0x4100 and become 0x0041, the letter A.
  if (encoding == Encoding::Utf16BE) unit = static_cast<uint16_t>(unit << 8 | unit >> 8);
  out = static_cast<char16_t>(unit);
  return true;
}

}  // namespace

bool DescParserW::ReadDescriptorFile(const std::string& path) {
  commandLineNumber = 0;
  errorText.clear();
  PakFile* file = p_fopen(path.c_str(), "rb");
  if (file == nullptr) return false;

  Encoding encoding = Encoding::Bytes;
  unsigned char mark[2] = {0, 0};
  size_t got = p_fread(mark, 1, 2, file);
  if (got == 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
    encoding = Encoding::Utf16LE;
  } else if (got == 2 && mark[0] == 0xFE && mark[1] == 0xFF) {
    encoding = Encoding::Utf16BE;
  } else {
    // Without a byte order mark the two bytes are already text and must be read again. After a
    // mark the position stays behind it, which keeps it out of the first command.
    p_fseek(file, 0, SEEK_SET);
  }

  bool ok = true;
  // Counts line feeds over the whole file, across commands, hence the + 1 where a command's first
  // line is recorded.
  int line = 0;
  // A failed read ends the file even when the file layer does not call it the end (a read
  // error, or half a code unit), so that a damaged file cannot keep the loop going.
  bool exhausted = false;
  // Characters gather here and join the command text in blocks.
  std::array<char16_t, 256> pending;
  size_t pendingCount = 0;
  auto put = [&](char16_t c) {
    if (pendingCount == pending.size()) {
      commandText.append(pending.data(), pendingCount);
      pendingCount = 0;
    }
    pending[pendingCount++] = c;
  };
  // Each pass assembles and runs one command; quote, comment and escape states start afresh with
  // it.
  while (ok && !exhausted && !p_feof(file)) {
    bool lineStart = true;
    bool comment = false;
    bool singleQuotes = false;
    bool doubleQuotes = false;
    bool pendingBackslash = false;
    char16_t c = 0;
    for (;;) {
      // What was gathered before the end is still parsed below, so the last command needs no
      // semicolon.
      if (!ReadChar(file, encoding, c)) {
        exhausted = true;
        break;
      }
      // Dropping carriage returns everywhere, even in quotes, makes both styles of line ending
      // equal. The tokenizer relies on it, as it does not count them as separators.
      if (c == u'\r') continue;
      if (c == u'\n') ++line;
      if (lineStart) {
        // Skips indentation and blank lines, also in the middle of a command or of a quoted text
        // that spans lines.
        if (c == u' ' || c == u'\t' || c == u'\n') continue;
        lineStart = false;
        // Only a # that is the first non-blank character of a line starts a comment; in "Foo #1"
        // it is ordinary text.
        if (c == u'#') comment = true;
      }
      if (c == u'\n') {
        lineStart = true;
        // The line feed that ends a comment is dropped with it. Any other one goes into the
        // command, where outside quotes it separates tokens.
        if (comment) {
          comment = false;
          continue;
        }
      }
      if (comment) continue;
      if ((singleQuotes || doubleQuotes) && c == u'\\' && !pendingBackslash) {
        // Holds the backslash back for one character so that a quote after it does not close the
        // text. It is put back below because Tokenize resolves the escapes. With two backslashes,
        // the second finds the flag set and releases both, so a quote after them closes normally.
        pendingBackslash = true;
        continue;
      }
      if (c == u'\'' && !doubleQuotes && !pendingBackslash) {
        singleQuotes = !singleQuotes;
      } else if (c == u'"' && !singleQuotes && !pendingBackslash) {
        doubleQuotes = !doubleQuotes;
      } else if (c == u';' && !singleQuotes && !doubleQuotes && (flags & kSemicolonEndsCommand) != 0) {
        // The semicolon itself is not stored. With the flag cleared this is never reached and the
        // rest of the file forms one command.
        break;
      }
      if (pendingBackslash) {
        put(u'\\');
        pendingBackslash = false;
      }
      // True only for a command's first stored character: once a full block has been flushed,
      // commandText is no longer empty.
      if (pendingCount == 0 && commandText.empty()) commandLineNumber = line + 1;
      put(c);
    }
    commandText.append(pending.data(), pendingCount);
    pendingCount = 0;
    if (!commandText.empty() && !ParseCommandText(commandText)) ok = false;
    commandText.clear();
  }
  commandText.clear();
  // Reset before returning, so a ReportError override that wants the line must read it during the
  // call.
  commandLineNumber = 0;
  p_fclose(file);
  return ok;
}

namespace {

// Commas and blanks are equivalent, and a run of them yields no empty values: "a,, b" gives two
// tokens.
bool IsTokenSeparator(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u','; }
// The characters that end a run of plain ones outside quotes.
bool IsTokenSpecial(char16_t c) { return c == u'\\' || c == u'\'' || c == u'"' || c == u'(' || c == u')'; }

}  // namespace

bool DescParserW::ParseCommandText(const std::u16string& text) {
  // Added before anything is tokenized or executed, so a command's own text already counts towards
  // the expansion allowance when its handler resolves values.
  textParsed += text.size();
  ListDataElement values;
  if (!Tokenize(text, values, false)) return false;
  // Text of separators alone, as between two semicolons, is no error and runs nothing.
  if (values.elements.empty()) return true;
  if (values.elements[0]->isList) return ReportError(u"Missing Command");
  return ExecuteCommand(values);
}

bool DescParserW::Tokenize(const std::u16string& text, ListDataElement& destination, bool expectListEnd) {
  size_t position = 0;
  return Tokenize(text, destination, expectListEnd, position);
}

// Works through the text from position, which nested calls share: a call for an inner list returns
// just past its closing parenthesis and the outer one goes on from there. On failure, destination
// keeps and owns what was added so far.
bool DescParserW::Tokenize(const std::u16string& text, ListDataElement& destination, bool expectListEnd,
                           size_t& position) {
  bool singleQuotes = false;
  bool doubleQuotes = false;
  bool escape = false;
  // The token being extended, owned by destination. Null means that the next character starts a
  // new one.
  SingleDataElementW* token = nullptr;
  const char16_t* const chars = text.data();
  // Appends chars[from, to) to the token, making it first when there is none. Characters go in
  // runs: descriptors are mostly long lists of short tokens, and a call per character showed.
  auto add = [&](size_t from, size_t to) {
    if (token == nullptr) {
      token = new SingleDataElementW(std::u16string(chars + from, to - from));
      destination.elements.push_back(token);
    } else {
      token->value.append(chars + from, to - from);
    }
  };
  // Most lists of a descriptor are rectangles and pairs: room for four saves the first regrowths.
  destination.elements.reserve(destination.elements.size() + 4);
  const size_t size = text.size();
  while (position < size) {
    const size_t at = position;
    char16_t c = chars[position++];
    if (escape) {
      // The escaped character is added whatever it is and the backslash is dropped, so an escaped
      // comma or parenthesis becomes part of the token.
      add(at, position);
      escape = false;
      continue;
    }
    if (c == u'\\') {
      escape = true;
      continue;
    }
    if (c == u'\'' && !doubleQuotes) {
      singleQuotes = !singleQuotes;
      // Quotes stay in the token so that later steps can tell a quoted text from a define's name.
      // They do not split tokens: ab"c d" is a single one.
      add(at, position);
      continue;
    }
    if (c == u'"' && !singleQuotes) {
      doubleQuotes = !doubleQuotes;
      add(at, position);
      continue;
    }
    if (singleQuotes || doubleQuotes) {
      // Inside quotes only quotes and backslashes are not plain.
      while (position < size && chars[position] != u'\'' && chars[position] != u'"' && chars[position] != u'\\') ++position;
      add(at, position);
      continue;
    }
    if (c == u')') {
      if (expectListEnd) return true;
      return ReportError(u"Unexpected List End");
    }
    if (c == u'(') {
      // A list must be set off from a preceding token: "a(b)" fails while "a (b)" gives a token
      // and a list.
      if (token != nullptr) return ReportError(u"Unexpected List Start");
      // Every level of nesting is a level of recursion here and in every walk over the values.
      if (listDepth >= kMaxListDepth) return ReportError(u"Lists Nested Too Deeply");
      auto list = std::make_unique<ListDataElement>();
      // Counted in a member because each level is a separate call, and lowered on failure too, so
      // the next command starts from zero. 256 levels are accepted and the 257th is refused.
      ++listDepth;
      bool nestedOk = Tokenize(text, *list, true, position);
      --listDepth;
      if (!nestedOk) return false;
      destination.elements.push_back(list.release());
      continue;
    }
    if (IsTokenSeparator(c)) {
      token = nullptr;
      continue;
    }
    while (position < size && !IsTokenSeparator(chars[position]) && !IsTokenSpecial(chars[position])) ++position;
    add(at, position);
  }
  if (singleQuotes) return ReportError(u"Unterminated Single Quotes");
  if (doubleQuotes) return ReportError(u"Unterminated Double Quotes");
  if (expectListEnd) return ReportError(u"Unterminated List");
  return true;
}

// Judges by the first character alone, so "3abc" and "-x" count as literals and ExpandList never
// looks them up as defines.
bool DescParserW::IsLiteral(const std::u16string& text) {
  if (text.empty()) return false;
  char16_t c = text[0];
  return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'\'' || c == u'"';
}

std::u16string DescParserW::StripQuotes(const std::u16string& text) {
  if (text.empty() || (text[0] != u'\'' && text[0] != u'"')) return text;
  const char16_t quote = text[0];
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops the opening kind of quote wherever it occurs, unless the character before is the same
    // quote: "a""b" in double quotes gives a"b. The other kind of quote is kept.
    if (text[i] == quote && !(i > 0 && text[i - 1] == quote)) continue;
    out += text[i];
  }
  return out;
}

namespace {

std::u16string QuotedName(const std::u16string& name) { return u"Unable to Dereference \"" + name + u"\""; }

// A list counts as one besides its contents, so that empty lists cost something too: (1, (2, 3))
// counts 5.
uint64_t CountElements(const DataElement& value) {
  if (!value.isList) return 1;
  uint64_t count = 1;
  for (const DataElement* element : static_cast<const ListDataElement&>(value).elements) count += CountElements(*element);
  return count;
}

}  // namespace

bool DescParserW::ChargeExpansion(const DataElement& value) {
  elementsExpanded += CountElements(value);
  // Callers charge before they copy, so an oversized define is refused before memory is spent.
  // Neither total is ever lowered: after 1000 characters of commands, 65536 + 64 * 1000 = 129536
  // elements may have been expanded in all.
  if (elementsExpanded > kExpansionBase + kExpansionPerChar * textParsed) return ReportError(u"Defines Expand Too Far");
  return true;
}

bool DescParserW::ExpandList(const ListDataElement& source, ListDataElement& destination) {
  // Source and destination must be different lists, or this would delete the source.
  destination.Clear();
  for (const DataElement* element : source.elements) {
    if (element->isList) {
      auto* nested = new ListDataElement();
      // Handed to destination before it is filled, so a failure further down does not leak it.
      destination.elements.push_back(nested);
      if (!ExpandList(static_cast<const ListDataElement&>(*element), *nested)) return false;
      continue;
    }
    const std::u16string& text = static_cast<const SingleDataElementW&>(*element).value;
    // Empty texts are dropped, so the result can be shorter than the source.
    if (text.empty()) continue;
    if (text[0] == u'\'' || text[0] == u'"') {
      destination.elements.push_back(new SingleDataElementW(StripQuotes(text)));
    } else if (IsLiteral(text)) {
      destination.elements.push_back(element->Clone());
    } else {
      DataElement* define = FindDefine(text);
      if (define == nullptr) return ReportError(QuotedName(text));
      if (!ChargeExpansion(*define)) return false;
      // The define goes in as it is stored: names inside it are not looked up again and its quotes
      // stay. A list define becomes one nested list and is not spliced into the surrounding one.
      destination.elements.push_back(define->Clone());
    }
  }
  return true;
}

// Writes a value back as text, nested lists included, such as (a, (b, c)). Quotes appear as
// stored, but resolved escapes are not restored.
std::u16string DescParserW::FormatElement(const DataElement& value) {
  if (!value.isList) return static_cast<const SingleDataElementW&>(value).value;
  std::u16string out = u"(";
  const auto& elements = static_cast<const ListDataElement&>(value).elements;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) out += u", ";
    out += FormatElement(*elements[i]);
  }
  return out + u")";
}

// Unlike ExpandList, tries the define table before anything else and takes an unknown name as its
// own text, so only lists fail, without a message. Nothing is charged, as a single text cannot
// multiply.
bool DescParserW::ResolveString(const DataElement& value, std::u16string& out) {
  out.clear();
  if (value.isList) return false;
  const std::u16string& text = static_cast<const SingleDataElementW&>(value).value;
  if (DataElement* define = FindDefine(text)) {
    if (define->isList) return false;
    out = StripQuotes(static_cast<const SingleDataElementW&>(*define).value);
    return true;
  }
  out = StripQuotes(text);
  return true;
}

bool DescParserW::ResolveList(const DataElement& value, ListDataElement& out) {
  if (value.isList) return ExpandList(static_cast<const ListDataElement&>(value), out);
  DataElement* define = FindDefine(static_cast<const SingleDataElementW&>(value).value);
  // An undefined name or a define that is no list fails silently here; only an exceeded allowance
  // reports a message.
  if (define == nullptr || !define->isList || !ChargeExpansion(*define)) return false;
  out.CopyFrom(static_cast<const ListDataElement&>(*define));
  return true;
}

namespace {

// True when expanding the list gives an equal copy and reports nothing: it holds only unquoted
// literals and lists of them, none empty.
bool ExpandsToItself(const ListDataElement& list) {
  for (const DataElement* element : list.elements) {
    if (element->isList) {
      if (!ExpandsToItself(static_cast<const ListDataElement&>(*element))) return false;
      continue;
    }
    const std::u16string& text = static_cast<const SingleDataElementW&>(*element).value;
    // Quoted texts would lose their quotes, names would be replaced and empty texts dropped, so
    // each of them calls for a real expansion.
    if (!DescParserW::IsLiteral(text) || text[0] == u'\'' || text[0] == u'"') return false;
  }
  return true;
}

}  // namespace

const ListDataElement* DescParserW::ResolveListView(const DataElement& value, ListDataElement& storage) {
  if (value.isList) {
    const auto& list = static_cast<const ListDataElement&>(value);
    // Skips the copy for plain lists such as (0, 0, 64, 32).
    if (ExpandsToItself(list)) return &list;
    return ExpandList(list, storage) ? &storage : nullptr;
  }
  DataElement* define = FindDefine(static_cast<const SingleDataElementW&>(value).value);
  // Charged although nothing is copied, so that this fails in the same cases as ResolveList.
  if (define == nullptr || !define->isList || !ChargeExpansion(*define)) return nullptr;
  return static_cast<const ListDataElement*>(define);
}

const ListDataElement* DescParserW::NamedListDefine(const std::u16string& name) {
  DataElement* define = FindDefine(name);
  if (define == nullptr) {
    ReportError(QuotedName(name));
    return nullptr;
  }
  if (!define->isList || !ChargeExpansion(*define)) return nullptr;
  return static_cast<const ListDataElement*>(define);
}

bool DescParserW::ResolveStringList(const DataElement& value, std::vector<std::u16string>& out) {
  out.clear();
  ListDataElement expanded;
  const ListDataElement* list = nullptr;
  if (value.isList) {
    // An inline list comes out with quotes stripped and names replaced, whereas a named define's
    // texts are passed on as stored.
    if (!ExpandList(static_cast<const ListDataElement&>(value), expanded)) return false;
    list = &expanded;
  } else {
    list = NamedListDefine(static_cast<const SingleDataElementW&>(value).value);
    if (list == nullptr) return false;
  }
  out.reserve(list->elements.size());
  for (const DataElement* element : list->elements) {
    if (element->isList) {
      // A nested list fails the whole call without a message, and the texts gathered so far are
      // discarded.
      out.clear();
      return false;
    }
    out.push_back(static_cast<const SingleDataElementW&>(*element).value);
  }
  return true;
}

// A list of numbers converted straight from the values, with the same outcome, messages and
// expansion charges as converting ResolveStringList's texts, which copies every text first.
// Lists that hold lists or names of list defines, or names no define has, take that way.
template <typename Number>
bool DescParserW::ResolveNumberList(const DataElement& value, std::vector<Number>& out,
                                    bool (*convert)(const std::u16string&, Number&)) {
  out.clear();
  if (value.isList) {
    const auto& elements = static_cast<const ListDataElement&>(value).elements;
    // The first pass only looks and charges nothing, so handing over to the text route midway
    // cannot charge a name twice.
    bool names = false;
    for (const DataElement* element : elements) {
      if (element->isList) return ResolveNumberListByTexts(value, out, convert);
      const std::u16string& text = static_cast<const SingleDataElementW&>(*element).value;
      if (text.empty() || IsLiteral(text)) continue;
      const DataElement* define = FindDefine(text);
      if (define == nullptr || define->isList) return ResolveNumberListByTexts(value, out, convert);
      names = true;
    }
    // Expansion charges every name before anything converts.
    if (names) {
      // The first pass found a define for each of these names, so the lookup can be dereferenced.
      // FindDefine is virtual; an override must keep giving the same answer throughout this call.
      for (const DataElement* element : elements) {
        const std::u16string& text = static_cast<const SingleDataElementW&>(*element).value;
        if (!text.empty() && !IsLiteral(text) && !ChargeExpansion(*FindDefine(text))) return false;
      }
    }
    out.reserve(elements.size());
    for (const DataElement* element : elements) {
      const std::u16string& text = static_cast<const SingleDataElementW&>(*element).value;
      if (text.empty()) continue;
      Number number{};
      bool converted = false;
      // Mirrors ExpandList case by case: quotes come off texts written in the list, while a
      // define's text is converted as stored.
      if (text[0] == u'\'' || text[0] == u'"')
        converted = convert(StripQuotes(text), number);
      else if (IsLiteral(text))
        converted = convert(text, number);
      else
        converted = convert(static_cast<const SingleDataElementW&>(*FindDefine(text)).value, number);
      // Numbers converted before the failure remain in out, so callers must not use it after
      // false.
      if (!converted) return false;
      out.push_back(number);
    }
    return true;
  }
  const ListDataElement* define = NamedListDefine(static_cast<const SingleDataElementW&>(value).value);
  if (define == nullptr) return false;
  const auto& elements = define->elements;
  // Looks for nested lists before converting anything, as ResolveStringList would, so out is still
  // empty on this failure.
  for (const DataElement* element : elements) {
    if (element->isList) return false;
  }
  out.reserve(elements.size());
  for (const DataElement* element : elements) {
    Number number{};
    if (!convert(static_cast<const SingleDataElementW&>(*element).value, number)) return false;
    out.push_back(number);
  }
  return true;
}

// The slower route: texts are resolved and copied first, then converted. Messages for unknown
// names come from that first step.
template <typename Number>
bool DescParserW::ResolveNumberListByTexts(const DataElement& value, std::vector<Number>& out,
                                           bool (*convert)(const std::u16string&, Number&)) {
  out.clear();
  std::vector<std::u16string> texts;
  if (!ResolveStringList(value, texts)) return false;
  out.reserve(texts.size());
  for (const std::u16string& text : texts) {
    Number number{};
    if (!convert(text, number)) return false;
    out.push_back(number);
  }
  return true;
}

bool DescParserW::ResolveIntList(const DataElement& value, std::vector<int>& out) {
  // WideStringToInt decides what counts as a number; the first text it refuses fails the whole
  // list.
  return ResolveNumberList<int>(value, out, WideStringToInt);
}

bool DescParserW::ResolveDoubleList(const DataElement& value, std::vector<double>& out) {
  return ResolveNumberList<double>(value, out, WideStringToDouble);
}

}  // namespace Gleam
